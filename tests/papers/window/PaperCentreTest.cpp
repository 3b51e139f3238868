// The paper centre's window without the office: layout, moves, deletes, replacements (its own and the
// main window's through paperCentreLinks), the trees' menus and a change of bank.
#include "apps/quorbank/PaperWiring.h"
#include "browse/Formmain.h"
#include "papers/FormSJZX.h"
#include "papers/ElectronicPaper.h"
#include "papers/PaperLoad.h"

#include "assembly/FormSJGS.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/windows/FileChooser.h"
#include "papers/SJZXFixture.h"
#include "platform/db/Database.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"
#include "support/FreshBank.h"
#include "support/FreshProgram.h"
#include "support/ProgramBank.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace quor;
using papers::FormSJZX;
using test::kPaperName;
using test::kWholeName;
using test::ProgramBank;
using test::ProgramPaper;
using test::SJZXBank;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

// Drives the paper centre's window straight through its public handlers, with no office panes,
// against a bank filled by the fixture. Each test starts from a fresh program folder, bank and
// shown window, loads a paper through a tree or by name, then plays mouse and menu steps. Results
// are checked both in the grid and in the table rows behind it, because some steps change just the
// grid. The window, the main window and the tests share the program-wide paper state, so
// ReplaceRow and the links are put back after every test. Message boxes and file choosers are
// scripted before the step that opens them.
class PaperCentre : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the folder is reset first, then the bank is built, and then the
        // window is created on it, because showing the window fills its trees from the bank. A
        // failed build stops here and the test body does not run.
        test::resetProgramFolder();
        ASSERT_TRUE(b.build());
        w = std::make_unique<FormSJZX>(ProgramBank(), ProgramPaper(), FormSJZX::Panes::None);
        w->resize(900, 650);
        w->show();
    }
    void TearDown() override
    {
        // The links can hold calls into this window, so they are emptied before it is destroyed.
        // The window goes before the bank is closed, because it reacts to a change of bank.
        paperCentreLinks() = {};
        ProgramPaper().ReplaceRow = 0;
        w.reset();
        test::closeBank();
    }

    QString cell(int row, int col) const { return w->MSFlexGrid1->textMatrix(row, col); }
    QStringList column(int col) const
    {
        QStringList out;
        // Row 0 holds the column titles, so the question rows start at 1 and an empty grid has
        // rows() == 1.
        for (int r = 1; r < w->MSFlexGrid1->rows(); ++r)
            out << cell(r, col);
        return out;
    }
    // Column 5 holds the question's number in the bank. A row whose question is gone shows a mark
    // there instead, which is not a number and so reads as 0.
    qint64 id(int row) const { return cell(row, 5).toLongLong(); }
    QList<qint64> ids() const
    {
        QList<qint64> out;
        for (int r = 1; r < w->MSFlexGrid1->rows(); ++r)
            out << id(r);
        return out;
    }
    // Press and release on one row, as the grid would report them. Button 1 is left and 2 is
    // right, as in Qt; the column matters where a left click opens the in-cell box.
    void click(int row, int button = 1, int col = 0)
    {
        w->MSFlexGrid1_MouseDown(row);
        w->MSFlexGrid1_MouseUp(button, row, col);
    }
    // The press gives one end of the picked block and the release the other, so from may be
    // greater than to. The window has to sort them itself.
    void drag(int from, int to, int button = 1)
    {
        w->MSFlexGrid1_MouseDown(from);
        w->MSFlexGrid1_MouseUp(button, to, 0);
    }
    // Searches all levels of the tree, since papers sit below group nodes in some trees. The
    // result is null when nothing matches, so tests assert on it before using the node where the
    // paper might be absent.
    QTreeWidgetItem* node(QTreeWidget* tree, const QString& text) const
    {
        const auto hits = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? nullptr : hits.first();
    }

    SJZXBank b;
    std::unique_ptr<FormSJZX> w;
};

