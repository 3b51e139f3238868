/*
 * Runs the main window's update check against a local HTTP server and looks at the prompts shown,
 * the pages opened and the numbers kept. A test writes update.ini, makes a bank with chosen
 * package ids and scripts its message boxes, then start() loads the window and waits for the
 * network to fall quiet. Settings must be in place before start(), as must the script for prompts
 * due during it. An answer has the form version|date, and some tests hand it to the window
 * directly instead of through the server. The last tests cover the table of download folders and
 * the menu commands that use it.
 */
#include "AnswerServer.h"

#include "browse/Formmain.h"
#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "core/bank/ProgramState.h"
#include "core/bank/SettingsStore.h"
#include "platform/db/Database.h"
#include "platform/os/TextFile.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/ProgramBank.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace quor;
using quor::test::AnswerServer;
using quor::test::FixtureStoreBank;
using quor::test::StoreFilesShape;
using test::ProgramBank;
using test::ProgramPaper;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

// The slash at the end matters, since folder names are appended as they are: this plus up19/ gives
// the full address.
const QString kBase = QStringLiteral("https://quor.example.org/download/");
// Follows the eight date digits in a package id, so an id reads 20240101{6B29...}.
const QString kGuid = QStringLiteral("{6B29FC40-CA47-1067-B31D-00DD010662DA}");

// The text for an answer of 1.3. The program's own version appears as 1.20 here, although it is
// compared as the number 1.2.
const QString kSoftwarePrompt = QStringLiteral(
    "软件发现新版本： V  1.3\n当前软件版本为： V  1.20\n\n是否打开网页下载升级包，进行升级？\n\n"
    "（升级软件时先关闭软件，用新版文件替换原文件完成软件升级）");

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order counts: the folder is reset before the settings are written into it. The
        // temporary QSettings writes its file when it is destroyed at the end of the statement.
        test::resetProgramFolder();
        test::closeBank();
        // An installation that set its download folders; tests of the unset state remove it.
        QSettings(SysDir + QStringLiteral("update.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("update/DownloadBase"), kBase);
    }
    void TearDown() override
    {
        // The window goes before the bank is closed, and while the list its callback writes to
        // still exists.
        window.reset();
        test::closeBank();
    }

    // Call this before start(), which loads the window that reads the address. The download folder
    // set in SetUp stays as it is.
    static void setCheckUrl(const QString& url)
    {
        QSettings(SysDir + QStringLiteral("update.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("update/CheckUrl"), url);
    }

    // A bank whose 升级 table holds these package ids.
    static std::unique_ptr<FixtureStoreBank> makeBank(const QStringList& packages, quint8 subjectId = 24)
    {
        StoreFilesShape shape;
        shape.subjectId = subjectId;
        auto bank = std::make_unique<FixtureStoreBank>(shape);
        db::Database db;
        db.open(bank->path());
        db.execute(QStringLiteral("insert into timu (题号, 题型) values (1, '选择题')"));
        // One row for each id. An empty list leaves the table without rows, which the window
        // reports as a bank that was never updated.
        for (const QString& id : packages)
            db.execute(QStringLiteral("insert into 升级 (sjbbz, sjbmc) values (?, '包')"), {id});
        // Closed here so that the window later opens the file with no other connection from this
        // function on it.
        db.close();
        return bank;
    }

    // Starts the window on bank and waits until the version check has had its answer (or none).
    Formmain& start(const FixtureStoreBank& bank)
    {
        // The new window is built before the assignment destroys an old one. Tests that start
        // several windows therefore reset the pointer at the end of each case, so that two never
        // share the bank.
        window = std::make_unique<Formmain>(ProgramBank(), ProgramPaper(), false);
        // Stands in for opening a web page and must be set before the form loads, because a prompt
        // answered with Yes opens its page while start() is still running.
        window->OpenUpdatePage = [this](const QString& address) {
            opened << address;
            return true;
        };
        window->Form_Load(bank.path());
        settle();
        return *window;
    }

    // Waits up to ten seconds until no reply object is left under the window. Waiting runs the
    // event loop, which also drives the test server in this same thread. Without a query there is
    // no reply, and it returns at once.
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return window->findChildren<QNetworkReply*>().isEmpty(); }, 10000));
    }

    std::unique_ptr<Formmain> window;
    QStringList opened;
};

