// The main window minimises itself for the question entry windows and comes back through the hook they call.
#include "browse/Formmain.h"
#include "core/links/EntryLinks.h"

#include "support/FreshBank.h"
#include "support/FreshProgram.h"
#include "support/ProgramBank.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;

namespace {

TEST(FormmainEntryWindows, TheWindowTheyMinimisedComesBackAsItWas)
{
    test::resetProgramFolder();
    test::FreshBank bank; // the entry commands work on an open bank
    ASSERT_TRUE(bank.openDB());
    QStringList shown;
    entryLinks().ShowFormDRSJ = [&] { shown << QStringLiteral("import"); };
    entryLinks().ShowFormLRTK = [&] { shown << QStringLiteral("entry"); };
    {
        Formmain w(ProgramBank(), ProgramPaper(), false);
        w.resize(800, 600);
        for (bool maximised : {false, true}) {
            if (maximised)
                w.showMaximized();
            else
                w.showNormal();
            for (QAction* item : {w.msZDLRXT, w.msSDLRXT}) {
                item->trigger();
                EXPECT_TRUE(w.isMinimized()) << qPrintable(item->text());
                ASSERT_TRUE(entryLinks().RestoreMainWindow);
                // The import or entry window closed.
                entryLinks().RestoreMainWindow();
                EXPECT_FALSE(w.isMinimized()) << qPrintable(item->text());
                EXPECT_EQ(w.isMaximized(), maximised) << qPrintable(item->text());
                EXPECT_TRUE(w.isVisible());
            }
        }
    }
    EXPECT_EQ(shown, (QStringList{"import", "entry", "import", "entry"}));
    // A hook outliving its window does nothing.
    entryLinks().RestoreMainWindow();
    entryLinks() = {};
}

} // namespace
