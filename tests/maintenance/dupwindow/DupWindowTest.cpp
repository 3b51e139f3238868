// The duplicate window on a main grid reached through the hooks: pages, per-page and direct deletes,
// a grid refilled meanwhile, the marks on close, and no preview-triggering row change while filling.
#include "core/links/MaintenanceLinks.h"
#include "maintenance/frmJCCT.h"

#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "platform/db/Database.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using ui::Answer;

namespace {

const QString kText = QStringLiteral("已知二次函数的图像经过点一二和点三四求这个二次函数的解析式并写出它的顶点坐标与对称轴方程");

// A bank of n equal questions on DBCn and a main grid of 29 columns behind the hooks.
class DupWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank.openDB());
        grid.setCols(29);
        grid.setRows(1);
        mark = QPixmap(16, 16);
        mark.fill(Qt::red);
        MaintenanceLinks& h = maintenanceLinks();
        h.mainGrid = [this] { return &grid; };
        h.setJCCTBusy = [this](bool on) { busy = on; };
        h.markPixmap = [this] { return mark; };
        // A row change outside the busy flag would load the preview.
        QObject::connect(&grid, &ui::FlexGrid::rowColChange, [this] {
            if (!busy)
                ++previewLoads;
        });
    }
    void TearDown() override
    {
        maintenanceLinks() = {};
    }
    void addQuestions(int n, const QString& text = kText)
    {
        db::Transaction t(ProgramBank().DBCn);
        for (int i = 0; i < n; ++i)
            ProgramBank().DBCn.execute(QStringLiteral("insert into timu (题目文本) values (?)"), {text});
        t.commit();
    }
    int questions() { return ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu")).toInt(); }
    bool marked(int row)
    {
        // The test's own look at a cell is no preview.
        const bool was = std::exchange(busy, true);
        const int r0 = grid.row();
        grid.setRow(row);
        grid.setCol(0);
        const bool m = !grid.cellPicture().isNull();
        grid.setRow(r0);
        busy = was;
        return m;
    }

    test::FreshBank bank{test::DatabaseOnly()};
    ui::FlexGrid grid;
    QPixmap mark;
    bool busy = false;
    int previewLoads = 0;
};

} // namespace

TEST_F(DupWindow, PagesOf800AndPerPageDeletes)
{
    addQuestions(801);
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    auto* w = new frmJCCT(ProgramBank());
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("80"));
    EXPECT_TRUE(w->Option2->isChecked());
    EXPECT_FALSE(w->Command2->isEnabled());
    w->Command1_Click();
    EXPECT_TRUE(w->Command2->isEnabled());
    ASSERT_EQ(grid.rows(), 801);
    EXPECT_EQ(w->Label5->text(),
              QStringLiteral("现在显示第 1 - 800 条数据，共 801 条数据，重题数为 800 道；第一列有重题标志的题目在点击 删除重题 后将被删除。"));
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("1"));
    EXPECT_FALSE(marked(1));
    EXPECT_TRUE(marked(2));
    EXPECT_EQ(grid.rowHeight(5), 900);

    // Changed after the run: the page shows the question as it is when the page is shown.
    ProgramBank().DBCn.execute(QStringLiteral("update timu set 题号 = 7 where 库编号 = 801"));
    w->Command2_Click(); // page 1's 799 marked rows go, page 2 shows row 801 alone
    EXPECT_EQ(questions(), 2);
    ASSERT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.textMatrix(1, 0), QStringLiteral("801"));
    EXPECT_EQ(grid.textMatrix(1, 4), QStringLiteral("7"));
    EXPECT_EQ(grid.textMatrix(1, 7), QString(kText).remove(u'的'));
    EXPECT_TRUE(marked(1));
    EXPECT_TRUE(w->Label5->text().startsWith(QStringLiteral("现在显示第 801 - 801 条数据")));

    w->Command2_Click();
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 库编号 from timu")).toInt(), 1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("重题删除完毕！"));
    EXPECT_FALSE(w->Command2->isEnabled());
    EXPECT_EQ(previewLoads, 0);
    w->close();
}

TEST_F(DupWindow, RefilledGridDeletesNothingAndShowsThePageAgain)
{
    addQuestions(3);
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    auto* w = new frmJCCT(ProgramBank());
    w->Command1_Click();
    ASSERT_EQ(grid.rows(), 4);
    // The main window filled its grid meanwhile: another question sits under a mark.
    grid.setTextMatrix(2, 0, QStringLiteral("77"));
    w->Command2_Click();
    EXPECT_EQ(questions(), 3);
    EXPECT_EQ(grid.textMatrix(2, 0), QStringLiteral("2"));
    EXPECT_TRUE(w->Label5->text().startsWith(QStringLiteral("现在显示第 1 - 3 条数据")));
    // Unmarked by hand: only the rows still marked go.
    w->SetMFGPic(3, 0);
    EXPECT_FALSE(marked(3));
    w->Command2_Click();
    EXPECT_EQ(ProgramBank().DBCn.column(QStringLiteral("select 库编号 from timu order by 库编号")), (QVariantList{1, 3}));
    w->close();
}

