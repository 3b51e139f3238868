// The monitor "Word排序" over a reorder document of the office, and the order it hands over when it
// closes (headless office, widgets offscreen: the document stays hidden).
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "papers/FormSJZX_TZSX.h"
#include "papers/OrderDoc.h"
#include "papers/PaperLoad.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using namespace quor::papers;
using office::WordDoc;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

// The initialiser registers the office environment before the tests run; the pointer is not read
// afterwards.
const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

const QString kPaper = QStringLiteral("期中卷");
const QString kXZ = QStringLiteral("选择题");
const QString kTK = QStringLiteral("填空题");

// The paper has a and b in big question 1 and c in big question 2. The document built from it is
// an empty paragraph, marker 1, the blocks of a and b, marker 2 and the block of c. With three
// paragraphs to a block, a starts at paragraph 3, b at 6 and c at 10.
class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitProgramPaths();
        ASSERT_TRUE(bank.open());
        // SJZXPaper and TZSXPaper outlive a single test, so what an earlier one left there is
        // cleared before the paper is loaded.
        ProgramPaper().SJZXPaper.clear();
        TZSXPaper.clear();
        grid.setCols(kPaperGridCols);
        grid.setRows(1);
        ProgramBank().DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号, 试卷格式, 大题号) values (?, 0, '12112', 2)"), {kPaper});
        a = add(kXZ, QStringLiteral("甲"), 1, 1);
        b = add(kXZ, QStringLiteral("乙"), 1, 2);
        c = add(kTK, QStringLiteral("丙"), 2, 1);
        {
            // No answer is scripted for the load, and the inner scope ends this script before a
            // test sets up its own.
            ScriptedMessageBoxes none;
            ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, kPaper));
        }
        rows = OrderRowsFromGrid(ProgramBank(), grid, kPaper);
        doc = WordDoc::createHidden();
        ASSERT_EQ(BuildOrderDoc(doc, rows, rec, QuietFetcher(ProgramBank())), QStringList());
        before = stored();
    }
    void TearDown() override
    {
        // The monitor watches doc, so it is destroyed before the document is closed.
        monitor.reset();
        doc.close();
        ProgramPaper().SJZXPaper.clear();
    }

    // Returns the new 库编号. Question and answer get one paragraph each, which block() relies on.
    qint64 add(const QString& type, const QString& text, int big, int small)
    {
        const qint64 id = bank.addRow(QStringLiteral("timu"), text + QStringLiteral("答"));
        ProgramBank().DBCn.execute(QStringLiteral("update timu set 题型=? where 库编号=?"), {type, id});
        test::storeDoc(id, QStringLiteral("ti"), text + QStringLiteral("题干"));
        ProgramBank().DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号) values (?, ?, ?, ?)"),
                     {kPaper, id, big, small});
        return id;
    }
    // Sorted by 编号, so the rows keep one fixed order whatever their 大题号 and 小题号, and a comparison
    // with before shows a changed number as well as a missing row.
    static QList<QVariantList> stored()
    {
        return ProgramBank().DBCn.rows(QStringLiteral("select 编号, 库编号, 大题号, 小题号 from 组卷 where 试卷名=? order by 编号"),
                         {kPaper});
    }
    // The paragraph (from 1) of the first line holding text.
    int paragraphOf(const QString& text) const
    {
        // List items count from 0 and paragraphs from 1, hence i + 1 below; 0 is free to mean that
        // no line holds the text.
        const QStringList lines = OrderLines(doc.text());
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(text))
                return i + 1;
        }
        return 0;
    }
    // Paragraphs from..to of the block of the question whose information line holds id.
    std::pair<int, int> block(qint64 id) const
    {
        // The blank after the number ends it; without it a search for 库编号 1 could stop at a line
        // holding 12.
        const int from = paragraphOf(QStringLiteral("库编号=%1 ").arg(id));
        return {from, from + 2}; // information line, question, answer
    }
    // The callbacks are set before show() so that no close goes uncounted. qWaitFor keeps the
    // event loop running until the first pass is done and fails the test after 5 seconds; the
    // tests start from that pass.
    void open()
    {
        monitor = std::make_unique<FormSJZX_TZSX>(doc, rows, kPaper);
        monitor->onClose = [this](FormSJZX_TZSX& m) {
            ++closes;
            written = DelTiMuFromDoc(ProgramBank(), m);
        };
        monitor->onDocumentGone = [this] { ++gone; };
        monitor->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->passed(); }, 5000));
    }
    QStringList gridColumn(int col) const
    {
        QStringList out;
        for (int r = 1; r < monitor->MSFlexGrid1->rows(); ++r)
            out << monitor->MSFlexGrid1->textMatrix(r, col);
        return out;
    }

    test::FixtureStoreBank bank;
    ui::FlexGrid grid;
    WordDoc doc;
    DocFetch rec;
    std::vector<OrderRow> rows;
    std::unique_ptr<FormSJZX_TZSX> monitor;
    QList<QVariantList> before;
    qint64 a = 0, b = 0, c = 0;
    // Counters rather than flags, so that a second call of onClose or onDocumentGone would show.
    // written keeps the result of DelTiMuFromDoc and stays false if onClose never ran.
    int closes = 0, gone = 0;
    bool written = false;
};

