// 题库 > 题库设置 in the main window.
#include "browse/Formmain.h"
#include "support/FreshProgram.h"
#include "support/ProgramBank.h"

#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <gtest/gtest.h>

namespace quor::test {
namespace {

TEST(SettingsMenu, IsEnabledAndRefusesWithoutABank)
{
    resetProgramFolder();
    closeBank();
    Formmain window(ProgramBank(), ProgramPaper(), false);
    ASSERT_TRUE(window.fTKWH->isEnabled());
    ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
    window.fTKWH->trigger();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("请先打开题库！"));
}

} // namespace
} // namespace quor::test