TEST_F(UpdateTest, OnlyANewerProgramVersionPromptsAndYesOpensTheProgramFolder)
{
    struct Case {
        QByteArray answer;
        bool prompts;
    };
    // The program is 1.20, read as the number 1.2.
    const Case cases[] = {{"1.3|20240101", true},  {"1.21|20240101", true},  {"1.2|20240101", false},
                          {"1.20|20240101", false}, {"1.100|20240101", false}, {"V2|20240101", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.constData());
        // The package has the same date as the answers, so the bank prompt stays away and any box
        // shown is about the program.
        auto bank = makeBank({QStringLiteral("20240101") + kGuid});
        AnswerServer server(c.answer);
        setCheckUrl(server.url());
        opened.clear();
        ScriptedMessageBoxes boxes;
        if (c.prompts)
            boxes.answer(Answer::Yes);
        start(*bank);

        EXPECT_EQ(server.requests(), 1);
        // This must be an ASSERT, because the checks below index the first box and would run past
        // an empty list.
        ASSERT_EQ(boxes.shown().size(), c.prompts ? 1 : 0);
        if (c.prompts) {
            EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("软件升级"));
            EXPECT_EQ(boxes.shown()[0].buttons, ui::Buttons::YesNo);
            EXPECT_EQ(opened, QStringList{kBase + QStringLiteral("up19/")});
        }
        window.reset();
    }
}

TEST_F(UpdateTest, TheSoftwarePromptNamesBothVersionsAndNoLeavesThePageClosed)
{
    auto bank = makeBank({QStringLiteral("20240101") + kGuid});
    // The line break after the date must not spoil the number, which is expected as 20240101
    // below.
    AnswerServer server("1.3|20240101\r\n");
    setCheckUrl(server.url());
    ScriptedMessageBoxes boxes{Answer::No};
    Formmain& w = start(*bank);

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kSoftwarePrompt);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_DOUBLE_EQ(w.LatestVersion, 1.3);
    // The date is kept even though the bank is up to date and no bank prompt appears.
    EXPECT_DOUBLE_EQ(w.LatestBankDate, 20240101);
}

// Every answer gives version 1.2, equal to the program's, so only the bank prompt can appear. An
// id without digits still counts as a package, with date 0: 20240101 is above 0 and prompts with
// an empty date, while 0 against 0 does not. A bank with no package at all prompts even for date
// 0.
TEST_F(UpdateTest, ANewerBankDatePromptsForTheBanksSubjectFolder)
{
    struct Case {
        const char* name;
        QStringList packages;
        QByteArray answer;
        QString prompt; // empty: no prompt
    };
    // Both forms of the prompt end with this question, whether or not the bank has a last date to
    // name.
    const QString tail = QStringLiteral("\n\n是否升级？");
    const Case cases[] = {
        {"never updated", {}, "1.2|20240101",
         QStringLiteral("题库最新更新时间： 20240101\n当前题库还没有升级过。") + tail},
        // Without any package the bank prompts whatever the answer's date.
        {"never updated, no date", {}, "1.2|x", QStringLiteral("题库最新更新时间： 0\n当前题库还没有升级过。") + tail},
        {"same date", {QStringLiteral("20240101") + kGuid}, "1.2|20240101", QString()},
        {"newer bank", {QStringLiteral("20240301") + kGuid}, "1.2|20240101", QString()},
        {"newest package counts",
         {QStringLiteral("20240301") + kGuid, QStringLiteral("20230101") + kGuid},
         "1.2|20240401",
         QStringLiteral("题库最新更新时间： 20240401\n当前题库最后更新时间：20240301") + tail},
        {"id without digits", {QStringLiteral("升级包")}, "1.2|20240101",
         QStringLiteral("题库最新更新时间： 20240101\n当前题库最后更新时间：") + tail},
        {"id without digits, no date", {QStringLiteral("升级包")}, "1.2|0", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bank = makeBank(c.packages);
        AnswerServer server(c.answer);
        setCheckUrl(server.url());
        // The list belongs to the fixture and lives through all cases, so pages from the case
        // before must be dropped.
        opened.clear();
        ScriptedMessageBoxes boxes;
        if (!c.prompt.isEmpty())
            boxes.answer(Answer::Yes);
        start(*bank);

        ASSERT_EQ(boxes.shown().size(), c.prompt.isEmpty() ? 0 : 1);
        if (!c.prompt.isEmpty()) {
            EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("题库升级"));
            EXPECT_EQ(boxes.shown()[0].text, c.prompt);
            // The fixture bank is of subject 24, 初中物理.
            EXPECT_EQ(opened, QStringList{kBase + QStringLiteral("up06/")});
        }
        window.reset();
    }
}