TEST_F(MonitorTest, ListsThePaperAndFollowsAMovedBlock)
{
    open();
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("Word排序"));
    EXPECT_EQ(gridColumn(1), QStringList({"1", "1", "2"}));
    EXPECT_EQ(gridColumn(2), QStringList({kXZ, kXZ, kTK}));
    EXPECT_EQ(monitor->Text1->toPlainText(), QStringLiteral("总题数 3\n\n选择题  2\n填空题  1\n\n"));
    EXPECT_TRUE(monitor->MSFlexGrid1->mergeCol(1));
    // Slot 0 describes the paper itself: its name and, in bigNo, the number of questions met, 3
    // here although there are two big questions. The three questions bring the size to 4.
    ASSERT_EQ(TZSXPaper.size(), 4u);
    EXPECT_EQ(TZSXPaper[0].name, kPaper);
    EXPECT_EQ(TZSXPaper[0].bigNo, 3);

    // 丙's block cut and pasted above 甲's: its line is renumbered 1, the others 2 and 3.
    const auto [from, to] = block(c);
    // The copy goes in at paragraph 3 and pushes the rest down, so for the moment c stands in the
    // document twice, at 3 to 5 and at 13 to 15.
    doc.copyParagraphs(from, to, doc, block(a).first);
    const auto moved = block(c); // the copy, met first
    const QStringList lines = OrderLines(doc.text());
    int second = 0;
    // moved.first counts from 1 and i from 0, so the loop starts one paragraph past the copy's
    // information line and can only find the old block: it begins at paragraph 4 and leaves second
    // at 13.
    for (int i = moved.first; i < lines.size(); ++i) {
        if (lines[i].contains(QStringLiteral("库编号=%1 ").arg(c)))
            second = i + 1;
    }
    ASSERT_GT(second, 0);
    doc.remove({doc.paragraphRange(second).start, doc.paragraphRange(second + 2).end});
    // The pass has to wait for the removal, since with both blocks in place it would report a
    // repeat.
    monitor->ShowTiXX();
    EXPECT_EQ(gridColumn(2), QStringList({kTK, kXZ, kXZ}));
    EXPECT_EQ(gridColumn(1), QStringList({"1", "1", "1"}));
    EXPECT_EQ(monitor->Text1->toPlainText(), QStringLiteral("总题数 3\n\n填空题  1\n选择题  2\n\n"));
    EXPECT_EQ(paragraphOf(WordPaiXuInfo(1, kTK, c)), moved.first);
    EXPECT_GT(paragraphOf(WordPaiXuInfo(2, kXZ, a)), 0);
    EXPECT_GT(paragraphOf(WordPaiXuInfo(3, kXZ, b)), 0);

    // Closing with OK writes the order: 丙 first, all under big question 1 (the marker of 2 now stands below).
    ScriptedMessageBoxes boxes{Answer::Ok};
    monitor->close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(written);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("保存修改"));
    EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 大题号, 小题号 from 组卷 where 试卷名=? and 库编号>0 "
                                       "order by 小题号"),
                        {kPaper}),
              (QList<QVariantList>{{c, 1, 1}, {a, 1, 2}, {b, 1, 3}}));
}

