// The query windows themselves: what loading leaves, the layout of the rows, the value lists
// (section list, picks, placing), keys and mouse, and closing that only hides.
#include "QueryFixture.h"

#include "core/bank/OpenBank.h"
#include "platform/ui/MessageBoxes.h"
#include "query/FormSouSuoPaiXu.h"
#include "support/ProgramBank.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

using namespace quor;
using namespace quor::test;

namespace {

QStringList entries(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A click on a list entry, as the user makes it.
void clickEntry(QListWidget* list, int row, Qt::MouseButton button = Qt::LeftButton)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), button, {}, r.center());
}

using QueryWindow = QueryFixture;

TEST_F(QueryWindow, LoadingLeavesRowsOptionsAndLists)
{
    ui::ScriptedMessageBoxes none;
    for (frmquer* w : {&questionWindow(), &paperWindow()}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        EXPECT_TRUE(w->Check4->isChecked());
        EXPECT_TRUE(w->Check1->isChecked()); // "各项条件同时满足": every row must hold
        EXPECT_FALSE(w->Check2->isChecked() || w->CheckFGF->isChecked());
        EXPECT_EQ(w->TextFGF->text(), QStringLiteral(","));
        EXPECT_TRUE(w->Text1->toPlainText().isEmpty());
        ASSERT_EQ(w->Label1.size(), ConditionRowCount);
        EXPECT_EQ(w->Label1[0]->text(), QStringLiteral("库编号"));
        EXPECT_EQ(w->Label1[19]->text(), QStringLiteral("试题来源"));
        EXPECT_EQ(w->Label1[28]->text(), QStringLiteral("自定义4"));
        for (int k = 0; k < ConditionRowCount; ++k)
            EXPECT_FALSE(w->Check3[k]->isChecked() || w->List1[k]->isVisibleTo(w));
        // Lists from the bank: distinct values in pinyin order, lookup tables in 编号 order.
        EXPECT_EQ(entries(w->List1[1]), (QStringList{QStringLiteral("北师大版"), QStringLiteral("人教版")}));
        EXPECT_EQ(entries(w->List1[2]),
                  (QStringList{QStringLiteral("第二章"), QStringLiteral("第三章"), QStringLiteral("第一章")}));
        EXPECT_EQ(entries(w->List1[11]), (QStringList{QStringLiteral("容易"), QStringLiteral("较易"), QStringLiteral("中等"),
                                                      QStringLiteral("较难"), QStringLiteral("困难")}));
        EXPECT_EQ(w->List1[6]->count(), 12);
        EXPECT_EQ(w->List1[6]->item(0)->text(), QStringLiteral("选择题"));
        EXPECT_EQ(w->List1[3]->count(), 0);
        EXPECT_EQ(w->List1[7]->count(), 0);
    }
    EXPECT_EQ(questionWindow().windowTitle(), QStringLiteral("试题查询"));
    EXPECT_EQ(paperWindow().windowTitle(), QStringLiteral("试卷查询"));
}

TEST_F(QueryWindow, OpenedBeforeABankItLoadsOnceABankIsOpen)
{
    ProgramBank().DBCn.close();
    {
        ui::ScriptedMessageBoxes none; // no error box without a bank
        frmquer& w = questionWindow();
        w.ShowQuery();
        for (int k = 0; k < ConditionRowCount; ++k)
            EXPECT_TRUE(w.Label1[k]->text().isEmpty()) << k;
        EXPECT_EQ(w.List1[11]->count(), 0);
        EXPECT_TRUE(none.shown().isEmpty());
    }

    ASSERT_TRUE(bank.open());
    ui::ScriptedMessageBoxes none;
    frmquer& w = questionWindow();
    // A run reloads too: the rows were typed before the window learnt the bank.
    w.TextCX[6]->setText(QStringLiteral("选择题"));
    w.Command1_Click();
    EXPECT_EQ(ids(ProgramBank().rsList), (Ids{1, 3, 4}));
    EXPECT_EQ(questionListShown, 1);
    EXPECT_EQ(w.Label1[6]->text(), QStringLiteral("题型"));
    EXPECT_EQ(w.List1[11]->count(), 5);

    // Another bank: its names and lists replace the first one's when the window shows again.
    test::FixtureStoreBank other;
    ASSERT_TRUE(other.open());
    ProgramBank().DBCn.execute(QStringLiteral("delete from 难度 where 难度 = '困难'"));
    w.ShowQuery();
    EXPECT_EQ(w.List1[11]->count(), 4);
    EXPECT_TRUE(none.shown().isEmpty());
}