// Checks the layout arithmetic alone, in twips and without a window. With a tab width of 2385 the
// splitter starts 30 further right at 2415, and the grid 60 after that at 2475.
TEST(PaperCentreLayout, TheDesignSizeGivesTheKnownPlaces)
{
    const papers::SJZXGeometry g = papers::SJZXLayout(11880, 9345, 2385);
    EXPECT_EQ(g.splitter.x(), 2415);
    EXPECT_EQ(g.grid.x(), 2475);
    EXPECT_EQ(g.grid.height(), 4815);
    // 11880 - 2475 leaves 9405, and the right margin of 30 brings the grid to 9375, the figure
    // used for the column width below.
    EXPECT_EQ(g.grid.width(), 11880 - 2475 - 30);
    EXPECT_EQ(g.strip.y(), 4845);
    EXPECT_EQ(g.frame1.y(), 5310);
    // The lower frame ends exactly at the window's bottom edge: 5310 + 4035 = 9345.
    EXPECT_EQ(g.frame1.height(), 4035);
    EXPECT_EQ(g.frame2.x(), 6000);
    EXPECT_EQ(g.paneSize, QSize(378, 249));
    // Integer division: 6675 / 33 gives 202, and the remainder of 9 is dropped.
    EXPECT_EQ(g.colWidth, (9375 - 2700) / 33);

    // Too small for the fixed parts: nothing negative.
    const papers::SJZXGeometry tiny = papers::SJZXLayout(1000, 3000, 2385);
    for (const QRect& r : {tiny.grid, tiny.frame1, tiny.frame2, tiny.pic1, tiny.pic2}) {
        EXPECT_GE(r.width(), 0);
        EXPECT_GE(r.height(), 0);
    }
    EXPECT_GE(tiny.colWidth, 0);
}

