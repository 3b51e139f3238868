#include "platform/os/Paths.h"

#include "platform/os/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <tuple>

namespace quor::os {

namespace {

QString exeDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString ensureDir(const QString& path)
{
    if (!QDir().mkpath(path))
        throw Error(QStringLiteral("无法创建文件夹：%1").arg(path));
    return withSlash(path);
}

} // namespace

QString withSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString appDir()
{
    QString dir = qEnvironmentVariable("QUOR_DATA_DIR");
    if (dir.isEmpty())
        dir = exeDir() + QStringLiteral("/../share/quor");
    return withSlash(QDir::cleanPath(QDir(dir).absolutePath()));
}

QString programDir()
{
    QString dir = qEnvironmentVariable("QUOR_HOME");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quor");
    return ensureDir(QDir::cleanPath(QDir(dir).absolutePath()));
}

QString programFolder(const QString& relative)
{
    return withSlash(resolveNoCase(programDir(), relative));
}

QString programSubDir(const QString& relative)
{
    return ensureDir(programFolder(relative));
}

QString sysDir()
{
    return programSubDir(QStringLiteral("sys"));
}

QString setDir()
{
    return programSubDir(QStringLiteral("set"));
}

const QStringList& teachersSettingsFiles()
{
    static const QStringList files{QStringLiteral("设置.cfg"), QStringLiteral("RecentTDB.cfg"),
                                   QStringLiteral("QVSET.cfg"), QStringLiteral("Recent.dat")};
    return files;
}

namespace {

QStringList components(const QString& relative)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return relative.split(separators, Qt::SkipEmptyParts);
}

bool isEmptyFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink()
        && QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// True when the folder at path holds one of the files that keep the teacher's own settings (in any
// case): the spelling the programs ran from, whatever an earlier build made beside it.
bool holdsTeachersSettings(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return false;
    const QStringList entries = QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& entry : entries)
        for (const QString& settings : teachersSettingsFiles())
            if (entry.compare(settings, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

// The entries of dir named part without regard to case, full paths, in findNoCase's order of preference.
QStringList spellings(const QString& dir, const QString& part)
{
    const QString exact = withSlash(dir) + part;
    QStringList found;
    for (const QString& entry :
         QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort)) {
        if (entry.compare(part, Qt::CaseInsensitive) == 0)
            found << withSlash(dir) + entry;
    }
    // A folder that cannot be listed may still be entered.
    if (!found.contains(exact) && QFileInfo::exists(exact))
        found << exact;
    if (found.size() < 2)
        return found;
    // Name order by code points, the same in every locale.
    QList<std::tuple<bool, bool, bool, QString>> keyed;
    for (const QString& f : std::as_const(found))
        keyed.append({isEmptyFolder(f), !holdsTeachersSettings(f), f != exact, f});
    std::sort(keyed.begin(), keyed.end());
    found.clear();
    for (const auto& k : std::as_const(keyed))
        found << std::get<3>(k);
    return found;
}

// The first of spellings; the usual case, an exact spelling of a file or of a folder holding the
// teacher's settings, costs no listing of dir.
QString preferred(const QString& dir, const QString& part)
{
    const QString exact = withSlash(dir) + part;
    const QFileInfo info(exact);
    if (info.exists() && (!info.isDir() || holdsTeachersSettings(exact)))
        return exact;
    return spellings(dir, part).value(0);
}

} // namespace

QString findNoCase(const QString& dir, const QString& relative)
{
    QString current = dir;
    for (const QString& part : components(relative)) {
        current = preferred(current, part);
        if (current.isEmpty())
            return {};
    }
    return current;
}

QStringList findAllNoCase(const QString& dir, const QString& relative)
{
    QStringList found{dir};
    for (const QString& part : components(relative)) {
        QStringList next;
        for (const QString& folder : found)
            next << spellings(folder, part);
        found = next;
    }
    return found;
}

QString resolveNoCase(const QString& dir, const QString& relative)
{
    QString current = dir;
    const QStringList parts = components(relative);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString found = preferred(current, parts[i]);
        if (found.isEmpty())
            return withSlash(current) + parts.mid(i).join(u'/');
        current = found;
    }
    return current;
}

} // namespace quor::os