// Version 2.0 is above 1.2 and the bank has no packages, so both conditions hold. The scripted
// answers are used up in order, the program's prompt first.
TEST_F(UpdateTest, BothPromptsComeInTurnFromOneAnswer)
{
    auto bank = makeBank({});
    AnswerServer server("2.0|20240101");
    setCheckUrl(server.url());
    ScriptedMessageBoxes boxes{Answer::Yes, Answer::Yes};
    start(*bank);

    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("软件升级"));
    EXPECT_EQ(boxes.shown()[1].title, QStringLiteral("题库升级"));
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(opened, (QStringList{kBase + QStringLiteral("up19/"), kBase + QStringLiteral("up06/")}));
}

TEST_F(UpdateTest, NoAnswerShowsNothing)
{
    // A port nobody listens on.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The address is made before close(), because serverPort() gives 0 once the server has stopped
    // listening.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/up.txt").arg(probe.serverPort());
    probe.close();

    struct Case {
        const char* name;
        QByteArray body;
        QByteArray status;
        bool hangUp;
        // When false, the server is still built but its address is not configured, so it must
        // count no requests.
        bool useServer;
        QString url;
    };
    const Case cases[] = {
        {"server hangs up", "1.3|20240101", "200 OK", true, true, {}},
        {"error page", "1.3|20240101", "404 Not Found", false, true, {}},
        {"empty answer", "", "200 OK", false, true, {}},
        {"one field", "1.3", "200 OK", false, true, {}},
        {"refused", {}, {}, false, false, refused},
        {"no address", {}, {}, false, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bank without packages prompts for any answer that is accepted, even one without a
        // date. Silence here therefore shows that the answer was dropped, not that the bank was up
        // to date.
        auto bank = makeBank({});
        AnswerServer server(c.body, c.status);
        if (c.hangUp)
            server.hangUp();
        setCheckUrl(c.useServer ? server.url() : c.url);
        ScriptedMessageBoxes boxes;
        Formmain& w = start(*bank);

        // A connection closed unanswered is tried once more by the network layer.
        EXPECT_EQ(server.requests() > 0, c.useServer);
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_EQ(w.LatestVersion, 0);
        EXPECT_EQ(w.LatestBankDate, 0);
        window.reset();
    }
}

TEST_F(UpdateTest, WithoutSettingsNoQueryGoesOutAndTheDefaultsAreWritten)
{
    // Removes the file that SetUp wrote, so the window starts with no settings at all.
    QFile::remove(SysDir + QStringLiteral("update.ini"));
    auto bank = makeBank({});
    ScriptedMessageBoxes boxes;
    Formmain& w = start(*bank);

    EXPECT_TRUE(boxes.shown().isEmpty());
    // Not even a network manager may be created when there is no address to ask.
    EXPECT_TRUE(w.findChildren<QNetworkAccessManager*>().isEmpty());
    QSettings file(SysDir + QStringLiteral("update.ini"), QSettings::IniFormat);
    // contains() is checked as well as the value, since a missing key would also read as an empty
    // string.
    EXPECT_TRUE(file.contains(QStringLiteral("update/CheckUrl")));
    EXPECT_EQ(file.value(QStringLiteral("update/CheckUrl")).toString(), QString());
    for (const char* key : {"update/DownloadBase", "update/SoftwareInfoUrl", "update/BankInfoUrl"}) {
        EXPECT_TRUE(file.contains(QLatin1String(key))) << key;
        EXPECT_EQ(file.value(QLatin1String(key)).toString(), QString()) << key;
    }
}

TEST_F(UpdateTest, WithoutAddressesTheCommandsSayThatNoneIsSet)
{
    QFile::remove(SysDir + QStringLiteral("update.ini"));
    auto bank = makeBank({});
    Formmain& w = start(*bank);
    // One Ok for each of the four commands below. With the settings gone, both folder commands and
    // both page commands lack an address.
    ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok};
    for (QAction* a : {w.MUPtkrj, w.MUPTKSJ, w.MUPtkrjInfo, w.MUPTKSJinfo})
        a->trigger();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(boxes.shown().size(), 4);
    for (const ui::MessageBox& box : boxes.shown())
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("没有设置升级网址。"))) << box.text.toStdString();
}

