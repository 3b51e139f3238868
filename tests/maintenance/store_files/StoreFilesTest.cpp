// The opening accounts for every content-store file a bank uses: a later data file that is missing
// is named and nothing is written or made in its place until it is back; another bank's files in a
// bank's place are refused; names in another case are found. Each ends in a fetch of every document
// and a compaction that keeps them all.
#include "maintenance/Compaction.h"

#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using test::docBytes;
using test::fileBytes;
using test::ProgramBank;

namespace {

QString tableOf(StoreKind kind)
{
    return kind == StoreKind::Sjk ? QStringLiteral("sjk") : QStringLiteral("timu");
}

// The question document of item id as fetched, or the fetch's message.
QByteArray fetched(StoreKind kind, qint64 id)
{
    DocFetch f;
    if (kind == StoreKind::Dat)
        return GetDocBytes(ProgramBank(), f, id) ? f.tiBytes : f.msg.toUtf8();
    return GetDocSJ(ProgramBank(), f, id, QStringLiteral("tmp")) ? fileBytes(f.tiFile) : f.msg.toUtf8();
}

// Stores a question document of n bytes as a new item of the kind.
qint64 storeNew(test::FixtureStoreBank& fresh, StoreKind kind, int n)
{
    const qint64 id = fresh.addRow(tableOf(kind));
    StoreDocBytes(ProgramBank(), kind, id, QStringLiteral("ti"), docBytes(n, char(n % 100)));
    return id;
}

// A question document holding text as a Word file keeps it (two bytes a character), after the
// signature of docBytes.
QByteArray textDoc(int n, const QString& text)
{
    QByteArray doc = docBytes(n, char(n % 100));
    for (qsizetype i = 0; i < text.size(); ++i) {
        doc[8 + 2 * i] = char(text.at(i).unicode() & 0xff);
        doc[9 + 2 * i] = char(text.at(i).unicode() >> 8);
    }
    return doc;
}

// Stores textDoc(n, text) as a new question whose row holds text as its plain text.
qint64 storeQuestion(test::FixtureStoreBank& fresh, int n, const QString& text)
{
    const qint64 id = fresh.addRow(QStringLiteral("timu"));
    ProgramBank().DBCn.execute(QStringLiteral("update timu set 题目文本 = ? where 库编号 = ?"), {text, id});
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), textDoc(n, text));
    return id;
}

// Every item stored, as its fetch gives it back.
using Stored = QMap<QPair<int, qint64>, QByteArray>;

// Stores two items of each kind into the open bank, the second in data file 2.
Stored storeIntoTwoDataFiles(test::FixtureStoreBank& bank, int n)
{
    Stored stored;
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        stored.insert({int(kind), storeNew(bank, kind, n)}, docBytes(n, char(n % 100)));
        ProgramBank().BinRollOverAt = QFileInfo(BinPath(ProgramBank(), kind, 1)).size();
        stored.insert({int(kind), storeNew(bank, kind, n + 1)}, docBytes(n + 1, char((n + 1) % 100)));
        ProgramBank().BinRollOverAt = DefaultBinRollOverAt;
    }
    return stored;
}

void expectAllFetched(const Stored& stored)
{
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        EXPECT_EQ(fetched(StoreKind(it.key().first), it.key().second), it.value() + '\0') << it.key().second;
}

void compactAndReopen(test::FreshBank& fresh)
{
    const CompactionCheck check = CheckCompaction(ProgramBank());
    ASSERT_EQ(CompactionRefusal(ProgramBank(), check), QString());
    CompactBank(ProgramBank(), check, [] {
        CloseRS(ProgramBank().rsList);
        CloseDB(ProgramBank(), true);
    });
    ASSERT_TRUE(fresh.open());
}

// The folder's files but the locks, each with its bytes.
QMap<QString, QByteArray> folderFiles(const QString& dir)
{
    QMap<QString, QByteArray> files;
    for (const QString& n : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        if (!n.endsWith(QLatin1String(".lock")))
            files.insert(n, fileBytes(dir + u'/' + n));
    }
    return files;
}

