#include "core/windows/AFormLOGO.h"
#include "core/bank/ProgramState.h"
#include "core/bank/SettingsStore.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/FileAssoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/EnvGuard.h"
#include "support/FileBytes.h"
#include "support/PrintQt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace quor;
using test::EnvGuard;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

const QStringList kWorkFolders{"Doc", "Test", "TMP", "WPT", "Template"};

os::FileType typeNamed(const char* typeName)
{
    os::FileType t;
    t.typeName = QString::fromLatin1(typeName);
    return t;
}

// Every test starts a fresh program: its own writable folder, data folder and desktop data home.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_home.emplace("QUOR_HOME", path("home"));
        m_data.emplace("QUOR_DATA_DIR", path("app"));
        m_xdg.emplace("XDG_DATA_HOME", path("xdg"));
        QDir().mkpath(path("app"));
        QDir().mkpath(path("bin"));
        SysDir.clear();
    }

    QString path(const QString& rel) const { return m_root.path() + u'/' + rel; }

    // A splash that never starts an office and asks the CD test what the test says.
    void prepare(AFormLOGO& splash, bool onCD = false)
    {
        splash.programFile = path("bin/quorbank");
        splash.isOnCD = [this, onCD](const QString& folder) {
            m_askedFolders << folder;
            return onCD;
        };
        splash.InitApp = [] {};
    }

    // Empty files at the paths, with their folders.
    void writeFiles(const QStringList& files)
    {
        for (const QString& file : files) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path(file)).path()));
            QFile f(path(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        }
    }

    QStringList m_askedFolders;

private:
    QTemporaryDir m_root;
    std::optional<EnvGuard> m_home, m_data, m_xdg;
};

