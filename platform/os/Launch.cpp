#include "platform/os/Launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace quor::os {

QUrl documentUrl(const QString& pathOrUrl)
{
    // A scheme of two or more letters before ":" (so "C:" style names and plain paths stay paths).
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (!pathOrUrl.startsWith(u'/') && scheme.match(pathOrUrl).hasMatch())
        return QUrl(pathOrUrl, QUrl::TolerantMode);
    return QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath());
}

bool openDocument(const QString& pathOrUrl)
{
    return QDesktopServices::openUrl(documentUrl(pathOrUrl));
}

bool startProgram(const QString& program, const QStringList& args, const QString& workingDir)
{
    return QProcess::startDetached(program, args, workingDir);
}

} // namespace quor::os
