// An automatic paper generated in the office from the window: the numerals follow the format chosen
// in the window, not the one the slots were handed over with.
#include "assembly/AssemblyDraws.h"
#include "assembly/AutoCells.h"
#include "assembly/AutoCondition.h"
#include "assembly/FormSJGS.h"
#include "assembly/FormZDZJ.h"
#include "assembly/PaperSetup.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/ProgramState.h"
#include "core/windows/PaperInWindow.h"
#include "platform/db/Jet.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quor;
using office::WordDoc;
using test::ProgramBank;
using test::ProgramPaper;

namespace {

// Runs one automatic paper from stored questions to a finished Word document. Three questions go
// into a fresh bank, a paper of three slots is handed to the assembly window, and the numeral
// style is changed there before the selection and generation buttons are clicked. The order
// matters: the format has to change before generation, and generation needs a completed selection.
// The bank, the paper and the window are shared by the program, so the test resets what it uses.
const auto* const kEnv = test::addOfficeTestEnv();

TEST(AutoPaper, HeadingsCarryTheNumeralsChosenInTheWindow)
{
    InitProgramPaths();
    test::FixtureStoreBank bank;
    ASSERT_TRUE(bank.open());
    PaperFetch = DocFetch{};
    // Stores the type and plain text in the row, then two Word files under its id: "ti" holds the
    // text and "da" the same text with 答案 added, so 甲题干 is paired with 甲题干答案.
    const auto add = [&](const QString& type, const QString& ti) {
        const qint64 id = bank.addRow(QStringLiteral("timu"));
        ProgramBank().DBCn.execute(QStringLiteral("update timu set 题型=?, 题目文本=? where 库编号=?"), {type, ti, id});
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), test::wordFileBytes(ti));
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), test::wordFileBytes(ti + QStringLiteral("答案")));
    };
    add(QStringLiteral("选择题"), QStringLiteral("甲题干"));
    add(QStringLiteral("选择题"), QStringLiteral("乙题干"));
    add(QStringLiteral("填空题"), QStringLiteral("丙题干"));

    // Three slots handed over in the default style (一、二), then Ⅰ、Ⅱ chosen in the window.
    ProgramPaper().ZDZJPaper = {DefaultPaperHeader()};
    ProgramPaper().ZJMode = QStringLiteral("ZDZJ");
    // A copy, because the next statement replaces the vector that holds this element.
    const PaperItem header = ProgramPaper().ZDZJPaper[0];
    // Counts 2 and 1 give three slots: grid rows 1 and 2 belong to 一, row 3 to 二.
    ProgramPaper().ZDZJPaper = HandOverSlots({{QStringLiteral("一"),
                                               QStringLiteral("选择题"),
                                               QStringLiteral("(每题3分)"),
                                               QStringLiteral("选择题"),
                                               QStringLiteral("2"),
                                               {}},
                                              {QStringLiteral("二"),
                                               QStringLiteral("填空题"),
                                               QStringLiteral("(每空2分)"),
                                               QStringLiteral("填空题"),
                                               QStringLiteral("1"),
                                               {}}},
                                             header, QStringLiteral("自动组卷测试"));
    FormZDZJ& w = FormZDZJ::instance(ProgramBank(), ProgramPaper());
    w.ShowSJGS();
    // Stands in for the modal dialog: it is built on the paper the window passes, set and
    // confirmed without being shown.
    w.ShowFormatDialog = [](QWidget* parent, Paper& paper) {
        FormSJGS dialog(paper, parent);
        dialog.Combo1->setCurrentIndex(1); // Ⅰ、Ⅱ、Ⅲ…
        dialog.Command1_Click();
    };
    w.Command4->click();
    w.ComboFW->setCurrentIndex(UsageAll);
    for (int r = 1; r <= 3; ++r)
        w.MSFlexGrid1->setTextMatrix(r, ZdzjType, r < 3 ? QStringLiteral("选择题") : QStringLiteral("填空题"));
    {
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        w.Command2->click();
        ASSERT_EQ(boxes.shown().size(), 1);
    }
    WordDoc result;
    // Keeps the document by reference, so result has to outlive the click.
    w.GeneratePaper = [&](Paper& paper) { result = MakePaperInWindow(ProgramBank(), paper); };
    {
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        w.Command3->click();
    }
    ASSERT_FALSE(result.isNull());
    const QStringList paras = result.text().split(u'\r');
    // The anchors demand a whole paragraph, while the unescaped dot accepts whichever separator
    // follows the numeral. A missing heading gives -1, which the checks below turn into a failure.
    const qsizetype h1 = paras.indexOf(QRegularExpression(QStringLiteral("^Ⅰ.选择题\\(每题3分\\)$")));
    const qsizetype h2 = paras.indexOf(QRegularExpression(QStringLiteral("^Ⅱ.填空题\\(每空2分\\)$")));
    EXPECT_GE(h1, 0) << result.text().toStdString();
    EXPECT_GT(h2, h1) << result.text().toStdString();
    EXPECT_FALSE(result.text().contains(QStringLiteral("一、"))) << result.text().toStdString();
    EXPECT_TRUE(result.text().contains(QStringLiteral("丙题干")));
    result.close();
    // The window is a single instance whose hook refers to the local result, so it must go before
    // this test returns.
    delete &w;
    ProgramPaper().ZDZJPaper.clear();
}

} // namespace