TEST_F(UpdateTest, TheQueryGoesOutOncePerRun)
{
    auto bank = makeBank({});
    // Neither number is positive, so the answer alone would not stop further queries.
    AnswerServer server("0|0");
    setCheckUrl(server.url());
    ScriptedMessageBoxes boxes{Answer::No};
    Formmain& w = start(*bank);
    // Makes sure the first query really went out, otherwise the count of one at the end could come
    // from a later call.
    ASSERT_EQ(server.requests(), 1);

    // Tries both ways to a second query: calling the check directly, then opening another bank in
    // the same window.
    w.FindUp();
    settle();
    auto other = makeBank({});
    w.OpenBank(other->path(), true);
    settle();
    EXPECT_EQ(server.requests(), 1);
    // The one answer prompted for the bank without packages, once.
    EXPECT_EQ(boxes.shown().size(), 1);
}

// Answers every box with No and, at the first box, hands the window a second answer.
class ReenteringBoxes : public ui::MessageBoxes {
public:
    // install() hands back the handler it replaces, and the destructor puts that one back. Such
    // objects must therefore be destroyed in the reverse order of their creation.
    explicit ReenteringBoxes(Formmain& w) : window(w), previous(install(this)) {}
    ~ReenteringBoxes() override { install(previous); }
    Answer show(const ui::MessageBox& box) override
    {
        // The box is recorded before the second answer is sent. Should that answer open a box, the
        // nested call sees a size of 2 and just returns No instead of sending another, and the
        // extra entry fails the test's count.
        shown << box;
        if (shown.size() == 1)
            window.ShockwaveFlash1_FSCommand(QStringLiteral("act"), QStringLiteral("9.9|20991231"));
        return Answer::No;
    }
    Formmain& window;
    ui::MessageBoxes* previous;
    QList<ui::MessageBox> shown;
};

TEST_F(UpdateTest, AnAnswerArrivingWhilePromptsAreOpenIsDropped)
{
    auto bank = makeBank({QStringLiteral("20240101") + kGuid});
    // No check address is set in this test, so no answer comes from the network and the calls
    // below supply them.
    Formmain& w = start(*bank);
    ReenteringBoxes boxes(w);
    w.ShockwaveFlash1_FSCommand(QStringLiteral("act"), QStringLiteral("1.3|20240101"));

    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, kSoftwarePrompt);
    // The second answer carried 9.9, so 1.3 shows that it was dropped whole and not merely left
    // without a prompt.
    EXPECT_DOUBLE_EQ(w.LatestVersion, 1.3);

    // Once the prompts are closed, answers are handled again.
    w.ShockwaveFlash1_FSCommand(QStringLiteral("act"), QStringLiteral("1.2|20250101"));
    // Version 1.2 is not newer, but 20250101 is later than the package's 20240101, so just the
    // bank prompt is added.
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[1].title, QStringLiteral("题库升级"));
}

// The command must match in case, and its arguments must not be empty. The bank has no packages,
// so any call that got through would show a prompt.
TEST_F(UpdateTest, OnlyTheActCommandWithArgumentsCounts)
{
    auto bank = makeBank({});
    ScriptedMessageBoxes boxes;
    Formmain& w = start(*bank);
    const std::pair<QString, QString> calls[] = {{QStringLiteral("act"), QString()},
                                                 {QStringLiteral("ACT"), QStringLiteral("1.3|20240101")},
                                                 {QStringLiteral("go"), QStringLiteral("1.3|20240101")}};
    for (const auto& [command, args] : calls)
        w.ShockwaveFlash1_FSCommand(command, args);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(w.LatestVersion, 0);
}