// Another bank's question index file in the bank's place is refused by name.
void expectOthersIndexRefused(test::FreshBank& fresh, const test::FixtureStoreBank& other)
{
    ASSERT_TRUE(QFile::remove(fresh.file("dat.cdx")));
    ASSERT_TRUE(QFile::copy(other.file("dat.cdx"), fresh.file("dat.cdx")));
    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
    EXPECT_FALSE(fresh.open());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, StoreForeignText(fresh.dir(), {QStringLiteral("dat.cdx")}));
}

} // namespace

// A bank whose documents lie in data files 1 to 3 of a kind, with one of the later ones missing:
// the opening names it and writes nothing; the bank open when it goes makes no file in its place;
// put back, every document is there, also after a compaction.
TEST(StoreFiles, ALaterDataFileMissingIsNamedAndNothingTakesItsPlace)
{
    ui::ScriptedMessageBoxes noBoxes;
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        for (int lost : {2, 3}) {
            const QString name = StoreKindName(kind) + QString::number(lost) + QStringLiteral(".bin");
            SCOPED_TRACE(name.toStdString());
            test::FreshBank fresh;
            OpenBank& bank = fresh.bank;
            ASSERT_TRUE(fresh.open());
            Stored stored;
            qint64 inLost = 0;
            for (int no = 1; no <= 3; ++no) {
                if (no > 1)
                    bank.BinRollOverAt = QFileInfo(BinPath(bank, kind, CurBinNo(bank, kind))).size();
                const qint64 id = storeNew(fresh, kind, 500 + no);
                stored.insert({int(kind), id}, docBytes(500 + no, char((500 + no) % 100)));
                if (no == lost)
                    inLost = id;
            }
            bank.BinRollOverAt = DefaultBinRollOverAt;
            ASSERT_EQ(CurBinNo(bank, kind), 3);
            const QString path = BinPath(bank, kind, lost);
            QTemporaryDir aside;
            const QString kept = aside.path() + u'/' + name;

            // The opening names the file and the files the bank needs, and writes nothing.
            CloseDB(ProgramBank());
            ASSERT_TRUE(QFile::rename(path, kept));
            const auto before = folderFiles(fresh.dir());
            QStringList needed{QStringLiteral("dat.cdx"), QStringLiteral("dat1.bin")};
            if (kind == StoreKind::Dat)
                needed << QStringLiteral("dat2.bin") << QStringLiteral("dat3.bin");
            needed << QStringLiteral("sjk.cdx") << QStringLiteral("sjk1.bin");
            if (kind == StoreKind::Sjk)
                needed << QStringLiteral("sjk2.bin") << QStringLiteral("sjk3.bin");
            {
                ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
                EXPECT_FALSE(fresh.open());
                ASSERT_EQ(boxes.shown().size(), 1);
                EXPECT_EQ(boxes.shown()[0].text, StoreMissingText(fresh.dir(), {name}, needed));
            }
            // Moved alone, the bank names every file it needs from its folder.
            {
                QTemporaryDir elsewhere;
                const QString moved = elsewhere.path() + QStringLiteral("/moved.TDB");
                ASSERT_TRUE(QFile::copy(fresh.path(), moved));
                ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
                ProgramBank().DBPath = moved;
                EXPECT_FALSE(OpenBankInBoxes(ProgramBank()));
                ASSERT_EQ(boxes.shown().size(), 1);
                EXPECT_EQ(boxes.shown()[0].text, StoreMissingText(elsewhere.path(), needed, needed));
            }
            EXPECT_FALSE(bank.DBCn.isOpen());
            EXPECT_EQ(folderFiles(fresh.dir()), before);

            // Gone while the bank is open: a store makes no file in its place, a fetch names it.
            ASSERT_TRUE(QFile::rename(kept, path));
            ASSERT_TRUE(fresh.open());
            ASSERT_TRUE(QFile::rename(path, kept));
            const QString missing = StoreFileMissingText(path);
            const qint64 added = fresh.addRow(tableOf(kind));
            if (lost == 3) {
                try {
                    StoreDocBytes(ProgramBank(), kind, added, QStringLiteral("ti"), docBytes(700, 7));
                    ADD_FAILURE() << "stored into a missing data file";
                } catch (const Error& e) {
                    EXPECT_EQ(e.text(), missing);
                }
            } else {
                StoreDocBytes(ProgramBank(), kind, added, QStringLiteral("ti"), docBytes(700, 7));
                stored.insert({int(kind), added}, docBytes(700, 7));
            }
            // The answer of an item in the missing file: its question cannot be carried over.
            try {
                StoreDocBytes(ProgramBank(), kind, inLost, QStringLiteral("da"), docBytes(300, 3));
                ADD_FAILURE() << "stored beside a document that cannot be read";
            } catch (const Error& e) {
                EXPECT_EQ(e.text(), missing);
            }
            EXPECT_EQ(fetched(kind, inLost), missing.toUtf8());
            EXPECT_FALSE(QFileInfo::exists(path));

            // Put back: nothing lost, the next store goes on, and compaction keeps every document.
            ASSERT_TRUE(QFile::rename(kept, path));
            expectAllFetched(stored);
            if (lost == 3) {
                StoreDocBytes(ProgramBank(), kind, added, QStringLiteral("ti"), docBytes(700, 7));
                stored.insert({int(kind), added}, docBytes(700, 7));
            }
            compactAndReopen(fresh);
            expectAllFetched(stored);
        }
    }
}

