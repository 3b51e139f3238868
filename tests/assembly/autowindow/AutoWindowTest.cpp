// The automatic assembly window: the slot grid, the hand-over from the set-up dialog, the format,
// the selection run, the counts and the schemes as the window drives them.
#include "AutoWindowFixture.h"
#include "assembly/AutoSchemes.h"
#include "assembly/AutoSelect.h"
#include "assembly/FormBCSZ.h"
#include "assembly/FormOpenShiJuan.h"
#include "assembly/FormSJGS.h"
#include "core/bank/OpenBank.h"
#include "core/links/PaperCentreLinks.h"
#include "platform/db/Jet.h"
#include "support/GridColumn.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>

using namespace quor;
using test::Big;
using test::gridColumn;
using test::ProgramBank;
using test::ProgramPaper;
using test::Q;
using ui::Answer;

namespace {

// Drives the assembly window through its buttons, boxes and grid, and compares the grid, the
// shared paper and the bank's tables afterwards. A test usually makes a paper of slots, opens the
// window on it, sets the usage filter or the cells, and clicks; scripted message boxes and
// replaced hooks answer whatever would otherwise wait for a user. Grid row n shows slot n of the
// paper, with row 0 for the headings and paper item 0 for the header. The three fixtures serve the
// grid and hand-over, the selection run, and the stored schemes.
QString joinRow(const QVariantList& row)
{
    QStringList texts;
    for (const QVariant& v : row)
        texts << v.toString();
    return texts.join(QLatin1Char('|'));
}

class AutoWindowGrid : public test::AutoWindow {
protected:
    // The set-up dialog and the paper centre hook are shared by the program. The hook may refer to
    // a test's local variable, so both are cleared here, before the base class deletes the window
    // and closes the bank.
    void TearDown() override
    {
        if (FormOpenShiJuan* d = FormOpenShiJuan::current())
            delete d;
        paperCentreLinks() = {};
        AutoWindow::TearDown();
    }
};

TEST_F(AutoWindowGrid, ShowSJGSNumbersTheSlotsAndKeepsTheirConditions)
{
    makePaper({{3, "选择题"}, {2, "填空题"}});
    // With slots of 3 and 2, continuity 2 restarts the small numbers at each big question (1 2 3 1
    // 2), while 1 counts on through the paper (1 to 5). The brackets wrap the number without
    // changing the count.
    struct Case {
        int continuity;
        const char *left, *right;
        QStringList small;
    } cases[] = {
        {2, "", "", {"1", "2", "3", "1", "2"}},
        {1, "", "", {"1", "2", "3", "4", "5"}},
        {2, "(", ")", {"(1)", "(2)", "(3)", "(1)", "(2)"}},
    };
    FormZDZJ& w = open();
    for (const Case& c : cases) {
        ProgramPaper().ZDZJPaper[0].continuity = qint16(c.continuity);
        for (size_t i = 1; i < ProgramPaper().ZDZJPaper.size(); ++i) {
            ProgramPaper().ZDZJPaper[i].smallLeft = QString::fromUtf8(c.left);
            ProgramPaper().ZDZJPaper[i].smallRight = QString::fromUtf8(c.right);
        }
        // The paper was edited behind the window's back, so the grid has to be filled again before
        // it is read.
        w.ShowSJGS();
        EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjSmall), c.small) << c.continuity << c.left;
    }
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjNo), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(1, ZdzjBig), QStringLiteral("一、第1题"));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(4, ZdzjBig), QStringLiteral("二、第2题"));
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjType),
              QStringList({"选择题", "选择题", "选择题", "填空题", "填空题"}));

    // A second call rewrites columns 0 to 3 only.
    for (int c = ZdzjRange; c <= ZdzjCount; ++c)
        w.MSFlexGrid1->setTextMatrix(2, c, QStringLiteral("c%1").arg(c));
    // The type is taken from the paper again, while the conditions typed in the later columns must
    // survive. Their texts carry the column number, so a value landing in the wrong column would
    // show.
    ProgramPaper().ZDZJPaper[2].extraText = QStringLiteral("多选题");
    w.ShowSJGS();
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(2, ZdzjType), QStringLiteral("多选题"));
    for (int c = ZdzjRange; c <= ZdzjCount; ++c)
        EXPECT_EQ(w.MSFlexGrid1->textMatrix(2, c), QStringLiteral("c%1").arg(c));

    // A paper with no big questions still has its header item, and the grid is left with the
    // heading row and its full set of columns.
    makePaper({});
    w.ShowSJGS();
    EXPECT_EQ(w.MSFlexGrid1->rows(), 1);
    EXPECT_EQ(w.MSFlexGrid1->cols(), int(ZdzjColumnCount));
    EXPECT_EQ(w.MSFlexGrid1->textMatrix(0, ZdzjCount), QStringLiteral("可用题数"));
}

