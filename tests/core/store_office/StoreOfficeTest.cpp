// Storing Word documents of the office into the content store.
#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "platform/db/Recordset.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/OfficeTestEnv.h"
#include "support/ProgramBank.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace quor;
using test::ProgramBank;
using test::fileBytes;
using office::WordDoc;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

// One office for the executable; no pane or frame is shown.
const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

// Reads one column of the row numbered id by its position. With "select *" the index follows the
// table's column order, counted from 0: these tests use 7 for the text of the question document
// and 8 for that of the answer, so a column added before them would shift both. The table name is
// spliced in because SQL binds values only, not names.
QVariant field(OpenBank& bank, const QString& table, qint64 id, int index)
{
    db::Recordset rs;
    rs.open(bank.DBCn, QStringLiteral("select * from %1 where 库编号=?").arg(table), {id});
    return rs.value(index);
}

// Gives each test a bank of its own and keeps a list of the Word documents it opened, so that none
// outlives the test in the office instance shared by the whole executable.
class StoreOffice : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests may take the bank as open.
    void SetUp() override { ASSERT_TRUE(fresh.open()); }
    void TearDown() override
    {
        // Runs also when an ASSERT has left the test early, which is why closing is done here and
        // not at the end of each test.
        for (WordDoc& d : docs)
            d.close();
    }

    // Makes a hidden document and enters it in docs for TearDown to close. Tests pass text without
    // the closing paragraph mark; Word adds it, so "答案：A" reads back as "答案：A\r".
    WordDoc newDoc(const QString& text)
    {
        WordDoc d = WordDoc::createHidden();
        d.setText(text);
        docs.push_back(d);
        return d;
    }

    test::FreshBank fresh;
    // Refers into fresh and so has to stay declared after it.
    OpenBank& bank = fresh.bank;
    std::vector<WordDoc> docs;
};

} // namespace

TEST_F(StoreOffice, SaveDocStoresTheWordFileAndUpdatesTheRow)
{
    const qint64 id = fresh.addRow(QStringLiteral("timu"), QStringLiteral("旧答案"));
    WordDoc ti = newDoc(QStringLiteral("1. 下列说法正确的是\r A. 甲  B. 乙"));
    DocFetch rec;
    QString text;
    // The window confirms the store with SavedDocMessage; the store itself shows nothing.
    ScriptedMessageBoxes boxes;
    // The true asks for the row update: field 7 takes the new text, while field 8, which belongs
    // to the answer, must keep what addRow put there.
    SaveDoc(ProgramBank(), ti, id, QStringLiteral("ti"), text, true, rec);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(SavedDocMessage(id, QStringLiteral("ti")),
              QStringLiteral("库编号为：  ") + QString::number(id) + QStringLiteral("\n\n 的试题的  [题目文件] 已更新！"));
    EXPECT_EQ(SavedDocMessage(id, QStringLiteral("da")),
              QStringLiteral("库编号为：  ") + QString::number(id) + QStringLiteral("\n\n 的试题的  [答案文件] 已更新！"));
    EXPECT_EQ(text, QStringLiteral("1. 下列说法正确的是\r A. 甲  B. 乙\r"));
    EXPECT_EQ(field(bank, QStringLiteral("timu"), id, 7).toString(), text);
    EXPECT_EQ(field(bank, QStringLiteral("timu"), id, 8).toString(), QStringLiteral("旧答案"));
    // The caller's file is the Word 97 file that went into the store.
    ASSERT_TRUE(rec.daFile.isEmpty());
    const QByteArray saved = fileBytes(rec.tiFile);
    EXPECT_TRUE(saved.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))); // an OLE compound file

    // The answer, stored without the row update, shows nothing and keeps field 8.
    WordDoc da = newDoc(QStringLiteral("答案：A"));
    QString daText;
    // With false only the store changes. The document now holds "答案：A\r" while field 8 still says
    // 旧答案.
    SaveDoc(ProgramBank(), da, id, QStringLiteral("da"), daText, false, rec);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(daText, QStringLiteral("答案：A\r"));
    EXPECT_EQ(field(bank, QStringLiteral("timu"), id, 8).toString(), QStringLiteral("旧答案"));

    // A new DocFetch, so the paths checked below come from the fetch and not from the saves above.
    DocFetch f;
    ASSERT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("tmp")));
    // The store keeps a closing zero byte after each document, and the fetched file carries it:
    // one byte more than the file that was saved.
    EXPECT_EQ(fileBytes(f.tiFile), saved + QByteArray(1, '\0'));
    WordDoc back = WordDoc::open(f.daFile);
    // Opened without newDoc, so it has to be entered by hand to be closed.
    docs.push_back(back);
    EXPECT_EQ(back.text(), daText);
}

