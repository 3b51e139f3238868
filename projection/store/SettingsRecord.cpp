/*
 * Converts the settings record between its fields and a fixed-offset little-endian image, and
 * reads or writes that image as the defaults file. encode and decode do the layout work;
 * encodeDefaults and decodeDefaults wrap them and shift only the timing byte by one, so the two
 * kinds of image must not be mixed. Passwords enter through the setters, which keep just a hash,
 * and checkPassword later compares typed text with it.
 */
#include "projection/store/SettingsRecord.h"

#include "core/password/Password.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Gbk.h"
#include "platform/os/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

namespace quor::qvty {

namespace {

constexpr int kHashOffset = 8;
constexpr int kHashRoom = 128;
// Stands for an area this reader cannot read: non-empty (so a password is asked) and no valid hash
// (so nothing typed matches it).
const QByteArray kUnreadableArea = QByteArrayLiteral("!");

template <typename T> T readLe(const QByteArray& image, int offset)
{
    T value;
    // Copied bytewise because fields are packed without alignment: timePerQuestion starts at the
    // odd offset 2085.
    std::memcpy(&value, image.constData() + offset, sizeof(T));
    return qFromLittleEndian(value);
}

template <typename T> void writeLe(QByteArray& image, int offset, T value)
{
    value = qToLittleEndian(value);
    std::memcpy(image.data() + offset, &value, sizeof(T));
}

double readDouble(const QByteArray& image, int offset)
{
    // The double travels as its 64-bit pattern so that the byte-order conversion works on an
    // integer.
    const quint64 bits = readLe<quint64>(image, offset);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void writeDouble(QByteArray& image, int offset, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeLe<quint64>(image, offset, bits);
}

QByteArray readArea(const QByteArray& image, int offset)
{
    const double marker = readDouble(image, offset);
    if (marker == 0)
        return {};
    // A marker other than 0 or -1 must not read as "no password", or a damaged area would open the
    // document unasked.
    if (marker != -1)
        return kUnreadableArea;
    QByteArray hash = image.mid(offset + kHashOffset, kHashRoom);
    // The hash ends at its first NUL; one that fills all 128 bytes has none and is taken whole.
    const int nul = hash.indexOf('\0');
    if (nul >= 0)
        hash.truncate(nul);
    return hash.isEmpty() ? kUnreadableArea : hash;
}

// The whole area is rewritten: nothing of an earlier password stays behind.
void writeArea(QByteArray& image, int offset, const QByteArray& hash)
{
    std::memset(image.data() + offset, 0, kPwdAreaSize);
    if (hash.isEmpty())
        return;
    writeDouble(image, offset, -1);
    std::memcpy(image.data() + offset + kHashOffset, hash.constData(), qMin<int>(hash.size(), kHashRoom));
}

QByteArray hashChecked(const QString& password)
{
    if (password.isEmpty())
        return {};
    // Counts code points, not UTF-16 units, so a character stored as a surrogate pair counts once.
    // Throwing here comes before the setter's assignment, which is why the old hash survives.
    if (password.toUcs4().size() > kMaxPasswordChars)
        throw Error(QStringLiteral("密码位数超过128位！"));
    return password::hash(password);
}

} // namespace

void SettingsRecord::setOpenPassword(const QString& password)
{
    openHash = hashChecked(password);
}

void SettingsRecord::setEditPassword(const QString& password)
{
    editHash = hashChecked(password);
}

QString SettingsRecord::templateName() const
{
    QByteArray bytes = templateNameBytes;
    while (!bytes.isEmpty() && (bytes.back() == ' ' || bytes.back() == '\0'))
        bytes.chop(1);
    return os::fromGbk(bytes);
}

void SettingsRecord::setTemplateName(const QString& name)
{
    QByteArray bytes;
    // Converting one character at a time keeps a two-byte GBK code from being split: with 119
    // bytes filled, such a character no longer fits and the loop stops.
    for (const char32_t c : name.toUcs4()) {
        const QByteArray one = os::toGbk(QString::fromUcs4(&c, 1));
        if (bytes.size() + one.size() > kTemplateNameSize)
            break;
        bytes += one;
    }
    templateNameBytes = bytes.leftJustified(kTemplateNameSize, ' ');
}

QByteArray SettingsRecord::encode() const
{
    QByteArray image(kRecordSize, '\0');
    writeArea(image, kOffPwdOpen, openHash);
    writeArea(image, kOffPwdEdit, editHash);
    writeLe<qint16>(image, kOffFullScreen, fullScreen);
    writeLe<qint16>(image, kOffZoom, zoom);
    image[kOffTimingMode] = char(timingMode);
    writeDouble(image, kOffTimePerQuestion, timePerQuestion);
    writeLe<qint16>(image, kOffAutoNext, autoNext);
    // Forces exactly 120 bytes, since the field is public and may hold fewer or more; the memcpy
    // below reads that many regardless.
    const QByteArray name = templateNameBytes.left(kTemplateNameSize).leftJustified(kTemplateNameSize, '\0');
    std::memcpy(image.data() + kOffTemplateName, name.constData(), kTemplateNameSize);
    return image;
}

SettingsRecord SettingsRecord::decode(const QByteArray& image)
{
    SettingsRecord r;
    // Guards the fixed-offset reads below; bytes beyond the record size are ignored.
    if (image.size() < kRecordSize)
        return r;
    r.openHash = readArea(image, kOffPwdOpen);
    r.editHash = readArea(image, kOffPwdEdit);
    r.fullScreen = readLe<qint16>(image, kOffFullScreen);
    r.zoom = readLe<qint16>(image, kOffZoom);
    r.timingMode = quint8(image[kOffTimingMode]);
    r.timePerQuestion = readDouble(image, kOffTimePerQuestion);
    r.autoNext = readLe<qint16>(image, kOffAutoNext);
    r.templateNameBytes = image.mid(kOffTemplateName, kTemplateNameSize);
    return r;
}

QByteArray SettingsRecord::encodeDefaults() const
{
    QByteArray image = encode();
    // The cap keeps the byte within 1 to 4: CountDown (3) is written as 4, and so is any larger
    // value.
    image[kOffTimingMode] = char(qMin<int>(timingMode, CountDown) + 1);
    return image;
}

SettingsRecord SettingsRecord::decodeDefaults(const QByteArray& image)
{
    SettingsRecord r = decode(image);
    // Byte 4 gives CountDown (3), while 0 or 5 gives NoTiming. The 0 case also covers a short
    // image, which decode returns as the cleared record.
    r.timingMode = (r.timingMode >= 1 && r.timingMode <= 4) ? quint8(r.timingMode - 1) : quint8(NoTiming);
    return r;
}

bool checkPassword(const QByteArray& hash, const QString& typed)
{
    return password::verify(hash, typed);
}

SettingsRecord recordForNewDocument(const SettingsRecord& inMemory, bool editConfirmed)
{
    SettingsRecord r = inMemory;
    r.fullScreen = -1;
    if (!editConfirmed)
        r.editHash.clear();
    return r;
}

QString defaultsFilePath()
{
    return os::resolveNoCase(os::setDir(), QStringLiteral("QVSET.cfg"));
}

bool readDefaults(SettingsRecord& record, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // A file that exists but is too short still returns true, with record set to the cleared
    // values.
    record = SettingsRecord::decodeDefaults(ReadWholeFile(path));
    return true;
}

void writeDefaults(const SettingsRecord& record, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("无法写入文件：") + path + QStringLiteral("\n") + file.errorString());
    const QByteArray image = record.encodeDefaults();
    // QSaveFile replaces the target only in commit(), so a short write leaves the previous
    // defaults file in place.
    if (file.write(image) != image.size() || !file.commit())
        throw Error(QStringLiteral("无法写入文件：") + path + QStringLiteral("\n") + file.errorString());
}

} // namespace quor::qvty
