// "加入试卷并替换题目": the question of the selected grid row takes the place of the paper centre's
// picked question, stored in the paper first and only then shown in the paper centre's grid.
#include "browse/Formmain.h"
#include "core/links/PaperCentreLinks.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "core/bank/ProgramState.h"
#include "core/bank/SettingsStore.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/ProgramBank.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using ui::ScriptedMessageBoxes;

namespace {

// Fires the replace command of the main window and checks both the stored paper rows and what the
// paper centre is told. The paper centre itself is played by callbacks placed in the shared
// paperCentreLinks(), which answer the command's questions and record its calls in the fixture.
// The row to replace comes from the shared ProgramPaper().ReplaceRow, the new question from the
// window's SelGridRow. Both shared objects outlive a test, so SetUp fills them and TearDown clears
// them.
const QString kPaper = QStringLiteral("期中卷");
const QString kOther = QStringLiteral("别的卷");

class Replace : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(bank.open());
        const auto question = [](const QStringList& f) {
            ProgramBank().DBCn.execute(QStringLiteral("insert into timu (教材版本, 章, 节, 题型, 知识点, 难度, 考试类型, 试题来源) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
            return ProgramBank().DBCn.lastInsertId();
        };
        oldId = question({"人教版", "第一章", "第一节", "选择题", "集合", "易", "期中", "甲卷"});
        newId = question({"北师大版", "第二章", "第三节", "填空题", "函数", "难", "月考", "乙卷"});
        inPaper = question({"人教版", "第一章", "第二节", "选择题", "集合", "中", "期中", "甲卷"});
        // The paper: its header, the old question twice (only the first row is replaced) and one more.
        const auto row = [](const QString& paper, qint64 id, int big, int small) {
            ProgramBank().DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号, 题型) values (?, ?, ?, ?, ?)"),
                         {paper, id, big, small, QStringLiteral("选择题")});
        };
        // paperRows() returns these in the same order: index 0 is the header with question 0,
        // index 1 the row to be replaced, index 3 the second use of the old question, and index 4
        // a row of another paper that must stay untouched.
        row(kPaper, 0, 0, 0);
        row(kPaper, oldId, 1, 1);
        row(kPaper, inPaper, 1, 2);
        row(kPaper, oldId, 2, 1);
        row(kOther, oldId, 1, 1);
        // The sample rows went in through the program's own connection, which is closed before
        // Form_Load is given the path of the same bank.
        ProgramBank().DBCn.close();

        w.Form_Load(bank.path());
        // The tests rely on grid row 2 holding the new question, so a different grid order stops
        // here instead of giving misleading failures later.
        ASSERT_EQ(w.MSFlexGrid1->textMatrix(2, 0), QString::number(newId));
        w.SelGridRow = 2;

        PaperCentreLinks& link = paperCentreLinks();
        link.focus = [this] { ++focused; };
        // Says whether a question is already in the paper: true for oldId and inPaper, false for
        // newId, which may therefore be put in.
        link.CTJC = [this](qint64 id) { return id == oldId || id == inPaper; };
        link.CurPaper = [] { return kPaper; };
        link.OldID = [this] { return oldId; };
        // Takes a copy of the stored rows at the moment the grid is told to change, so a test can
        // prove that storing came first. While shownRow is still -1, this was never called.
        link.TiHuanTiMu = [this](int gridRow, const QStringList& cells) {
            shownRow = gridRow;
            shownCells = cells;
            storedWhenShown = paperRows();
        };
        // A row of the paper centre's grid, handed back to TiHuanTiMu as gridRow. It differs from
        // SelGridRow, which is 2, so mixing up the two grids would be noticed. Zero means that no
        // row is picked.
        ProgramPaper().ReplaceRow = 3;
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, so they must be gone before it is destroyed.
        paperCentreLinks() = {};
        ProgramPaper().ReplaceRow = 0;
        test::closeBank();
    }

    // 库编号, 大题号, 小题号 and the attributes of every 组卷 row, in order.
    QStringList paperRows()
    {
        QStringList rows;
        db::Recordset rs;
        rs.open(ProgramBank().DBCn, QStringLiteral("select 试卷名, 库编号, 大题号, 小题号, 题型, 教材版本, 章, 节, 知识点, 考试类型, 难度 "
                                     "from 组卷 order by 编号"));
        for (; !rs.eof(); rs.moveNext()) {
            // A null attribute becomes an empty string, so a row not yet replaced ends in 选择题
            // followed by six bare separators.
            QStringList f;
            for (int i = 0; i < rs.fieldCount(); ++i)
                f << rs.value(i).toString();
            rows << f.join(QLatin1Char('|'));
        }
        return rows;
    }

    test::FixtureStoreBank bank;
    Formmain w{ProgramBank(), ProgramPaper(), false};
    qint64 oldId = 0, newId = 0, inPaper = 0;
    int focused = 0;
    int shownRow = -1;
    QStringList shownCells;
    QStringList storedWhenShown;
};