TEST_F(AutoWindowGrid, OnlyTheTypedDaysEntryShowsTheDaysBox)
{
    makePaper({{1}});
    FormZDZJ& w = open();
    // A widget has focus only while its window is active, so the hasFocus() check below depends on
    // this wait.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.ComboFW->count(), 8);
    EXPECT_EQ(w.ComboFW->currentIndex(), 0);
    EXPECT_FALSE(w.TextTS->isVisible());
    w.ComboFW->setCurrentIndex(UsageDaysTyped);
    EXPECT_TRUE(w.TextTS->isVisible());
    EXPECT_TRUE(w.TextTS->isEnabled());
    EXPECT_TRUE(w.TextTS->hasFocus());
    w.TextTS->setText(QStringLiteral("15"));
    // Leaving the typed entry hides and disables the box but must not clear it: the 15 is still
    // there after these changes.
    for (int entry : {0, 1, 2, 5, 7}) {
        w.ComboFW->setCurrentIndex(entry);
        EXPECT_FALSE(w.TextTS->isVisible()) << entry;
        EXPECT_FALSE(w.TextTS->isEnabled()) << entry;
    }
    EXPECT_EQ(w.TextTS->text(), QStringLiteral("15"));
}

TEST_F(AutoWindowGrid, FormatDialogEditsThisPaperAndRenumbersItsSlots)
{
    makePaper({{2, "选择题"}, {1, "填空题"}});
    ProgramPaper().ZJMode = QStringLiteral("SJZX"); // left by the paper centre: the window edits its own paper anyway
    FormZDZJ& w = open();
    // The dialog works on the paper the window passes in. ZJMode names another mode here, so the
    // checks on ZDZJPaper below show that the window does not choose its paper by that mode.
    w.ShowFormatDialog = [](QWidget* parent, Paper& paper) {
        FormSJGS dialog(paper, parent);
        dialog.Combo1->setCurrentIndex(1); // Ⅰ、Ⅱ、Ⅲ…
        dialog.Command1_Click();
    };
    w.Command4->click();
    // The combo index counts from 0 and the stored style from 1, so index 1 becomes style 2. Slots
    // 1 and 2 share the first big question and its Ⅰ; slot 3 starts the second with Ⅱ.
    EXPECT_EQ(ProgramPaper().ZDZJPaper[0].bigStyle, 2);
    EXPECT_EQ(ProgramPaper().ZDZJPaper[1].seqText, QStringLiteral("Ⅰ"));
    EXPECT_EQ(ProgramPaper().ZDZJPaper[2].seqText, QStringLiteral("Ⅰ"));
    EXPECT_EQ(ProgramPaper().ZDZJPaper[3].seqText, QStringLiteral("Ⅱ"));
    EXPECT_TRUE(w.MSFlexGrid1->textMatrix(1, ZdzjBig).startsWith(QStringLiteral("Ⅰ")));
    EXPECT_TRUE(w.MSFlexGrid1->textMatrix(3, ZdzjBig).startsWith(QStringLiteral("Ⅱ")));
}

