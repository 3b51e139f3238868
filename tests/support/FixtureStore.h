#pragma once
// A fresh bank with its four first content-store files, recorded as its own store, opened as a window
// opens it (TestTk in its error boxes, a refusal shown). The store files are written here byte by byte
// from the format, so tests do not depend on the bank creator.
// Header-only: the test support library does not link the core.
#include "FileBytes.h"
#include "FixtureBank.h"
#include "FreshProgram.h"
#include "ProgramBank.h"

#include "core/bank/OpenBank.h"
#include "core/windows/BankBoxes.h"
#include "core/bank/ContentStore.h"
#include "core/bank/Module1.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace quor::test {

struct StoreFilesShape {
    qint16 keyLen = 40;
    quint8 datShift = 17;    // position shift of the question files
    quint8 sjkShift = 201;   // position shift of the paper files
    quint8 subjectId = 24;
    quint32 keySeed = 7;     // seed of the key blocks' bytes
};

// Writes dat.cdx, dat1.bin, sjk.cdx and sjk1.bin into dir: a header ("CDX." or "BIN.", subject id,
// shift XORed with key byte 27, keyLen) followed by keyLen pseudo-random bytes.
void writeStoreFiles(const QString& dir, const StoreFilesShape& shape = {});

// One file's header and key block as writeStoreFiles makes it.
QByteArray storeFileHead(const QByteArray& tag, const StoreFilesShape& shape, quint8 shift, quint32 salt);

// The bytes of a document of n bytes: an RTF signature (fetches check documents; RTF has no sizes
// to check at any n), then a pattern.
QByteArray docBytes(int n, char salt = 1);

// Asks for the bank file alone, without the store files.
struct DatabaseOnly {};

// A bank from the template with its store files; open() sets DBPath and BankOpen and opens
// it through OpenBankInBoxes. The open bank is closed (closeBank) when the fixture goes, as its
// folder goes with it; a second one made during a test leaves the open bank alone until then.
class FixtureStoreBank : public FixtureBank {
public:
    explicit FixtureStoreBank(const StoreFilesShape& shape = {});
    explicit FixtureStoreBank(DatabaseOnly) {}
    ~FixtureStoreBank();
    // True when TestTk accepted the bank.
    bool open();
    // Adds a row to timu (or sjk) with the given answer text in field 8; returns its 库编号.
    qint64 addRow(const QString& table, const QString& answerText = QString());

    StoreFilesShape shape;
};

inline QByteArray storeFileHead(const QByteArray& tag, const StoreFilesShape& shape, quint8 shift, quint32 salt)
{
    std::mt19937 gen(shape.keySeed * 31 + salt);
    QByteArray key(shape.keyLen, '\0');
    for (char& c : key)
        c = char(gen() & 0xff);
    ContainerHeader h;
    std::copy_n(tag.constData(), 4, h.tag.begin());
    // One id block for the four files of a bank, another for each key seed: a bank's own.
    for (int i = 0; i < 25; ++i)
        h.idBlock[i] = quint8((shape.keySeed * 37 + quint32(i) * 11) % 255 + 1);
    h.subjectId = shape.subjectId;
    h.shift = key.size() >= 27 ? quint8(shift ^ quint8(key.at(26))) : shift;
    h.keyLen = shape.keyLen;
    return h.toBytes() + key;
}

inline void writeStoreFiles(const QString& dir, const StoreFilesShape& shape)
{
    struct F {
        const char* name;
        const char* tag;
        quint8 shift;
    };
    // Data files carry a shift byte of their own that nothing reads.
    const F files[] = {{"dat.cdx", "CDX.", shape.datShift},
                       {"dat1.bin", "BIN.", 99},
                       {"sjk.cdx", "CDX.", shape.sjkShift},
                       {"sjk1.bin", "BIN.", 98}};
    quint32 salt = 0;
    for (const F& f : files) {
        writeFile(dir + QLatin1Char('/') + QLatin1String(f.name), storeFileHead(f.tag, shape, f.shift, ++salt));
    }
}

inline QByteArray docBytes(int n, char salt)
{
    static const char rtf[] = "{\\rtf1";
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = i < 6 ? rtf[i] : char((i * 31 + salt) % 251 + 1);
    return b;
}

inline FixtureStoreBank::FixtureStoreBank(const StoreFilesShape& s) : shape(s)
{
    writeStoreFiles(dir(), shape);
    // As 新建题库 makes a bank: it records the store made for it.
    db::Database db;
    db.open(path());
    RecordStoreIdentity(db,
                        {{StoreKind::Dat, storeFileHead("CDX.", shape, shape.datShift, 1).mid(ContainerHeader::Size)},
                         {StoreKind::Sjk, storeFileHead("CDX.", shape, shape.sjkShift, 3).mid(ContainerHeader::Size)}});
}

inline FixtureStoreBank::~FixtureStoreBank()
{
    closeBank(ProgramBank());
}

inline bool FixtureStoreBank::open()
{
    ProgramBank().DBPath = path();
    ProgramBank().BankOpen = true;
    return OpenBankInBoxes(ProgramBank());
}

inline qint64 FixtureStoreBank::addRow(const QString& table, const QString& answerText)
{
    db::Recordset rs;
    rs.open(ProgramBank().DBCn, QStringLiteral("select * from %1 where 库编号=0").arg(table));
    rs.addNew();
    const qint64 id = rs.value(0).toLongLong();
    rs.setValue(8, answerText);
    rs.update();
    rs.close();
    return id;
}

} // namespace quor::test