// Another bank's content files in a bank's place are refused and nothing is written into them; the
// bank's own files (a damaged byte in them), a bank renamed or its folder copied whole open as before.
TEST(StoreFiles, AnotherBanksContentFilesAreRefused)
{
    ui::ScriptedMessageBoxes noBoxes;
    test::FixtureStoreBank other(test::StoreFilesShape{.keySeed = 99});
    ASSERT_TRUE(other.open());
    const qint64 theirs = other.addRow(QStringLiteral("timu"));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, theirs, QStringLiteral("ti"), docBytes(900, 9));
    CloseDB(ProgramBank());

    const struct {
        const char* what;
        QStringList files; // taken from the other bank
        QStringList named;
    } cases[] = {
        {"the whole store", {"dat.cdx", "dat1.bin", "sjk.cdx", "sjk1.bin"}, {"dat.cdx", "sjk.cdx"}},
        {"the question files", {"dat.cdx", "dat1.bin"}, {"dat.cdx"}},
        {"the paper files", {"sjk.cdx", "sjk1.bin"}, {"sjk.cdx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::FreshBank fresh;
        ASSERT_TRUE(fresh.open());
        const qint64 mine = storeNew(fresh, StoreKind::Dat, 800);
        CloseDB(ProgramBank());
        QTemporaryDir aside;
        for (const QString& f : c.files) {
            ASSERT_TRUE(QFile::rename(fresh.file(f), aside.path() + u'/' + f));
            ASSERT_TRUE(QFile::copy(other.file(f), fresh.file(f)));
        }
        const auto before = folderFiles(fresh.dir());
        {
            ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
            EXPECT_FALSE(fresh.open());
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].text, StoreForeignText(fresh.dir(), c.named));
        }
        EXPECT_EQ(folderFiles(fresh.dir()), before);

        // Its own files back: the bank opens, also renamed and as a whole copy of its folder.
        for (const QString& f : c.files) {
            ASSERT_TRUE(QFile::remove(fresh.file(f)));
            ASSERT_TRUE(QFile::rename(aside.path() + u'/' + f, fresh.file(f)));
        }
        // A damaged byte of the key block is no proof of another bank.
        QByteArray cdx = fileBytes(fresh.file("dat.cdx"));
        cdx[ContainerHeader::Size + 20] = char(cdx.at(ContainerHeader::Size + 20) ^ 0x10);
        test::writeFile(fresh.file("dat.cdx"), cdx);
        const QString renamed = fresh.dir() + QStringLiteral("/改名.TDB");
        ASSERT_TRUE(QFile::rename(fresh.path(), renamed));
        ProgramBank().DBPath = renamed;
        ASSERT_TRUE(OpenBankInBoxes(ProgramBank()));
        EXPECT_EQ(fetched(StoreKind::Dat, mine), docBytes(800, char(800 % 100)) + '\0');
        CloseDB(ProgramBank());
        QTemporaryDir copy;
        for (const QString& n : QDir(fresh.dir()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fresh.dir() + u'/' + n, copy.path() + u'/' + n));
        ProgramBank().DBPath = copy.path() + QStringLiteral("/改名.TDB");
        ASSERT_TRUE(OpenBankInBoxes(ProgramBank()));
        EXPECT_EQ(fetched(StoreKind::Dat, mine), docBytes(800, char(800 % 100)) + '\0');
        CloseDB(ProgramBank());
    }
}

