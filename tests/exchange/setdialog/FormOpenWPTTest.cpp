// The slide-set dialog: a new set's header row (name trimmed, clashes regardless of blanks and
// case, no empty name), an existing set, and a second try after a clash.
#include "exchange/FormOpenWPT.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlShiJuan.h"
#include "exchange/SlideSets.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using namespace quor::exchange;
using ui::Answer;

namespace {

// Runs the slide-set dialog's handlers directly, without showing it, over a bank that already has
// the sets "Lesson" and "代数". Each test fills in the boxes, calls a click handler and then checks
// the dialog's result, the current name in ProgramPaper() and the rows of 投影片. SetUp must create
// the sets before Form_Load(), which fills the list of existing ones. The current name is shared
// by the program, so it is cleared before and after each test.
class SetDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(bank.open());
        ProgramPaper().CurWPTName.clear();
        CreateSlideSet(ProgramBank().DBCn, QStringLiteral("Lesson"), {}, {}, {});
        CreateSlideSet(ProgramBank().DBCn, QStringLiteral("代数"), {}, {}, {});
        // The dialog was constructed with the fixture, before the bank was open, so loading waits
        // until here.
        dlg.Form_Load();
    }
    void TearDown() override
    {
        ProgramPaper().CurWPTName.clear();
        test::closeBank();
    }
    int rowsNamed(const QString& name)
    {
        return ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 投影片 where 幻灯片名=?"), {name}).toInt();
    }
    int allRows() { return ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 投影片")).toInt(); }

    test::FixtureStoreBank bank;
    // Declared after the bank and so destroyed before it.
    FormOpenWPT dlg{ProgramBank(), ProgramPaper()};
};

TEST_F(SetDialog, OpensInTheNewSetModeWithTheTimeAndTheSets)
{
    EXPECT_TRUE(dlg.Option1->isChecked());
    EXPECT_TRUE(dlg.TextTYM->isEnabled());
    EXPECT_FALSE(dlg.Combo1->isEnabled());
    EXPECT_TRUE(QDateTime::fromString(dlg.TextTime->text(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        << qPrintable(dlg.TextTime->text());
    ASSERT_EQ(dlg.Combo1->count(), 2);
    // The sets appear in the order they were created, which the test of an existing set relies on.
    EXPECT_EQ(dlg.Combo1->itemText(0), QStringLiteral("Lesson"));
    EXPECT_EQ(dlg.Combo1->currentText(), QStringLiteral("Lesson"));
    dlg.Option2->setChecked(true);
    EXPECT_FALSE(dlg.TextTYM->isEnabled());
    EXPECT_FALSE(dlg.TextTime->isEnabled());
    EXPECT_TRUE(dlg.Combo1->isEnabled());
}

TEST_F(SetDialog, ANewSetIsWrittenTrimmedWithItsTextsAndBecomesCurrent)
{
    // The outer blanks must go and the inner one stay; the apostrophe shows that the name reaches
    // the database intact.
    dlg.TextTYM->setText(QStringLiteral("  It's new  "));
    // isVisibleTo() asks whether the tick would show if the dialog did; isVisible() would be false
    // throughout, as the dialog is never shown.
    EXPECT_TRUE(dlg.Picture1->isVisibleTo(&dlg));
    dlg.TextSM->setText(QStringLiteral("复习"));
    dlg.TextZZR->setText(QStringLiteral("李老师"));
    dlg.TextTime->setText(QStringLiteral("2024-05-01 08:00:00"));
    // No answers: a valid new name must raise no box.
    ui::ScriptedMessageBoxes boxes;
    dlg.Command1_Click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ProgramPaper().CurWPTName, QStringLiteral("It's new"));
    const QList<QVariantList> rows =
        ProgramBank().DBCn.rows(QStringLiteral(
                                    "select 幻灯片说明, 命题人, 出卷时间, 库编号 from 投影片 where 幻灯片名=?"),
                                {ProgramPaper().CurWPTName});
    // Exactly one row, holding the texts as typed and 0 as 库编号, which marks no question.
    EXPECT_EQ(rows, (QList<QVariantList>{{QStringLiteral("复习"), QStringLiteral("李老师"),
                                          QStringLiteral("2024-05-01 08:00:00"), 0}}));
}

TEST_F(SetDialog, ClashesAreRefusedAndASecondTryWorks)
{
    // A trailing blank, other case, and a leading blank with other case: all three clash with the
    // stored "Lesson".
    for (const char* clash : {"Lesson ", "LESSON", " lesson"}) {
        SCOPED_TRACE(clash);
        dlg.TextTYM->setText(QString::fromUtf8(clash));
        EXPECT_FALSE(dlg.Picture1->isVisibleTo(&dlg)); // the tick is hidden for a taken name
        ui::ScriptedMessageBoxes boxes({Answer::Ok});
        dlg.Command1_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kSetClash);
        EXPECT_TRUE(ProgramPaper().CurWPTName.isEmpty());
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }
    // None of the three tries added a row to the two from SetUp.
    EXPECT_EQ(allRows(), 2);
    // Corrected in the same dialog.
    dlg.TextTYM->setText(QStringLiteral("Lesson 2"));
    EXPECT_TRUE(dlg.Picture1->isVisibleTo(&dlg));
    ui::ScriptedMessageBoxes boxes;
    dlg.Command1_Click();
    EXPECT_EQ(ProgramPaper().CurWPTName, QStringLiteral("Lesson 2"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The refusals left the dialog usable, and only the corrected name was written: 2 + 1 = 3.
    EXPECT_EQ(allRows(), 3);
}

TEST_F(SetDialog, AnEmptyNameCannotBeConfirmed)
{
    EXPECT_FALSE(dlg.Command1->isEnabled());
    // Blanks alone are no name, since trimming leaves nothing.
    dlg.TextTYM->setText(QStringLiteral("   "));
    EXPECT_FALSE(dlg.Command1->isEnabled());
    ui::ScriptedMessageBoxes boxes;
    // Calling the handler directly gets round the disabled button, so the handler has to check the
    // name itself.
    dlg.Command1_Click(); // a click that reaches the handler anyway writes nothing
    EXPECT_EQ(allRows(), 2);
    EXPECT_TRUE(ProgramPaper().CurWPTName.isEmpty());
    dlg.TextTYM->setText(QStringLiteral("x"));
    EXPECT_TRUE(dlg.Command1->isEnabled());
    // The other mode needs no name.
    dlg.TextTYM->clear();
    dlg.Option2->setChecked(true);
    EXPECT_TRUE(dlg.Command1->isEnabled());
}

TEST_F(SetDialog, AnExistingSetBecomesCurrentWithoutARow)
{
    dlg.Option2->setChecked(true);
    // The second entry, so the result cannot be the preselected "Lesson".
    dlg.Combo1->setCurrentIndex(1);
    ui::ScriptedMessageBoxes boxes;
    dlg.Command1_Click();
    EXPECT_EQ(ProgramPaper().CurWPTName, QStringLiteral("代数"));
    // Choosing a set only makes it current; its header row already exists.
    EXPECT_EQ(allRows(), 2);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(SetDialog, ExitLeavesTheCurrentSet)
{
    // Set beforehand, so that leaving the dialog could be seen to clear or replace it.
    ProgramPaper().CurWPTName = QStringLiteral("代数");
    dlg.TextTYM->setText(QStringLiteral("新课"));
    dlg.Command2_Click();
    EXPECT_EQ(ProgramPaper().CurWPTName, QStringLiteral("代数"));
    // The name typed before leaving is dropped.
    EXPECT_EQ(rowsNamed(QStringLiteral("新课")), 0);
}

} // namespace