TEST_F(DupWindow, ClickOnAMarkedRowsFirstCellSparesIt)
{
    addQuestions(4);
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    auto* w = new frmJCCT(ProgramBank());
    w->Command1_Click();
    ASSERT_EQ(grid.rows(), 5);
    grid.resize(900, 700);
    grid.show();
    QWidget* cells = grid.view()->viewport();
    const auto click = [&](int r, int c) {
        const QRect at = grid.view()->visualRect(grid.view()->model()->index(r - 1, c));
        QTest::mouseClick(cells, Qt::LeftButton, {}, at.center());
    };
    click(2, 0);
    EXPECT_FALSE(marked(2));
    click(3, 0);
    click(3, 0); // set again
    EXPECT_TRUE(marked(3));
    click(1, 0); // the kept question takes no mark
    EXPECT_FALSE(marked(1));
    click(4, 1); // not the first cell
    EXPECT_TRUE(marked(4));
    w->Command2_Click();
    EXPECT_EQ(ProgramBank().DBCn.column(QStringLiteral("select 库编号 from timu order by 库编号")), (QVariantList{1, 2}));
    w->close();
}

TEST_F(DupWindow, DirectModeAsksFirst)
{
    addQuestions(3);
    addQuestions(1, QStringLiteral("别的题目"));
    ProgramBank().DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号) values ('p', 3)"));
    const QString asked = QStringLiteral("共检测到重题 2 道，确实要直接删除吗？删除后不可恢复！\n其中 1 道题目已用于试卷或投影片。");
    {
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        auto* w = new frmJCCT(ProgramBank());
        w->Option1->setChecked(true);
        w->Command1_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, asked);
        EXPECT_EQ(questions(), 4);
        w->close();
    }
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
        auto* w = new frmJCCT(ProgramBank());
        w->Option1->setChecked(true);
        w->Command1_Click();
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("共删除重题 2 道。"));
        EXPECT_EQ(ProgramBank().DBCn.column(QStringLiteral("select 库编号 from timu order by 库编号")), (QVariantList{1, 4}));
        EXPECT_EQ(grid.rows(), 1); // the grid is not touched
        w->close();
    }
}

TEST_F(DupWindow, CloseUnmarksAndKeepsTheText)
{
    addQuestions(3);
    ui::ScriptedMessageBoxes boxes;
    auto* w = new frmJCCT(ProgramBank());
    w->Command1_Click();
    ASSERT_TRUE(marked(2));
    w->close();
    for (int r = 1; r < grid.rows(); ++r) {
        EXPECT_FALSE(marked(r)) << r;
        EXPECT_EQ(grid.textMatrix(r, 0), QString::number(r));
    }
    EXPECT_EQ(previewLoads, 0);
}

TEST_F(DupWindow, BadThresholdIsRefused)
{
    addQuestions(2);
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    auto* w = new frmJCCT(ProgramBank());
    w->Combo1->setEditText(QStringLiteral("-10"));
    w->Command1_Click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("请设置正确的相似度值！"));
    EXPECT_EQ(grid.rows(), 1);
    w->close();
}

// The scan's rows are the bank's: the window closes with the bank it scanned, so no question of the
// bank opened next is shown or deleted under the old bank's numbers, and nothing runs on a closed one.
TEST_F(DupWindow, ClosesWhenAnotherBankOpensOrTheBankCloses)
{
    addQuestions(1, QStringLiteral("别的题目"));
    addQuestions(3); // 2, 3 and 4: 3 and 4 marked
    for (const bool another : {true, false}) {
        SCOPED_TRACE(another ? "another bank" : "the bank closed");
        ASSERT_TRUE(bank.openDB());
        ui::ScriptedMessageBoxes boxes;
        const QPointer<frmJCCT> w = new frmJCCT(ProgramBank());
        w->show();
        w->Command1_Click();
        ASSERT_EQ(grid.textMatrix(2, 0), QStringLiteral("3"));
        ASSERT_TRUE(marked(2));
        test::FixtureStoreBank other{test::DatabaseOnly()};
        if (another) {
            ProgramBank().DBPath = other.path();
            ASSERT_TRUE(OpenDB(ProgramBank()).opened);
            for (const char* text : {"甲题", "乙题", "丙题", "丁题"})
                addQuestions(1, QString::fromUtf8(text));
        } else {
            CloseDB(ProgramBank());
        }
        EXPECT_TRUE(w.isNull() || !w->isVisible());
        EXPECT_FALSE(marked(2)) << "the marks go with the window";
        // What a window left open would delete: the new bank's questions 3 and 4.
        if (another) {
            if (w && w->isVisible()) {
                boxes.answer(Answer::Ok).answer(Answer::Ok);
                w->Command2_Click();
                w->Command2_Click();
            }
            EXPECT_EQ(questions(), 4);
        }
        if (w)
            w->close();
    }
}
