/*
 * Presses Command1 on a Form1 and compares the result text and the message boxes that follow. The
 * database check runs against a real file in a temporary program folder, while the Word check is
 * replaced by a function that returns a line or throws. Folder and probes are plain fields of the
 * form, so they have to be set before the click. Scripted boxes supply the answers and keep what
 * was shown for the assertions afterwards.
 */
#include "envcheck/Form1.h"
#include "platform/db/Database.h"
#include "platform/ui/DisplaySession.h"
#include "platform/ui/MessageBoxes.h"
#include "support/EnvGuard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using quor::Form1;
using quor::ui::Answer;
using quor::ui::ScriptedMessageBoxes;

namespace {

// Ends in a lone \r; joined with the \r\n that follows, the full result holds \r\r\n at this
// point.
const QString kWordLine = QStringLiteral("Word组件正常！\r");
const QString kWordFail = QStringLiteral("Word组件出错, 请安装 完整版的LibreOffice（Writer 和 Calc）！");

// A program folder with ado/test.mdb whose tktest's first row holds `value`.
struct ProgramFolder {
    QTemporaryDir dir;
    // A null value leaves the ado folder without test.mdb, which stands for a lost database. An
    // empty but non-null string would still create the file and its rows.
    explicit ProgramFolder(const QString& value)
    {
        QDir(dir.path()).mkpath(QStringLiteral("ado"));
        if (value.isNull())
            return;
        quor::db::Database db;
        db.open(dir.filePath(QStringLiteral("ado/test.mdb")), true);
        db.execute(QStringLiteral("create table tktest (id integer primary key, name text)"));
        db.execute(QStringLiteral("insert into tktest (name) values (?)"), {value});
        // A second, different row makes the passing tests fail if the check reads any row but the
        // first.
        db.execute(QStringLiteral("insert into tktest (name) values (?)"), {QStringLiteral("second")});
    }
};

void useFolder(Form1& f, const ProgramFolder& p, bool wordWorks = true)
{
    f.programFolder = p.dir.path();
    // The two lambdas have different types, so each is wrapped in std::function to give the
    // conditional one common type. The throwing one needs its explicit return type, since a body
    // without a return would be deduced as void.
    f.wordProbe = wordWorks ? std::function<QString()>([] { return kWordLine; })
                            : std::function<QString()>([]() -> QString { throw std::runtime_error("no office"); });
    // An empty string means no display problem and adds nothing to the result, which keeps these
    // tests independent of the machine's display.
    f.displayProbe = [] { return QString(); };
}

} // namespace

TEST(Form1, BothTestsPassWithoutAnyBox)
{
    ProgramFolder p(QStringLiteral("brennac"));
    ScriptedMessageBoxes boxes; // any box fails the test
    Form1 f;
    useFolder(f, p);
    f.Command1_Click();
    EXPECT_EQ(f.resultText(), QStringLiteral("\r\n") + kWordLine + QStringLiteral("\r\n\r\n数据库组件正常！"));
    EXPECT_TRUE(boxes.shown().isEmpty());
    // The text box shows \r\r\n as one line break, so three \n remain here: one before the Word
    // line and two after it.
    EXPECT_EQ(f.Text1->toPlainText(), QStringLiteral("\nWord组件正常！\n\n数据库组件正常！"));

    // A second press appends a second set below the first.
    f.Command1_Click();
    EXPECT_EQ(f.resultText().count(QStringLiteral("数据库组件正常！")), 2);
    EXPECT_EQ(f.resultText().count(kWordLine), 2);
}

TEST(Form1, WordFailureReplacesTheTextThenDatabaseResultsFollow)
{
    ProgramFolder p(QStringLiteral("brennac"));
    ScriptedMessageBoxes boxes;
    Form1 f;
    useFolder(f, p, false);
    f.Command1_Click();
    // The leading \r\n is gone and one line break, not two, precedes the database line. The text
    // of the exception does not appear.
    EXPECT_EQ(f.resultText(), kWordFail + QStringLiteral("\r\n数据库组件正常！"));
}