TEST_F(AutoWindowGrid, SetUpDialogHandsItsSlotsOver)
{
    ProgramPaper().ZJMode = QStringLiteral("ZDZJ");
    ProgramPaper().ZDZJPaper = {DefaultPaperHeader()};
    // The main window the command came from, away from the screen's corners.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow main;
    // The uneven margins move the centre by (40-20)/2 = 10 to the right and (60-10)/2 = 25 down,
    // so a window centred on the screen instead of on this one would fail the position checks
    // below.
    main.setGeometry(area.adjusted(40, 60, -20, -10));
    main.show();
    FormOpenShiJuan* d = FormOpenShiJuan::open(ProgramBank(), ProgramPaper(), QStringLiteral("自动组卷"));
    ASSERT_TRUE(d->Command1->isEnabled());
    d->Text1->setText(QStringLiteral("交接卷"));
    d->Combo3->setCurrentIndex(2);
    // The last text of a row is its slot count, so 2 and 1 become three grid rows: 选择题 twice, then
    // 解答题.
    const char* rows[2][4] = {{"选择", "每题3分", "选择题", "2"}, {"解答", "写出过程", "解答题", "1"}};
    for (int i = 1; i <= 2; ++i)
        for (int c = 0; c < 4; ++c)
            d->MSFlexGrid1->setTextMatrix(i, c + 1, QString::fromUtf8(rows[i - 1][c]));
    d->Command1->click();
    ASSERT_TRUE(FormZDZJ::exists());
    FormZDZJ& w = FormZDZJ::instance(ProgramBank(), ProgramPaper());
    EXPECT_TRUE(w.isVisible());
    // The dialog is hidden, not destroyed, by the hand-over, so d can still be read here; TearDown
    // deletes it.
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjType), QStringList({"选择题", "选择题", "解答题"}));
    EXPECT_TRUE(w.MSFlexGrid1->textMatrix(3, ZdzjBig).endsWith(QStringLiteral("解答"))) << w.MSFlexGrid1->textMatrix(3, ZdzjBig).toStdString();
    EXPECT_EQ(ProgramPaper().ZDZJPaper[0].name, QStringLiteral("交接卷"));
    // It opens centred on the main window, as far as the screen lets it.
    const QPoint centre = w.frameGeometry().center(), wanted = main.frameGeometry().center();
    // The allowed offset is the amount by which the window is larger than the screen area, and 0
    // when it fits: a window 100 wider than the area may be up to 100 off.
    EXPECT_LE(std::abs(centre.x() - wanted.x()), std::max(0, w.frameGeometry().width() - area.width()));
    EXPECT_LE(std::abs(centre.y() - wanted.y()), std::max(0, w.frameGeometry().height() - area.height()));
}

TEST_F(AutoWindowGrid, PaperCentreButtonFollowsItsHook)
{
    makePaper({{1}});
    {
        FormZDZJ& w = open();
        EXPECT_FALSE(w.Command5->isEnabled());
        EXPECT_FALSE(w.Command6->isEnabled()); // 删除方案 has no action
        // Deleting the window makes the next open() build a new one, this time with the hook
        // already in place.
        delete &w;
    }
    int shown = 0;
    paperCentreLinks().show = [&] { ++shown; };
    FormZDZJ& w = open();
    ASSERT_TRUE(w.Command5->isEnabled());
    w.Command5->click();
    EXPECT_EQ(shown, 1);
}

TEST_F(AutoWindowGrid, LoadingGivesABankWithoutItTheConditionIndex)
{
    // The index is dropped before the window exists, so finding it afterwards shows that opening
    // the window created it.
    exec(QStringLiteral("drop index if exists timu_条件"));
    makePaper({{1}});
    open();
    EXPECT_EQ(count(QStringLiteral("select count(*) from sqlite_master where type='index' and name='timu_条件'")), 1);
}