TEST_F(QueryWindow, RowsStandInTwoColumns)
{
    frmquer& w = questionWindow();
    w.show();
    // Left column rows 0 to 14, right column 15 to 28 beside rows 0 to 13; each column's labels end
    // at one right edge, each condition box follows its label.
    for (int k = 0; k < ConditionRowCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(w.TextCX[k]->isVisible() && w.Check3[k]->isVisible() && w.Label1[k]->isVisible());
        const int first = k < 15 ? 0 : 15;
        EXPECT_EQ(w.Label1[k]->geometry().right(), w.Label1[first]->geometry().right());
        EXPECT_EQ(w.TextCX[k]->x(), w.TextCX[first]->x());
        EXPECT_LT(w.Label1[k]->geometry().right(), w.TextCX[k]->x());
        EXPECT_LT(w.TextCX[k]->geometry().right(), w.Check3[k]->x());
        if (k >= 15) {
            EXPECT_EQ(w.Label1[k]->y(), w.Label1[k - 15]->y());
        }
        if (k > 0 && k != 15) {
            EXPECT_GT(w.TextCX[k]->y(), w.TextCX[k - 1]->y());
        }
    }
    EXPECT_GT(w.TextCX[15]->x(), w.Check3[0]->geometry().right());
    // Row 14 is the lowest and sets the frame's height; the SQL frame and the buttons follow.
    EXPECT_GT(w.Frame2->height(), w.TextCX[14]->geometry().bottom());
    EXPECT_LT(w.Frame2->height() - w.TextCX[14]->geometry().bottom(), 10);
    EXPECT_GT(w.Frame1->y(), w.Frame2->geometry().bottom());
    EXPECT_EQ(w.Frame1->width(), w.Frame2->width());
    EXPECT_LT(w.Command2->x(), w.Command1->x());
    EXPECT_LT(w.Command1->x(), w.Command3->x());
    EXPECT_GT(w.Command1->y(), w.Frame1->geometry().bottom());
    EXPECT_LE(w.Command3->geometry().right(), w.width());
    EXPECT_LE(w.Command3->geometry().bottom(), w.height());
}

// Row 3's list holds the sections of the chapters named in row 2 (all when none), in the table's
// order with repeats; a chapter row without a section is passed over without a box.
TEST_F(QueryWindow, SectionListFollowsTheChapters)
{
    ui::ScriptedMessageBoxes none;
    frmquer& w = questionWindow();
    w.show();
    const struct {
        const char* chapters;
        QStringList sections;
    } cases[] = {
        {"", {"1.1", "1.2", "1.1", "2.1", "3.1"}},
        {"   ", {"1.1", "1.2", "1.1", "2.1", "3.1"}},
        {"第一章 第二章 ", {"1.1", "1.2", "1.1", "2.1"}},
        {"第三章", {"3.1"}},
        {"第九章", {}},
        {"x'y", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapters);
        w.TextCX[2]->setText(QString::fromUtf8(c.chapters));
        QTest::mouseClick(w.TextCX[3], Qt::LeftButton);
        EXPECT_EQ(entries(w.List1[3]), c.sections);
        EXPECT_EQ(w.List1[3]->isVisible(), !c.sections.isEmpty());
        EXPECT_EQ(w.CurListRow, 3);
    }
    EXPECT_TRUE(none.shown().isEmpty());
}

