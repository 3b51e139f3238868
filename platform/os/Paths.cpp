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
    // Name order by code points, the same in every locale.
    std::sort(found.begin(), found.end(), [&](const QString& a, const QString& b) {
        return std::tuple(isEmptyFolder(a), a != exact, a) < std::tuple(isEmptyFolder(b), b != exact, b);
    });
    return found;
}

// The first of spellings; the usual case, an exact spelling holding something, costs no listing of dir.
QString preferred(const QString& dir, const QString& part)
{
    const QString exact = withSlash(dir) + part;
    if (QFileInfo::exists(exact) && !isEmptyFolder(exact))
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
