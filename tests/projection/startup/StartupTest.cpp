// quorshow's start: the command line, the opening of a document with its passwords, the user-list
// test, stale temporary folders and the ".QVTY" file type.
#include "core/bank/ProgramState.h"
#include "core/bank/SettingsStore.h"
#include "core/windows/AFormLOGO.h"
#include "platform/os/FileAssoc.h"
#include "platform/os/Paths.h"
#include "platform/os/PrivateTemp.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/Form0Logo.h"
#include "projection/Form1ZhiZuoShiJuan.h"
#include "projection/ShowHooks.h"
#include "projection/ShowState.h"
#include "projection/store/Document.h"
#include "projection/store/SettingsRecord.h"
#include "projection/store/StringBlock.h"
#include "projection/wptPKG.h"
#include "support/EnvGuard.h"
#include "support/FileBytes.h"
#include "support/PrintQt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "projection/FormPWD.h"
#include "projection/UserListDoc.h"

using namespace quor;
using namespace quor::show;
using ui::Answer;

namespace {

QString makeDocument(const QString& path, const QString& openPw = {}, const QString& editPw = {})
{
    qvty::SettingsRecord r;
    r.setOpenPassword(openPw);
    r.setEditPassword(editPw);
    EXPECT_TRUE(qvty::createDocument(path, r, os::appDir() + qvty::kTemplateFile));
    return path;
}

class Opening : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        DocCn.reset();
        DocPath.clear();
        DocReadOnly = false;
        AskPassword = [this](PwdPrompt which, const QString& p, const QByteArray& hash) {
            asked.append(which);
            EXPECT_EQ(p, askedPath);
            EXPECT_FALSE(hash.isEmpty());
            return answers.isEmpty() ? false : answers.takeFirst();
        };
    }
    void TearDown() override
    {
        AskPassword = nullptr;
        showHooks().ShowEditor = nullptr;
        showHooks().ShowPlayer = nullptr;
        DocCn.reset();
    }
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QList<PwdPrompt> asked;
    QList<bool> answers;
    QString askedPath;
};

} // namespace

TEST_F(Opening, PasswordsDecideWhatOpens)
{
    struct Case {
        const char* name;
        QString openPw, editPw;
        QList<bool> answers;
        QList<PwdPrompt> asked;
        bool opens, readOnly;
        QStringList boxes;
    };
    const QList<Case> cases = {
        {"none", {}, {}, {}, {}, true, false, {}},
        {"open only, right", QStringLiteral("o"), {}, {true}, {PwdPrompt::Open}, true, false, {}},
        {"open refused", QStringLiteral("o"), QStringLiteral("e"), {false}, {PwdPrompt::Open}, false, false,
         {kOpenPwdRefused}},
        {"edit only, refused", {}, QStringLiteral("e"), {false}, {PwdPrompt::Edit}, true, true, {kEditPwdRefused}},
        {"both right", QStringLiteral("o"), QStringLiteral("e"), {true, true}, {PwdPrompt::Open, PwdPrompt::Edit},
         true, false, {}},
    };
    const QString previous = makeDocument(file(QStringLiteral("前.QVTY")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        askedPath = previous;
        ASSERT_TRUE(OpenDB(previous));
        const QString path = makeDocument(file(QString::fromLatin1(c.name) + QStringLiteral(".QVTY")), c.openPw, c.editPw);
        asked.clear();
        answers = c.answers;
        askedPath = path;
        ui::ScriptedMessageBoxes boxes;
        for (int i = 0; i < c.boxes.size(); ++i)
            boxes.answer(Answer::Ok);
        EXPECT_EQ(OpenDB(path), c.opens);
        EXPECT_EQ(asked, c.asked);
        QStringList shown;
        for (const ui::MessageBox& b : boxes.shown())
            shown << b.text;
        EXPECT_EQ(shown, c.boxes);
        // A refused opening leaves the previous document in place.
        EXPECT_EQ(DocPath, c.opens ? path : previous);
        EXPECT_EQ(DocCn->path(), c.opens ? path : previous);
        EXPECT_EQ(DocReadOnly, c.readOnly);
        EXPECT_EQ(DocCn->isReadOnly(), c.readOnly);
        if (c.opens) {
            EXPECT_TRUE(PwdOpenOK);
            EXPECT_EQ(PwdEditOK, !c.readOnly);
        }
    }
}

TEST_F(Opening, WriteProtectedDocumentOpensReadOnlyWithItsMessage)
{
    const QString path = makeDocument(file(QStringLiteral("wp.QVTY")));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    ASSERT_TRUE(OpenDB(path));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().text, qvty::kReadOnlyText);
    EXPECT_TRUE(DocReadOnly);
    EXPECT_TRUE(DocCn->isReadOnly());
    EXPECT_TRUE(PwdEditOK);
}