TEST_F(StartupTest, MakesTheSysFoldersAndRegistersTheBankFileType)
{
    ScriptedMessageBoxes boxes; // no box expected
    // An earlier version registered ".mdb" as well, which belongs to another program's type.
    const os::FileType mdb{QStringLiteral(".MDB"), QStringLiteral("MDBFile"), {}, {}, {}, {}};
    ASSERT_TRUE(QDir().mkpath(QFileInfo(os::mimePackagePath(mdb)).path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(os::desktopFilePath(mdb)).path()));
    for (const QString& stale : {os::mimePackagePath(mdb), os::desktopFilePath(mdb)}) {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    AFormLOGO splash;
    prepare(splash);
    ASSERT_TRUE(splash.Form_Load());

    EXPECT_EQ(m_askedFolders, QStringList{path("bin")});
    EXPECT_EQ(SysDir, path("home/sys/"));
    EXPECT_EQ(AppDir, path("app/"));
    for (const QString& name : kWorkFolders)
        EXPECT_TRUE(QFileInfo(SysDir + name).isDir()) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(PicDir)) << "MyPic is named but not made";

    {
        const os::FileType t = typeNamed("TDBFile");
        const QString desktop = QString::fromUtf8(test::fileBytes(os::desktopFilePath(t)));
        ASSERT_TRUE(os::desktopFilePath(t).startsWith(path("xdg/"))) << os::desktopFilePath(t).toStdString();
        EXPECT_TRUE(desktop.contains(QStringLiteral("Exec=\"%1\" %f").arg(path("bin/quorbank")))) << desktop.toStdString();
        EXPECT_TRUE(desktop.contains(QStringLiteral("Icon=%1").arg(path("app/tdb.ico")))) << desktop.toStdString();
        EXPECT_TRUE(desktop.contains(QStringLiteral("Comment=quorbank"))) << desktop.toStdString();
    }
    const QString tdbGlobs = QString::fromUtf8(test::fileBytes(os::mimePackagePath(typeNamed("TDBFile"))));
    EXPECT_TRUE(tdbGlobs.contains("*.TDB") && tdbGlobs.contains("*.tdb")) << tdbGlobs.toStdString();
    EXPECT_FALSE(QFileInfo::exists(os::mimePackagePath(mdb)));
    EXPECT_FALSE(QFileInfo::exists(os::desktopFilePath(mdb)));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(StartupTest, SecondStartKeepsFoldersAndFollowsAMovedProgram)
{
    {
        AFormLOGO first;
        prepare(first);
        ASSERT_TRUE(first.Form_Load());
    }
    QFile marker(path("home/sys/Doc/keep.doc"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    const QString desktopPath = os::desktopFilePath(typeNamed("TDBFile"));
    const QByteArray before = test::fileBytes(desktopPath);

    ScriptedMessageBoxes boxes;
    AFormLOGO again;
    prepare(again);
    ASSERT_TRUE(again.Form_Load());
    EXPECT_TRUE(QFileInfo::exists(path("home/sys/Doc/keep.doc")));
    EXPECT_EQ(test::fileBytes(desktopPath), before);

    AFormLOGO moved;
    prepare(moved);
    moved.programFile = path("elsewhere/quorbank");
    ASSERT_TRUE(moved.Form_Load());
    EXPECT_TRUE(test::fileBytes(desktopPath).contains(QStringLiteral("Exec=\"%1\" %f").arg(path("elsewhere/quorbank")).toUtf8()));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// The program's folders and files come from systems where case does not count: each is found where it
// lies, whatever the case of its name, and the start makes no second folder beside one it finds.
TEST_F(StartupTest, FindsEveryProgramFolderAndFileWhateverTheCaseOfItsName)
{
    const QStringList made{"home/sys/template/", "app/mypic/", "app/Help/"};
    const QStringList written{"home/sys/template/学校模板.DOC",
                              "home/sys/设置.CFG",
                              "home/sys/recenttdb.CFG",
                              "app/mytk.DLL",
                              "app/TDB.ICO",
                              "app/Help/FAQ.HTML"};
    for (const QString& folder : made)
        ASSERT_TRUE(QDir().mkpath(path(folder)));
    writeFiles(written);
    ScriptedMessageBoxes boxes;
    AFormLOGO splash;
    prepare(splash);
    ASSERT_TRUE(splash.Form_Load());

    const struct {
        QString found;
        const char* where;
    } rows[] = {
        {SysPath(kTemplateFolder), "home/sys/template"},
        {SysPath(kTemplateFolder + "/学校模板.doc"), "home/sys/template/学校模板.DOC"},
        {SettingsFilePath(), "home/sys/设置.CFG"},
        {SysPath("RecentTDB.cfg"), "home/sys/recenttdb.CFG"},
        {AppPath("MYTK.dll"), "app/mytk.DLL"},
        {AppPath("help/faq.html"), "app/Help/FAQ.HTML"},
        {PicDir, "app/mypic/"},
        {AppPath("tdb.ico"), "app/TDB.ICO"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.found, path(row.where)) << row.where;
    // The desktop's bank type shows the icon found.
    const QString desktop = QString::fromUtf8(test::fileBytes(os::desktopFilePath(typeNamed("TDBFile"))));
    EXPECT_TRUE(desktop.contains(QStringLiteral("Icon=%1").arg(path("app/TDB.ICO")))) << desktop.toStdString();
    // One template folder, the teacher's; the other folders are made as named.
    QStringList sys = QDir(SysDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    sys.sort();
    EXPECT_EQ(sys, (QStringList{"Doc", "TMP", "Test", "WPT", "template"}));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// The teacher's "SYS/" (settings, recent banks, templates) beside the "sys/" an earlier build made for
// its own file: the start takes the folder holding the teacher's settings, finds each file of the
// program's and the templates in every spelling, and makes no folder twice.
TEST_F(StartupTest, AnEarlierBuildsSysBesideTheTeachersHidesNothing)
{
    writeFiles({"home/SYS/设置.cfg", "home/SYS/RecentTDB.cfg", "home/SYS/Template/甲.doc", "home/sys/update.ini",
                "home/sys/Template/乙.doc"});
    ScriptedMessageBoxes boxes;
    AFormLOGO splash;
    prepare(splash);
    ASSERT_TRUE(splash.Form_Load());

    EXPECT_EQ(SysDir, path("home/SYS/"));
    EXPECT_EQ(SettingsFilePath(), path("home/SYS/设置.cfg"));
    EXPECT_EQ(SysPath("RecentTDB.cfg"), path("home/SYS/RecentTDB.cfg"));
    EXPECT_EQ(SysPath("update.ini"), path("home/sys/update.ini"));
    EXPECT_EQ(TemplatePath("甲.doc"), path("home/SYS/Template/甲.doc"));
    EXPECT_EQ(TemplatePath("乙.doc"), path("home/sys/Template/乙.doc"));
    EXPECT_EQ(TemplateFolders(), (QStringList{path("home/SYS/Template"), path("home/sys/Template")}));
    QStringList teachers = QDir(path("home/SYS")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    teachers.sort();
    EXPECT_EQ(teachers, (QStringList{"Doc", "TMP", "Template", "Test", "WPT"}));
    EXPECT_EQ(QDir(path("home/sys")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Template"});
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(StartupTest, RefusesACdWithItsMessageAndMakesNothing)
{
    ScriptedMessageBoxes boxes{Answer::Ok};
    AFormLOGO splash;
    prepare(splash, /*onCD=*/true);
    EXPECT_FALSE(splash.Form_Load());

    ASSERT_EQ(boxes.shown().size(), 1);
    const ui::MessageBox& box = boxes.shown().first();
    EXPECT_EQ(box.title, QStringLiteral("程序不能在光盘中运行"));
    EXPECT_EQ(box.text, QStringLiteral("程序需要生成临时文件，在光盘中运行时无法生成临时文件，将导致程序运行失败！"));
    EXPECT_EQ(box.icon, ui::Icon::Critical);
    EXPECT_EQ(box.buttons, ui::Buttons::Ok);
    EXPECT_FALSE(QFileInfo::exists(path("home")));
    EXPECT_FALSE(QFileInfo::exists(path("xdg")));
}

TEST_F(StartupTest, ReadOnlyInstallFolderIsNotACd)
{
    // The real test of the storage: an ordinary folder that the program may not write to runs normally.
    QDir().mkpath(path("ro"));
    QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ScriptedMessageBoxes boxes;
    AFormLOGO splash;
    prepare(splash);
    splash.isOnCD = AFormLOGO().isOnCD;
    splash.programFile = path("ro/quorbank");
    EXPECT_TRUE(splash.Form_Load());
    EXPECT_TRUE(QFileInfo(path("home/sys/WPT")).isDir());
    QFile::setPermissions(path("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(StartupTest, RefusedFolderAsksAndSkippingGoesOn)
{
    // sys/Doc taken by a file: the folder cannot be made.
    QDir().mkpath(path("home/sys"));
    QFile blocker(path("home/sys/Doc"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ScriptedMessageBoxes boxes{Answer::No};
    AFormLOGO splash;
    prepare(splash);
    EXPECT_TRUE(splash.Form_Load());

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().title, QStringLiteral("错误"));
    EXPECT_TRUE(boxes.shown().first().text.contains(path("home/sys/Doc")));
    EXPECT_TRUE(boxes.shown().first().text.contains(QStringLiteral("Private Sub Form_Load/AFormLOGO")));
    for (const QString& name : kWorkFolders.mid(1))
        EXPECT_TRUE(QFileInfo(SysDir + name).isDir()) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(os::desktopFilePath(typeNamed("TDBFile"))));
}

// The main window starts the office in the background once its first page is on screen: the splash
// hands over without starting the office, let alone waiting for it.
TEST_F(StartupTest, ActivationHandsOverWithoutTheOffice)
{
    office::OfficeApp& office = office::OfficeApp::instance();
    office.quit();
    QWidget mainWindow;
    const auto restore = ShowMainWindow;
    ShowMainWindow = [&] {
        EXPECT_FALSE(office.answers() || office.starting());
        mainWindow.show();
        return &mainWindow;
    };
    AFormLOGO splash;
    const auto services = splash.InitApp; // the program's own, not the tests' stand-in
    prepare(splash);
    splash.InitApp = services;
    ASSERT_TRUE(splash.Form_Load());
    splash.Form_Activate();
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(office.answers() || office.starting());
    ShowMainWindow = restore;
    office.quit();
}

TEST_F(StartupTest, ActivationStartsServicesThenHandsOverToTheMainWindow)
{
    QStringList calls;
    QWidget mainWindow;
    const auto restore = ShowMainWindow;
    ShowMainWindow = [&] {
        calls << "main";
        mainWindow.show();
        return &mainWindow;
    };
    AFormLOGO splash;
    prepare(splash);
    splash.InitApp = [&] { calls << "services"; };
    ASSERT_TRUE(splash.Form_Load());
    splash.show();
    EXPECT_EQ(splash.size(), QSize(598, 360));

    splash.Form_Activate();
    splash.Form_Activate(); // a later activation does nothing
    EXPECT_EQ(calls, (QStringList{"services", "main"}));
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(mainWindow.isVisible());
    ShowMainWindow = restore;
}

} // namespace
