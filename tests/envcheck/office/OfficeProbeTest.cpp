#include "envcheck/Form1.h"
#include "platform/ui/MessageBoxes.h"
#include "support/OfficeTestEnv.h"

#include <gtest/gtest.h>

// On a machine with the office installed both checks pass and no box is shown.
TEST(Form1Office, BothChecksPassOnThisMachine)
{
    quor::ui::ScriptedMessageBoxes boxes;
    {
        quor::Form1 f;
        f.Command1_Click();
        EXPECT_EQ(f.resultText(), QStringLiteral("\r\nWord组件正常！\r\r\n\r\n数据库组件正常！"));
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
    quor::test::quitTestOffice(); // the check's office goes, leaving no process behind
}
