/*
 * Registers a file type with the user's XDG desktop by generating two small text files and letting
 * the desktop's own tools rebuild their caches. The MIME type and both file names come from one
 * slug of the type name, so registering, replacing and removing meet at the same paths. Each file
 * is built in memory, compared with the one on disk, and written only when it differs; its cache
 * tool runs only after such a change. Nothing is remembered between calls: the disk is the only
 * state.
 */
#include "platform/os/FileAssoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace quor::os {

namespace {

QString dataHome()
{
    // Usually ~/.local/share, or XDG_DATA_HOME when that is set. The location is returned whether
    // or not it exists; writeIfChanged makes the folders.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// The type name as a MIME subtype and file name: lower-case letters, digits, "-", "." and "+".
QString slug(const FileType& t)
{
    // "TDBFile" gives "quor-tdbfile" and "My File" gives "quor-my-file". Names that differ only in
    // case or in replaced characters share one MIME type and one pair of files.
    QString s = t.typeName.toLower();
    for (QChar& c : s) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == u'+';
        if (!ok)
            c = u'-';
    }
    return QStringLiteral("quor-") + s;
}

QByteArray mimePackage(const FileType& t)
{
    QString ext = t.extension;
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    // ".TDB" gives *.tdb and *.TDB; an extension without letters, such as "001", gives the same
    // pattern twice, hence the removal of duplicates.
    QStringList globs{QStringLiteral("*.") + ext.toLower(), QStringLiteral("*.") + ext.toUpper()};
    globs.removeDuplicates();

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    w.writeStartElement(QStringLiteral("mime-info"));
    w.writeStartElement(QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), mimeTypeName(t));
    w.writeTextElement(QStringLiteral("comment"), t.description);
    for (const QString& glob : globs) {
        // The attribute written next still belongs to this empty element; the writer closes the
        // tag at the following write.
        w.writeEmptyElement(QStringLiteral("glob"));
        w.writeAttribute(QStringLiteral("pattern"), glob);
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// A string value of a desktop entry: backslash and control characters escaped.
QString desktopValue(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    // Desktop entry readers drop blanks after the "=", so a leading space survives only as \s.
    // Escaping the first is enough, as later ones then follow a visible character.
    if (out.startsWith(u' '))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

// One argument of an Exec line: quoted, with ", `, $ and \ escaped inside the quotes and % doubled.
QString execArgument(const QString& arg)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    return quoted + u'"';
}

QByteArray desktopEntry(const FileType& t)
{
    QStringList exec{execArgument(t.program)};
    for (const QString& arg : t.arguments)
        exec << execArgument(arg);
    // Added without execArgument, which would double the % and turn the placeholder for the
    // document's path into the literal text %f.
    exec << QStringLiteral("%f");

    // Exec is escaped twice, since a reader first undoes the string escapes and then the quoting:
    // a$b becomes "a\$b" in execArgument and "a\\$b" in the file. The five values go in through
    // one arg call, so a "%1" inside a description is not taken for a placeholder.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Comment=%2\n"
                                        "Icon=%3\n"
                                        "Exec=%4\n"
                                        "MimeType=%5;\n"
                                        "Terminal=false\n"
                                        "NoDisplay=true\n")
                             .arg(desktopValue(QFileInfo(t.program).completeBaseName()),
                                  desktopValue(t.description), desktopValue(t.iconPath),
                                  desktopValue(exec.join(u' ')), mimeTypeName(t));
    return text.toUtf8();
}

// True when the file now holds content and had something else before.
bool writeIfChanged(const QString& path, const QByteArray& content)
{
    QFile current(path);
    // A file that is missing or cannot be read counts as different and is written.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed or short
    // write leaves the old file as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

void runTool(const QString& tool, const QString& folder)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The folder is passed as one list element, so spaces in it need no quoting.
    process.start(exe, {folder});
    // Blocks the caller for up to 30 seconds. The result is not examined, and a tool still running
    // then is ended when process is destroyed.
    process.waitForFinished(30000);
}

} // namespace

QString mimeTypeName(const FileType& t)
{
    return QStringLiteral("application/x-") + slug(t);
}

QString mimePackagePath(const FileType& t)
{
    return dataHome() + QStringLiteral("/mime/packages/") + slug(t) + QStringLiteral(".xml");
}

QString desktopFilePath(const FileType& t)
{
    return dataHome() + QStringLiteral("/applications/") + slug(t) + QStringLiteral(".desktop");
}

void registerFileType(const FileType& t)
{
    // The tool reads the folder, so it has to come after the write. A false result means either no
    // change or a failed write, and in both cases the cache has nothing new to pick up.
    if (writeIfChanged(mimePackagePath(t), mimePackage(t)))
        runTool(QStringLiteral("update-mime-database"), dataHome() + QStringLiteral("/mime"));
    if (writeIfChanged(desktopFilePath(t), desktopEntry(t)))
        runTool(QStringLiteral("update-desktop-database"), dataHome() + QStringLiteral("/applications"));
}

void unregisterFileType(const FileType& t)
{
    // Only t.typeName decides the paths, so the other fields may be empty here. The cache is
    // rebuilt only when a file really went away.
    if (QFile::exists(mimePackagePath(t)) && QFile::remove(mimePackagePath(t)))
        runTool(QStringLiteral("update-mime-database"), dataHome() + QStringLiteral("/mime"));
    if (QFile::exists(desktopFilePath(t)) && QFile::remove(desktopFilePath(t)))
        runTool(QStringLiteral("update-desktop-database"), dataHome() + QStringLiteral("/applications"));
}

} // namespace quor::os
