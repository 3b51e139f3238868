// The format dialog, the name prompt, the headings editor and the tooltip balloon.
#include "assembly/CTooltip.h"
#include "assembly/FormBCSZ.h"
#include "assembly/FormSJGS.h"
#include "assembly/FormXGDTXX.h"
#include "assembly/PaperSetup.h"
#include "assembly/SetupStore.h"
#include "../logic/AssemblyBank.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using ui::Answer;

namespace {

// --- format dialog ---

TEST(FormatDialog, SampleTextOfTheTwoExamples)
{
    // The default header encodes as 12112: headings 一 and 二, question numbers 1 to 4 running on
    // through both parts, and the answers gathered after 参考答案, where the same outline appears a
    // second time.
    PaperItem f = DefaultPaperHeader();
    const QString dflt = QStringLiteral("一、\r\n  1.…\r\n  2.…\r\n二、\r\n  3.…\r\n  4.…\r\n\r\n参考答案：\r\n"
                                        "一、\r\n  1.…\r\n  2.…\r\n二、\r\n  3.…\r\n  4.…\r\n");
    EXPECT_EQ(FormSJGS::ShiLiText(f), dflt);
    // Changes the header in place, so the second sample comes from the same item. The third and
    // fourth digits turn "1." into "(1)" and start the numbers again under 第Ⅱ卷. The last digit
    // puts 答案 under each question, so no closing answer section follows.
    SJGSFromCode(QStringLiteral("31321"), f); // style 3, brackets, restarting, after each question
    // Style 3 headings are indented by exactly 13 spaces; the comparison is character for
    // character.
    const QString sp(13, u' ');
    const QString style3 = sp + QStringLiteral("第Ⅰ卷\r\n  (1)…\r\n答案：…\r\n  (2)…\r\n答案：…\r\n") + sp +
                           QStringLiteral("第Ⅱ卷\r\n  (1)…\r\n答案：…\r\n  (2)…\r\n答案：…\r\n");
    EXPECT_EQ(FormSJGS::ShiLiText(f), style3);
}

// Runs each choice both ways: boxes to header to code, then code to header to the boxes of a
// second dialog. A box whose entries are reordered, or a digit read into the wrong field, breaks
// one of the two directions.
TEST(FormatDialog, EveryBoxCombinationGivesAFiveDigitCodeThatReadsBack)
{
    int combos = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 3; ++c)
                for (int d = 0; d < 2; ++d)
                    for (int e = 0; e < 2; ++e) {
                        ++combos;
                        // A new default header each round, so no choice carries over from the
                        // combination before.
                        Paper paper{DefaultPaperHeader()};
                        {
                            FormSJGS dialog(paper);
                            dialog.Combo1->setCurrentIndex(a);
                            dialog.Combo2->setCurrentIndex(b);
                            dialog.Combo3->setCurrentIndex(c);
                            dialog.Combo4->setCurrentIndex(d);
                            dialog.Combo5->setCurrentIndex(e);
                            dialog.Command1_Click();
                        }
                        const QString code = SJGSToCode(paper[0]);
                        // Box indices count from 0 and code digits from 1: indices 2, 0, 1, 1, 0
                        // give "31221".
                        const QString expected = QStringLiteral("%1%2%3%4%5").arg(a + 1).arg(b + 1).arg(c + 1).arg(d + 1).arg(e + 1);
                        // Stops the test at the first wrong code, since the reading back below
                        // depends on it.
                        ASSERT_EQ(code, expected);
                        // Starts from a bare item instead of the defaults, so the five choices
                        // have to come out of the code.
                        Paper back{PaperItem{}};
                        SJGSFromCode(code, back[0]);
                        // The constructor selects the entries from the header, so the header must
                        // be filled before the dialog is built.
                        FormSJGS again(back);
                        EXPECT_EQ(again.Combo1->currentIndex(), a);
                        EXPECT_EQ(again.Combo2->currentIndex(), b);
                        EXPECT_EQ(again.Combo3->currentIndex(), c);
                        EXPECT_EQ(again.Combo4->currentIndex(), d);
                        EXPECT_EQ(again.Combo5->currentIndex(), e);
                        EXPECT_EQ(again.Combo6->currentIndex(), 0);
                    }
    // 3 * 2 * 3 * 2 * 2 = 72. Guards the loops themselves: a bound lowered by mistake would
    // otherwise just test less.
    EXPECT_EQ(combos, 72);
}