TEST_F(Opening, ReadOnlyDocumentRefusesWrites)
{
    const QString path = makeDocument(file(QStringLiteral("ro.QVTY")), {}, QStringLiteral("e"));
    askedPath = path;
    answers = {false};
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    ASSERT_TRUE(OpenDB(path));
    const QByteArray before = DocCn->settingsImage();
    try {
        DocCn->writeSettings(qvty::SettingsRecord(), std::nullopt);
        ADD_FAILURE() << "a read-only document was written";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), qvty::kReadOnlyText);
    }
    EXPECT_EQ(DocCn->settingsImage(), before);
}

TEST_F(Opening, TheRealPromptGetsTheStoredHash)
{
    AskPassword = nullptr;
    const QString path = makeDocument(file(QStringLiteral("p.QVTY")), QStringLiteral("课堂 Pw"));
    int shown = 0;
    // The modal prompt runs its own loop: answer it from a timer, once wrongly, then rightly.
    std::function<void()> answer = [&] {
        auto* p = qobject_cast<FormPWD*>(QApplication::activeModalWidget());
        if (!p) {
            QTimer::singleShot(20, answer);
            return;
        }
        ++shown;
        EXPECT_EQ(p->objectName(), QStringLiteral("FormPWDOpen"));
        p->Text1->setText(QStringLiteral("课堂 Pw"));
        p->Command1->click();
    };
    QTimer::singleShot(0, answer);
    EXPECT_TRUE(OpenDB(path));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(DocPath, path);
}

TEST(StartUp, CommandLine)
{
    struct Case {
        QString line;
        StartRequest::Kind kind;
        QString path;
    };
    for (const Case& c : QList<Case>{{{}, StartRequest::Editor, {}},
                                     {QStringLiteral("MAKE"), StartRequest::Editor, {}},
                                     {QStringLiteral("MAKE /x"), StartRequest::Editor, QStringLiteral("/x")},
                                     {QStringLiteral("MAKE   /x y.QVTY"), StartRequest::Editor, QStringLiteral("/x y.QVTY")},
                                     {QStringLiteral("make/x"), StartRequest::Play, QStringLiteral("make/x")},
                                     {QStringLiteral("/a b.QVTY"), StartRequest::Play, QStringLiteral("/a b.QVTY")}}) {
        SCOPED_TRACE(c.line.toStdString());
        const StartRequest r = ParseCommandLine(c.line);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.path, c.path);
    }
}