TEST_F(MonitorTest, ARepeatedBlockIsPointedOutAndTheOrderIsRefused)
{
    open();
    const QStringList shown = gridColumn(2);
    // 甲's block pasted again right after itself.
    const auto [from, to] = block(a);
    // to + 1 is the paragraph behind a's answer, so the copy's information line is the second one
    // the pass reads.
    doc.copyParagraphs(from, to, doc, to + 1);
    {
        ScriptedMessageBoxes boxes{Answer::Ok};
        monitor->ShowTiXX();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("库编号为 %1 题目与前面的题目重复！").arg(a));
    }
    // The selection covers the information line without its question and answer. The number is
    // still 1 because the pass stops at the repeat and does not renumber it.
    EXPECT_EQ(doc.selectionText(), WordPaiXuInfo(1, kXZ, a));
    // An incomplete pass leaves the previous list in the grid.
    EXPECT_EQ(gridColumn(2), shown);
    EXPECT_FALSE(monitor->lastPass().complete());

    ScriptedMessageBoxes boxes{Answer::Ok};
    monitor->close();
    // The refusal takes the place of the question whether to save, so the scripted Ok cannot get
    // the order applied.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Word文档中有重复或无法识别的题目，试卷未修改！"));
    EXPECT_FALSE(written);
    EXPECT_EQ(stored(), before);
}

TEST_F(MonitorTest, CancelKeepsThePaperAndAClosedDocumentEndsTheMonitor)
{
    open();
    // 乙's block deleted, then the document closed in Writer.
    const auto [from, to] = block(b);
    doc.remove({doc.paragraphRange(from).start, doc.paragraphRange(to).end});
    monitor->ShowTiXX();
    EXPECT_EQ(monitor->Text1->toPlainText(), QStringLiteral("总题数 2\n\n选择题  1\n填空题  1\n\n"));
    // The pass above has already read the deletion, so the monitor knows the document's last state
    // when it goes.
    doc.close();
    ScriptedMessageBoxes boxes{Answer::Cancel};
    // This pass finds the document gone and closes the monitor by itself, calling onDocumentGone
    // and onClose once each.
    monitor->ShowTiXX();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(gone, 1);
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_FALSE(written);
    EXPECT_EQ(stored(), before);
    // The scripted Cancel has been used up: the user is still asked about the order when the
    // document is gone, provided its last state was read.
    EXPECT_EQ(boxes.pending(), 0);
    // TZSXPaper keeps the last pass.
    EXPECT_EQ(TZSXPaper[0].bigNo, 2);
}

TEST_F(MonitorTest, ClosingReadsTheDocumentAsItIsThen)
{
    open();
    // 乙's block cut, and a pass meanwhile that finds it gone.
    const auto [from, to] = block(b);
    // A second hidden document plays the clipboard and holds b's block between the cut and the
    // paste.
    WordDoc held = WordDoc::createHidden();
    doc.copyParagraphs(from, to, held, 1);
    doc.remove({doc.paragraphRange(from).start, doc.paragraphRange(to).end});
    monitor->ShowTiXX();
    EXPECT_EQ(monitor->lastPass().entries.size(), 2u);
    // Right before closing, 乙 pasted back where it was and 丙's block deleted.
    held.copyParagraphs(1, 3, doc, paragraphOf(BigMarker(2)));
    held.close();
    // Looked up after the paste, which moved c's block down by three paragraphs.
    const auto [cFrom, cTo] = block(c);
    doc.remove({doc.paragraphRange(cFrom).start, doc.paragraphRange(cTo).end});

    ScriptedMessageBoxes boxes{Answer::Ok};
    // The last pass lists a and c, while the document now holds a and b. Closing has to read it
    // once more; the old pass would drop b from the paper and keep c.
    monitor->close();
    EXPECT_TRUE(written);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].title, kSaveOrderTitle);
    EXPECT_EQ(monitor->Text1->toPlainText(), QStringLiteral("总题数 2\n\n选择题  2\n\n"));
    EXPECT_EQ(ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 大题号, 小题号 from 组卷 where 试卷名=? and 库编号>0 "
                                       "order by 小题号"),
                        {kPaper}),
              (QList<QVariantList>{{a, 1, 1}, {b, 1, 2}}));
}