// A chapter named in row 2 finds the sections of every spelling the tree groups with it.
TEST_F(QueryWindow, SectionListFindsEverySpellingOfTheChapter)
{
    ui::ScriptedMessageBoxes none;
    exec("insert into 章节 (教材版本, 章, 节) values ('人教版', '第Ä章', '4.1'), ('人教版', '第ä章', '4.2'), "
         "('人教版', '第µ章', '5.1')");
    frmquer& w = questionWindow();
    w.show();
    for (const auto& [chapter, sections] : {std::pair{"第ä章", QStringList{"4.1", "4.2"}},
                                            std::pair{"第μ章", QStringList{"5.1"}}}) {
        SCOPED_TRACE(chapter);
        w.TextCX[2]->setText(QString::fromUtf8(chapter));
        QTest::mouseClick(w.TextCX[3], Qt::LeftButton);
        EXPECT_EQ(entries(w.List1[3]), sections);
    }
    EXPECT_TRUE(none.shown().isEmpty());
}

// Picks go to the end of the row's text, each followed by a blank, and the statement follows; the
// list opens under its box, as high as its entries (at most its designed height).
TEST_F(QueryWindow, PicksAppendWithABlank)
{
    frmquer& w = questionWindow();
    w.show();
    QTest::mouseClick(w.TextCX[6], Qt::LeftButton);
    QListWidget* list = w.List1[6];
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->x(), w.Frame2->x() + w.TextCX[6]->x());
    EXPECT_EQ(list->y(), w.Frame2->y() + w.TextCX[6]->geometry().bottom() + 1);
    EXPECT_EQ(list->height(), 194); // 12 entries: 2910 twips
    clickEntry(list, 0);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(w.TextCX[6]->text(), QStringLiteral("选择题 "));
    QTest::mouseClick(w.TextCX[6], Qt::LeftButton);
    clickEntry(list, 2);
    EXPECT_EQ(w.TextCX[6]->text(), QStringLiteral("选择题 填空题 "));
    EXPECT_EQ(w.Text1->toPlainText(),
              QStringLiteral("select *  from timu where(题型 like '%选择题%' or 题型 like '%填空题%')"));

    // The right button closes the list and picks nothing.
    QTest::mouseClick(w.TextCX[6], Qt::LeftButton);
    clickEntry(list, 4, Qt::RightButton);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(w.TextCX[6]->text(), QStringLiteral("选择题 填空题 "));

    // Five entries: (5 + 1) lines of 16 pixels. Rows 0, 7 and 8 and empty lists open nothing.
    QTest::mouseClick(w.TextCX[11], Qt::LeftButton);
    EXPECT_TRUE(w.List1[11]->isVisible());
    EXPECT_EQ(w.List1[11]->height(), 96);
    for (int row : {0, 7, 4}) {
        QTest::mouseClick(w.TextCX[row], Qt::LeftButton);
        EXPECT_FALSE(w.List1[11]->isVisible());
        EXPECT_FALSE(w.List1[row]->isVisible());
        EXPECT_EQ(w.CurListRow, row);
    }
}

// Moving over the bare window closes the open list; moving over a frame does not.
TEST_F(QueryWindow, PointerOnTheBareWindowClosesTheList)
{
    frmquer& w = questionWindow();
    w.show();
    QTest::mouseClick(w.TextCX[6], Qt::LeftButton);
    ASSERT_TRUE(w.List1[6]->isVisible());
    auto moveTo = [&](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &move);
    };
    moveTo(w.Frame1->geometry().topLeft() + QPoint(3, 3));
    EXPECT_TRUE(w.List1[6]->isVisible());
    const QPoint bare(w.Frame1->x() / 2, w.Frame1->geometry().bottom() + 4);
    ASSERT_EQ(w.childAt(bare), nullptr);
    moveTo(bare);
    EXPECT_FALSE(w.List1[6]->isVisible());
}