TEST_F(Opening, StartUpDispatch)
{
    const QString plain = makeDocument(file(QStringLiteral("a.QVTY")));
    const QString listDoc = makeDocument(file(QStringLiteral("名单.QVTY")));
    test::askForUserList(listDoc);
    const QString missing = file(QStringLiteral("无.QVTY"));
    struct Case {
        QString line;
        int editor, player;
        QString docPath;
        QStringList boxes;
    };
    const QList<Case> cases = {
        {{}, 1, 0, {}, {}},
        {QStringLiteral("MAKE"), 1, 0, {}, {}},
        {QStringLiteral("MAKE ") + missing, 1, 0, missing, {}},
        {QStringLiteral("make/x"), 0, 0, QStringLiteral("keep"), {qvty::kMissingText + QStringLiteral("\nmake/x")}},
        {missing, 0, 0, QStringLiteral("keep"), {qvty::kMissingText + u'\n' + missing}},
        {listDoc, 0, 0, listDoc, {kUserListRefused}},
        {plain, 0, 1, plain, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        DocPath = QStringLiteral("keep");
        int editor = 0, player = 0;
        showHooks().ShowEditor = [&]() -> QWidget* { ++editor; return nullptr; };
        showHooks().ShowPlayer = [&]() -> QWidget* { ++player; return nullptr; };
        ui::ScriptedMessageBoxes boxes;
        for (int i = 0; i < c.boxes.size(); ++i)
            boxes.answer(Answer::Ok);
        Form0Logo logo(c.line);
        logo.Form_Activate();
        EXPECT_EQ(editor, c.editor);
        EXPECT_EQ(player, c.player);
        EXPECT_EQ(DocPath, c.docPath);
        QStringList shown;
        for (const ui::MessageBox& b : boxes.shown())
            shown << b.text;
        EXPECT_EQ(shown, c.boxes);
        EXPECT_EQ(PlayAllowed, c.player == 1);
    }
}

TEST(StartUp, StaleFoldersGoLiveOnesStay)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QTemporaryDir xdg;
    test::EnvGuard dataHome("XDG_DATA_HOME", xdg.path());
    os::PrivateTempDir live(root.path());
    QFile(live.path() + QStringLiteral("q.doc")).open(QIODevice::WriteOnly);
    const QString ended = root.path() + QStringLiteral("/tmp-abcdef");
    ASSERT_TRUE(QDir().mkpath(ended));
    QFile(ended + QStringLiteral("/q.doc")).open(QIODevice::WriteOnly);

    Form0Logo logo{QString()};
    logo.tempRoot = root.path();
    logo.programFile = QStringLiteral("/opt/quor/bin/quorshow");
    logo.Form_Load();
    EXPECT_FALSE(QDir(ended).exists());
    EXPECT_TRUE(QFile::exists(live.path() + QStringLiteral("q.doc")));
    EXPECT_EQ(logo.Label1->text(), QStringLiteral("quorshow V1.0"));

    // ".QVTY" opens with this program, in a data folder of the test's own.
    os::FileType t;
    t.extension = QStringLiteral(".QVTY");
    t.typeName = kQVTYTypeName;
    QFile mime(os::mimePackagePath(t));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly)) << mime.fileName().toStdString();
    const QString mimeText = QString::fromUtf8(mime.readAll());
    EXPECT_TRUE(mimeText.contains(QStringLiteral("*.qvty"), Qt::CaseInsensitive));
    EXPECT_TRUE(mime.fileName().startsWith(xdg.path()));
    QFile desktop(os::desktopFilePath(t));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString desktopText = QString::fromUtf8(desktop.readAll());
    EXPECT_TRUE(desktopText.contains(QStringLiteral("/opt/quor/bin/quorshow")));
    EXPECT_TRUE(desktopText.contains(QStringLiteral("QVTY.ico")));
    EXPECT_TRUE(desktopText.contains(kQVTYDescription) || mimeText.contains(kQVTYDescription));
}

TEST_F(Opening, EditorListAndSettingsStrings)
{
    const QString path = makeDocument(file(QStringLiteral("list.QVTY")));
    ASSERT_TRUE(OpenDB(path));
    ui::FlexGrid grid;
    grid.setCols(6);
    grid.setRows(5);
    ReadDBEdit(grid);
    EXPECT_EQ(TiMuCount, 0);
    EXPECT_EQ(grid.rows(), 1);

    qvty::QuestionFields a;
    a.z = QStringLiteral("第一章");
    a.tmwb = QStringLiteral("题一");
    const qint64 idA = DocCn->appendQuestion(a);
    qvty::QuestionFields b;
    b.zsd = QStringLiteral("力");
    const qint64 idB = DocCn->appendQuestion(b);
    ReadDBEdit(grid);
    EXPECT_EQ(TiMuCount, 2);
    ASSERT_EQ(grid.rows(), 3);
    const QStringList row1 = {QStringLiteral("1"), QStringLiteral("第一章"), {}, {}, QStringLiteral("题一"),
                              QString::number(idA)};
    const QStringList row2 = {QStringLiteral("2"), {}, {}, QStringLiteral("力"), {}, QString::number(idB)};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(grid.textMatrix(1, c), row1.at(c)) << c;
        EXPECT_EQ(grid.textMatrix(2, c), row2.at(c)) << c;
    }

    // This system's record read as strings: nothing asks for a user list, and nothing is shown.
    DBSetStr = QStringList(20, QStringLiteral("earlier"));
    ReadDBSet();
    EXPECT_EQ(DBSetStr, QStringList(20));
    EXPECT_TRUE(UserListTest());
    // An empty SETBin reads the same, silently.
    DocCn->database().execute(QStringLiteral("UPDATE SetBin SET SETBin = NULL"));
    DBSetStr = QStringList(20, QStringLiteral("earlier"));
    ReadDBSet();
    EXPECT_EQ(DBSetStr, QStringList(20));
}