TEST_F(Replace, StoresTheNewQuestionInThePaperBeforeTheGridShowsIt)
{
    const QStringList before = paperRows();
    ScriptedMessageBoxes boxes;
    w.MT_THTM->trigger();

    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(focused, 1);
    const QString id = QString::number(newId);
    // Only the paper's first row of the old question changes; its numbers stay.
    QStringList expected = before;
    // The question type changes from 选择题 to 填空题 and the six empty attributes are filled from the
    // new question, while 1|1 is kept from the old row.
    expected[1] = kPaper + "|" + id + "|1|1|填空题|北师大版|第二章|第三节|函数|月考|难";
    EXPECT_EQ(paperRows(), expected);

    EXPECT_EQ(storedWhenShown, expected);
    EXPECT_EQ(shownRow, 3);
    ASSERT_EQ(shownCells.size(), 29);
    for (int k = 0; k < 28; ++k)
        EXPECT_EQ(shownCells[k], w.MSFlexGrid1->textMatrix(2, k)) << k;
    // The cell after the 28 copied grid columns holds the id between a comma and a single quote;
    // id 7 would give ,7'.
    EXPECT_EQ(shownCells[28], "," + id + "'");
}

TEST_F(Replace, AQuestionAlreadyInThePaperChangesNothingSilently)
{
    w.SelGridRow = 3; // inPaper
    const QStringList before = paperRows();
    ScriptedMessageBoxes boxes;
    w.MT_THTM->trigger();

    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(shownRow, -1);
    EXPECT_EQ(paperRows(), before);
}

TEST_F(Replace, APaperWithoutTheOldQuestionFailsAndTheGridStaysAsItWas)
{
    // No paper row holds question 999, so there is nothing to replace and the grid callback must
    // not run.
    paperCentreLinks().OldID = [] { return qint64(999); };
    const QStringList before = paperRows();
    ScriptedMessageBoxes boxes{ui::Answer::Ok};
    w.MT_THTM->trigger();

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("替换失败！"));
    EXPECT_EQ(shownRow, -1);
    EXPECT_EQ(paperRows(), before);
}

TEST_F(Replace, IsOfferedWhileARowIsPickedAndSaysSoWhenThePaperCentreIsMissing)
{
    // The item's visibility is worked out when the menu is about to open, so the signal is sent by
    // hand after each change of ReplaceRow.
    Q_EMIT w.Fmenu->aboutToShow();
    EXPECT_TRUE(w.MT_THTM->isVisible());
    ProgramPaper().ReplaceRow = 0;
    Q_EMIT w.Fmenu->aboutToShow();
    EXPECT_FALSE(w.MT_THTM->isVisible());

    paperCentreLinks() = {};
    // A row is picked again, which leaves the emptied links as the reason for the message.
    ProgramPaper().ReplaceRow = 3;
    const QStringList before = paperRows();
    ScriptedMessageBoxes boxes{ui::Answer::Ok};
    w.MT_THTM->trigger();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("试卷中心没有打开！"));
    EXPECT_EQ(paperRows(), before);
}

} // namespace