// A bank of an older build records nothing of its store: its files are taken, and from that
// opening on they are its own.
TEST(StoreFiles, ABankOfAnOlderBuildOpensAndKeepsItsStoreFromThenOn)
{
    ui::ScriptedMessageBoxes noBoxes;
    test::FreshBank fresh;
    ASSERT_TRUE(fresh.open());
    const qint64 mine = storeQuestion(fresh, 800, QStringLiteral("下列说法正确的是"));
    ProgramBank().DBCn.execute(QStringLiteral("drop table %1").arg(kStoreIdentityTable));
    CloseDB(ProgramBank());
    ASSERT_TRUE(fresh.open());
    EXPECT_EQ(fetched(StoreKind::Dat, mine), textDoc(800, QStringLiteral("下列说法正确的是")) + '\0');
    CloseDB(ProgramBank());

    expectOthersIndexRefused(fresh, test::FixtureStoreBank(test::StoreFilesShape{.keySeed = 99}));
}

// Store files named in capitals (a folder copied from a system that ignores case) are the bank's
// own: opened, fetched, stored to without a second spelling beside them, and compacted.
TEST(StoreFiles, UpperCaseNamesAreFound)
{
    ui::ScriptedMessageBoxes noBoxes;
    test::FreshBank fresh;
    OpenBank& bank = fresh.bank;
    ASSERT_TRUE(fresh.open());
    Stored stored;
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        stored.insert({int(kind), storeNew(fresh, kind, 600)}, docBytes(600, char(600 % 100)));
        bank.BinRollOverAt = QFileInfo(BinPath(bank, kind, 1)).size();
        stored.insert({int(kind), storeNew(fresh, kind, 601)}, docBytes(601, char(601 % 100)));
        bank.BinRollOverAt = DefaultBinRollOverAt;
    }
    CloseDB(ProgramBank());
    const QStringList names{"dat.cdx", "dat1.bin", "dat2.bin", "sjk.cdx", "sjk1.bin", "sjk2.bin"};
    for (const QString& n : names)
        ASSERT_TRUE(QFile::rename(fresh.file(n), fresh.file(n.toUpper())));

    ASSERT_TRUE(fresh.open());
    expectAllFetched(stored);
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk})
        stored.insert({int(kind), storeNew(fresh, kind, 602)}, docBytes(602, char(602 % 100)));
    for (const QString& n : names)
        EXPECT_FALSE(QFileInfo::exists(fresh.file(n))) << n.toStdString();
    CloseDB(ProgramBank());
    ASSERT_TRUE(fresh.open());
    expectAllFetched(stored);
    compactAndReopen(fresh);
    expectAllFetched(stored);
}

// A data file of another bank put in a bank's place (copied from the wrong folder after the opening
// named it missing) is refused by name and nothing is written; with the bank's own back, it opens.
TEST(StoreFiles, AnotherBanksDataFileIsRefusedByName)
{
    ui::ScriptedMessageBoxes noBoxes;
    test::FixtureStoreBank other(test::StoreFilesShape{.keySeed = 99});
    ASSERT_TRUE(other.open());
    storeIntoTwoDataFiles(other, 700);
    CloseDB(ProgramBank());
    for (const char* name : {"dat2.bin", "dat1.bin", "sjk2.bin"}) {
        SCOPED_TRACE(name);
        const QString file = QString::fromUtf8(name);
        test::FreshBank fresh;
        ASSERT_TRUE(fresh.open());
        const Stored stored = storeIntoTwoDataFiles(fresh, 600);
        CloseDB(ProgramBank());
        QTemporaryDir aside;
        ASSERT_TRUE(QFile::rename(fresh.file(file), aside.path() + u'/' + file));
        ASSERT_TRUE(QFile::copy(other.file(file), fresh.file(file)));
        const auto before = folderFiles(fresh.dir());
        {
            ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
            EXPECT_FALSE(fresh.open());
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].text.toStdString(), StoreForeignText(fresh.dir(), {file}).toStdString());
        }
        EXPECT_EQ(folderFiles(fresh.dir()), before);
        ASSERT_TRUE(QFile::remove(fresh.file(file)));
        ASSERT_TRUE(QFile::rename(aside.path() + u'/' + file, fresh.file(file)));
        ASSERT_TRUE(fresh.open());
        expectAllFetched(stored);
    }
}