TEST(FormatDialog, UnmatchedStoredValuesAreKeptAndOnlyTheOpenedArrayChanges)
{
    Paper paper{DefaultPaperHeader()};
    // A reference into the paper, so the checks below see what the dialog writes to its header.
    PaperItem& h = paper[0];
    // This and the next three values match no entry of their boxes.
    h.bigSep = QStringLiteral("x");
    h.smallRight = QStringLiteral("选择题号格式");
    h.continuity = 7;
    h.templateName = QStringLiteral("gone.doc");
    h.name = QStringLiteral("卷名");
    // The program's own two papers get default headers here, so that a write going to them instead
    // of the paper handed to the dialog would show.
    ProgramPaper().SDZJPaper = {DefaultPaperHeader()};
    ProgramPaper().ZDZJPaper = {DefaultPaperHeader()};
    {
        FormSJGS dialog(paper);
        // -1 is Qt's index for no selection. Confirming must then leave the stored value alone,
        // not write a digit made from -1.
        EXPECT_EQ(dialog.Combo2->currentIndex(), -1);
        EXPECT_EQ(dialog.Combo3->currentIndex(), -1);
        EXPECT_EQ(dialog.Combo4->currentIndex(), -1);
        EXPECT_EQ(dialog.Combo6->currentIndex(), -1);
        EXPECT_FALSE(dialog.Combo2->isEditable());
        // Only these two boxes get a selection; the other fields must come through the confirm as
        // they were.
        dialog.Combo1->setCurrentIndex(1);
        dialog.Combo5->setCurrentIndex(0);
        dialog.Command1_Click();
    }
    EXPECT_EQ(h.bigStyle, 2);
    EXPECT_EQ(h.answerPlace, 1);
    EXPECT_EQ(h.bigSep, QStringLiteral("x"));
    EXPECT_EQ(h.smallRight, QStringLiteral("选择题号格式"));
    EXPECT_EQ(h.continuity, 7);
    EXPECT_EQ(h.templateName, QStringLiteral("gone.doc"));
    EXPECT_EQ(h.name, QStringLiteral("卷名"));
    // 12112 is the code of an untouched default header.
    EXPECT_EQ(SJGSToCode(ProgramPaper().SDZJPaper[0]), QStringLiteral("12112"));
    EXPECT_EQ(SJGSToCode(ProgramPaper().ZDZJPaper[0]), QStringLiteral("12112"));

    // 退出 writes nothing.
    {
        FormSJGS dialog(paper);
        dialog.Combo1->setCurrentIndex(2);
        dialog.Command2_Click();
    }
    // Still the 2 from the first dialog; index 2 would have stored 3.
    EXPECT_EQ(h.bigStyle, 2);
    // These papers are shared by the whole program and this test has no fixture to reset them, so
    // it empties them itself.
    ProgramPaper().SDZJPaper.clear();
    ProgramPaper().ZDZJPaper.clear();
}

// --- name prompt ---

TEST(NamePrompt, EnterConfirmsATrimmedNameAndClosingConfirmsNothing)
{
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    // A known earlier name, held in a global that outlives each prompt.
    BCSZName = QStringLiteral("之前");
    FormBCSZ prompt;
    prompt.show();
    // Blanks trim to nothing, so Enter brings the warning, which uses up the one scripted answer,
    // and the prompt stays open.
    prompt.Text1->setText(QStringLiteral("   "));
    QTest::keyClick(prompt.Text1, Qt::Key_Return);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("请输入设置名！"));
    EXPECT_TRUE(prompt.isVisible());
    prompt.Text1->setText(QStringLiteral(" 单元 卷 "));
    QTest::keyClick(prompt.Text1, Qt::Key_Escape); // does nothing
    EXPECT_TRUE(prompt.isVisible());
    QTest::keyClick(prompt.Text1, Qt::Key_Return);
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    // Only the outer blanks go; the one inside the name stays.
    EXPECT_EQ(BCSZName, QStringLiteral("单元 卷"));

    FormBCSZ closed;
    closed.show();
    closed.Text1->setText(QStringLiteral("别的"));
    closed.close();
    EXPECT_EQ(closed.result(), QDialog::Rejected);
    // A closed prompt leaves the earlier name in the global, so a caller has to look at result()
    // to tell a cancel from a confirmed name.
    EXPECT_EQ(BCSZName, QStringLiteral("单元 卷"));
}

