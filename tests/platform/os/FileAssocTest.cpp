/*
 * Registers file types in a temporary data folder and reads back the MIME package and the desktop
 * file that this writes. Two small parsers turn those files into a key map and a list of entries,
 * and check their form on the way, so a test can compare plain values. XDG_DATA_HOME has to point
 * at the temporary folder before registerFileType runs, or the files would land elsewhere. The
 * last test also needs the system's update-mime-database tool.
 */
#include "platform/os/FileAssoc.h"
#include "support/EnvGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace quor;
using quor::test::EnvGuard;

namespace {

// A file that can't be opened is recorded as a failure but doesn't end the test; the caller goes
// on with empty content.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Splits at the first '=', so a value may hold more of them. Escapes are left as they stand in the
// file, which lets a test compare the raw Exec text. A line without a key, or a key given twice,
// is a failure.
QMap<QString, QString> desktopKeys(const QString& path)
{
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(contentOf(path)).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), "[Desktop Entry]");
    for (const QString& line : lines.mid(1)) {
        const qsizetype eq = line.indexOf('=');
        EXPECT_GT(eq, 0) << line.toStdString();
        EXPECT_FALSE(keys.contains(line.left(eq))) << line.toStdString();
        keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

struct MimeEntry {
    QString type, comment;
    QStringList globs;
};

// A comment or glob is added to the latest mime-type, so that element has to come first: last()
// needs a non-empty list. The loop also ends on malformed XML, which hasError() then reports.
QList<MimeEntry> mimeEntries(const QString& path)
{
    QList<MimeEntry> entries;
    QXmlStreamReader xml(contentOf(path));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        EXPECT_EQ(xml.namespaceUri(), QString("http://www.freedesktop.org/standards/shared-mime-info"));
        if (xml.name() == QLatin1String("mime-type"))
            entries.append({xml.attributes().value("type").toString(), {}, {}});
        else if (xml.name() == QLatin1String("comment"))
            entries.last().comment = xml.readElementText();
        else if (xml.name() == QLatin1String("glob"))
            entries.last().globs << xml.attributes().value("pattern").toString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return entries;
}

// The extension comes with a dot and in capitals, and the paths hold a space: the globs must still
// be "*.tdb" and "*.TDB", and the program must be quoted in Exec.
const os::FileType kBank{".TDB", "TDBFile", "quorbank", "/opt/quor apps/share/quor/tdb.ico",
                         "/opt/quor apps/bin/quorbank", {}};

} // namespace

TEST(FileAssoc, WritesMimePackageAndDesktopFileUnderXdgDataHome)
{
    QTemporaryDir data;
    EnvGuard env("XDG_DATA_HOME", data.path());

    os::registerFileType(kBank);

    const QString package = data.path() + "/mime/packages/quor-tdbfile.xml";
    const QString desktop = data.path() + "/applications/quor-tdbfile.desktop";
    EXPECT_EQ(os::mimePackagePath(kBank), package);
    EXPECT_EQ(os::desktopFilePath(kBank), desktop);

    const QList<MimeEntry> mime = mimeEntries(package);
    ASSERT_EQ(mime.size(), 1);
    EXPECT_EQ(mime[0].type, "application/x-quor-tdbfile");
    EXPECT_EQ(mime[0].comment, "quorbank");
    EXPECT_EQ(mime[0].globs, QStringList({"*.tdb", "*.TDB"}));

    const auto keys = desktopKeys(desktop);
    EXPECT_EQ(keys.value("Type"), "Application");
    EXPECT_EQ(keys.value("Name"), "quorbank");
    // The quotes keep the path with its space one argument; %f, which the desktop replaces with
    // the file's path, stays outside them.
    EXPECT_EQ(keys.value("Exec"), "\"/opt/quor apps/bin/quorbank\" %f");
    EXPECT_EQ(keys.value("Icon"), "/opt/quor apps/share/quor/tdb.ico");
    EXPECT_EQ(keys.value("MimeType"), "application/x-quor-tdbfile;");

    // Registering again with the same values leaves both files as they are.
    const QByteArray before = contentOf(package) + contentOf(desktop);
    // Equal content alone would not tell a file left alone from one rewritten with the same bytes,
    // so the time is compared too.
    const QDateTime packageTime = QFileInfo(package).lastModified();
    os::registerFileType(kBank);
    EXPECT_EQ(contentOf(package) + contentOf(desktop), before);
    EXPECT_EQ(QFileInfo(package).lastModified(), packageTime);
}

TEST(FileAssoc, SpecialCharactersAreEscapedNotInterpreted)
{
    QTemporaryDir data;
    EnvGuard env("XDG_DATA_HOME", data.path());
    const os::FileType t{"qvty", "QVTYFile", "quorshow文件 & <x>", "/p/QVTY.ico", "/p/a$b\"c`d\\e%f", {"MAKE"}};

    os::registerFileType(t);

    const auto keys = desktopKeys(os::desktopFilePath(t));
    // Inside quotes $ " ` \ get a backslash and % doubles; then the string escape doubles every backslash.
    EXPECT_EQ(keys.value("Exec"), R"("/p/a\\$b\\"c\\`d\\\\e%%f" "MAKE" %f)");
    // The desktop file is not XML, so & and < stand there unchanged. In the package they must be
    // escaped, and the XML reader gives back the original text.
    EXPECT_EQ(keys.value("Comment"), "quorshow文件 & <x>");
    const QList<MimeEntry> mime = mimeEntries(os::mimePackagePath(t));
    ASSERT_EQ(mime.size(), 1);
    EXPECT_EQ(mime[0].comment, "quorshow文件 & <x>");
    EXPECT_EQ(mime[0].globs, QStringList({"*.qvty", "*.QVTY"}));
}

TEST(FileAssoc, MimeDatabaseToolAcceptsThePackage)
{
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    QTemporaryDir data;
    EnvGuard env("XDG_DATA_HOME", data.path());

    os::registerFileType(kBank);

    // The tool generates globs2 from the packages, so finding the type there shows that
    // registerFileType ran it and that it took the package.
    const QString globs = QString::fromUtf8(contentOf(data.path() + "/mime/globs2"));
    EXPECT_TRUE(globs.contains("application/x-quor-tdbfile:*.tdb")) << globs.toStdString();
}