// SaveDocSJ takes no flag for the row update, unlike SaveDoc: storing the paper's answer writes
// field 8 each time.
TEST_F(StoreOffice, SaveDocSJAlwaysUpdatesThePapersRow)
{
    const qint64 paper = fresh.addRow(QStringLiteral("sjk"));
    WordDoc da = newDoc(QStringLiteral("参考答案"));
    DocFetch rec;
    QString text;
    ScriptedMessageBoxes boxes;
    SaveDocSJ(ProgramBank(), da, paper, QStringLiteral("da"), text, rec);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(SavedPaperDocMessage(paper, QStringLiteral("da")),
              QStringLiteral("库编号为：  ") + QString::number(paper) + QStringLiteral("\n\n的试卷的答案文件  已更新！"));
    EXPECT_EQ(SavedPaperDocMessage(paper, QStringLiteral("ti")),
              QStringLiteral("库编号为：  ") + QString::number(paper) + QStringLiteral("\n\n 的试卷的题目文件 已更新！"));
    EXPECT_EQ(field(bank, QStringLiteral("sjk"), paper, 8).toString(), QStringLiteral("参考答案\r"));
    EXPECT_FALSE(rec.daFile.isEmpty());

    DocFetch f;
    ASSERT_TRUE(GetDocSJ(ProgramBank(), f, paper, QStringLiteral("test")));
    EXPECT_TRUE(f.tiFile.isEmpty()); // no paper document yet: nothing fetched
}

// Item number 0 stands for no item: SaveDoc returns without an error and leaves the caller's text
// and record alone.
TEST_F(StoreOffice, NoItemNoStore)
{
    WordDoc d = newDoc(QStringLiteral("x"));
    DocFetch rec;
    QString text = QStringLiteral("unchanged");
    ScriptedMessageBoxes none;
    SaveDoc(ProgramBank(), d, 0, QStringLiteral("ti"), text, true, rec);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_TRUE(rec.tiFile.isEmpty());
    EXPECT_TRUE(none.shown().isEmpty());
}

TEST_F(StoreOffice, AFailedStepEndsTheStoreWithoutSuccessOrNewText)
{
    // The caller runs the store as one step of its error box; 否 and 取消 both leave the store
    // where it failed: no success message, no row update, text and record as they were.
    const qint64 id = fresh.addRow(QStringLiteral("timu"), QStringLiteral("旧答案"));
    DocFetch rec;
    QString text;
    {
        ScriptedMessageBoxes none;
        WordDoc first = newDoc(QStringLiteral("旧题目"));
        SaveDoc(ProgramBank(), first, id, QStringLiteral("ti"), text, true, rec);
    }
    // Each case arranges one failure through fail and names the text its error box must contain.
    // Three cases under two answers make six passes, each of which must find the item as the first
    // store left it.
    struct Case {
        const char* what;
        std::function<void()> fail;
        QString says;
    };
    const QString bin = BinPath(ProgramBank(), StoreKind::Dat, 1), cdx = CdxPath(ProgramBank(), StoreKind::Dat);
    const Case cases[] = {
        {"full disk writing the document",
         [&] { FileFault = [&](FileOp op, const QString& p) { return op == FileOp::Write && p == bin ? ENOSPC : 0; }; },
         kDiskFull},
        {"answer to carry over lost",
         [&] {
             // Makes the index record claim a 100-byte answer at position 1,000,000,000, far past
             // the end of the small data file. Storing the question has to carry the answer over,
             // so reading it runs into the end of the file.
             DocIndexRecord r = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
             r.daPos = 1e9;
             r.daLen = 100;
             WriteIdxRec(ProgramBank(), StoreKind::Dat, id, r);
         },
         kDocEndOfFile},
        // The document is stored, then its row cannot be written (a full disk at the last step).
        {"row update refused",
         [&] {
             // ABORT undoes only the refused statement and leaves an open transaction open, so
             // taking the rest back is up to the store.
             bank.DBCn.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON timu "
                                              "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
         },
         quor::db::kDbRefusedText},
    };
    for (Answer answer : {Answer::No, Answer::Cancel}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (answer == Answer::No ? " / 否" : " / 取消"));
            // Taken before fail, since the lost-answer case overwrites this very record and it is
            // put back at the end of the pass.
            const DocIndexRecord before = ReadIdxRec(ProgramBank(), StoreKind::Dat, id);
            const DocFetch recBefore = rec;
            c.fail();
            // Taken after fail, so that the comparison below sees only what the store did and not
            // the damage the case itself made in the index file.
            const QByteArray cdxBefore = fileBytes(cdx);
            WordDoc edited = newDoc(QStringLiteral("新题目"));
            QString out = text;
            ScriptedMessageBoxes boxes{answer};
            ui::ErrorScope::run(QStringLiteral("Private Sub Command15_Click()"), [&](ui::ErrorScope& s) {
                // A failed step gives false after either answer and the lambda returns. Were it to
                // give true, the next line would change out and the comparison with text would
                // fail.
                if (!s.step([&] { SaveDoc(ProgramBank(), edited, id, QStringLiteral("ti"), out, true, rec); }))
                    return;
                out = QStringLiteral("reached the step after the store");
            });
            // The fault and the trigger are removed before the first ASSERT. FileFault outlives
            // this test and its function refers to the local bin, so an early return with it still
            // set would reach later writes.
            FileFault = nullptr;
            // Only the last case creates the trigger, hence IF EXISTS.
            bank.DBCn.execute(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("错误"));
            EXPECT_TRUE(boxes.shown()[0].text.contains(c.says)) << boxes.shown()[0].text.toStdString();
            EXPECT_EQ(out, text);
            EXPECT_EQ(field(bank, QStringLiteral("timu"), id, 7).toString(), QStringLiteral("旧题目\r"));
            EXPECT_EQ(fileBytes(cdx), cdxBefore);
            EXPECT_EQ(rec.tiFile, recBefore.tiFile);
            WriteIdxRec(ProgramBank(), StoreKind::Dat, id, before); // undo the damage of the case
        }
    }
}