// ---------------------------------------------------------------- folders

TEST_F(UpdateTest, FoldersAreFoundByCodeWithoutRegardToCase)
{
    auto bank = makeBank({});
    // GZWL and GZWLJ differ only in their last letter but have different folders, so the shorter
    // code must not catch the longer one. An unknown or empty code gives an empty string, not the
    // bare base address.
    Formmain& w = start(*bank);
    EXPECT_EQ(w.GetUpFolder(QStringLiteral("tkrj")), kBase + QStringLiteral("up19/"));
    EXPECT_EQ(w.GetUpFolder(QStringLiteral("TKRJ")), kBase + QStringLiteral("up19/"));
    EXPECT_EQ(w.GetUpFolder(QStringLiteral("GZWL")), kBase + QStringLiteral("up15/"));
    EXPECT_EQ(w.GetUpFolder(QStringLiteral("gzwlj")), kBase + QStringLiteral("up23/"));
    EXPECT_EQ(w.GetUpFolder(QStringLiteral("GZ")), kBase + QStringLiteral("DLup10/"));
    EXPECT_EQ(w.GetUpFolder(QStringLiteral("QQQQ")), QString());
    EXPECT_EQ(w.GetUpFolder(QString()), QString());
}

TEST_F(UpdateTest, UpDatReplacesTheTableLineByLine)
{
    auto bank = makeBank({});
    Formmain& w = start(*bank);
    // The file is written after the window has started and then changed again, and each lookup
    // must follow its present content.
    const QString upDat = SysDir + QStringLiteral("up.dat");

    // With a single line only the base address changes, and the folder names still come from the
    // program's own table.
    os::writeTextLines(upDat, {QStringLiteral("https://mirror.test/q/")});
    EXPECT_EQ(w.GetUpFolder(QStringLiteral("tkrj")), QStringLiteral("https://mirror.test/q/up19/"));
    EXPECT_EQ(w.GetUpFolder(QStringLiteral("GZWLJ")), QStringLiteral("https://mirror.test/q/up23/"));

    // Line 2 is the CZDL row; lines past the 24th are ignored without a fault.
    QStringList lines{QStringLiteral("https://mirror.test/q/"), QStringLiteral("CZDLmine/")};
    while (lines.size() < 30)
        lines << QStringLiteral("XXXXextra/");
    os::writeTextLines(upDat, lines);
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(w.GetUpFolder(QStringLiteral("czdl")), QStringLiteral("https://mirror.test/q/mine/"));
    // Line 20 (the TKRJ row) was replaced, so the program's own row is gone.
    EXPECT_EQ(w.GetUpFolder(QStringLiteral("TKRJ")), QString());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(UpdateTest, TheMenuOpensTheFoldersAndPagesOfTheSettings)
{
    QSettings ini(SysDir + QStringLiteral("update.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("update/DownloadBase"), QStringLiteral("https://dl.test/"));
    ini.setValue(QStringLiteral("update/SoftwareInfoUrl"), QStringLiteral("https://news.test/soft"));
    ini.setValue(QStringLiteral("update/BankInfoUrl"), QString());
    // This object lives until the end of the test, so its values must be written out now for the
    // window to read them.
    ini.sync();
    // 64: 高中物理旧体系, code GZWLJ.
    auto bank = makeBank({}, 64);
    Formmain& w = start(*bank);
    ScriptedMessageBoxes boxes{Answer::Ok}; // the bank page has no address
    // The order is program folder, bank folder, program page, bank page. The first three open an
    // address in that order, and the fourth uses up the scripted Ok.
    for (QAction* a : {w.MUPtkrj, w.MUPTKSJ, w.MUPtkrjInfo, w.MUPTKSJinfo}) {
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
    }
    // An empty page address opens nothing (and says so).
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://dl.test/up19/"), QStringLiteral("https://dl.test/up23/"),
                                   QStringLiteral("https://news.test/soft")}));
}

} // namespace
