// The note of a write's index records is bound to the store it was made against, to what that store
// held before the write and to the bytes the write wrote: another bank of the folder, or a copy of
// the bank in another bank's folder, is never written from it; whatever another tool leaves in the
// note table stops neither an opening nor a store; an opening refused for its store writes nothing.
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/OpenBank.h"
#include "platform/ui/MessageBoxes.h"
#include "support/KilledSave.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <xxhash.h>

using namespace quor;
using test::label;
using test::labelled;
using test::ProgramBank;

namespace {

using StoreJournal = test::KilledSaveTest;

QByteArray fetchedTi(qint64 id)
{
    DocFetch f;
    return GetDocBytes(ProgramBank(), f, id) ? f.tiBytes : QByteArray("none");
}

// A new question (or paper) with label k's documents; its number.
qint64 storeNew(test::FixtureStoreBank& bank, int k, StoreKind kind = StoreKind::Dat)
{
    const qint64 id = bank.addRow(kind == StoreKind::Sjk ? QStringLiteral("sjk") : QStringLiteral("timu"));
    StoreDocWithRow(ProgramBank(), kind, id, QStringLiteral("ti"), labelled(k), label(k), true);
    return id;
}

bool openAt(const QString& path)
{
    CloseDB(ProgramBank());
    ProgramBank().DBPath = path;
    ProgramBank().BankOpen = true;
    return OpenBankInBoxes(ProgramBank());
}

TEST_F(StoreJournal, TwoBanksOfOneFolderOpenedInTurnKeepEachOthersStores)
{
    const qint64 first = storeNew(fresh, 1);
    CloseDB(ProgramBank());
    // B: a copy of A in A's folder, sharing its content store.
    const QString a = fresh.path();
    const QString b = fresh.dir() + QStringLiteral("/副本.TDB");
    ASSERT_TRUE(QFile::copy(a, b));
    // Each opening says that the two share their files.
    ui::ScriptedMessageBoxes shared{ui::Answer::Ok, ui::Answer::Ok, ui::Answer::Ok, ui::Answer::Ok};

    ASSERT_TRUE(openAt(a));
    const qint64 next = storeNew(fresh, 2); // A's last store
    ASSERT_TRUE(openAt(b));
    EXPECT_EQ(storeNew(fresh, 3), next); // B's own question of that number
    const qint64 last = storeNew(fresh, 4);

    // Opening A writes nothing of its last store over B's.
    ASSERT_TRUE(openAt(a));
    EXPECT_EQ(fetchedTi(first), labelled(1) + '\0');
    ASSERT_TRUE(openAt(b));
    EXPECT_EQ(fetchedTi(next), labelled(3) + '\0');
    EXPECT_EQ(fetchedTi(last), labelled(4) + '\0');
    expectRowsMatchTheirDocuments(StoreKind::Dat);
}

TEST_F(StoreJournal, ABankCopiedIntoAnotherBanksFolderLeavesThatStoreAlone)
{
    // Another bank with a store of the same identity (the fixture's), whose question 1 and 2 have
    // their own documents.
    test::FixtureStoreBank other;
    ASSERT_TRUE(other.open());
    const qint64 a = storeNew(other, 21);
    const qint64 b = storeNew(other, 22);
    CloseDB(ProgramBank());
    const QString otherCdx = other.dir() + QStringLiteral("/dat.cdx");
    const QByteArray cdxBefore = test::fileBytes(otherCdx);

    // This bank's last write noted records of the same numbers.
    ASSERT_TRUE(openAt(fresh.path()));
    storeNew(fresh, 1);
    const qint64 noted = storeNew(fresh, 2);
    ASSERT_EQ(noted, b);
    CloseDB(ProgramBank());
    const QString copy = other.dir() + QStringLiteral("/复制来的.TDB");
    ASSERT_TRUE(QFile::copy(fresh.path(), copy));

    // Each opening says that the two share their files.
    ui::ScriptedMessageBoxes shared{ui::Answer::Ok, ui::Answer::Ok};
    openAt(copy);
    EXPECT_EQ(test::fileBytes(otherCdx), cdxBefore);
    ASSERT_TRUE(openAt(other.path()));
    EXPECT_EQ(fetchedTi(a), labelled(21) + '\0');
    EXPECT_EQ(fetchedTi(b), labelled(22) + '\0');
}

// A document saved again with its row's text unchanged (a change of layout) commits nothing to the
// bank; the note of the save before it no longer matches the index file and takes nothing back.
TEST_F(StoreJournal, ASaveThatChangesNoRowWritesNoNoteAndKeepsItsDocument)
{
    const qint64 id = storeNew(fresh, 1);
    const QByteArray bankBytes = test::fileBytes(fresh.path());
    const QByteArray relaid = test::docBytes(900, 77);
    StoreDocWithRow(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), relaid, label(1), true);
    EXPECT_EQ(test::fileBytes(fresh.path()), bankBytes);
    EXPECT_EQ(fetchedTi(id), relaid + '\0');
    ASSERT_TRUE(reopen());
    EXPECT_EQ(fetchedTi(id), relaid + '\0');
}

