#include "platform/os/Paths.h"

#include "platform/os/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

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

QString programSubDir(const QString& relative)
{
    return ensureDir(QDir::cleanPath(programDir() + relative));
}

QString sysDir()
{
    return programSubDir(QStringLiteral("sys"));
}

QString setDir()
{
    return programSubDir(QStringLiteral("set"));
}

QString findNoCase(const QString& dir, const QString& relative)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QString current = dir;
    for (const QString& part : relative.split(separators, Qt::SkipEmptyParts)) {
        const QString exact = withSlash(current) + part;
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QStringList entries = QDir(current).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        const auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& entry) {
            return entry.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (match == entries.end())
            return {};
        current = withSlash(current) + *match;
    }
    return current;
}

QString resolveNoCase(const QString& dir, const QString& relative)
{
    const QString found = findNoCase(dir, relative);
    if (!found.isEmpty())
        return found;
    QString path = relative;
    return withSlash(dir) + path.replace(u'\\', u'/');
}

} // namespace quor::os