// --- headings editor ---

class HeadingsEditor : public test::AssemblyBank {
protected:
    QStringList column(const FormXGDTXX& e, int c)
    {
        QStringList out;
        // Row 0 is the heading row, so the data starts at 1.
        for (int r = 1; r < e.MSFlexGrid1->rows(); ++r)
            out << e.MSFlexGrid1->textMatrix(r, c);
        return out;
    }
};

TEST_F(HeadingsEditor, AnEmptyTableOpensWithEmptyBoxesAndNothingToSaveOrDelete)
{
    FormXGDTXX editor(ProgramBank());
    // Just the heading row.
    EXPECT_EQ(editor.MSFlexGrid1->rows(), 1);
    EXPECT_TRUE(editor.TextMC->text().isEmpty());
    editor.Command1_Click(); // no current row: nothing happens, no box
    editor.Command6_Click();
    editor.MSFlexGrid1_MouseUP(0);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("0"));
    editor.Command1_Click();
    EXPECT_EQ(count("select count(*) from dtxx"), 0);
}

TEST_F(HeadingsEditor, ListsByNameAddsSavesUpdatesAndDeletes)
{
    AddHeading(ProgramBank(), QStringLiteral("选择题"), QStringLiteral("每题3分"));
    AddHeading(ProgramBank(), QStringLiteral("解答题"), QString());
    FormXGDTXX editor(ProgramBank());
    // Stored in the opposite order, so the order seen here comes from sorting by name.
    EXPECT_EQ(column(editor, 2), (QStringList{QStringLiteral("解答题"), QStringLiteral("选择题")}));
    EXPECT_EQ(column(editor, 1), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(editor.TextMC->text(), QStringLiteral("解答题"));
    // The boxes show the first heading, yet no row is current until one is clicked or added.
    EXPECT_EQ(editor.currentRow(), 0);

    // An edit of a stored row updates that row.
    editor.MSFlexGrid1_MouseUP(2);
    editor.TextXX->setPlainText(QStringLiteral("每题4分"));
    // Answers are queued before the click, because the box opens inside the call.
    boxes.answer(Answer::Ok);
    editor.Command1_Click();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("已保存大题信息\n\n选择题每题4分"));
    EXPECT_EQ(count("select count(*) from dtxx"), 2);
    EXPECT_EQ(scalar("select dtsm from dtxx where dtmc='选择题'").toString(), QStringLiteral("每题4分"));

    // A new row is inserted and then shows its id.
    editor.Command4_Click();
    // The heading row and two stored rows take 0 to 2, so the new row lands at 3 and becomes
    // current at once.
    EXPECT_EQ(editor.currentRow(), 3);
    editor.TextMC->setText(QStringLiteral("填空题"));
    boxes.answer(Answer::Ok);
    editor.Command1_Click();
    const qint64 id = scalar("select id from dtxx where dtmc='填空题'").toLongLong();
    ASSERT_GT(id, 0);
    // Column 0 carries the bank's id; once it is there, the next save changes the stored row
    // instead of adding another.
    EXPECT_EQ(editor.MSFlexGrid1->textMatrix(3, 0), QString::number(id));
    boxes.answer(Answer::Ok);
    editor.Command1_Click(); // a second save updates it
    EXPECT_EQ(count("select count(*) from dtxx"), 3);

    // Delete asks; No keeps the row.
    editor.MSFlexGrid1_MouseUP(1);
    boxes.answer(Answer::No);
    editor.Command6_Click();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("确定要删除大题信息：解答题 吗？"));
    EXPECT_EQ(count("select count(*) from dtxx"), 3);
    boxes.answer(Answer::Yes);
    editor.Command6_Click();
    EXPECT_EQ(count("select count(*) from dtxx where dtmc='解答题'"), 0);
    EXPECT_EQ(column(editor, 2), (QStringList{QStringLiteral("填空题"), QStringLiteral("选择题")})); // re-read by name

    // A row never stored only leaves the grid.
    editor.Command4_Click();
    editor.TextMC->setText(QStringLiteral("未存"));
    boxes.answer(Answer::Yes);
    editor.Command6_Click();
    // The heading row plus the two stored ones.
    EXPECT_EQ(editor.MSFlexGrid1->rows(), 3);
    EXPECT_EQ(count("select count(*) from dtxx"), 2);
    // Every queued answer was used, so each expected box did open, including the question for the
    // row never stored.
    EXPECT_EQ(boxes.pending(), 0);
}