// A bank of an older build (no record of its store) moved alone beside another bank's store opens
// with it, as before, but is not branded with it: put back beside its own files, it opens, and only
// then records them (another bank's index file in their place is refused from then on). The other
// store holds more numbers than the bank's, or fewer.
TEST(StoreFiles, AnOlderBankIsNotBrandedWithAStoreItMet)
{
    for (int theirs : {5, 1}) {
        SCOPED_TRACE(theirs);
        test::FixtureStoreBank other(test::StoreFilesShape{.keySeed = 99});
        {
            ui::ScriptedMessageBoxes noBoxes;
            ASSERT_TRUE(other.open());
            for (int k = 0; k < theirs; ++k)
                storeNew(other, StoreKind::Dat, 900 + k);
            CloseDB(ProgramBank());
        }
        test::FreshBank fresh;
        ui::ScriptedMessageBoxes noBoxes;
        ASSERT_TRUE(fresh.open());
        Stored stored;
        for (int k = 0; k < 3; ++k) {
            const QString text = QStringLiteral("第%1题：计算下列各式").arg(k + 1);
            stored.insert({int(StoreKind::Dat), storeQuestion(fresh, 800 + k, text)}, textDoc(800 + k, text));
        }
        ProgramBank().DBCn.execute(QStringLiteral("drop table %1").arg(kStoreIdentityTable));
        CloseDB(ProgramBank());

        // Alone in a folder of the other bank's store.
        QTemporaryDir beside;
        for (const QString& f : {"dat.cdx", "dat1.bin", "sjk.cdx", "sjk1.bin"})
            ASSERT_TRUE(QFile::copy(other.file(f), beside.path() + u'/' + f));
        const QString moved = beside.path() + QStringLiteral("/moved.TDB");
        ASSERT_TRUE(QFile::rename(fresh.path(), moved));
        ProgramBank().DBPath = moved;
        ASSERT_TRUE(OpenBankInBoxes(ProgramBank()));
        CloseDB(ProgramBank());

        ASSERT_TRUE(QFile::rename(moved, fresh.path()));
        ASSERT_TRUE(fresh.open());
        expectAllFetched(stored);
        CloseDB(ProgramBank());
        expectOthersIndexRefused(fresh, other);
    }
}

// Two banks of an older build made apart, numbered alike (the same rows hold documents): one opened
// beside the other's store, with the other bank file there or alone, is not branded with it; put
// back beside its own files it opens, and only then records them.
TEST(StoreFiles, AnOlderBankIsNotBrandedWithAStoreNumberedAlike)
{
    for (const bool besideItsBank : {true, false}) {
        SCOPED_TRACE(besideItsBank ? "beside the other bank file" : "alone with the other's store");
        auto makeOlder = [](test::FixtureStoreBank& bank, const QString& words, Stored& stored) {
            ui::ScriptedMessageBoxes noBoxes;
            ASSERT_TRUE(bank.open());
            for (int k = 0; k < 3; ++k) {
                const QString text = words.arg(k + 1);
                stored.insert({int(StoreKind::Dat), storeQuestion(bank, 800 + k, text)}, textDoc(800 + k, text));
            }
            ProgramBank().DBCn.execute(QStringLiteral("drop table %1").arg(kStoreIdentityTable));
            CloseDB(ProgramBank());
        };
        test::FixtureStoreBank other(test::StoreFilesShape{.keySeed = 99});
        Stored theirs;
        makeOlder(other, QStringLiteral("第%1题：下列词语中加点字的读音"), theirs);
        test::FreshBank fresh;
        Stored stored;
        makeOlder(fresh, QStringLiteral("第%1题：计算下列各式"), stored);
        ASSERT_EQ(theirs.keys(), stored.keys());

        QTemporaryDir folder;
        QStringList files{"dat.cdx", "dat1.bin", "sjk.cdx", "sjk1.bin"};
        if (besideItsBank)
            files << QFileInfo(other.path()).fileName();
        for (const QString& f : files)
            ASSERT_TRUE(QFile::copy(other.file(f), folder.path() + u'/' + f));
        const QString moved = folder.path() + QStringLiteral("/moved.TDB");
        ASSERT_TRUE(QFile::rename(fresh.path(), moved));
        {
            // The shared folder is named when the other bank file lies there.
            ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
            ProgramBank().DBPath = moved;
            ASSERT_TRUE(OpenBankInBoxes(ProgramBank()));
            EXPECT_EQ(boxes.shown().size(), besideItsBank ? 1 : 0);
            EXPECT_FALSE(ProgramBank().DBCn.hasTable(kStoreIdentityTable));
            CloseDB(ProgramBank());
        }

        ui::ScriptedMessageBoxes noBoxes;
        ASSERT_TRUE(QFile::rename(moved, fresh.path()));
        ASSERT_TRUE(fresh.open());
        expectAllFetched(stored);
        CloseDB(ProgramBank());
        expectOthersIndexRefused(fresh, other);
    }
}

