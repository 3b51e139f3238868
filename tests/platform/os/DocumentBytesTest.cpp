// Which bytes may go to the office as a document: hostile and damaged copies of a Word 97 file and of a
// zip package, made here from a sound one.
#include "platform/os/DocumentBytes.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace quor;

namespace {

// The program's own Word 97 template, written by the office.
QByteArray word97()
{
    // QUOR_DATA_DIR must name the data folder. A file that can't be opened gives an empty array,
    // and the size check at the start of the test turns that into a readable failure.
    QFile f(qEnvironmentVariable("QUOR_DATA_DIR") + QStringLiteral("/模板/标准模板.doc"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites bytes in place and never grows the array, so the field must already lie inside b: at
// + 4 may not pass its size, nor at + 2 in put16.
void put32(QByteArray& b, qint64 at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }
void put16(QByteArray& b, qint64 at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }

// A zip of one stored entry "a.xml" holding body.
QByteArray zipOf(const QByteArray& body)
{
    // The local header takes 30 bytes (4 + 26), a central entry 46 (4 + 42) and the end record 22
    // (4 + 18). The test's offsets rest on this: for "<a/>" the local part is 30 + 5 + 4 = 39
    // bytes, so the central entry starts at 39. The checksum fields stay zero.
    const QByteArray name("a.xml");
    QByteArray local("PK\x03\x04", 4);
    local.append(26, '\0');
    put32(local, 18, quint32(body.size()));
    put32(local, 22, quint32(body.size()));
    put16(local, 26, quint16(name.size()));
    local += name + body;
    QByteArray central("PK\x01\x02", 4);
    central.append(42, '\0');
    put32(central, 20, quint32(body.size()));
    put32(central, 24, quint32(body.size()));
    put16(central, 28, quint16(name.size()));
    put32(central, 42, 0);
    central += name;
    QByteArray end("PK\x05\x06", 4);
    end.append(18, '\0');
    put16(end, 8, 1);
    put16(end, 10, 1);
    put32(end, 12, quint32(central.size()));
    put32(end, 16, quint32(local.size()));
    return local + central + end;
}

QByteArray randomBytes(int n)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QByteArray b(n, '\0');
    QRandomGenerator g(7);
    for (char& c : b)
        c = char(g.bounded(256));
    return b;
}

} // namespace

TEST(DocumentBytes, OnlyWholeDocumentsOfKnownFormatsAreSound)
{
    const QByteArray doc = word97();
    // Stops here on a missing file, since the lines below read at fixed offsets. The size also
    // makes the copy cut to 4096 bytes a truly shorter one.
    ASSERT_GT(doc.size(), 4096) << "the program's template is missing";
    ASSERT_EQ(os::documentFormat(doc), os::DocFormat::Compound);
    // Sector n starts at (n + 1) * 512 because the header fills the first 512 bytes: a directory
    // in sector 1 starts at byte 1024. The root entry is the first one there.
    const qint64 dir = (qint64(qFromLittleEndian<quint32>(doc.constData() + 0x30)) + 1) * 512;
    const QByteArray zip = zipOf("<a/>");

    // Takes the bytes by value, so the change is made in a copy and doc and zip stay sound for the
    // other cases.
    const auto with = [](QByteArray b, const std::function<void(QByteArray&)>& f) {
        f(b);
        return b;
    };
    // The patched cases alter a single field of a sound file, so that a failure points at the
    // check for that field. Sector size is stored as a power of two: 30 means 2^30 bytes. In the
    // zip, size - 6 is offset 16 of the 22-byte end record, where the directory's position stands.
    const struct {
        const char* what;
        QByteArray bytes;
        bool sound;
    } cases[] = {
        {"Word 97 file", doc, true},
        {"Word 97 file and a closing zero byte", doc + QByteArray(1, '\0'), true},
        {"zip package", zip, true},
        {"RTF", "{\\rtf1\\ansi hello}", true},
        {"empty", {}, false},
        {"random bytes", randomBytes(5000), false},
        {"compound signature then random bytes", doc.left(8) + randomBytes(5000), false},
        {"header cut short", doc.left(100), false},
        {"file cut after its first sectors", doc.left(4096), false},
        {"huge FAT sector count", with(doc, [](QByteArray& b) { put32(b, 0x2C, 0x7FFFFFFF); }), false},
        {"directory beyond the file", with(doc, [](QByteArray& b) { put32(b, 0x30, 100000); }), false},
        {"FAT sector beyond the file", with(doc, [](QByteArray& b) { put32(b, 0x4C, 1u << 20); }), false},
        {"mini FAT beyond the file", with(doc, [](QByteArray& b) { put32(b, 0x3C, 1u << 20); }), false},
        {"sector size of 1 GiB", with(doc, [](QByteArray& b) { put16(b, 0x1E, 30); }), false},
        {"root entry claims 4 GiB", with(doc, [&](QByteArray& b) { put32(b, dir + 0x78, 0xFFFFFF00); }), false},
        {"first entry is no root", with(doc, [&](QByteArray& b) { b[dir + 0x42] = 2; }), false},
        {"zip without its end record", zip.left(zip.size() - 22), false},
        {"zip directory beyond its end", with(zip, [](QByteArray& b) { put32(b, b.size() - 6, 1u << 30); }), false},
        {"zip entry larger than the file", with(zip, [](QByteArray& b) { put32(b, 39 + 20, 1u << 30); }), false},
        {"zip signature alone", QByteArray("PK\x03\x04", 4), false},
        {"RTF signature cut", "{\\rt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::isSoundDocument(c.bytes), c.sound) << c.what;
}
