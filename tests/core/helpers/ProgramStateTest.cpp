/*
 * Checks the global program folders, the fixed text tables and the registration of a file type
 * with the desktop. Environment variables steer the paths into the fixture's temporary folder, so
 * they have to be set before the code that reads them runs.
 */
#include "HelpersFixture.h"

#include "core/bank/MdlSYS.h"
#include "platform/os/FileAssoc.h"
#include "support/EnvGuard.h"

using namespace quor;

namespace {

using ProgramStateTest = test::HelpersTest;

TEST_F(ProgramStateTest, PathsComeFromTheDataAndProgramFolders)
{
    test::EnvGuard data("QUOR_DATA_DIR", root() + "/share/quor");
    test::EnvGuard home("QUOR_HOME", root() + "/home");
    InitProgramPaths();
    // SetUp had set this to the "/app/" folder, so the new value shows that InitProgramPaths read
    // the variable.
    EXPECT_EQ(AppDir, root() + "/share/quor/");
    EXPECT_EQ(SysDir, root() + "/home/sys/");
    EXPECT_EQ(PicDir, root() + "/share/quor/MyPic/");
}

TEST_F(ProgramStateTest, NumeralTables)
{
    EXPECT_EQ(ChineseNumerals[0], QStringLiteral("O"));
    EXPECT_EQ(ChineseNumerals[12], QStringLiteral("十二"));
    // Twelve is one Unicode character here, not the letters XII.
    EXPECT_EQ(RomanNumerals[12], QString(QChar(0x216B)));
    EXPECT_EQ(NumberSeparators[3], QStringLiteral("()"));
    EXPECT_EQ(SubjectNames[0], QStringLiteral("物理旧体系"));
}

TEST_F(ProgramStateTest, FileTypeRegistrationTakesTheStartUpsCommand)
{
    test::EnvGuard xdg("XDG_DATA_HOME", root() + "/xdg");
    // The command ends in a NUL, which must not reach the desktop entry. There the program is
    // quoted and %1 becomes %f.
    const QString command = QStringLiteral("/opt/quor/bin/quorbank %1") + QChar(0);
    os::FileType type;
    type.extension = QStringLiteral(".TDB");
    type.typeName = QStringLiteral("TDBFile");
    const QString desktop = os::desktopFilePath(type);
    const QString mime = os::mimePackagePath(type);
    ASSERT_TRUE(desktop.startsWith(root() + "/xdg/"));

    // The second run must replace the first entry, not append another, hence the count of one
    // header below.
    for (int run = 0; run < 2; ++run) {
        MkRegFile(QStringLiteral(".TDB"), QStringLiteral("TDBFile"), QStringLiteral("quorbank"),
                  AppDir + "tdb.ico", command);
        const QString entry = QString::fromUtf8(test::fileBytes(desktop));
        EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"/opt/quor/bin/quorbank\" %f\n"))) << entry.toStdString();
        EXPECT_TRUE(entry.contains(QStringLiteral("Icon=") + AppDir + "tdb.ico"));
        EXPECT_EQ(entry.count(QStringLiteral("[Desktop Entry]")), 1);
        EXPECT_TRUE(QString::fromUtf8(test::fileBytes(mime)).contains(QStringLiteral("*.tdb"), Qt::CaseInsensitive));
    }
}

} // namespace