// --- tooltip ---

TEST(Tooltip, PropertiesBeforeAndOnALiveTip)
{
    QWidget host;
    host.resize(200, 100);
    host.show();
    CTooltip tip;
    EXPECT_EQ(tip.VisibleTime(), 5000);
    EXPECT_EQ(tip.DelayTime(), 500);
    tip.Destroy(); // before any Create: nothing
    EXPECT_FALSE(tip.isLive());

    // No tip: properties are only stored.
    tip.setStyle(1);
    tip.setTitle(QStringLiteral("大题名称"));
    tip.setTipText(QStringLiteral("选择题"));
    EXPECT_FALSE(tip.isLive());
    EXPECT_EQ(tip.Title(), QStringLiteral("大题名称"));

    // Create sends the title (with icon 0, since the title is set), text, times; colour 0 keeps
    // the defaults.
    EXPECT_FALSE(tip.Create(&host));
    // Create returned false and the tip is live all the same, so isLive() is what tells whether
    // there is one.
    ASSERT_TRUE(tip.isLive());
    EXPECT_TRUE(tip.balloon());
    EXPECT_EQ(tip.shownTitle(), QStringLiteral("大题名称"));
    EXPECT_EQ(tip.shownText(), QStringLiteral("选择题"));
    EXPECT_EQ(tip.shownIcon(), 0);
    EXPECT_EQ(tip.shownForeColor(), QApplication::palette().color(QPalette::ToolTipText));

    // The entries run in order on one live tip and build on each other: the empty title "waits"
    // because the tip still shows 题型 from the entry before it. Each entry makes one change, then
    // says what the tip must show right after it.
    const struct {
        const char* what;
        std::function<void()> put;
        std::function<bool()> shows;
    } live[] = {
        {"icon with a title: at once", [&] { tip.setIcon(1); }, [&] { return tip.shownIcon() == 1; }},
        {"title with an icon: at once", [&] { tip.setTitle(QStringLiteral("题型")); },
         [&] { return tip.shownTitle() == QStringLiteral("题型"); }},
        {"empty title: waits", [&] { tip.setTitle(QString()); }, [&] { return tip.shownTitle() == QStringLiteral("题型"); }},
        {"text: at once", [&] { tip.setTipText(QStringLiteral("新")); }, [&] { return tip.shownText() == QStringLiteral("新"); }},
        {"fore colour BGR: at once", [&] { tip.setForeColor(0x0000FF); },
         [&] { return tip.shownForeColor() == QColor(255, 0, 0); }},
        {"back colour 0 on a live tip: black", [&] { tip.setBackColor(0); },
         [&] { return tip.shownBackColor() == QColor(0, 0, 0); }},
        {"style: waits", [&] { tip.setStyle(0); }, [&] { return tip.balloon(); }},
        {"times: wait", [&] { tip.setVisibleTime(100); tip.setDelayTime(10); },
         [&] { return tip.shownVisibleTime() == 5000 && tip.shownDelayTime() == 500; }},
    };
    for (const auto& c : live) {
        c.put();
        EXPECT_TRUE(c.shows()) << c.what;
    }

    // The next Create takes what waited and replaces the earlier tip.
    QWidget other;
    QWidget* before = tip.tipWindow();
    // A QPointer turns null when its widget is deleted, which a raw pointer could not show.
    QPointer<QWidget> old(before);
    tip.Create(&other);
    // The old window is already gone when Create returns, with no event loop run in between.
    EXPECT_TRUE(old.isNull());
    EXPECT_FALSE(tip.balloon());
    EXPECT_EQ(tip.shownVisibleTime(), 100);
    EXPECT_EQ(tip.shownDelayTime(), 10);
    EXPECT_EQ(tip.shownIcon(), 1); // icon set: the (empty) title is sent with it
    // other is declared after tip and so is destroyed first; the tip is ended here while its host
    // still exists. The second call finds no tip and does nothing.
    tip.Destroy();
    tip.Destroy();
    EXPECT_FALSE(tip.isLive());
    // The title is a stored property and can still be read after the tip is gone.
    EXPECT_EQ(tip.Title(), QString());
}

} // namespace
