#include "envcheck/Form1.h"
#include "platform/office/OfficeApp.h"
#include "platform/ui/MessageBoxes.h"
#include "support/EnvGuard.h"
#include "support/OfficeTestEnv.h"
#include "support/OfficeTree.h"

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

namespace {

const QString kWordFail = QStringLiteral("Word组件出错, 请安装 完整版的LibreOffice（Writer 和 Calc）！\r\n");

} // namespace

// A part missing from the office's folder is named with the Debian package that brings it, and no office
// starts for it.
TEST(Form1Office, AMissingPartIsNamedWithItsPackage)
{
    const struct {
        QStringList left;
        QString named;
        QString packages;
    } cases[] = {
        {{QStringLiteral("program/soffice.bin")}, QStringLiteral("办公软件主程序"), QStringLiteral("libreoffice-core")},
        {{QStringLiteral("program/libswlo.so")},
         QStringLiteral("文字处理组件 Writer"),
         QStringLiteral("libreoffice-writer")},
        {{QStringLiteral("program/libsclo.so")},
         QStringLiteral("电子表格组件 Calc"),
         QStringLiteral("libreoffice-calc")},
        {{QStringLiteral("program/pythonscript.py")},
         QStringLiteral("Python 脚本支持"),
         QStringLiteral("libreoffice-script-provider-python")},
        {{QStringLiteral("program/libsclo.so"), QStringLiteral("program/services/pyuno.rdb")},
         QStringLiteral("电子表格组件 Calc、Python 与办公软件的连接"),
         QStringLiteral("libreoffice-calc python3-uno")},
    };
    quor::office::OfficeApp& app = quor::office::OfficeApp::instance();
    app.quit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left.join(QLatin1Char(' ')).toStdString());
        const quor::test::OfficeTree tree(c.left);
        const quor::test::EnvGuard home("QUOR_OFFICE_HOME", tree.path());
        quor::ui::ScriptedMessageBoxes boxes;
        quor::Form1 f;
        f.Command1_Click();
        EXPECT_TRUE(f.resultText().startsWith(
            kWordFail
            + QStringLiteral(
                  "办公软件（LibreOffice）缺少以下组件：%1。请安装 Debian 软件包 %2，然后重新启动本程序。\r\n")
                  .arg(c.named, c.packages)))
            << f.resultText().toStdString();
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_EQ(app.processId(), 0);
    }
}

// The office starts, but ends at its first Python call: the check says why, and starts it once.
TEST(Form1Office, AnOfficeWhosePythonCannotStartIsNamed)
{
    quor::office::OfficeApp& app = quor::office::OfficeApp::instance();
    const quor::test::OfficeWithBrokenPython broken;
    app.quit();
    app.setStartProgram(broken.program());
    quor::ui::ScriptedMessageBoxes boxes;
    quor::Form1 f;
    f.Command1_Click();
    f.Command1_Click();
    EXPECT_TRUE(f.resultText().startsWith(kWordFail + quor::office::kOfficePythonBroken + QStringLiteral("\r\n")))
        << f.resultText().toStdString();
    EXPECT_EQ(broken.starts(), 1);
    EXPECT_TRUE(boxes.shown().isEmpty());
    app.setStartProgram(QString());
    quor::test::quitTestOffice();
}