// Stores a document, deletes the row behind the store's back and stores again, for a question and
// for a paper. The second store must throw ItemGone with the text of its kind and leave data file,
// index file and caller's text as they were.
TEST_F(StoreOffice, AnItemDeletedSinceItsFetchGetsNothingWritten)
{
    struct Case {
        StoreKind kind;
        QString table;
        QString says;
    };
    for (const Case& c : {Case{StoreKind::Dat, QStringLiteral("timu"), kQuestionGone},
                          Case{StoreKind::Sjk, QStringLiteral("sjk"), kPaperGone}}) {
        SCOPED_TRACE(c.table.toStdString());
        const qint64 id = fresh.addRow(c.table);
        DocFetch rec;
        QString text;
        WordDoc first = newDoc(QStringLiteral("旧内容"));
        if (c.kind == StoreKind::Dat)
            SaveDoc(ProgramBank(), first, id, QStringLiteral("ti"), text, true, rec);
        else
            SaveDocSJ(ProgramBank(), first, id, QStringLiteral("ti"), text, rec);
        // Plain SQL removes the row only; the item's document and index record stay in the store's
        // files, so those alone cannot tell that the item is gone.
        bank.DBCn.execute(QStringLiteral("delete from %1 where 库编号=?").arg(c.table), {id});
        // The current data file is where a new document would be added, so even bytes that no
        // index record points to would show up in the comparison.
        const QString bin = BinPath(ProgramBank(), c.kind, CurBinNo(ProgramBank(), c.kind));
        const QString cdx = CdxPath(ProgramBank(), c.kind);
        const QByteArray binBefore = fileBytes(bin), cdxBefore = fileBytes(cdx);

        WordDoc edited = newDoc(QStringLiteral("新内容"));
        QString out = QStringLiteral("unchanged");
        try {
            if (c.kind == StoreKind::Dat)
                SaveDoc(ProgramBank(), edited, id, QStringLiteral("ti"), out, true, rec, UnreadableOther::Keep);
            else
                SaveDocSJ(ProgramBank(), edited, id, QStringLiteral("ti"), out, rec);
            // Reached only if nothing was thrown. An exception of another type passes the handler
            // and gtest reports it as a failure.
            ADD_FAILURE() << "stored for a deleted item";
        } catch (const ItemGone& e) {
            EXPECT_EQ(e.text(), c.says);
        }
        EXPECT_EQ(out, QStringLiteral("unchanged"));
        EXPECT_EQ(fileBytes(bin), binBefore);
        EXPECT_EQ(fileBytes(cdx), cdxBefore);
        // The refusal must also end any transaction the store began, or later writes on this
        // connection would stay uncommitted.
        EXPECT_FALSE(bank.DBCn.inTransaction());
    }
}