// A data file of the bank's own birth that is not the one its index was written with: yesterday's
// copy (before the last stores) or a copy's that went its own way (more stores of its own). Refused
// by name, nothing written, the file left as it was; with today's file back every document is there.
TEST(StoreFiles, ADataFileOfTheSameBirthIsRefusedByName)
{
    ui::ScriptedMessageBoxes noBoxes;
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        const QString name = StoreKindName(kind) + QStringLiteral("2.bin");
        SCOPED_TRACE(name.toStdString());
        test::FreshBank fresh;
        ASSERT_TRUE(fresh.open());
        Stored stored = storeIntoTwoDataFiles(fresh, 600);
        CloseDB(ProgramBank());
        const QByteArray yesterday = fileBytes(fresh.file(name));
        QTemporaryDir fork;
        for (const QString& n : QDir(fresh.dir()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fresh.dir() + u'/' + n, fork.path() + u'/' + n));
        ASSERT_TRUE(fresh.open());
        for (int k = 0; k < 2; ++k) {
            const int n = 610 + k;
            stored.insert({int(kind), storeNew(fresh, kind, n)}, docBytes(n, char(n % 100)));
        }
        CloseDB(ProgramBank());
        ProgramBank().DBPath = fork.path() + u'/' + QFileInfo(fresh.path()).fileName();
        ASSERT_TRUE(OpenBankInBoxes(ProgramBank()));
        for (int n : {700, 701, 702})
            StoreDocBytes(ProgramBank(), kind, fresh.addRow(tableOf(kind)), QStringLiteral("ti"),
                          docBytes(n, char(n % 100)));
        CloseDB(ProgramBank());
        const QByteArray forked = fileBytes(fork.path() + u'/' + name);
        const QByteArray today = fileBytes(fresh.file(name));
        ASSERT_LT(yesterday.size(), today.size());
        ASSERT_GT(forked.size(), today.size());

        for (const QByteArray& taken : {yesterday, forked}) {
            SCOPED_TRACE(taken.size());
            test::writeFile(fresh.file(name), taken);
            const auto before = folderFiles(fresh.dir());
            {
                ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
                EXPECT_FALSE(fresh.open());
                ASSERT_EQ(boxes.shown().size(), 1);
                EXPECT_EQ(boxes.shown()[0].text, StoreForeignText(fresh.dir(), {name}));
            }
            EXPECT_EQ(folderFiles(fresh.dir()), before);
            EXPECT_EQ(fileBytes(fresh.file(name)), taken);
        }
        test::writeFile(fresh.file(name), today);
        ASSERT_TRUE(fresh.open());
        expectAllFetched(stored);
        CloseDB(ProgramBank());
    }
}