TEST_F(MonitorTest, ADocumentClosedAfterAnUnreadChangeAppliesNothing)
{
    open();
    // 乙's block deleted and the document closed before a pass read it.
    const auto [from, to] = block(b);
    doc.remove({doc.paragraphRange(from).start, doc.paragraphRange(to).end});
    // The last pass still lists three questions and the document can no longer be read. Applying
    // that order would keep b, which the user deleted, so the paper stays untouched even with Ok
    // scripted.
    doc.close();
    ScriptedMessageBoxes boxes{Answer::Ok};
    monitor->ShowTiXX();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(gone, 1);
    EXPECT_FALSE(written);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kOutdatedOrderText);
    EXPECT_EQ(stored(), before);
}

} // namespace

namespace {

// Closes the modal monitor once its first pass has run.
void closeMonitorWhenShown()
{
    // WordPaiXu does not return while its modal window is open, so the close is queued beforehand
    // and runs from that window's event loop.
    QTimer::singleShot(100, [] {
        auto* m = qobject_cast<FormSJZX_TZSX*>(QApplication::activeModalWidget());
        // m is null when no window is modal or the modal one is not a monitor. In that case, or
        // before the first pass, another try is queued 100 ms later, without a limit on the tries.
        if (m && m->passed())
            m->close();
        else
            closeMonitorWhenShown();
    });
}

TEST_F(MonitorTest, WordPaiXuBuildsWatchesAppliesAndReloads)
{
    DocSJZX = doc; // a document left from an earlier reordering is used again
    QStringList reloaded;
    ScriptedMessageBoxes boxes{Answer::Ok};
    closeMonitorWhenShown();
    WordPaiXu(ProgramBank(), nullptr, grid, kPaper, [&](const QString& name) { reloaded << name; });
    EXPECT_EQ(reloaded, QStringList({kPaper}));
    EXPECT_EQ(boxes.pending(), 0);
    EXPECT_EQ(DocSJZX.text(), doc.text());
    // Three information lines and not six: the reused document was emptied before it was filled
    // again.
    EXPECT_EQ(OrderLines(doc.text()).filter(kInfoTag).size(), 3);
    // The document's order was the paper's: 小题号 becomes the position in the document.
    EXPECT_EQ(ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 大题号, 小题号 from 组卷 where 试卷名=? and 库编号>0 "
                                       "order by 小题号"),
                        {kPaper}),
              (QList<QVariantList>{{a, 1, 1}, {b, 1, 2}, {c, 2, 3}}));
    // DocSJZX outlives the test while TearDown closes the document, so the handle is let go here.
    DocSJZX = WordDoc();
}

TEST_F(MonitorTest, WordPaiXuRefusesAWholePaper)
{
    // The questions do have 组卷 rows, but under 期中卷; loaded as the whole paper 整卷甲 they have none,
    // which is what WordPaiXu refuses.
    ProgramBank().DBCn.execute(QStringLiteral("update timu set 试题来源='整卷甲'"));
    {
        ScriptedMessageBoxes none;
        ASSERT_TRUE(ShowRS(ProgramBank(), ProgramPaper(), grid, QStringLiteral("整卷甲"), WholePaperOrder::ByNumber));
    }
    // Kept to show that the refusal comes before the document in DocSJZX is emptied or rebuilt.
    const QString built = doc.text();
    DocSJZX = doc;
    ScriptedMessageBoxes boxes{Answer::Cancel};
    bool reloaded = false;
    WordPaiXu(ProgramBank(), nullptr, grid, QStringLiteral("整卷甲"), [&](const QString&) { reloaded = true; });
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("试卷的题目没有组卷记录")));
    EXPECT_FALSE(reloaded);
    EXPECT_EQ(doc.text(), built);
    DocSJZX = WordDoc();
}

} // namespace
