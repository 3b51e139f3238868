#include "platform/os/Error.h"
#include "platform/os/Paths.h"
#include "support/EnvGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using quor::test::EnvGuard;

TEST(Paths, AppDirFromEnvironmentEndsInSlash)
{
    const struct {
        QString env, expected;
    } cases[] = {
        {"/opt/quor/data", "/opt/quor/data/"},
        {"/opt/quor/data/", "/opt/quor/data/"},
        {"/opt/quor/bin/../share/quor", "/opt/quor/share/quor/"},
    };
    for (const auto& c : cases) {
        EnvGuard env("QUOR_DATA_DIR", c.env);
        EXPECT_EQ(os::appDir(), c.expected) << c.env.toStdString();
    }
}

TEST(Paths, AppDirWithoutEnvironmentIsShareBesideBin)
{
    EnvGuard env("QUOR_DATA_DIR", std::nullopt);
    const QString expected = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/quor") + "/";
    EXPECT_EQ(os::appDir(), expected);
    EXPECT_TRUE(os::appDir().endsWith("/share/quor/"));
}

TEST(Paths, ProgramDirFromQuorHomeIsCreatedWithSubfolders)
{
    QTemporaryDir tmp;
    const QString home = tmp.path() + "/my home/quor";
    EnvGuard env("QUOR_HOME", home);

    EXPECT_EQ(os::programDir(), home + "/");
    EXPECT_TRUE(QDir(home).exists());
    EXPECT_EQ(os::sysDir(), home + "/sys/");
    EXPECT_EQ(os::setDir(), home + "/set/");
    EXPECT_EQ(os::programSubDir("sys/Doc"), home + "/sys/Doc/");
    EXPECT_TRUE(QDir(home + "/sys/Doc").exists());
    EXPECT_TRUE(QDir(home + "/set").exists());
}

TEST(Paths, ProgramDirDefaultsToUserDataFolder)
{
    QTemporaryDir tmp;
    EnvGuard noHome("QUOR_HOME", std::nullopt);
    {
        EnvGuard home("HOME", tmp.path());
        EnvGuard xdg("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(os::programDir(), tmp.path() + "/.local/share/quor/");
    }
    {
        EnvGuard xdg("XDG_DATA_HOME", tmp.path() + "/data");
        EXPECT_EQ(os::programDir(), tmp.path() + "/data/quor/");
    }
}

TEST(Paths, ProgramDirThatCannotBeMadeThrows)
{
    QTemporaryDir tmp;
    QFile file(tmp.path() + "/plain");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EnvGuard env("QUOR_HOME", tmp.path() + "/plain/quor");
    EXPECT_THROW(os::programDir(), Error);
}

TEST(Paths, FindNoCaseMatchesEachComponentPreferringTheExactSpelling)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    ASSERT_TRUE(QDir().mkpath(d + "/Sys/Template"));
    for (const char* name : {"/Sys/Template/Paper.DOC", "/a.txt", "/A.txt"}) {
        QFile f(d + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    EXPECT_EQ(os::findNoCase(d, "sys/template/paper.doc"), d + "/Sys/Template/Paper.DOC");
    EXPECT_EQ(os::findNoCase(d + "/", "SYS\\TEMPLATE\\PAPER.doc"), d + "/Sys/Template/Paper.DOC");
    EXPECT_EQ(os::findNoCase(d, "A.txt"), d + "/A.txt");
    EXPECT_EQ(os::findNoCase(d, "a.txt"), d + "/a.txt");
    EXPECT_EQ(os::findNoCase(d, "sys/none.doc"), QString());
    EXPECT_EQ(os::findNoCase(d, "nodir/paper.doc"), QString());

    EXPECT_EQ(os::resolveNoCase(d, "sys/template/paper.doc"), d + "/Sys/Template/Paper.DOC");
    EXPECT_EQ(os::resolveNoCase(d + "/", "new\\x.doc"), d + "/new/x.doc");
}