TEST_F(QueryWindow, CheckTwoTicksRowsUpTo26)
{
    frmquer& w = questionWindow();
    w.TextCX[7]->setText(QStringLiteral("函数 性质"));
    w.Check2->setChecked(true);
    for (int k = 0; k < ConditionRowCount; ++k)
        EXPECT_EQ(w.Check3[k]->isChecked(), k < ConditionRowsUsed) << k;
    EXPECT_EQ(w.Text1->toPlainText(), QStringLiteral("select *  from timu where(题目文本 like '%函数%' and 题目文本 like '%性质%')"));
    w.Check2->setChecked(false);
    EXPECT_FALSE(w.Check3[7]->isChecked());
    EXPECT_EQ(w.Text1->toPlainText(), QStringLiteral("select *  from timu where(题目文本 like '%函数%' or 题目文本 like '%性质%')"));
}

// Only the question window follows every change of a row's text; the paper window rebuilds when a
// key or the mouse is released in a row. Enter also runs the statement.
TEST_F(QueryWindow, KeysRebuildAndEnterRuns)
{
    frmquer& paperWin = paperWindow();
    paperWin.show();
    paperWin.TextCX[19]->setText(QStringLiteral("2021"));
    EXPECT_TRUE(paperWin.Text1->toPlainText().isEmpty());
    QTest::keyClick(paperWin.TextCX[19], Qt::Key_End);
    EXPECT_EQ(paperWin.Text1->toPlainText(), QStringLiteral("select *  from sjk where(试题来源 like '%2021%')"));
    EXPECT_FALSE(ProgramBank().rsSjk.isOpen());

    ui::ScriptedMessageBoxes none;
    QTest::keyClick(paperWin.TextCX[19], Qt::Key_Return);
    EXPECT_EQ(ids(ProgramBank().rsSjk), (Ids{2, 3}));
    EXPECT_EQ(paperListShown, 1);

    frmquer& questionWin = questionWindow();
    questionWin.show();
    questionWin.TextCX[6]->setText(QStringLiteral("判断"));
    EXPECT_EQ(questionWin.Text1->toPlainText(), QStringLiteral("select *  from timu where(题型 like '%判断%')"));
    QTest::keyClick(questionWin.TextCX[6], Qt::Key_Enter);
    EXPECT_EQ(ids(ProgramBank().rsList), Ids{5});
    EXPECT_EQ(questionListShown, 1);
    EXPECT_TRUE(questionWin.isMinimized());
}

// Closing, like 退出, only hides: the next showing has the rows and the statement as they were.
TEST_F(QueryWindow, ClosingOnlyHides)
{
    frmquer& w = questionWindow();
    w.ShowQuery();
    w.TextCX[1]->setText(QStringLiteral("人教版"));
    w.CheckFGF->setChecked(true);
    w.TextFGF->setText(QStringLiteral(";"));
    const QString statement = w.Text1->toPlainText();
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.isVisible());
    w.ShowQuery();
    EXPECT_TRUE(w.isVisible());
    w.Command3->click();
    EXPECT_FALSE(w.isVisible());
    w.ShowQuery();
    EXPECT_EQ(w.TextCX[1]->text(), QStringLiteral("人教版"));
    EXPECT_TRUE(w.CheckFGF->isChecked());
    EXPECT_EQ(w.TextFGF->text(), QStringLiteral(";"));
    EXPECT_EQ(w.Text1->toPlainText(), statement);
}

// 排序 opens the sort-order dialog on its own, without the query window as its owner.
TEST_F(QueryWindow, SortButtonOpensTheSortDialog)
{
    frmquer& w = questionWindow();
    w.show();
    w.Command2->click();
    FormSouSuoPaiXu* dialog = FormSouSuoPaiXu::instance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    delete dialog;
}

} // namespace
