// Every path that stores a row with its documents, then 压缩题库, then the next opening: each row
// fetches the documents it fetched before. What the last write noted of its index records is never
// written over the compacted store.
#include "maintenance/Compaction.h"

#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "entry/FormLRTKGrid.h"
#include "entry/LRSJK.h"
#include "entry/LRTKStore.h"
#include "exchange/PackageImport.h"
#include "exchange/import/PackageFixture.h"
#include "platform/ui/MessageBoxes.h"
#include "support/KilledSave.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace quor;
using test::docBytes;
using test::label;
using test::labelled;
using test::ProgramBank;

namespace {

// Every row's documents as fetched (a digest of their bytes), by table and number.
QMap<QString, QByteArray> contents()
{
    // Keys join table, row number and part, such as timu3.ti and timu3.da. A row lost or gained
    // changes the key set, so comparing two maps catches that as well as changed bytes.
    QMap<QString, QByteArray> out;
    // Both stores are read whichever one a test wrote to, so damage to the other shows too.
    for (StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
        const QString table = kind == StoreKind::Dat ? QStringLiteral("timu") : QStringLiteral("sjk");
        for (const QVariant& v : ProgramBank().DBCn.column(QStringLiteral("select 库编号 from %1").arg(table))) {
            DocFetch f;
            const bool ok = kind == StoreKind::Dat ? GetDoc(ProgramBank(), f, v.toLongLong(), QStringLiteral("t"))
                                                   : GetDocSJ(ProgramBank(), f, v.toLongLong(), QStringLiteral("t"));
            const QString key = table + v.toString();
            const auto digest = [](const QByteArray& b) {
                return QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex();
            };
            // A failed fetch is kept as "none", which no 40-digit hex digest can equal. A row
            // without an answer gets an empty .da value instead, so the two cases stay apart in
            // the .ti entry.
            out.insert(key + QStringLiteral(".ti"), ok ? digest(test::fileBytes(f.tiFile)) : QByteArray("none"));
            out.insert(key + QStringLiteral(".da"),
                       ok && !f.daFile.isEmpty() ? digest(test::fileBytes(f.daFile)) : QByteArray());
        }
    }
    return out;
}

// Needs the bank open. The callback closes the record sets first and then the database, so callers
// open the bank again before they read from it.
void compactOpenBank()
{
    const CompactionCheck check = CheckCompaction(ProgramBank());
    ASSERT_EQ(CompactionRefusal(ProgramBank(), check), QString());
    CompactBank(ProgramBank(), check, [] {
        CloseRS(ProgramBank().rsList);
        CloseDB(ProgramBank(), true);
    });
}

// An entry grid whose row 1 stands for question id (0: not stored yet).
void entryRow(ui::FlexGrid& g, qint64 id)
{
    entry::setupLRTKGrid(g, {QStringLiteral("库编号"), QStringLiteral("教材版本")}, 10.5);
    g.setRows(2);
    // Column 0 carries the row's identity: id 3 gives ★3, while 0 leaves the cell empty and the
    // row counts as new.
    g.setTextMatrix(1, 0, id ? QStringLiteral("★") + QString::number(id) : QString());
    g.setTextMatrix(1, 1, QStringLiteral("人教版"));
}

// Uses two labels for each call, k for the question and k + 1 for the answer. Callers that store
// several rows step k by 2, or one row's answer would equal the next row's question.
void storeEntryRow(qint64 id, int k)
{
    ui::FlexGrid g;
    entryRow(g, id);
    entry::storeRowDocs(ProgramBank(), g, 1, {label(k), label(k + 1)}, labelled(k), labelled(k + 1));
}

void importPackage(const QString& dir)
{
    test::TestPackage p(dir + QStringLiteral("/物理资源.udb"));
    // Items 0 to 4 go to timu and item 5 to sjk. Sizes and fill bytes vary with i (400 to 405
    // bytes for questions, 120 to 125 for answers), so documents swapped between rows give
    // different digests.
    for (int i = 0; i < 6; ++i) {
        test::PkgItem item;
        item.source = QStringLiteral("2024年期中");
        item.ti = docBytes(400 + i, char(i + 3));
        item.da = docBytes(120 + i, char(i + 5));
        p.add(i < 5 ? QStringLiteral("timu") : QStringLiteral("sjk"), item);
    }
    p.reopenReadOnly();
    exchange::ImportRequest r;
    // Points into p, which therefore has to outlive the import call.
    r.package = &p.db();
    r.packagePath = p.path();
    r.kmid = test::StoreFilesShape().subjectId;
    r.weiYiBZ = QStringLiteral("GZWL20261214{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    r.confirmReplace = [] { return true; };
    ASSERT_EQ(exchange::ImportPackage(ProgramBank(), r).status, exchange::ImportStatus::Done);
}

// Keeps a closed bank in saved as the common starting state. SetUp leaves no bank open, so each
// test copies saved over fresh and opens it before touching ProgramBank().
class StoreThenCompact : public test::KilledSaveTest {
protected:
    // Three questions and a paper with their documents; the second question deleted, so that the
    // compaction moves every document stored after it.
    void SetUp() override
    {
        test::KilledSaveTest::SetUp();
        // Questions 1, 2 and 3 get the label pairs 2/3, 4/5 and 6/7.
        for (int k = 1; k <= 3; ++k)
            storeEntryRow(0, 2 * k);
        entry::StoredPaper out;
        out.text = label(9);
        ui::FlexGrid g;
        entryRow(g, 0);
        // The paper has no answer, so its .da entry in contents() is empty.
        entry::StorePaperRowDocs(ProgramBank(), g, 1, out, labelled(9), std::nullopt);
        ProgramBank().DBCn.execute(QStringLiteral("delete from timu where 库编号=2"));
        // Closed before the copy, so that saved is not taken from a bank still in use.
        CloseDB(ProgramBank());
        test::copyFolder(fresh.dir(), saved.path());
    }

    QTemporaryDir saved;
    ui::ScriptedMessageBoxes boxes;
};

TEST_F(StoreThenCompact, EveryStorePathKeepsEachRowsDocuments)
{
    const qint64 paper = 1;
    const struct {
        const char* name;
        std::function<void()> store;
    } paths[] = {
        {"保存修改 of a question",
         [] {
             StoreDocWithRow(ProgramBank(), StoreKind::Dat, 3, QStringLiteral("ti"), labelled(31), label(31), true);
         }},
        {"保存修改 of an answer",
         [] {
             StoreDocWithRow(ProgramBank(), StoreKind::Dat, 1, QStringLiteral("da"), labelled(32), label(32), true);
         }},
        {"保存修改 of a paper",
         [&] {
             StoreDocWithRow(ProgramBank(), StoreKind::Sjk, paper, QStringLiteral("ti"), labelled(33), label(33), true);
         }},
        {"录入题库 of a new question", [] { storeEntryRow(0, 34); }},
        {"录入题库 of a question stored before", [] { storeEntryRow(3, 36); }},
        {"全部入库",
         [] {
             // Three new questions in a row, with labels 40 to 45.
             for (int k = 40; k < 46; k += 2)
                 storeEntryRow(0, k);
         }},
        {"录入原始试卷",
         [] {
             ui::FlexGrid g;
             entryRow(g, 0);
             entry::StoredPaper out;
             out.text = label(47);
             out.answerText = label(48);
             out.hasAnswer = true;
             entry::StorePaperRowDocs(ProgramBank(), g, 1, out, labelled(47), labelled(48));
         }},
        {"导入资源", [this] { importPackage(saved.path()); }},
        {"导入资源 again",
         [this] {
             importPackage(saved.path());
             importPackage(saved.path());
         }},
        {"a save whose index records the index file refused",
         [] {
             const QString cdx = CdxPath(ProgramBank(), StoreKind::Dat);
             // Refuses only writes to the question index, as a full disk would; 0 lets every other
             // operation through. The save's records then stay unwritten when the compaction
             // starts, and their positions predate the move.
             FileFault = [cdx](FileOp op, const QString& path) {
                 return op == FileOp::Write && path == cdx ? ENOSPC : 0;
             };
             StoreDocWithRow(ProgramBank(), StoreKind::Dat, 3, QStringLiteral("ti"), labelled(49), label(49), true);
             // The hook is global: left in place, it would also refuse index writes during the
             // compaction and in the later cases.
             FileFault = nullptr;
         }},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        // Each case starts from the same bank, so no case depends on what an earlier one stored.
        test::copyFolder(saved.path(), fresh.dir());
        ASSERT_TRUE(fresh.open());
        p.store();
        // Taken after the store and before the compaction, so the comparisons below test what the
        // compaction and the openings change, not what the store wrote.
        const QMap<QString, QByteArray> before = contents();
        compactOpenBank();
        ASSERT_TRUE(fresh.open());
        EXPECT_EQ(contents(), before);
        // And once more: nothing the compaction kept is written at a later opening.
        ASSERT_TRUE(reopen());
        EXPECT_EQ(contents(), before);
    }
}

// A save killed after its rows' commit, before its index records: the opening finishes it, and a
// compaction run first thing after that opening keeps it.
TEST_F(StoreThenCompact, AWriteKilledBeforeItsRecordsThenCompactedAtOnce)
{
    test::copyFolder(saved.path(), fresh.dir());
    const pid_t child = test::ForkCommand(
        [this] {
            if (!test::openInChild(fresh))
                return false;
            // Captured by value below, because the hook outlives this lambda and runs during the
            // second one.
            const QString cdx = CdxPath(ProgramBank(), StoreKind::Dat);
            // Question 3's record lies inside the index file: its first write there follows the commit.
            FileFault = [cdx](FileOp op, const QString& path) {
                // SIGKILL cannot be caught, so the child ends before this write with no cleanup or
                // closing of the bank.
                if (op == FileOp::Write && path == cdx)
                    raise(SIGKILL);
                return 0;
            };
            return true;
        },
        [] { StoreDocWithRow(ProgramBank(), StoreKind::Dat, 3, QStringLiteral("ti"), labelled(51), label(51), true); });
    ASSERT_GT(child, 0);
    // Proves that the hook fired. A child that exited normally would have finished its save, and
    // the test would show nothing.
    ASSERT_TRUE(WIFSIGNALED(test::WaitStatus(child)));
    ASSERT_TRUE(fresh.open());
    // Label 51 in place of the 6 from SetUp shows that the row's commit survived the kill.
    ASSERT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 题目文本 from timu where 库编号=3")).toString(),
              label(51));
    // Checked before compacting as well, so a mismatch here points to the opening and one further
    // down to the compaction.
    expectRowsMatchTheirDocuments(StoreKind::Dat);
    compactOpenBank();
    ASSERT_TRUE(fresh.open());
    expectRowsMatchTheirDocuments(StoreKind::Dat);
    expectRowsMatchTheirDocuments(StoreKind::Sjk);
}

} // namespace
