/*
 * Converts between the packed header record and UDBinfo, with one offset table serving both
 * directions, and handles the password elements inside it. A writer fills the fields, calls
 * setPassword and then toBytes. A reader calls fromBytes, which checks nothing but the length, so
 * headerIntact and checkPassword are separate steps for the caller.
 */
#include "exchange/UDBinfo.h"

#include "core/bank/MdlSYS.h"
#include "core/bank/SubjectCodes.h"
#include "core/password/Password.h"
#include "platform/os/Error.h"
#include "platform/os/Gbk.h"

#include <QDate>
#include <QtEndian>

#include <algorithm>
#include <random>

namespace quor::exchange {

namespace {

// Offsets of the fields in the record.
constexpr int oKMID = 0, oKMCode = 2, oTMXX = 6, oTMS = 506, oSJXX = 518, oSJS = 1018, oZZR = 1030,
              oFBTime = 1050, oPwdA = 1150, oPwdB = 1279, oWeiYiBZ = 1409;
// The table must end exactly at Size: 1409 + 50 = 1459.
static_assert(oWeiYiBZ + UDBinfo::WeiYiBZSize == UDBinfo::Size);
// PwdB ends at 1279 + 129 = 1408, one byte before WeiYiBZ. That byte belongs to no field, and
// toBytes leaves it 0.
static_assert(oPwdB + UDBinfo::PwdSize + 1 == oWeiYiBZ);

// Only the bytes before the NUL are decoded, so the padding spaces never reach the text.
QString readText(const QByteArray& bytes, int offset, int width)
{
    const QByteArray field = bytes.mid(offset, width);
    const int nul = field.indexOf('\0');
    return nul < 0 ? QString() : os::fromGbk(field.left(nul));
}

// GBK bytes cut to at most limit bytes without splitting a double-byte character.
QByteArray cutGbk(const QByteArray& gbk, int limit)
{
    int end = 0;
    while (end < gbk.size()) {
        const auto b = quint8(gbk.at(end));
        // A lead byte takes its follower along; one at the very end counts as a single byte. With
        // limit 3 and two double-byte characters, end reaches 2, then 2 + 2 > 3 stops the loop and
        // 2 bytes remain.
        const int len = (b >= 0x81 && b <= 0xFE && end + 1 < gbk.size()) ? 2 : 1;
        if (end + len > limit)
            break;
        end += len;
    }
    return gbk.left(end);
}

// Cuts at a plain byte position, so GBK text has to go through cutGbk first, as fitText does.
QByteArray fixedWidth(const QByteArray& bytes, int width)
{
    QByteArray out = bytes.left(width);
    out.append(QByteArray(width - out.size(), ' '));
    return out;
}

void put32(QByteArray& out, int offset, qint32 v)
{
    qToLittleEndian<qint32>(v, out.data() + offset);
}

quint8 randomByte()
{
    // The distribution is not defined for 8-bit types, hence the draw as int.
    return quint8(std::uniform_int_distribution<int>(0, 255)(RandomEngine()));
}

} // namespace

QByteArray fitText(const QString& text, int width)
{
    // Ten double-byte characters for width 20: the limit 19 keeps nine of them (18 bytes), then
    // come the NUL and one space.
    QByteArray out = cutGbk(os::toGbk(text), width - 1);
    out.append('\0');
    return fixedWidth(out, width);
}

QByteArray kmCodeOf(const QString& code)
{
    return fixedWidth(code.left(UDBinfo::KMCodeSize).toUpper().toLatin1(), UDBinfo::KMCodeSize);
}

QByteArray newWeiYiBZ(const QByteArray& kmCode)
{
    // 4 + 8 + 38 characters make the 50. Padding kmCode first keeps the date at position 4 even
    // for a short code.
    return fixedWidth(kmCode, UDBinfo::KMCodeSize) + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1()
           + GetGUID().toLatin1();
}

UDBinfo UDBinfo::fromBytes(const QByteArray& bytes)
{
    // The reads below go through a raw pointer at fixed offsets, so the length must be settled
    // first.
    if (bytes.size() != Size)
        throw Error(QStringLiteral("资源包头的长度是 %1 字节，应为 %2 字节").arg(bytes.size()).arg(Size));
    const char* p = bytes.constData();
    UDBinfo info;
    info.KMID = qFromLittleEndian<qint16>(p + oKMID);
    info.KMCode = bytes.mid(oKMCode, KMCodeSize);
    info.TMXX = readText(bytes, oTMXX, TMXXSize);
    info.TMS = qFromLittleEndian<qint32>(p + oTMS);
    info.SJXX = readText(bytes, oSJXX, SJXXSize);
    info.SJS = qFromLittleEndian<qint32>(p + oSJS);
    info.ZZR = readText(bytes, oZZR, ZZRSize);
    info.FBTime = readText(bytes, oFBTime, FBTimeSize);
    std::copy_n(reinterpret_cast<const quint8*>(p + oPwdA), PwdSize, info.PwdA.begin());
    std::copy_n(reinterpret_cast<const quint8*>(p + oPwdB), PwdSize, info.PwdB.begin());
    info.WeiYiBZ = bytes.mid(oWeiYiBZ, WeiYiBZSize);
    return info;
}

QByteArray UDBinfo::toBytes() const
{
    // Starts at full size. Each replace puts in exactly as many bytes as it takes out, so the
    // later offsets stay valid.
    QByteArray out(Size, '\0');
    qToLittleEndian<qint16>(KMID, out.data() + oKMID);
    out.replace(oKMCode, KMCodeSize, fixedWidth(KMCode, KMCodeSize));
    out.replace(oTMXX, TMXXSize, fitText(TMXX, TMXXSize));
    put32(out, oTMS, TMS);
    out.replace(oSJXX, SJXXSize, fitText(SJXX, SJXXSize));
    put32(out, oSJS, SJS);
    out.replace(oZZR, ZZRSize, fitText(ZZR, ZZRSize));
    out.replace(oFBTime, FBTimeSize, fitText(FBTime, FBTimeSize));
    std::copy(PwdA.begin(), PwdA.end(), reinterpret_cast<quint8*>(out.data() + oPwdA));
    std::copy(PwdB.begin(), PwdB.end(), reinterpret_cast<quint8*>(out.data() + oPwdB));
    out.replace(oWeiYiBZ, WeiYiBZSize, fixedWidth(WeiYiBZ, WeiYiBZSize));
    Q_ASSERT(out.size() == Size);
    return out;
}

void setPassword(UDBinfo& info, const QString& password)
{
    // Counted in code points: a character stored as a surrogate pair counts once.
    const int chars = int(password.toUcs4().size());
    if (chars > kMaxPwdChars)
        throw Error(kPwdTooLong + QString::number(chars));
    // Both arrays are built aside and assigned at the end, so a throw leaves info as it was.
    std::array<quint8, UDBinfo::PwdSize> a{};
    if (!password.isEmpty()) {
        const QByteArray hash = password::hash(password);
        // Element 0 holds the flag, leaving 128 for the hash. A hash of exactly 128 bytes fits but
        // has no zero after it.
        if (hash.size() >= UDBinfo::PwdSize)
            throw Error(QStringLiteral("密码的散列值过长"));
        a[0] = 1;
        std::copy(hash.begin(), hash.end(), a.begin() + 1);
    }
    std::array<quint8, UDBinfo::PwdSize> b{};
    for (quint8& x : b)
        x = randomByte();
    // Must follow the random fill, which would overwrite these elements.
    for (int pos : kPwdCheckPositions)
        b[pos] = a[0];
    info.PwdA = a;
    info.PwdB = b;
}

bool hasPassword(const UDBinfo& info)
{
    return info.PwdA[0] != 0;
}

bool checkPassword(const UDBinfo& info, const QString& typed)
{
    if (!hasPassword(info))
        return true;
    const auto* first = reinterpret_cast<const char*>(info.PwdA.data() + 1);
    // The hash ends at the first zero or, when it fills the array, after 128 elements; qstrnlen
    // covers both.
    const QByteArray stored(first, qstrnlen(first, UDBinfo::PwdSize - 1));
    return password::verify(stored, typed);
}

bool headerIntact(const UDBinfo& info)
{
    // A flag of 2 is refused even if PwdB repeats it. With flag 1, a 0 at any one of positions 7,
    // 64 or 121 fails the test below.
    if (info.PwdA[0] > 1)
        return false;
    return std::all_of(kPwdCheckPositions.begin(), kPwdCheckPositions.end(),
                       [&](int pos) { return info.PwdB[pos] == info.PwdA[0]; });
}

SubjectTexts subjectTextsOf(int id)
{
    SubjectTexts t;
    try {
        (void)GetKMIDorPY(id, t.name, t.code, 2);
    } catch (const Error&) {
        return {}; // a stage beyond the table
    }
    return t;
}

} // namespace quor::exchange