// The selection as the button runs it.
class AutoWindowRun : public test::AutoWindow {
protected:
    // Two 选择题, of which question 1 has been used and 2 has not; question 3 has a type but no text;
    // question 4 was last used on the day the fixture's clock shows. Fields left out, uses
    // included, are stored as Null.
    void SetUp() override
    {
        AutoWindow::SetUp();
        add({.id = 1, .type = "选择题", .text = "甲", .lastUse = "2024-05-01 09:00:00", .uses = 3});
        add({.id = 2, .type = "选择题", .text = "乙"});
        add({.id = 3, .type = "填空题"}); // no question text
        add({.id = 4, .type = "解答题", .text = "丁", .lastUse = "2024-05-10 08:00:00", .uses = 1});
    }
    // 最后引用 and 引用次数 of every question, and the paper rows.
    static QString usage()
    {
        QStringList out;
        // Null reads as empty text, so question 2 appears as "2//" until a run writes its usage.
        // Comparing two such strings shows whether a run touched any question.
        for (const QVariantList& r : ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 最后引用, 引用次数 from timu order by 库编号")))
            out << r[0].toString() + QLatin1Char('/') + r[1].toString() + QLatin1Char('/') + r[2].toString();
        return out.join(QLatin1Char(' '));
    }
    static int paperRows() { return count(QStringLiteral("select count(*) from 组卷")); }
};

TEST_F(AutoWindowRun, SlotsOfOneConditionGetDifferentQuestionsAndTheRunIsStored)
{
    // Two slots with the same condition and exactly two matching questions: the second slot must
    // skip the question already taken by the first.
    makePaper({{2, "选择题"}});
    FormZDZJ& w = open();
    w.ComboFW->setCurrentIndex(UsageAll);
    {
        ui::ScriptedMessageBoxes msgs{Answer::Ok};
        w.Command2->click();
        ASSERT_EQ(msgs.shown().size(), 1);
        EXPECT_EQ(msgs.shown()[0].text, kSelectionDone);
    }
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjId), QStringList({"1", "2"}));
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjText), QStringList({"甲", "乙"}));
    EXPECT_EQ(ProgramPaper().ZDZJPaper[2].values[colId].toLongLong(), 2);
    // The count goes from 3 to 4 for question 1, and from Null to 1 for question 2.
    EXPECT_EQ(scalar(QStringLiteral("select 引用次数 from timu where 库编号=1")).toInt(), 4);
    EXPECT_EQ(scalar(QStringLiteral("select 引用次数 from timu where 库编号=2")).toInt(), 1);
    for (int id : {1, 2}) {
        const QString last = scalar(QStringLiteral("select 最后引用 from timu where 库编号=?"), {id}).toString();
        EXPECT_TRUE(db::parseDateTime(last).has_value()) << last.toStdString();
        // This matters for question 1, which had a date before the run; question 2 had none, so
        // for it the parse above is the real check.
        EXPECT_NE(last, QStringLiteral("2024-05-01 09:00:00"));
    }
    QStringList rows;
    for (const QVariantList& r : ProgramBank().DBCn.rows(QStringLiteral("select 试卷名, 库编号, 大题号, 小题号, 大题名称, 大题说明, 题型 "
                                                          "from 组卷 where 库编号>0 order by 小题号")))
        rows << joinRow(r);
    EXPECT_EQ(rows, QStringList({"自动卷|1|1|1|第1题|说明1|选择题", "自动卷|2|1|2|第1题|说明1|选择题"}));

    // With "所有题目" a second run gives the same questions.
    ui::ScriptedMessageBoxes msgs{Answer::Ok};
    // Both questions are now used, but this filter does not exclude used ones. The stored rows
    // must be replaced, not added to: the count stays 2 rather than becoming 4.
    w.Command2->click();
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjId), QStringList({"1", "2"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from 组卷 where 库编号>0")), 2);
}

TEST_F(AutoWindowRun, AShortSlotShowsItsStatementSelectsItsRowAndWritesNothing)
{
    makePaper({{2, "选择题"}});
    FormZDZJ& w = open();
    w.ComboFW->setCurrentIndex(UsageNeverUsed); // only question 2 is left
    // Taken before the click, to show later that the stopped run changed no usage.
    const QString before = usage();
    ui::ScriptedMessageBoxes msgs{Answer::Ok};
    w.Command2->click();
    ASSERT_EQ(msgs.shown().size(), 1);
    const ui::MessageBox& box = msgs.shown()[0];
    EXPECT_EQ(box.icon, ui::Icon::Critical);
    EXPECT_EQ(box.title, QStringLiteral("警告"));
    EXPECT_TRUE(box.text.startsWith(kNoQuestionWarning + QStringLiteral("\n\n"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("select * from timu where"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("'选择题'"))) << box.text.toStdString();
    const ui::FlexGrid::CellRange sel = w.MSFlexGrid1->selection();
    EXPECT_EQ(sel.top, 2);
    EXPECT_EQ(sel.bottom, 2);
    // Slot 1 took question 2, the one unused 选择题, which left nothing for slot 2. The first id
    // stays visible in the grid although the run stored neither usage nor paper rows.
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjId), QStringList({"2", ""}));
    EXPECT_EQ(usage(), before);
    EXPECT_EQ(paperRows(), 0);
}

TEST_F(AutoWindowRun, OnlyAPaperWhoseLastRunCompletedIsGenerated)
{
    makePaper({{2, "选择题"}});
    FormZDZJ& w = open();
    w.ComboFW->setCurrentIndex(UsageAll);
    QStringList generated; // the slots' questions of each paper generated
    // Replaces the hook from open(), which fails the test when called. It records the ids of both
    // slots, so the list shows which papers got through and with which questions.
    w.GeneratePaper = [&](Paper& paper) {
        generated << paper[1].values[colId].toString() + u',' + paper[2].values[colId].toString();
    };
    // An empty text means that generation must go ahead without a box; otherwise exactly one box
    // with this text is expected.
    const auto generate = [&](const QString& expectedBox) {
        ui::ScriptedMessageBoxes msgs{Answer::Ok};
        w.Command3->click();
        if (expectedBox.isEmpty()) {
            EXPECT_TRUE(msgs.shown().isEmpty());
        } else {
            ASSERT_EQ(msgs.shown().size(), 1);
            EXPECT_EQ(msgs.shown()[0].text, expectedBox);
        }
    };
    const auto select = [&] {
        ui::ScriptedMessageBoxes msgs{Answer::Ok};
        w.Command2->click();
    };
    generate(kSelectionIncomplete); // nothing selected yet
    select();
    generate({});

    // A run that stops at slot 2 leaves slot 1 new and slot 2 old: neither run's paper.
    w.MSFlexGrid1->setTextMatrix(1, ZdzjType, QStringLiteral("解答题"));
    // 解答题 finds question 4, but no question has the type 作文题, so the run stops at slot 2, which
    // still shows question 2 from the run before.
    w.MSFlexGrid1->setTextMatrix(2, ZdzjType, QStringLiteral("作文题"));
    select();
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjId), QStringList({"4", "2"}));
    generate(kSelectionIncomplete);
    w.MSFlexGrid1->setTextMatrix(2, ZdzjType, QStringLiteral("选择题"));
    select();
    generate({});
    // Two papers for four attempts so far. In the second, slot 2 asks for 选择题 again and gets
    // question 1, which slot 1 no longer holds.
    EXPECT_EQ(generated, QStringList({"1,2", "4,1"}));

    // The next paper handed over starts unselected.
    makePaper({{2, "选择题"}}, QStringLiteral("下一卷"));
    // Showing a new paper must also drop the completed state of the last run, or the old selection
    // would count for the new slots.
    w.ShowSJGS();
    generate(kSelectionIncomplete);
    EXPECT_EQ(generated.size(), 2);
}