TEST_F(PaperCentre, LaysTheWindowOutAndKeepsItWhileMinimised)
{
    w->resize(792, 623); // 11880 x 9345 twips
    QCoreApplication::processEvents();
    w->Form_Resize();
    EXPECT_EQ(w->PictureSX->x(), ui::twipsToPx(2415));
    // The same places in pixels at 15 twips each: 9375 / 15 = 625 wide and 4815 / 15 = 321 high.
    EXPECT_EQ(w->MSFlexGrid1->geometry(), QRect(ui::twipsToPx(2475), 2, 625, 321));
    EXPECT_EQ(w->Picture3->y(), ui::twipsToPx(4845));
    EXPECT_EQ(w->Frame1->y(), ui::twipsToPx(5310));
    EXPECT_EQ(w->Frame2->x(), ui::twipsToPx(6000));
    for (int c = 1; c < 34; ++c)
        EXPECT_EQ(w->MSFlexGrid1->colWidth(c), w->MSFlexGrid1->colWidth(0)) << c;
    EXPECT_EQ(cell(0, 0), QStringLiteral("序号"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("小题号"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("库编号"));

    // A layout run while minimised must leave the geometry alone, and restoring to the same size
    // must then give the same rectangle rather than one that has drifted.
    const QRect grid = w->MSFlexGrid1->geometry();
    w->showMinimized();
    w->Form_Resize();
    EXPECT_EQ(w->MSFlexGrid1->geometry(), grid);
    w->showNormal();
    w->resize(792, 623);
    w->Form_Resize();
    EXPECT_EQ(w->MSFlexGrid1->geometry(), grid);
}

TEST_F(PaperCentre, TheSplitterStaysBetweenTheLeftEdgeAndAVisibleGrid)
{
    w->resize(792, 623);
    QCoreApplication::processEvents();
    w->Form_Resize();
    const int x0 = ui::pxToTwips(w->PictureSX->x());
    w->PictureSX_MouseDown(0);
    // Moves are relative to the press, so this asks for a position of -3000 twips. The splitter
    // must stop at 0, and the tab's width with it, without giving the tree a negative width.
    w->PictureSX_MouseMove(-x0 - 3000); // far past the left edge
    EXPECT_EQ(w->PictureSX->x(), 0);
    EXPECT_EQ(w->tabWidth(), 0);
    EXPECT_GE(w->TreeView1->width(), 0);
    // The same drag goes on without a new press, so the clamped stop at the left must not spoil
    // the way back to the right.
    w->PictureSX_MouseMove(50000); // far past the right edge
    w->PictureSX_MouseUp();
    EXPECT_GE(w->MSFlexGrid1->width(), papers::kSJZXMinGridPx);
    EXPECT_EQ(w->MSFlexGrid1->x() + w->MSFlexGrid1->width(), w->width());
    // The next layout puts the margins back and still leaves the grid its room.
    const int tab = w->tabWidth();
    w->Form_Resize();
    EXPECT_LE(w->tabWidth(), tab);
    EXPECT_GE(w->tabWidth(), tab - 30);
    EXPECT_GE(w->MSFlexGrid1->width(), papers::kSJZXMinGridPx - 2);
}

TEST_F(PaperCentre, LoadingFromTheTreeShowsThePaperAndResetsReplaceRow)
{
    ASSERT_NE(node(w->TreeView1, kPaperName), nullptr);
    // A leftover pick from an earlier paper. If the load kept it, a later replacement from the
    // main window would hit row 3 of the new paper.
    ProgramPaper().ReplaceRow = 3;
    w->TreeView1_MouseUp(1, node(w->TreeView1, kPaperName));
    EXPECT_EQ(w->CurPaper, kPaperName);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("试卷中心 - 当前试卷：") + kPaperName);
    EXPECT_EQ(ProgramPaper().ReplaceRow, 0);
    // The fifth row's question is no longer in the bank, so its id reads as 0. The row still has
    // to be listed, with the mark checked next.
    EXPECT_EQ(ids(), (QList<qint64>{b.q[0], b.q[1], b.q[2], b.q[3], 0}));
    EXPECT_EQ(cell(5, 5), papers::kDeletedMark);
    // A load picks the first row by itself and fetches its question, without any click.
    EXPECT_EQ(w->ClickRow, 1);
    EXPECT_EQ(w->SJZXDocFetch.id, b.q[0]);
    EXPECT_TRUE(w->Command5->isEnabled());
    EXPECT_TRUE(w->mDelTiMu->isEnabled());
}

TEST_F(PaperCentre, MovesStayInsideTheirBigQuestion)
{
    struct Case {
        int from, to;
        bool up;
        // Entry n is the original row that ends up at position n. {2, 3, 1, 4, 5} means old rows 2
        // and 3 now stand first and old row 1 has dropped to third.
        QList<int> order; // positions of q[0..3] and the gone row afterwards, by original row
    };
    const Case cases[] = {
        {2, 3, true, {2, 3, 1, 4, 5}},   // rows 2-3 of 一 go up one
        {1, 1, true, {1, 2, 3, 4, 5}},   // row 1 cannot go up
        {4, 4, true, {1, 2, 3, 4, 5}},   // first row of 二 would leave its big question
        {1, 2, false, {3, 1, 2, 4, 5}},  // rows 1-2 go down one
        {3, 3, false, {1, 2, 3, 4, 5}},  // last row of 一 would leave it
        {5, 5, false, {1, 2, 3, 4, 5}},  // the last row
        {3, 2, true, {2, 3, 1, 4, 5}},   // dragged upward: the same block
        {4, 4, false, {1, 2, 3, 5, 4}},  // within 二, the gone row moves with its identity
    };
    for (const Case& c : cases) {
        // Each case loads the paper again and builds its expectation from what was loaded, so no
        // case depends on the moves before it.
        ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
        const QList<qint64> before = ids();
        // The ids alone cannot follow the row whose question is gone, since it reads as 0. The row
        // identities are noted before the move and must travel with their rows.
        QList<papers::PaperRowId> rowIds;
        for (int r = 1; r <= 5; ++r)
            rowIds << papers::RowId(*w->MSFlexGrid1, r);
        drag(c.from, c.to);
        c.up ? w->Command9_Click() : w->Command10_Click();
        QList<qint64> expected;
        for (int r : c.order)
            expected << before[r - 1];
        EXPECT_EQ(ids(), expected) << c.from << "-" << c.to << (c.up ? " up" : " down");
        for (int r = 1; r <= 5; ++r) {
            // Column 0 is a running number and belongs to the position, so it stays 1 to 5
            // whatever moved.
            EXPECT_EQ(cell(r, 0), QString::number(r));
            EXPECT_EQ(papers::RowId(*w->MSFlexGrid1, r), rowIds[c.order[r - 1] - 1]) << r;
        }
        // Small numbers are given out anew within each big question. Rows 1 and 4 open the two big
        // questions, so both must show 1 even when another row has moved there.
        EXPECT_EQ(cell(1, 4), "1");
        EXPECT_EQ(cell(4, 4), "1");
    }
}

TEST_F(PaperCentre, DeletingPickedRowsAsksAndKeepsTheHeader)
{
    struct Case {
        int from, to;
        Answer answer;
        QStringList rowsLeft;
    };
    const QString h = QStringLiteral("0||");
    // Builds a table row in the form paperRows() gives: question id, big number, small number. The
    // header row has question id 0 and empty numbers, hence "0||".
    const auto r = [](qint64 id, int big, int small) { return QStringLiteral("%1|%2|%3").arg(id).arg(big).arg(small); };
    const Case cases[] = {
        {2, 3, Answer::Ok, {h, r(b.q[0], 1, 1), r(b.q[3], 2, 1), r(b.gone, 2, 2)}},
        {3, 2, Answer::Ok, {h, r(b.q[0], 1, 1), r(b.q[3], 2, 1), r(b.gone, 2, 2)}},
        {5, 5, Answer::Ok, {h, r(b.q[0], 1, 1), r(b.q[1], 1, 2), r(b.q[2], 1, 3), r(b.q[3], 2, 1)}},
        {1, 5, Answer::Cancel, SJZXBank::paperRows()},
    };
    // Taken before the first delete. The rows written back below are compared with it, which
    // proves that each case starts from the fixture's own paper.
    const QStringList original = SJZXBank::paperRows();
    for (const Case& c : cases) {
        // Back to the whole paper for each case.
        ProgramBank().DBCn.execute(QStringLiteral("delete from 组卷 where 试卷名=?"), {kPaperName});
        SJZXBank::header(kPaperName);
        SJZXBank::row(kPaperName, b.q[0], 1, 1, "选择题", "第一章", "第一节", "选择题");
        SJZXBank::row(kPaperName, b.q[1], 1, 2, "选择题", "第一章", "第二节", "选择题");
        SJZXBank::row(kPaperName, b.q[2], 1, 3, "选择题", "第二章", "第一节", "选择题");
        SJZXBank::row(kPaperName, b.q[3], 2, 1, "填空题", "第三章", "第一节", "填空题");
        SJZXBank::row(kPaperName, b.gone, 2, 2, "填空题", "第四章", "第一节", "填空题");
        ASSERT_EQ(SJZXBank::paperRows(), original);
        ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
        // Picking with the right button leaves the block selected for the menu command. The second
        // case drags upward from 3 to 2 and must delete the same two rows as 2 to 3.
        drag(c.from, c.to, 2);
        // The answer has to be queued before the trigger, because the question is asked and
        // answered inside it.
        ScriptedMessageBoxes boxes{c.answer};
        w->mDelTiMu->trigger();
        ASSERT_EQ(boxes.shown().size(), 1);
        // Both ends count: dragging from 3 to 2 gives |2 - 3| + 1 = 2 questions in the text.
        const int n = std::abs(c.to - c.from) + 1;
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("确定要从试卷中删除选中的 %1 道题目吗？").arg(n));
        EXPECT_EQ(SJZXBank::paperRows(), c.rowsLeft) << c.from << "-" << c.to;
        // The two counts match because the table's header row stands against the grid's title row:
        // with two of five questions deleted, both come to 4.
        EXPECT_EQ(w->MSFlexGrid1->rows(), c.rowsLeft.size());
    }
}