// A program folder copied from a case-blind system: quorshow's start and 检查更新, then quorbank's start,
// take its folders as they lie and make none beside them; each program still finds its own files.
TEST(ProgramFolders, BothProgramsTakeTheFoldersAsTheyLie)
{
    const struct {
        const char* name;
        QString sys, set;
        QStringList strays; // empty folders an earlier quorshow made beside them
    } cases[] = {
        {"upper case", "SYS", "SET", {}},
        {"mixed case", "Sys", "sET", {}},
        {"empty sys and set made beside them", "SYS", "SET", {"sys", "set"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString home = root.path() + QStringLiteral("/home/");
        const QString sys = home + c.sys + u'/';
        const QString set = home + c.set + u'/';
        test::EnvGuard quorHome("QUOR_HOME", home);
        test::EnvGuard dataHome("XDG_DATA_HOME", root.path() + QStringLiteral("/xdg"));
        // The teacher's files as the programs wrote them on the other system.
        ASSERT_TRUE(QDir().mkpath(sys + QStringLiteral("Template")));
        ASSERT_TRUE(QDir().mkpath(set));
        for (const QString& stray : c.strays)
            ASSERT_TRUE(QDir().mkpath(home + stray));
        SysDir = sys;
        DftSetInit();
        DFTSet[cMeiYeTiShu].value1 = 37.0;
        SaveSet();
        const QByteArray recent = QStringLiteral("abs:/学校/题库.TDB\n").toUtf8();
        test::writeFile(sys + QStringLiteral("RecentTDB.cfg"), recent);
        test::writeFile(sys + QStringLiteral("Template/学校模板.doc"), "doc");
        qvty::SettingsRecord defaults;
        defaults.zoom = 150;
        qvty::writeDefaults(defaults, set + QStringLiteral("QVSET.cfg"));
        const QStringList before = QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        Form0Logo logo{QString()};
        logo.programFile = root.path() + QStringLiteral("/bin/quorshow");
        logo.Form_Load();
        EXPECT_EQ(SetDir, set);
        qvty::SettingsRecord read;
        EXPECT_TRUE(qvty::readDefaults(read));
        EXPECT_EQ(read.zoom, 150);
        {
            Form1ZhiZuoShiJuan editor;
            editor.withOffice = false;
            editor.popupMenu = [](QMenu*) {};
            editor.endProgram = [] {};
            editor.openUrl = [](const QString&) {};
            ui::ScriptedMessageBoxes boxes{Answer::Ok};
            editor.mFindUp_Click();
            EXPECT_TRUE(boxes.shown().value(0).text.contains(sys + QStringLiteral("update.ini")));
        }

        AFormLOGO start;
        start.programFile = root.path() + QStringLiteral("/bin/quorbank");
        start.isOnCD = [](const QString&) { return false; };
        ASSERT_TRUE(start.Form_Load());
        EXPECT_EQ(SysDir, sys);
        DFTSet = {};
        EXPECT_EQ(LoadSetFile(), QString());
        EXPECT_EQ(SettingNumber(DFTSet[cMeiYeTiShu].value1), 37);
        EXPECT_EQ(test::fileBytes(SysPath(QStringLiteral("RecentTDB.cfg"))), recent);
        EXPECT_EQ(TemplateFolders(), QStringList{sys + QStringLiteral("Template")});
        EXPECT_EQ(TemplatePath(QStringLiteral("学校模板.doc")), sys + QStringLiteral("Template/学校模板.doc"));

        EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        for (const QString& stray : c.strays)
            EXPECT_TRUE(QDir(home + stray).isEmpty()) << stray.toStdString();
    }
    SysDir.clear();
    InitShowPaths();
}
