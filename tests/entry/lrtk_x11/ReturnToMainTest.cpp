// Closing the paper import window, its import document or the question entry window brings the main window back, which
// minimised itself to show them; a close the teacher cancelled does not.
#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "core/links/EntryLinks.h"
#include "entry/FormDRSJ.h"
#include "entry/FormLRTK.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/ProgramBank.h"
#include "support/X11Windows.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using namespace quor::entry;
using quor::test::waitFor;
using ui::Answer;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

TEST(EntryWindowsClosing, BringTheMainWindowBack)
{
    test::FreshBank bank{test::DatabaseOnly()};
    InitProgramPaths();
    ASSERT_TRUE(bank.openDB());
    ProgramBank().FieldNames = ProgramBank().DBCn.columns("timu");
    int back = 0;
    entryLinks().RestoreMainWindow = [&] { ++back; };

    QPointer<FormDRSJ> import = FormDRSJ::showNew(ProgramBank());
    ASSERT_TRUE(waitFor([&] { return import->isVisible() && import->pane().hasDocument(); }));
    // Minimised for a hand-over, the import window comes back when the main menu shows it again.
    import->showMinimized();
    EXPECT_EQ(FormDRSJ::showNew(ProgramBank()), import.data());
    EXPECT_FALSE(import->isMinimized());
    EXPECT_EQ(back, 0);
    // Closing the import document (its own ✕) takes the import window with it and brings the main
    // window back, once.
    import->docWindow().close();
    EXPECT_TRUE(waitFor([&] { return import.isNull(); }));
    EXPECT_EQ(back, 1);
    // The import window's own close does the same.
    import = FormDRSJ::showNew(ProgramBank());
    ASSERT_TRUE(waitFor([&] { return import->isVisible() && import->pane().hasDocument(); }));
    import->close();
    EXPECT_TRUE(waitFor([&] { return import.isNull(); }));
    EXPECT_EQ(back, 2);

    FormLRTK::showWindow(ProgramBank());
    FormLRTK& entry = FormLRTK::instance(ProgramBank());
    ASSERT_TRUE(waitFor([&] { return entry.isVisible(); }));
    entry.hwndLRTi->document().insertBefore(office::DocRange{0, 0}, QStringLiteral("未入库的题"));
    {
        // 取消 keeps the entry window: the main window stays where it is.
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        entry.close();
        EXPECT_EQ(boxes.shown().size(), 1);
    }
    EXPECT_TRUE(entry.isVisible());
    EXPECT_EQ(back, 2);
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        entry.close();
    }
    EXPECT_FALSE(entry.isVisible());
    EXPECT_EQ(back, 3);

    entryLinks().RestoreMainWindow = nullptr;
    test::closeBank();
}

} // namespace
