/*
 * Reads text whose encoding is found out from its bytes, and writes it back as UTF-8. readTextFile
 * drops the byte-order mark and the CR of each CRLF before decodeText chooses the encoding;
 * readTextLines then passes the result to splitLines. writeTextLines joins its lines and leaves
 * the writing to writeTextFile.
 */
#include "platform/os/TextFile.h"

#include "platform/os/Error.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <vector>

namespace quor::os {

namespace {

// GB18030 covers GBK and every code point: a file from an older Chinese installation reads whole.
std::optional<QString> fromGb18030(const QByteArray& bytes)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("gb18030", &err);
    if (U_FAILURE(err))
        return std::nullopt;
    // A four-byte sequence gives at most two UTF-16 units, so this is ample; the extra unit takes
    // the closing zero. 3 bytes get 7 units.
    std::vector<UChar> out(size_t(bytes.size()) * 2 + 1);
    const int32_t n = ucnv_toUChars(conv, out.data(), int32_t(out.size()), bytes.constData(), int32_t(bytes.size()), &err);
    ucnv_close(conv);
    if (U_FAILURE(err))
        return std::nullopt;
    return QString(reinterpret_cast<const QChar*>(out.data()), n);
}

} // namespace

QString decodeText(const QByteArray& bytes)
{
    // Stateless makes a character cut off at the end count as an error instead of being kept for a
    // next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Bytes that are neither: as UTF-8 with replacement characters.
    return fromGb18030(bytes).value_or(text);
}

std::optional<QString> readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Works on bytes before decoding, since neither encoding uses 0D or 0A inside a longer
    // character.
    bytes.replace("\r\n", "\n");
    return decodeText(bytes);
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
    // Both "" and "\n" are empty by now: the first has no lines, the second one empty line.
    // "a\n\n" gives "a" and "".
    if (normal.isEmpty() && !text.contains(u'\n'))
        return {};
    return normal.split(u'\n');
}

void writeTextFile(const QString& path, const QString& text)
{
    QSaveFile file(path);
    // A throw before the commit leaves the old file as it was, because QSaveFile then discards its
    // temporary file.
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
