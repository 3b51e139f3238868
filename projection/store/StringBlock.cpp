/*
 * Packs strings into fixed-width runs of signed 16-bit little-endian numbers, unpacks them again,
 * and judges from the unpacked list whether play is allowed. decodeStringBlock undoes the addend
 * and position that encodeStringBlock adds to each code. Malformed data gives an empty string
 * instead of an error.
 */
#include "projection/store/StringBlock.h"

#include "platform/os/Gbk.h"

#include <QtEndian>
#include <cstring>

namespace quor::qvty {

namespace {

// One length plus 300 codes; 20 strings of 301 two-byte numbers make the 12040 bytes of
// kStringBlockSize.
constexpr int kElements = 301;
constexpr int kMaxLength = 300;
const QString kUserListMarker = QStringLiteral("使用用户名单");

qint16 element(const QByteArray& block, int string, int index)
{
    qint16 v;
    std::memcpy(&v, block.constData() + (string * kElements + index) * 2, 2);
    return qFromLittleEndian(v);
}

// One GBK code (one byte below 0x80, else lead and trail byte) as text; false when it is none. The
// user-defined areas (which decode to private-use characters) count as none.
bool decodeCode(int code, QString& out)
{
    QByteArray bytes;
    if (code >= 0x01 && code < 0x80) {
        bytes.append(char(code));
    } else {
        const int lead = (code >> 8) & 0xff, trail = code & 0xff;
        if (code < 0x8140 || code > 0xfefe || lead < 0x81 || lead > 0xfe || trail < 0x40 || trail == 0x7f
            || trail > 0xfe)
            return false;
        bytes.append(char(lead));
        bytes.append(char(trail));
    }
    const QString text = os::fromGbk(bytes);
    if (text.size() != 1 || text[0] == QChar::ReplacementCharacter || text[0].category() == QChar::Other_PrivateUse)
        return false;
    out += text;
    return true;
}

QString decodeString(const QByteArray& block, int k)
{
    const int n = element(block, k, 0);
    if (n < 0 || n > kMaxLength)
        return {};
    QString text;
    for (int j = 1; j <= n; ++j) {
        // Stored as a signed 16-bit number; the code itself is its unsigned 16-bit reading.
        const int code = int(element(block, k, j)) - kPwdAddend - j;
        // One bad code discards the whole string, not just that character. For the GBK code 0xB0A1
        // at position 1, the stored number is -20319 + 1024 + 1 = -19294; subtracting 1025 gives
        // -20319, and the mask turns that back into 0xB0A1.
        if (code < -32768 || code > 32767 || !decodeCode(code & 0xffff, text))
            return {};
    }
    return text;
}

} // namespace

QStringList decodeStringBlock(const QByteArray& image)
{
    QByteArray block = image.left(kStringBlockSize);
    // Zero padding gives absent strings the length 0, so they decode as empty and element stays
    // within the block.
    block.append(QByteArray(kStringBlockSize - block.size(), '\0'));
    QStringList out;
    for (int k = 0; k < kDecodedStrings; ++k)
        out << decodeString(block, k);
    return out;
}

QByteArray encodeStringBlock(const QStringList& strings)
{
    QByteArray block(kStringBlockSize, '\0');
    for (int k = 0; k < qMin<int>(strings.size(), kStringCount); ++k) {
        QList<int> codes;
        for (const char32_t c : strings[k].toUcs4()) {
            const QByteArray g = os::toGbk(QString::fromUcs4(&c, 1));
            codes << (g.size() == 1 ? quint8(g[0]) : (quint8(g[0]) << 8 | quint8(g[1])));
        }
        auto put = [&](int index, int value) {
            const qint16 v = qToLittleEndian(qint16(value));
            std::memcpy(block.data() + (k * kElements + index) * 2, &v, 2);
        };
        const int n = qMin<int>(codes.size(), kMaxLength);
        put(0, n);
        // Positions count from 1 because index 0 holds the length.
        for (int j = 1; j <= n; ++j)
            put(j, qint16(codes[j - 1]) + kPwdAddend + j);
    }
    return block;
}

bool playAllowed(const QStringList& strings)
{
    // A missing index reads as empty, so a list shorter than 11 strings allows play.
    auto at = [&](int i) { return i < strings.size() ? strings[i] : QString(); };
    return !(at(10).startsWith(kUserListMarker) || !at(11).isEmpty() || !at(12).isEmpty());
}

} // namespace quor::qvty