TEST(Form1, MissingTestDatabaseStopsWithoutOffer)
{
    // The braces matter: with QString() this line would declare a function instead of an object.
    ProgramFolder p(QString{});
    ScriptedMessageBoxes boxes;
    Form1 f;
    useFolder(f, p);
    f.Command1_Click();
    EXPECT_TRUE(f.resultText().endsWith(
        QStringLiteral("\r\n\r\n测试数据库 test.mdb 丢失，数据库组件测试 未能完成！")));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST(Form1, WrongValueOffersTheInstaller)
{
    struct Case {
        const char* value;
        Answer answer;
        bool installerPresent;
        QStringList boxes;
    };
    const QString offer = QStringLiteral("是否安装数据库组件！");
    const QString missing = QStringLiteral("数据库组件  install-components  丢失, 安装数据库组件失败！");
    const Case cases[] = {
        {"Brennac", Answer::Cancel, false, {offer}},       // other letter case fails; Cancel does nothing more
        {"brennac ", Answer::Ok, false, {offer, missing}}, // other length fails; no installer: its message
    };
    for (const Case& c : cases) {
        ProgramFolder p(QString::fromUtf8(c.value));
        // The second answer is for the missing-installer message; after Cancel it stays unused.
        ScriptedMessageBoxes boxes{c.answer, Answer::Ok};
        Form1 f;
        useFolder(f, p);
        f.Command1_Click();
        EXPECT_TRUE(f.resultText().endsWith(QStringLiteral("\r\n数据库组件  测试出错！"))) << c.value;
        QStringList texts;
        for (const auto& b : boxes.shown())
            texts << b.text;
        EXPECT_EQ(texts, c.boxes) << c.value;
        // Stops the test here if no box was shown, because first() must not be called on an empty
        // list.
        ASSERT_FALSE(boxes.shown().isEmpty());
        EXPECT_EQ(boxes.shown().first().title, QStringLiteral("安装"));
    }
}

TEST(Form1, OkStartsTheInstaller)
{
    ProgramFolder p(QStringLiteral("other"));
    const QString marker = p.dir.filePath(QStringLiteral("installed"));
    const QString installer = p.dir.filePath(QStringLiteral("ado/install-components"));
    QFile script(installer);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    // Closing flushes the script and releases the write handle, without which Linux refuses to
    // execute the file.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ScriptedMessageBoxes boxes{Answer::Ok};
    Form1 f;
    useFolder(f, p);
    f.Command1_Click();
    QElapsedTimer t;
    t.start();
    // The script may still be running when the click returns, so its marker file is polled every
    // 20 ms for up to 5 seconds.
    while (!QFile::exists(marker) && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(boxes.shown().size(), 1);
}

TEST(Form1, ComponentFolderHasNoDoubledSeparator)
{
    // The result ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(quor::ComponentFolder(QStringLiteral("/")), QStringLiteral("/ado/"));
    EXPECT_EQ(quor::ComponentFolder(QStringLiteral("/opt/quor")), QStringLiteral("/opt/quor/ado/"));
    EXPECT_EQ(quor::ComponentFolder(QStringLiteral("/opt/quor/")), QStringLiteral("/opt/quor/ado/"));
}

TEST(Form1, ShippedTestDatabasePasses)
{
    ScriptedMessageBoxes boxes;
    Form1 f; // the real data folder of the build
    f.wordProbe = [] { return kWordLine; };
    f.displayProbe = [] { return QString(); };
    f.Command1_Click();
    EXPECT_TRUE(f.resultText().endsWith(QStringLiteral("数据库组件正常！"))) << f.resultText().toStdString();
    EXPECT_TRUE(QFileInfo(quor::ComponentFolder(f.programFolder) + QStringLiteral("install-components")).isExecutable());
}

// A Wayland session without Xwayland: the check names the missing X display and its package, after the others.
TEST(Form1, AMissingXDisplayIsNamedWithItsPackage)
{
    ProgramFolder p(QStringLiteral("brennac"));
    ScriptedMessageBoxes boxes;
    Form1 f;
    useFolder(f, p);
    // Has to follow useFolder, which sets a stub in the same field.
    f.displayProbe = quor::ui::x11DisplayProblem;
    const quor::test::EnvGuard display("DISPLAY", std::nullopt);
    const quor::test::EnvGuard session("XDG_SESSION_TYPE", QStringLiteral("wayland"));
    f.Command1_Click();
    EXPECT_EQ(f.resultText(),
              QStringLiteral("\r\n") + kWordLine + QStringLiteral("\r\n\r\n数据库组件正常！\r\n\r\n")
                  + QStringLiteral("这是 Wayland 桌面会话，却没有可用的 X 显示（未设置 DISPLAY）：请安装 "
                                   "Xwayland（软件包 xwayland）并重新登录桌面。"));
}