TEST_F(AutoWindowRun, AFailingWriteLeavesTheBankAsItWas)
{
    makePaper({{1, "选择题"}, {1, "解答题"}});
    // The trigger makes every insert into 组卷 fail inside SQLite, after a selection that succeeds
    // for both slots. Usage and paper rows must be stored together or not at all, so neither may
    // differ afterwards.
    exec(QStringLiteral("create trigger no_paper before insert on 组卷 begin select raise(abort, '写入失败'); end"));
    FormZDZJ& w = open();
    w.ComboFW->setCurrentIndex(UsageAll);
    const QString before = usage();
    ui::ScriptedMessageBoxes msgs{Answer::Cancel};
    w.Command2->click();
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_TRUE(msgs.shown()[0].text.contains(quor::db::kDbRefusedText)) << msgs.shown()[0].text.toStdString();
    // The box names the handler in which the error surfaced as well as the database's refusal.
    EXPECT_TRUE(msgs.shown()[0].text.contains(QStringLiteral("Command2_Click/FormZDZJ")));
    EXPECT_EQ(usage(), before);
    EXPECT_EQ(paperRows(), 0);
}

TEST_F(AutoWindowRun, NoSlotsAndAQuestionWithoutText)
{
    makePaper({});
    FormZDZJ& w = open();
    {
        ui::ScriptedMessageBoxes msgs{Answer::Ok};
        w.Command2->click();
        ASSERT_EQ(msgs.shown().size(), 1);
        // With nothing to fill the run still counts as completed, not as short of questions.
        EXPECT_EQ(msgs.shown()[0].text, kSelectionDone);
    }
    delete &w;
    makePaper({{1, "填空题"}});
    FormZDZJ& w2 = open();
    w2.ComboFW->setCurrentIndex(UsageAll);
    ui::ScriptedMessageBoxes msgs{Answer::Ok};
    w2.Command2->click();
    ASSERT_EQ(msgs.shown().size(), 1);
    EXPECT_EQ(msgs.shown()[0].text, kSelectionDone);
    // Question 3 matches by type alone. Its Null text does not keep it from being selected and
    // leaves the text cell empty.
    EXPECT_EQ(w2.MSFlexGrid1->textMatrix(1, ZdzjId), QStringLiteral("3"));
    EXPECT_EQ(w2.MSFlexGrid1->textMatrix(1, ZdzjText), QString());
}