TEST_F(PaperCentre, DirectReplacementTakesTheFirstFreeCandidate)
{
    ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
    // The right click picks row 1 for replacement; the menu command then works on the picked row.
    click(1, 2);
    {
        ScriptedMessageBoxes boxes;
        w->mZJTH->trigger();
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    EXPECT_EQ(id(1), b.q[4]);
    // Column 33 carries the question's id at its end, so it has to follow the replacement along
    // with column 5.
    EXPECT_TRUE(cell(1, 33).endsWith(QStringLiteral(",%1'").arg(b.q[4])));
    // The table is rewritten at once, without a save, and the new question takes over the old
    // one's big and small numbers.
    EXPECT_EQ(SJZXBank::paperRows()[1], QStringLiteral("%1|1|1").arg(b.q[4]));
    EXPECT_EQ(w->SJZXDocFetch.id, b.q[4]);

    // Again without a click in between: the row now stands for q[4], and q[0] is free again.
    {
        ScriptedMessageBoxes boxes;
        w->mZJTH->trigger();
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    EXPECT_EQ(id(1), b.q[0]);
    EXPECT_EQ(SJZXBank::paperRows()[1], QStringLiteral("%1|1|1").arg(b.q[0]));

    // All candidates taken: put q[4] and q[5] into rows 2 and 3 of the grid, then nothing happens.
    w->MSFlexGrid1->setTextMatrix(2, 5, QString::number(b.q[4]));
    w->MSFlexGrid1->setTextMatrix(3, 5, QString::number(b.q[5]));
    const QStringList before = SJZXBank::paperRows();
    {
        ScriptedMessageBoxes boxes;
        w->mZJTH->trigger();
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    EXPECT_EQ(SJZXBank::paperRows(), before);
    EXPECT_EQ(id(1), b.q[0]);
}

TEST_F(PaperCentre, DirectReplacementWithoutCandidateSaysSo)
{
    ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
    click(2, 2); // q[1]: 第一章 第二节 选择题, no other question
    ScriptedMessageBoxes boxes;
    const QStringList before = SJZXBank::paperRows();
    w->mZJTH->trigger();
    EXPECT_TRUE(boxes.shown().isEmpty()); // the clicked question itself is the only candidate
    EXPECT_EQ(SJZXBank::paperRows(), before);

    // The question's own type changes in the bank while the loaded row keeps the old one. The
    // row's chapter, section and type now match no question at all, and that case gets a message,
    // unlike the silent one above where a match exists but is in use.
    ProgramBank().DBCn.execute(QStringLiteral("update timu set 题型='判断题' where 库编号=?"), {b.q[1]});
    ScriptedMessageBoxes none{Answer::Ok};
    w->mZJTH->trigger();
    ASSERT_EQ(none.shown().size(), 1);
    EXPECT_EQ(none.shown()[0].text, papers::kNoCandidate);
    EXPECT_EQ(SJZXBank::paperRows(), before);
}

TEST_F(PaperCentre, ReplacingADeletedRowRewritesThatRowNotTheHeader)
{
    // Fits the fifth row's chapter, section and type, so the row whose question is gone has
    // exactly one candidate.
    ProgramBank().DBCn.execute(QStringLiteral("insert into timu (章, 节, 题型) values ('第四章', '第一节', '填空题')"));
    const qint64 fresh = ProgramBank().DBCn.lastInsertId();
    ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
    // This row's id reads as 0 in the grid, and the header row in the table also has question id
    // 0. An update that looked for the old id 0 would overwrite the header, so the row must be
    // found another way.
    click(5, 2);
    ScriptedMessageBoxes boxes;
    w->mZJTH->trigger();
    EXPECT_TRUE(boxes.shown().isEmpty());
    const QStringList rows = SJZXBank::paperRows();
    EXPECT_EQ(rows[0], QStringLiteral("0||"));
    EXPECT_EQ(rows[5], QStringLiteral("%1|2|2").arg(fresh));
    EXPECT_EQ(id(5), fresh);
}

TEST_F(PaperCentre, TheMainWindowReplacesThroughTheLink)
{
    // Gives the main window's command its way into this paper centre; teardown empties the link
    // again before the window goes.
    wirePaperCentreLink(*w);
    Formmain main{ProgramBank(), ProgramPaper(), false};
    main.Form_Load(b.bank.path());
    ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
    // Row 3 picked in the paper centre; q[5] selected in the main window.
    click(3, 2);
    // The pick in the paper centre reaches the main window through the shared paper state, which
    // both windows were given.
    ASSERT_EQ(ProgramPaper().ReplaceRow, 3);
    int row = 0;
    for (int r = 1; r < main.MSFlexGrid1->rows(); ++r)
        if (main.MSFlexGrid1->textMatrix(r, 0).toLongLong() == b.q[5])
            row = r;
    ASSERT_GT(row, 0);
    main.SelGridRow = row;
    {
        ScriptedMessageBoxes boxes;
        main.MT_THTM->trigger();
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    EXPECT_EQ(id(3), b.q[5]);
    EXPECT_EQ(SJZXBank::paperRows()[3], QStringLiteral("%1|1|3").arg(b.q[5]));
    // The picked row now stands for the new question, so a further replacement would start from
    // q[5].
    EXPECT_EQ(w->OldID(), b.q[5]);

    // A tree load leaves no row picked: the main window's command does nothing.
    w->TreeView1_MouseUp(1, node(w->TreeView1, kPaperName));
    EXPECT_EQ(ProgramPaper().ReplaceRow, 0);
    // The main window's selection is set again so that the missing pick is the one thing that can
    // hold the command back.
    main.SelGridRow = row;
    const QStringList before = SJZXBank::paperRows();
    main.MT_THTM->trigger();
    EXPECT_EQ(SJZXBank::paperRows(), before);

    // A whole paper: its rows cannot be picked for replacement.
    w->TreeView2_MouseUp(1, node(w->TreeView2, kWholeName));
    ASSERT_EQ(w->CurPaper, kWholeName);
    click(1, 2);
    EXPECT_EQ(ProgramPaper().ReplaceRow, 0);
    EXPECT_EQ(w->OldID(), 0);
    EXPECT_FALSE(w->mZJTH->isEnabled());
    EXPECT_FALSE(w->mDelTiMu->isEnabled());
    EXPECT_FALSE(w->MLLTH->isEnabled());
    EXPECT_FALSE(w->Command5->isEnabled());
    // Still fired with a question selected in the main window: neither the whole paper shown nor
    // the composed paper in the table may change.
    main.MT_THTM->trigger();
    EXPECT_EQ(SJZXBank::paperRows(), before);
}

TEST_F(PaperCentre, ARightClickActsOnTheNodeUnderThePointer)
{
    // A header row alone, with question id 0, is enough for a paper to appear in the tree.
    ProgramBank().DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号, 出卷时间) values ('另一卷', 0, '2024-07-01 08:00:00')"));
    w->hide();
    w->show(); // the trees are refilled at every show
    ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
    QTreeWidgetItem* other = node(w->TreeView1, QStringLiteral("另一卷"));
    ASSERT_NE(other, nullptr);
    // A right click makes the node current and remembers it for the menu, but loads nothing. The
    // menu therefore acts on one paper while the grid goes on showing another.
    w->TreeView1_MouseUp(2, other);
    EXPECT_EQ(w->TreeView1->currentItem(), other);
    EXPECT_EQ(w->menuNode(), other);
    EXPECT_EQ(w->CurPaper, kPaperName);
    // Six rows are the title row and the five questions of the paper still shown.
    EXPECT_EQ(w->MSFlexGrid1->rows(), 6);

    ScriptedMessageBoxes boxes{Answer::Ok};
    w->mDelSJ->trigger();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("你确实要删除试卷《另一卷》吗？删除后不可恢复！！！"));
    EXPECT_EQ(boxes.shown()[0].title, papers::kDeletePaperTitle);
    EXPECT_EQ(SJZXBank::count(QStringLiteral("select count(*) from 组卷 where 试卷名='另一卷'")), 0);
    EXPECT_EQ(node(w->TreeView1, QStringLiteral("另一卷")), nullptr);
    // The paper shown stays shown.
    EXPECT_EQ(w->CurPaper, kPaperName);
    EXPECT_EQ(w->MSFlexGrid1->rows(), 6);
    EXPECT_EQ(SJZXBank::paperRows().size(), 6);
}

TEST_F(PaperCentre, DeletingTheShownPaperEmptiesTheWindow)
{
    ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
    w->TreeView1_MouseUp(2, node(w->TreeView1, kPaperName));
    {
        ScriptedMessageBoxes cancel{Answer::Cancel};
        w->mDelSJ->trigger();
    }
    // Cancel must leave the header and all five question rows in the table.
    EXPECT_EQ(SJZXBank::paperRows().size(), 6);
    ScriptedMessageBoxes boxes{Answer::Ok};
    w->mDelSJ->trigger();
    EXPECT_TRUE(SJZXBank::paperRows().isEmpty());
    EXPECT_EQ(w->MSFlexGrid1->rows(), 1);
    EXPECT_TRUE(w->CurPaper.isEmpty());
    // With the paper gone no question may stay fetched, or the document commands would still have
    // one to act on.
    EXPECT_EQ(w->SJZXDocFetch.id, 0);
    EXPECT_EQ(w->windowTitle(), papers::kSJZXCaption);
    // The questions stay in the bank.
    EXPECT_EQ(SJZXBank::count(QStringLiteral("select count(*) from timu where 库编号=?"), {b.q[0]}), 1);
}

TEST_F(PaperCentre, AWholePaperGoesWithItsQuestionsOrNotAtAll)
{
    // A whole paper is spread over two tables joined by 试题来源: its questions in timu and one row of
    // its own in 整卷. Both counts are needed to see a half-done delete.
    const auto timuRows = [] { return SJZXBank::count(QStringLiteral("select count(*) from timu where 试题来源=?"), {kWholeName}); };
    const auto wholeRows = [] { return SJZXBank::count(QStringLiteral("select count(*) from 整卷 where 试题来源=?"), {kWholeName}); };
    // A trigger makes the second delete fail: the first is rolled back.
    ProgramBank().DBCn.execute(QStringLiteral("create trigger keep before delete on 整卷 begin select raise(abort, 'kept'); end"));
    w->TreeView2_MouseUp(2, node(w->TreeView2, kWholeName));
    {
        ScriptedMessageBoxes boxes{Answer::Ok, Answer::Cancel}; // the question, then the error box
        w->mDelSJ->trigger();
        // Nothing left pending means that both boxes were opened, so the failed delete was
        // reported and not passed over.
        EXPECT_EQ(boxes.pending(), 0);
    }
    EXPECT_EQ(timuRows(), 2);
    EXPECT_EQ(wholeRows(), 1);
    EXPECT_NE(node(w->TreeView2, kWholeName), nullptr);

    ProgramBank().DBCn.execute(QStringLiteral("drop trigger keep"));
    // From the search tab, by the node's group.
    w->SSTab1->setCurrentIndex(2);
    // Even an empty search text brings up the whole paper. The search tree mixes both kinds of
    // paper, so the group node above a hit decides which tables the delete works on.
    w->FindSJ(QString());
    QTreeWidgetItem* hit = node(w->TreeView3, kWholeName);
    ASSERT_NE(hit, nullptr);
    ASSERT_EQ(hit->parent()->text(0), QStringLiteral("套卷"));
    w->TreeView3_MouseUp(2, hit);
    ScriptedMessageBoxes boxes{Answer::Ok};
    w->mDelSJ->trigger();
    EXPECT_EQ(timuRows(), 0);
    EXPECT_EQ(wholeRows(), 0);
    EXPECT_EQ(node(w->TreeView3, kWholeName), nullptr);
    EXPECT_NE(node(w->TreeView2, kWholeName), nullptr); // the other tree is left alone
    // Deleting a whole paper must not touch the composed paper, which still has its header and
    // five questions.
    EXPECT_EQ(SJZXBank::paperRows().size(), 6);
}

TEST_F(PaperCentre, TheSearchOpensWhatItFindsAndAShowKeepsTheChosenNode)
{
    // One search with two words separated by a space finds both papers, each listed under the
    // group of its kind.
    w->TextSS->setText(QStringLiteral("期中 甲"));
    w->TextSS_KeyUp(Qt::Key_Return);
    QTreeWidgetItem* mine = node(w->TreeView3, kPaperName);
    QTreeWidgetItem* whole = node(w->TreeView3, kWholeName);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(mine->parent()->text(0), QStringLiteral("我的试卷"));
    EXPECT_EQ(whole->parent()->text(0), QStringLiteral("套卷"));
    w->TreeView3_MouseUp(1, whole);
    EXPECT_EQ(w->CurPaper, kWholeName);
    // The group also decides how a hit is loaded: under 套卷 the rows are the whole paper's own
    // questions.
    EXPECT_EQ(ids(), (QList<qint64>{b.whole[0], b.whole[1]}));
    w->TreeView3_MouseUp(1, mine);
    EXPECT_EQ(w->CurPaper, kPaperName);
    EXPECT_EQ(w->MSFlexGrid1->rows(), 6);
    // Shown again: the trees are refilled and the paper's node is the chosen one.
    w->hide();
    w->show();
    ASSERT_NE(w->TreeView1->currentItem(), nullptr);
    // The paper was opened from the search tree, yet its node in the first tree must be the
    // current one after the refill, found again by the shown paper's name.
    EXPECT_EQ(w->TreeView1->currentItem()->text(0), kPaperName);
}

TEST_F(PaperCentre, TheInCellBoxWritesBigAndSmallNumbers)
{
    ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
    click(2, 1, 1);
    // Setting the text counts as typing: the digit goes into the cell at once and the type column
    // follows to that of big question 2. Return then turns the digit into a numeral and closes the
    // box.
    w->TextEdit->setText(QStringLiteral("2"));
    EXPECT_EQ(cell(2, 1), "2");
    EXPECT_EQ(cell(2, 2), QStringLiteral("填空题"));
    w->TextEdit_KeyUp(Qt::Key_Return);
    EXPECT_EQ(cell(2, 1), QStringLiteral("二"));
    EXPECT_FALSE(w->TextEdit->isVisible());
    // Column 4 takes the small number as typed, even 7 in a paper with five questions.
    click(3, 1, 4);
    w->TextEdit->setText(QStringLiteral("7"));
    EXPECT_EQ(cell(3, 4), "7");
}

// 试卷格式 with another numeral style: the grid's numerals follow it (generation prints column 1);
// leaving the dialog with 退出 changes nothing.
TEST_F(PaperCentre, TheFormatDialogsStyleReachesTheNumerals)
{
    ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
    const auto answerDialog = [](int style, bool ok) {
        // The dialog is modal and blocks the call that opens it, so the answer is queued first and
        // runs inside the dialog's own event loop. The capture is by value because style and ok
        // are gone by then.
        QTimer::singleShot(0, [=] {
            auto* d = qobject_cast<FormSJGS*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // Styles count from 1 and the combo's entries from 0, so style 2 is entry 1.
            d->Combo1->setCurrentIndex(style - 1);
            (ok ? d->Command1 : d->Command2)->click();
        });
    };
    const QStringList numerals = {"一", "一", "一", "二", "二"};
    answerDialog(2, false);
    w->Command8_Click();
    EXPECT_EQ(column(1), numerals);
    answerDialog(2, true);
    w->Command8_Click();
    EXPECT_EQ(ProgramPaper().SJZXPaper[0].bigStyle, 2);
    EXPECT_EQ(column(1), (QStringList{"Ⅰ", "Ⅰ", "Ⅰ", "Ⅱ", "Ⅱ"}));
    answerDialog(3, true);
    w->Command8_Click();
    // Style 3 shows no numerals at all.
    EXPECT_EQ(column(1), (QStringList{"", "", "", "", ""}));
    answerDialog(1, true);
    w->Command8_Click();
    // The numerals come back after the cells were blank, so they are made from the stored big
    // numbers and not converted from the text in the grid.
    EXPECT_EQ(column(1), numerals);
}

// Below the last row there is no row: a click there opens no box and no menu; a drag from a row
// ends on the last row.
TEST_F(PaperCentre, AClickBelowTheRowsDoesNothing)
{
    ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
    // Gives ClickRow and ReplaceRow a known value of 2, so that the clicks below can be seen to
    // leave both alone.
    click(2);
    // With five questions rows() is 6, the first row number past the end.
    const int below = w->MSFlexGrid1->rows();
    ScriptedMessageBoxes none;
    for (int button : {2, 1}) {
        // Column 1 is one where a left click on a real row opens the in-cell box; column 2 stands
        // for the others.
        for (int col : {1, 2}) {
            click(below, button, col);
            EXPECT_TRUE(none.shown().isEmpty());
            EXPECT_FALSE(w->mflex->isVisible());
            EXPECT_FALSE(w->TextEdit->isVisible());
            EXPECT_EQ(w->ClickRow, 2);
            EXPECT_EQ(ProgramPaper().ReplaceRow, 2);
        }
    }
    drag(3, below);
    EXPECT_EQ(w->SelTop, 3);
    // The drag from row 3 to 6 is cut to the last real row, 5, so the block is rows 3 to 5 and the
    // clicked row is 5 too.
    EXPECT_EQ(w->SelBottom, below - 1);
    EXPECT_EQ(w->ClickRow, below - 1);
}

TEST_F(PaperCentre, AnotherBankLeavesNothingToSave)
{
    ASSERT_TRUE(w->LoadAssembledPaper(kPaperName));
    ASSERT_GT(w->SJZXDocFetch.id, 0);
    // The same bank opened again keeps the paper.
    ASSERT_TRUE(b.bank.open());
    EXPECT_EQ(w->CurPaper, kPaperName);
    EXPECT_EQ(w->MSFlexGrid1->rows(), 6);
    // Set to a non-zero value so that the reset by the other bank can be seen.
    ProgramPaper().ReplaceRow = 2;
    test::FixtureStoreBank second(test::StoreFilesShape{});
    // Opening another bank must clear the window on its own, with no call to it from here. Its
    // grid, fetched question and pick belong to the old bank and could otherwise be written into
    // the new one.
    ASSERT_TRUE(second.open());
    EXPECT_EQ(w->MSFlexGrid1->rows(), 1);
    EXPECT_TRUE(w->CurPaper.isEmpty());
    EXPECT_TRUE(ProgramPaper().SJZXPaper.empty());
    EXPECT_EQ(ProgramPaper().ReplaceRow, 0);
    EXPECT_EQ(w->SJZXDocFetch.id, 0);
    EXPECT_EQ(w->TreeView1->findItems(kPaperName, Qt::MatchExactly).size(), 0);
    // One answer for each of the two save commands, which must both stop at the message.
    ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
    w->Command4_Click();
    w->Command1_Click();
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, papers::kNothingToSave);
    EXPECT_EQ(boxes.shown()[1].text, papers::kNothingToSave);
}

TEST_F(PaperCentre, AnEmptyGridStillMakesAnElectronicPaper)
{
    ASSERT_EQ(w->MSFlexGrid1->rows(), 1);
    const QString templateFile = QDir(qEnvironmentVariable("QUOR_DATA_DIR")).filePath(papers::kQvsjTemplate);
    ASSERT_TRUE(QFile::exists(templateFile));
    // absolutePath() gives no slash at the end, so one is added before the folder is used as the
    // program's own.
    AppDir = QFileInfo(templateFile).absolutePath() + QLatin1Char('/');
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("空卷.QVSJ"));
    ScriptedFileChooser chooser{path};
    ScriptedMessageBoxes boxes{Answer::Cancel}; // the offer to open it in quorpaper
    w->Command6_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, papers::kQvsjOpenNow);
    // The paper written is itself a database, so it can be opened and counted: no questions, but
    // the one marker row that names its kind. It is declared after the temporary folder and so
    // closes before that is removed.
    db::Database d;
    d.open(path);
    EXPECT_EQ(d.scalar(QStringLiteral("select count(*) from tm")).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("select count(*) from setbin where exet='QVSJ'")).toInt(), 1);
}