// A note's digest is XXH64 of the document's bytes as stored (its closing zero byte included),
// chained through the seed from 0, as notes have always been made: one an earlier build wrote
// still proves its write. The hash itself gives the value the store's own earlier code gave.
TEST_F(StoreJournal, ANotesDigestKeepsItsFormat)
{
    const QByteArray known = QByteArray(1000, 'q') + '\0';
    const QByteArray answer = QByteArray(40, 'a') + '\0';
    EXPECT_EQ(XXH64(answer.constData(), size_t(answer.size()), XXH64(known.constData(), size_t(known.size()), 0)),
              0xB8947950DEB45D02ULL);

    const qint64 id = storeNew(fresh, 1);
    const QByteArray note =
        ProgramBank()
            .DBCn.scalar(QStringLiteral("select records from store_notes where kind=?"), {int(StoreKind::Dat)})
            .toByteArray();
    ASSERT_EQ(note.size(), 4 + 16 + 8 + 2 * DocIndexRecord::Size + 8);
    EXPECT_EQ(qFromLittleEndian<qint64>(note.constData() + 20), id);
    const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
    QFile bin(BinPath(ProgramBank(), StoreKind::Dat, rec.binNo));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    ASSERT_TRUE(bin.seek(qint64(rec.tiPos) - PosShift(ProgramBank(), StoreKind::Dat) - 1));
    const QByteArray stored = bin.read(qint64(rec.tiLen) + 1);
    ASSERT_EQ(stored.size(), qint64(rec.tiLen) + 1);
    EXPECT_EQ(qFromLittleEndian<quint64>(note.constData() + note.size() - 8),
              XXH64(stored.constData(), size_t(stored.size()), 0));
}

TEST_F(StoreJournal, AnOpeningRefusedForItsStoreWritesNothing)
{
    storeNew(fresh, 1);
    CloseDB(ProgramBank());
    // A copy: its search index is proven at its first opening, which would write the bank.
    QTemporaryDir other;
    test::copyFolder(fresh.dir(), other.path());
    const QString bank = other.path() + u'/' + QFileInfo(fresh.path()).fileName();
    const struct {
        const char* name;
        std::function<void()> damage;
        QString refusal;
    } damages[] = {
        {"index file cut short", [&] { QFile(other.path() + QStringLiteral("/dat.cdx")).resize(20); },
         StoreDamagedText(other.path(), {QStringLiteral("dat.cdx")})},
        {"paper data file missing", [&] { QFile::remove(other.path() + QStringLiteral("/sjk1.bin")); },
         StoreMissingText(other.path(), {QStringLiteral("sjk1.bin")})},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        test::copyFolder(fresh.dir(), other.path());
        d.damage();
        QStringList names = QDir(other.path()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray bytes = test::fileBytes(bank);
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        EXPECT_FALSE(openAt(bank));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().first().text, d.refusal);
        EXPECT_EQ(test::fileBytes(bank), bytes);
        // No stamp, journal or other file left beside it but the locks the opening took and gave back.
        QStringList after = QDir(other.path()).entryList(QDir::Files | QDir::Hidden);
        after.removeIf([](const QString& n) { return n.endsWith(QLatin1String(".lock")); });
        EXPECT_EQ(after, names);
    }
}

