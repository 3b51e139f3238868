#include "envcheck/Form1.h"
#include "platform/office/OfficeApp.h"
#include "platform/ui/MessageBoxes.h"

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
    quor::office::OfficeApp::instance().quit();
    EXPECT_FALSE(quor::office::OfficeApp::instance().answers());
}