// A damaged record (a length no document has, a position inside the header or far past the file's end)
// proves nothing of the data file it names, also where it is the only record there: the bank opens and
// its fetch says so.
TEST(StoreFiles, ADamagedRecordIsLeftToItsFetch)
{
    ui::ScriptedMessageBoxes noBoxes;
    const struct {
        const char* what;
        double tiPos, tiLen;
    } cases[] = {{"impossible length", 200, -3}, {"position inside the header", 2, 10}, {"far past the end", 1e6, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::FreshBank fresh;
        ASSERT_TRUE(fresh.open());
        const qint64 id = fresh.addRow(QStringLiteral("timu"));
        DocIndexRecord rec;
        rec.binNo = 1;
        rec.tiPos = c.tiPos + ProgramBank().DatPosShift;
        rec.tiLen = c.tiLen;
        WriteIdxRec(ProgramBank(), StoreKind::Dat, id, rec);
        CloseDB(ProgramBank());
        ASSERT_TRUE(fresh.open());
        DocFetch f;
        EXPECT_FALSE(GetDocBytes(ProgramBank(), f, id));
        EXPECT_FALSE(f.msg.isEmpty());
    }
}

// Data files whose header's reserved block is not their index files' (left by the format to whoever
// made the files) open, take stores, roll over and give every document back.
TEST(StoreFiles, DataFilesWithAReservedBlockOfTheirOwnOpen)
{
    ui::ScriptedMessageBoxes noBoxes;
    test::FreshBank fresh;
    for (const char* name : {"dat1.bin", "sjk1.bin"}) {
        QByteArray bytes = fileBytes(fresh.file(QString::fromUtf8(name)));
        for (int i = 4; i < 29; ++i)
            bytes[i] = char(0xC3 ^ i);
        test::writeFile(fresh.file(QString::fromUtf8(name)), bytes);
    }
    ASSERT_TRUE(fresh.open());
    const Stored stored = storeIntoTwoDataFiles(fresh, 600);
    CloseDB(ProgramBank());
    ASSERT_TRUE(fresh.open());
    expectAllFetched(stored);
    compactAndReopen(fresh);
    expectAllFetched(stored);
}

// A link leading nowhere in place of a data file is a missing file: the opening names it, as it
// names one that is not there.
TEST(StoreFiles, ALinkLeadingNowhereIsAMissingFile)
{
    for (const char* name : {"dat1.bin", "sjk1.bin"}) {
        SCOPED_TRACE(name);
        test::FreshBank fresh;
        const QString file = QString::fromUtf8(name);
        ASSERT_TRUE(QFile::remove(fresh.file(file)));
        ASSERT_TRUE(QFile::link(fresh.file(QStringLiteral("gone/") + file), fresh.file(file)));
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        EXPECT_FALSE(fresh.open());
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, StoreMissingText(fresh.dir(), {file}));
    }
}

// An empty data file, left by an earlier build killed between making the file and writing its header,
// is no damage: the stores roll on past it, and 压缩题库 keeps every document.
TEST(StoreFiles, AnEmptyDataFileOfAnEarlierBuildIsNoDamage)
{
    ui::ScriptedMessageBoxes noBoxes;
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        SCOPED_TRACE(StoreKindName(kind).toStdString());
        test::FreshBank fresh;
        OpenBank& bank = fresh.bank;
        ASSERT_TRUE(fresh.open());
        Stored stored;
        stored.insert({int(kind), storeNew(fresh, kind, 500)}, docBytes(500, char(500 % 100)));
        test::writeFile(fresh.file(StoreKindName(kind) + QStringLiteral("2.bin")), QByteArray());
        bank.BinRollOverAt = QFileInfo(BinPath(bank, kind, 1)).size();
        stored.insert({int(kind), storeNew(fresh, kind, 501)}, docBytes(501, char(501 % 100)));
        bank.BinRollOverAt = DefaultBinRollOverAt;
        ASSERT_EQ(CurBinNo(bank, kind), 3);
        CloseDB(ProgramBank());
        ASSERT_TRUE(fresh.open());
        expectAllFetched(stored);
        compactAndReopen(fresh);
        expectAllFetched(stored);
    }
}

// One recogniser of the store's names: a file the program never names ("dat07.bin") is no data file
// of the bank, and 压缩题库 leaves it where it lies.
TEST(StoreFiles, AFileUnderNoNameOfTheStoresIsLeftAlone)
{
    ui::ScriptedMessageBoxes noBoxes;
    test::FreshBank fresh;
    ASSERT_TRUE(fresh.open());
    const Stored stored{{{int(StoreKind::Dat), storeNew(fresh, StoreKind::Dat, 500)}, docBytes(500, char(500 % 100))}};
    const QByteArray teachers = "a teacher's file";
    for (const char* name : {"dat07.bin", "sjk0.bin", "dat40000.bin"})
        test::writeFile(fresh.file(QString::fromUtf8(name)), teachers);
    compactAndReopen(fresh);
    expectAllFetched(stored);
    for (const char* name : {"dat07.bin", "sjk0.bin", "dat40000.bin"})
        EXPECT_EQ(fileBytes(fresh.file(QString::fromUtf8(name))), teachers) << name;
}
