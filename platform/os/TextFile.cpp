#include "platform/os/TextFile.h"

#include "platform/os/Error.h"

#include <QFile>
#include <QSaveFile>

namespace quor::os {

std::optional<QString> readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    bytes.replace("\r\n", "\n");
    return QString::fromUtf8(bytes);
}

std::optional<QStringList> readTextLines(const QString& path)
{
    const auto text = readTextFile(path);
    if (!text)
        return std::nullopt;
    return splitLines(*text);
}

QStringList splitLines(const QString& text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (normal.endsWith(u'\n'))
        normal.chop(1);
    if (normal.isEmpty() && !text.contains(u'\n'))
        return {};
    return normal.split(u'\n');
}

void writeTextFile(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw Error(QStringLiteral("无法写入文件：%1").arg(path));
}

void writeTextLines(const QString& path, const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + u'\n';
    writeTextFile(path, text);
}

} // namespace quor::os