TEST_F(AutoWindowRun, CountsFollowTheFilterTheWindowShows)
{
    makePaper({{1, "选择题"}, {1, "解答题"}, {1, ""}});
    FormZDZJ& w = open();
    ui::ScriptedMessageBoxes msgs; // a count shows no box
    w.ComboFW->setCurrentIndex(UsageNeverUsed);
    w.Command7->click();
    // Questions 2 and 3 are unused: one is a 选择题, none is a 解答题, and the slot without a type
    // counts both. With all questions allowed below, the same slots give 2, 1 and 4.
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjCount), QStringList({"1", "0", "2"}));
    w.ComboFW->setCurrentIndex(UsageAll);
    w.Command7->click();
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjCount), QStringList({"2", "1", "4"}));

    makePaper({});
    w.ShowSJGS();
    w.Command7->click();
    EXPECT_EQ(w.MSFlexGrid1->rows(), 1);
}

// Schemes saved from and loaded into the grid.
class AutoWindowSchemes : public test::AutoWindow {
protected:
    // The prompt answers with these names in turn (each confirmed), then is closed.
    void answerPrompt(FormZDZJ& w, QStringList names)
    {
        // The lambda owns its copy of the names and uses one up at each call. A confirmed prompt
        // leaves the name in the global BCSZName and returns true; once the list is empty it
        // returns false, as a closed prompt does. It counts in the fixture's prompts, so the
        // window must not outlive the fixture.
        w.AskName = [this, names](QWidget*, const QString& caption, const QString& label) mutable {
            ++prompts;
            EXPECT_EQ(caption, kSchemePromptCaption);
            EXPECT_EQ(label, kSchemePromptLabel);
            if (names.isEmpty())
                return false;
            BCSZName = names.takeFirst();
            return true;
        };
    }
    static QStringList schemeRows(const QString& name)
    {
        QStringList out;
        // Sorted by slot number, whatever the order of insertion. Joined, a row without range and
        // difficulty reads "1|选择题||".
        for (const QVariantList& r : ProgramBank().DBCn.rows(QStringLiteral("select 序号, 题型, 出题范围, 难度 from 自动组卷设置 "
                                                              "where szm=? order by 序号"), {name}))
            out << joinRow(r);
        return out;
    }
    static void addSchemeRow(const char* name, int no, const QVariant& type, const QVariant& level = QVariant())
    {
        exec(QStringLiteral("insert into 自动组卷设置 (szm, 序号, 题型, 难度) values (?, ?, ?, ?)"),
             {QString::fromUtf8(name), no, type, level});
    }
    static QStringList comboItems(const QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    static void choose(FormZDZJ& w, const QString& entry)
    {
        w.Combo1->setCurrentIndex(w.Combo1->findText(entry));
        // Setting the index from code does not emit the combo box's activated signal, which
        // reports a user's choice, so the handler is called directly.
        w.Combo1_Click();
    }

    int prompts = 0;
};

TEST_F(AutoWindowSchemes, ClosedPromptSavesNothingAndATakenNameAsksAgain)
{
    addSchemeRow("已有", 1, QStringLiteral("选择题"));
    makePaper({{4, "选择题"}});
    FormZDZJ& w = open();
    w.MSFlexGrid1->setTextMatrix(2, ZdzjRange, QStringLiteral("人教版\\第一章"));

    // BCSZName keeps its value between prompts. The window therefore has to go by the prompt's
    // result: judging by the name would save a scheme under this old one.
    BCSZName = QStringLiteral("上次的名字"); // confirmed in an earlier prompt
    answerPrompt(w, {});
    {
        ui::ScriptedMessageBoxes msgs;
        w.Command1->click();
    }
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from 自动组卷设置")), 1);

    // The first name belongs to a stored scheme, so it brings a box and a second prompt; the
    // second name is free and is saved. Hence the two scripted answers.
    answerPrompt(w, {QStringLiteral("已有"), QStringLiteral("新方案")});
    ui::ScriptedMessageBoxes msgs{Answer::Ok, Answer::Ok};
    w.Command1->click();
    ASSERT_EQ(msgs.shown().size(), 2);
    EXPECT_EQ(msgs.shown()[0].text, kSchemeNameTaken);
    EXPECT_EQ(msgs.shown()[1].text, SchemeSavedText(QStringLiteral("新方案")));
    EXPECT_EQ(schemeRows(QStringLiteral("已有")), QStringList({"1|选择题||"}));
    // One row is stored for each of the four slots, and the range typed in grid row 2 lands in
    // scheme row 2. The scheme that already had the first name keeps its single row.
    EXPECT_EQ(schemeRows(QStringLiteral("新方案")),
              QStringList({"1|选择题||", "2|选择题|人教版\\第一章|", "3|选择题||", "4|选择题||"}));
    EXPECT_EQ(comboItems(w.Combo1), QStringList({kSchemePromptEntry, "新方案", "已有"}));
    // After saving, the list includes the new scheme but stands on the prompt entry, so no scheme
    // counts as chosen.
    EXPECT_EQ(w.Combo1->currentIndex(), 0);
}

TEST_F(AutoWindowSchemes, LoadFillsRowsBySlotNumber)
{
    // Stored out of order, one condition Null.
    for (int no : {5, 3, 1, 4, 2})
        addSchemeRow("五行", no, QStringLiteral("T%1").arg(no), no == 3 ? QVariant() : QVariant(QStringLiteral("易")));
    // Fewer slots than the scheme has rows: T4 and T5 find no place and must not lengthen the
    // grid.
    makePaper({{3, "原"}});
    {
        FormZDZJ& w = open();
        w.MSFlexGrid1->setTextMatrix(1, ZdzjDifficulty, QStringLiteral("难"));
        // The prompt entry loads nothing.
        choose(w, kSchemePromptEntry);
        EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjType), QStringList({"原", "原", "原"}));
        choose(w, QStringLiteral("五行"));
        EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjType), QStringList({"T1", "T2", "T3"}));
        // The 难 typed in row 1 gives way to the scheme's 易, and the Null difficulty of row 3
        // becomes an empty cell.
        EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjDifficulty), QStringList({"易", "易", ""}));
        delete &w;
    }
    // More slots than the scheme has rows: 1 to 5 are filled, and 6 to 8 keep the type they were
    // handed over with.
    makePaper({{8, "原"}});
    FormZDZJ& w = open();
    choose(w, QStringLiteral("五行"));
    EXPECT_EQ(gridColumn(*w.MSFlexGrid1, ZdzjType), QStringList({"T1", "T2", "T3", "T4", "T5", "原", "原", "原"}));
}

} // namespace
