/*
 * Checks where the program looks for its data and the user's folders, and how it finds names whose
 * case differs from what is on disk. The folder functions read their environment variables at the
 * call, so a test sets QUOR_DATA_DIR, QUOR_HOME or XDG_DATA_HOME first and then compares the paths
 * returned. The lookup tests build small trees in temporary folders. They need a file system that
 * tells case apart, since spellings such as a.txt and A.txt lie side by side.
 */
#include "platform/os/Paths.h"
#include "platform/os/Error.h"
#include "support/CaseSpellings.h"
#include "support/EnvGuard.h"
#include "support/PrintQt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quor;
using quor::test::EnvGuard;

TEST(Paths, AppDirFromEnvironmentEndsInSlash)
{
    // The result ends in exactly one slash, whether or not the variable had one, and ".." is
    // resolved: bin/../share/quor becomes share/quor/.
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
    // Holds the suffix on its own, since the expected path above is built from the same
    // application folder and could hide a mistake in it.
    EXPECT_TRUE(os::appDir().endsWith("/share/quor/"));
}

TEST(Paths, ProgramDirFromQuorHomeIsCreatedWithSubfolders)
{
    QTemporaryDir tmp;
    // Neither folder of this path exists yet, and one has a space in its name: programDir() has to
    // make both.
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
    // Stays in force for both blocks, because QUOR_HOME would otherwise decide the folder. Without
    // XDG_DATA_HOME the path comes from HOME; with it, "quor" goes straight below the folder it
    // names.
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
    // A plain file stands where a parent folder is needed, so making the folder fails whatever
    // rights the user has.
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
    // Two files differ only in case, so that the exact spelling can be seen to win in both
    // directions below.
    for (const char* name : {"/Sys/Template/Paper.DOC", "/a.txt", "/A.txt"}) {
        QFile f(d + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    EXPECT_EQ(os::findNoCase(d, "sys/template/paper.doc"), d + "/Sys/Template/Paper.DOC");
    // Backslashes count as separators, and a slash at the end of the base folder is not doubled in
    // the result.
    EXPECT_EQ(os::findNoCase(d + "/", "SYS\\TEMPLATE\\PAPER.doc"), d + "/Sys/Template/Paper.DOC");
    EXPECT_EQ(os::findNoCase(d, "A.txt"), d + "/A.txt");
    EXPECT_EQ(os::findNoCase(d, "a.txt"), d + "/a.txt");
    // Nothing found gives an empty string, whether the last part is missing or a folder on the
    // way.
    EXPECT_EQ(os::findNoCase(d, "sys/none.doc"), QString());
    EXPECT_EQ(os::findNoCase(d, "nodir/paper.doc"), QString());

    // What exists comes back in its spelling on disk. What doesn't exist still gives a usable
    // path: the name as asked, with its backslashes turned into slashes.
    EXPECT_EQ(os::resolveNoCase(d, "sys/template/paper.doc"), d + "/Sys/Template/Paper.DOC");
    EXPECT_EQ(os::resolveNoCase(d + "/", "new\\x.doc"), d + "/new/x.doc");
}

// The program folder copied from a case-blind system, or holding two spellings of one folder: sysDir(),
// setDir() and programSubDir() take a spelling that is there and make none beside it. An empty folder
// yields to one holding something, and that to one holding the teacher's settings (a file an earlier
// build made elsewhere does not win); otherwise the exact spelling wins, then name order.
TEST(Paths, ProgramFoldersAreTakenWhateverTheirCase)
{
    // Expected paths are relative to the program folder. Name order puts capitals first: "SYS"
    // comes before "Sys" because 'Y' sorts before 'y'. Settings files count in any spelling too,
    // as QVSET.cfg and qvset.CFG show.
    const struct {
        const char* name;
        QStringList made; // folders, and files where the name has a dot
        const char* relative;
        const char* expected;
    } cases[] = {
        {"upper-case sys", {"SYS/设置.cfg"}, "sys", "SYS/"},
        {"mixed-case set", {"Set/Recent.dat"}, "set", "Set/"},
        {"an empty folder of that name", {"SYS"}, "sys", "SYS/"},
        {"a missing folder inside an upper-case one", {"SYS/设置.cfg"}, "sys/Doc", "SYS/Doc/"},
        {"a folder inside found whatever its case", {"SYS/doc/a.doc"}, "sys/Doc", "SYS/doc/"},
        {"an empty exact folder beside the teacher's", {"sys", "SYS/设置.cfg"}, "sys", "SYS/"},
        {"an empty exact set beside the teacher's", {"set", "SET/QVSET.cfg"}, "set", "SET/"},
        {"an earlier build's file beside the teacher's settings", {"sys/update.ini", "SYS/设置.cfg"}, "sys", "SYS/"},
        {"an earlier build's file beside the teacher's recent list",
         {"Sys/update.ini", "sys/", "SYS/RecentTDB.CFG"},
         "sys",
         "SYS/"},
        {"the projection defaults in another spelling", {"set/a.txt", "Set/qvset.CFG"}, "set", "Set/"},
        {"two holding something, no settings: the exact one", {"sys/update.ini", "SYS/a.cfg"}, "sys", "sys/"},
        {"two empty: the exact one", {"sys", "SYS"}, "sys", "sys/"},
        {"no exact one: name order", {"Sys/a.cfg", "SYS/b.cfg"}, "sys", "SYS/"},
        {"an empty template folder beside the teacher's",
         {"SYS/Template", "SYS/template/a.doc"},
         "sys/Template",
         "SYS/template/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so that no spelling made for one can be found in the next.
        QTemporaryDir tmp;
        const QString home = tmp.path() + "/home";
        for (const QString& made : c.made) {
            const QString path = home + u'/' + made;
            // Files are made empty, which is enough: a folder with an empty file in it already
            // counts as holding something.
            if (made.contains(u'.')) {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            } else {
                ASSERT_TRUE(QDir().mkpath(path));
            }
        }
        // Taken before the first call, so the comparison at the end shows any second spelling made
        // beside the first. It lists the top level only; a folder made inside, such as SYS/Doc,
        // does not change it.
        const QStringList before = QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EnvGuard env("QUOR_HOME", home);
        const QString relative = QString::fromLatin1(c.relative);
        const QString expected = home + u'/' + QString::fromUtf8(c.expected);
        EXPECT_EQ(os::programFolder(relative), expected);
        EXPECT_EQ(os::programSubDir(relative), expected);
        // For SYS/Doc the table makes no such folder, so this holds only if the calls above have
        // made it.
        EXPECT_TRUE(QFileInfo(expected).isDir());
        // These two functions take no name, so they can be compared only in the cases about their
        // own folder.
        if (relative == "sys") {
            EXPECT_EQ(os::sysDir(), expected);
        } else if (relative == "set") {
            EXPECT_EQ(os::setDir(), expected);
        }
        EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
}

// Every spelling along the path, in the order findNoCase prefers: the first is findNoCase's.
TEST(Paths, FindAllNoCaseListsEverySpellingInOrderOfPreference)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    for (const char* folder : {"/Sys/Template", "/Sys/template", "/Sys/TEMPLATE", "/SYS/Template", "/sys"})
        ASSERT_TRUE(QDir().mkpath(d + folder));
    // Puts a file into three of the template folders. Sys/Template and sys stay empty, which is
    // what moves these exact spellings to the back.
    for (const char* name : {"/Sys/template/a.doc", "/Sys/TEMPLATE/b.doc", "/SYS/Template/c.doc"}) {
        QFile f(d + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The first part is decided first: SYS and Sys both hold something, and SYS wins by name
    // order. Inside Sys, TEMPLATE comes before template for the same reason, and the empty
    // Template follows.
    const QStringList all = os::findAllNoCase(d, "sys/Template");
    // sys is empty: last, with nothing in it. Sys/Template is empty: after its spellings holding something.
    EXPECT_EQ(all, (QStringList{d + "/SYS/Template", d + "/Sys/TEMPLATE", d + "/Sys/template", d + "/Sys/Template"}));
    EXPECT_EQ(os::findNoCase(d, "sys/Template"), all.value(0));
    EXPECT_EQ(os::findAllNoCase(d, "sys/none"), QStringList());
}

// A template named in a paper format is found under any spelling that compares alike without regard to
// case, and never under another group's.
TEST(Paths, FindNoCaseTakesEverySpellingOfANameAndNoOther)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    const QList<QStringList> groups = test::caseSpellingGroups(QStringLiteral(".doc"));
    // Only the first spelling of each group goes to disk, and all groups are there before the
    // first lookup, so a name that matched another group's file would show up. first() needs every
    // group to hold at least one spelling.
    for (const QStringList& group : groups) {
        QFile f(d + u'/' + group.first());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const QStringList& group : groups) {
        for (const QString& spelling : group) {
            EXPECT_EQ(os::findNoCase(d, spelling), d + u'/' + group.first()) << spelling.toStdString();
            // A list of exactly one path: a second entry would mean that a file of another group
            // compared alike.
            EXPECT_EQ(os::findAllNoCase(d, spelling), QStringList{d + u'/' + group.first()}) << spelling.toStdString();
        }
    }
}