// What another tool may leave in the note table, written with the stock shell into a bank whose
// last store left its note: every opening goes on, and a store afterwards keeps its documents.
TEST_F(StoreJournal, NoNoteTableStopsAnOpeningOrALaterStore)
{
    const qint64 first = storeNew(fresh, 1);
    CloseDB(ProgramBank());
    QTemporaryDir other;
    const QString bank = other.path() + u'/' + QFileInfo(fresh.path()).fileName();
    const char* const shapes[] = {
        "update store_notes set records = substr(records, 1, 20)",
        "update store_notes set records = substr(records, 1, 100)",
        // An earlier build's tag; an item number past any file offset.
        "update store_notes set records = cast(X'534A4E31' || substr(records, 5) as blob)",
        "update store_notes set records = cast(substr(records, 1, 20) || X'FFFFFFFFFFFFFF7F' || substr(records, 29) "
        "as blob)",
        "update store_notes set kind = 7",
        "insert into store_notes values (9, X'00')",
        "update store_notes set records = 'SJN2'",
        "update store_notes set records = 42",
        "drop table store_notes; create table store_notes (kind integer primary key, records blob); "
        "insert into store_notes values (0, null)",
        "drop table store_notes; create table store_notes (id integer, record blob)",
        "drop table store_notes; create table store_notes (kind integer not null, id integer not null, "
        "record blob not null, primary key (kind, id))",
        // Refuses the program's note of questions (kind 0).
        "delete from store_notes; create index notes_checked on store_notes (abs(kind - 9223372036854775807 - 1))",
    };
    int k = 10;
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        test::copyFolder(fresh.dir(), other.path());
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {bank, QString::fromUtf8(shape)});
        ASSERT_TRUE(shell.waitForFinished(60000));
        ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();

        ASSERT_TRUE(openAt(bank));
        EXPECT_EQ(fetchedTi(first), labelled(1) + '\0');
        const int added = ++k;
        const qint64 id = storeNew(fresh, added);
        const int saved = ++k;
        StoreDocWithRow(ProgramBank(), StoreKind::Dat, first, QStringLiteral("ti"), labelled(saved), label(saved),
                        true);
        EXPECT_EQ(fetchedTi(id), labelled(added) + '\0');
        EXPECT_EQ(fetchedTi(first), labelled(saved) + '\0');
        ASSERT_TRUE(openAt(bank));
        expectRowsMatchTheirDocuments(StoreKind::Dat);
        CloseDB(ProgramBank());
    }
}

// A copy of a folder whose data files grew past the places of the original's last write: the
// original's bank file opened in the copy's folder finds there other bytes than its write wrote,
// and writes nothing.
TEST_F(StoreJournal, AFinishedWritesNoteDoesNotReplayIntoACopyOfItsFolder)
{
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        SCOPED_TRACE(kind == StoreKind::Sjk ? "paper" : "question");
        ASSERT_TRUE(openAt(fresh.path()));
        const qint64 saved = storeNew(fresh, 1, kind);
        storeNew(fresh, 2, kind);
        CloseDB(ProgramBank());
        QTemporaryDir g;
        test::copyFolder(fresh.dir(), g.path());
        const QString gBank = g.path() + u'/' + QFileInfo(fresh.path()).fileName();

        // The copy stores ten items of its own: its data file grows past the original's end.
        ASSERT_TRUE(openAt(gBank));
        for (int k = 11; k <= 20; ++k)
            storeNew(fresh, k, kind);
        // The original saves its item's document again; the finished save's note stays.
        ASSERT_TRUE(openAt(fresh.path()));
        StoreDocWithRow(ProgramBank(), kind, saved, QStringLiteral("ti"), labelled(30), label(30), true);
        CloseDB(ProgramBank());

        const QString fromF = g.path() + QStringLiteral("/fromF.TDB");
        ASSERT_TRUE(QFile::copy(fresh.path(), fromF));
        // Both openings in G say that its two banks share their files.
        ui::ScriptedMessageBoxes shared{ui::Answer::Ok, ui::Answer::Ok};
        ASSERT_TRUE(openAt(fromF));
        ASSERT_TRUE(openAt(gBank));
        expectRowsMatchTheirDocuments(kind);
        // The original still has its save.
        ASSERT_TRUE(openAt(fresh.path()));
        expectRowsMatchTheirDocuments(kind);
    }
}

} // namespace