TEST_F(PaperCentre, GenerationRefusesAnEmptyGrid)
{
    ScriptedMessageBoxes boxes{Answer::Ok};
    // Unlike the electronic paper, generating the document stops at once when the grid has no
    // questions.
    w->Command3_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("当前没有试卷！"));
}

} // namespace

namespace {

// Needs no paper centre window: the hooks just count their calls. They hold references to local
// counters, so they are cleared at the end and no later test can call into them.
TEST(PaperMenuItems, AreLiveOnlyWithTheirHooks)
{
    test::resetProgramFolder();
    test::FreshBank bank; // the paper commands work on an open bank
    ASSERT_TRUE(bank.openDB());
    int centre = 0, exported = 0;
    paperLinks() = {};
    paperLinks().ShowPaperCentre = [&] { ++centre; };
    {
        Formmain main{ProgramBank(), ProgramPaper(), false};
        EXPECT_TRUE(main.mzCenter->isEnabled());
        // The menu item without a hook must be disabled while the one with a hook is live, so each
        // follows its own hook.
        EXPECT_FALSE(main.msToDoc->isEnabled());
        main.mzCenter->trigger();
        EXPECT_EQ(centre, 1);
    }
    paperLinks().ShowExportToWord = [&] { ++exported; };
    {
        // A new main window is built after the second hook is set, so the check covers the state
        // at creation and not a change in a living window.
        Formmain main{ProgramBank(), ProgramPaper(), false};
        EXPECT_TRUE(main.msToDoc->isEnabled());
        main.msToDoc->trigger();
        EXPECT_EQ(exported, 1);
    }
    paperLinks() = {};
}

} // namespace
