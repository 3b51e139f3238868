/*
 * Checks the recent-banks list: a text file with a comment line and tagged paths, newest first,
 * mirrored in three menu actions. Each test prepares bank files and sometimes a list file, calls
 * RecentFile through recent(), then compares the returned path, the actions and the file. An empty
 * path asks for the first listed bank that exists; a given path puts that bank at the head. State
 * carries over between calls through the list file, so the order of calls within a test matters.
 */
#include "HelpersFixture.h"

#include "core/bank/RecentFile.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <memory>

using namespace quor;
using quor::ui::ScriptedMessageBoxes;

namespace {

class RecentFileTest : public test::HelpersTest {
protected:
    void SetUp() override
    {
        // The base class sets SysDir and AppDir, which the paths below are built from, so it has
        // to run first.
        HelpersTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            m_actions.push_back(std::make_unique<QAction>(QStringLiteral("打开的题库%1").arg(i + 1)));
            // The raw pointers are what RecentFile takes; m_actions keeps ownership and must live
            // as long as they are used.
            entries << m_actions.back().get();
        }
        listFile = SysDir + QStringLiteral("RecentTDB.cfg");
        folder = AppDir;
        banks = root() + QStringLiteral("/banks/");
        QDir().mkpath(banks);
    }

    QString bank(const QString& name, bool create = true)
    {
        const QString path = banks + name;
        // With create false the path names a bank that does not exist, for the entries shown as
        // missing.
        if (create)
            test::writeFile(path, "bank");
        return path;
    }

    // Runs the operation as the main window does; no message box may appear.
    QString recent(QString path)
    {
        ScriptedMessageBoxes none;
        // RecentFile writes its choice into path, and the helper returns it. The 3 matches the
        // number of actions in entries.
        RecentFile(path, 3, folder, listFile, entries);
        return path;
    }

    // Splits at CR LF, the line end RecentFile writes. Element 0 is the comment line, so the
    // newest bank is element 1.
    QStringList listLines() { return QString::fromUtf8(test::fileBytes(listFile)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }

    std::vector<std::unique_ptr<QAction>> m_actions;
    QList<QAction*> entries;
    QString listFile, folder, banks;
    const QString comment = QStringLiteral("'两种记录方式，相对路径(相对程序目录)和全路径");
};

TEST_F(RecentFileTest, MissingOrEmptyListShowsNone)
{
    for (bool withFile : {false, true}) {
        if (withFile)
            test::writeFile(listFile, (comment + QStringLiteral("\r\n")).toUtf8());
        EXPECT_EQ(recent(QString()), QString());
        EXPECT_EQ(entries[0]->text(), QStringLiteral("（无）"));
        EXPECT_FALSE(entries[0]->isEnabled());
        EXPECT_TRUE(entries[0]->isVisible());
        EXPECT_FALSE(entries[1]->isVisible());
        EXPECT_FALSE(entries[2]->isVisible());
        // Showing the empty list must not create the file.
        EXPECT_EQ(QFileInfo::exists(listFile), withFile);
    }
}

TEST_F(RecentFileTest, FirstExistingBankIsChosenAndMovedToTheHead)
{
    const QString gone = bank(QStringLiteral("gone.TDB"), false);
    const QString wl = bank(QStringLiteral("wl.TDB"));
    // The blank line and the last line ending in a bare LF must both be read without trouble. The
    // missing bank stands first, so the choice has to pass over it.
    test::writeFile(listFile, (comment + "\r\nabs:" + gone + "\r\n\r\nabs:" + wl + "\n").toUtf8());

    EXPECT_EQ(recent(QString()), wl);
    // The missing bank keeps its place behind the chosen one and is not deleted from the list.
    EXPECT_EQ(listLines(), (QStringList{comment, "abs:" + wl, "abs:" + gone}));
    EXPECT_EQ(entries[0]->text(), "1." + wl);
    EXPECT_EQ(entries[0]->data().toString(), wl);
    EXPECT_TRUE(entries[0]->isEnabled());
    EXPECT_EQ(entries[1]->text(), "2." + gone + QStringLiteral("(文件不存在)"));
    EXPECT_FALSE(entries[1]->isEnabled());
    EXPECT_FALSE(entries[2]->isVisible());
}

TEST_F(RecentFileTest, OpenedBankMovesToTheHeadAndTheOldestFallsAway)
{
    const QString a = bank("a.TDB"), b = bank("b.TDB"), c = bank("c.TDB"), d = bank("d.TDB");
    recent(a);
    recent(b);
    recent(c);
    EXPECT_EQ(listLines(), (QStringList{comment, "abs:" + c, "abs:" + b, "abs:" + a}));
    recent(a); // already listed: to the head, the others keep their order
    EXPECT_EQ(listLines(), (QStringList{comment, "abs:" + a, "abs:" + c, "abs:" + b}));
    recent(d); // the file holds one entry more than the list
    EXPECT_EQ(listLines(), (QStringList{comment, "abs:" + d, "abs:" + a, "abs:" + c, "abs:" + b}));
    EXPECT_EQ(entries[2]->text(), "3." + c);
    recent(banks + "B.tdb"); // other letter case: another entry
    // The comment plus four banks: B.tdb takes the head and the oldest, b.TDB, falls off. Had the
    // two names counted as one bank, b.TDB would just have moved up.
    EXPECT_EQ(listLines().size(), 5);
    EXPECT_EQ(listLines()[1], "abs:" + banks + "B.tdb");
}

TEST_F(RecentFileTest, TheHeadOpenedAgainLeavesTheFileAlone)
{
    const QString a = bank("a.TDB"), b = bank("b.TDB");
    recent(a);
    recent(b);
    const QByteArray before = test::fileBytes(listFile);
    // Dating the file an hour back makes a rewrite visible even if it wrote the same bytes, since
    // writing would set the time to now.
    const QDateTime written = QDateTime::currentDateTime().addSecs(-3600);
    QFile file(listFile);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(recent(b), b);
    EXPECT_EQ(QFileInfo(listFile).lastModified().toSecsSinceEpoch(), written.toSecsSinceEpoch()); // not rewritten
    EXPECT_EQ(test::fileBytes(listFile), before);
    EXPECT_EQ(entries[0]->text(), "1." + b);
    recent(a); // a change is still written
    EXPECT_EQ(listLines(), (QStringList{comment, "abs:" + a, "abs:" + b}));
}

TEST_F(RecentFileTest, BanksInsideTheProgramFolderAreRelative)
{
    QDir().mkpath(AppDir + "data");
    const QString inside = AppDir + QStringLiteral("data/本地.TDB");
    test::writeFile(inside, "bank");
    folder.chop(1); // the trailing separator is added
    EXPECT_EQ(recent(inside), inside);
    EXPECT_EQ(folder, AppDir);
    // A bank under the program folder is stored as "dep:" and the path relative to it; banks
    // elsewhere get "abs:" and the full path.
    EXPECT_EQ(listLines(), (QStringList{comment, QStringLiteral("dep:data/本地.TDB")}));

    // The program moved: the entry reads back under the new folder.
    const QString moved = root() + QStringLiteral("/moved/");
    QDir().mkpath(moved + "data");
    test::writeFile(moved + QStringLiteral("data/本地.TDB"), "bank");
    // The list file still says "dep:data/本地.TDB"; joined to the new folder it must give the copy
    // made there.
    folder = moved;
    EXPECT_EQ(recent(QString()), moved + QStringLiteral("data/本地.TDB"));
}

TEST_F(RecentFileTest, UnknownTagIsADisabledEntryDroppedAtTheNextRewrite)
{
    const QString gone = bank("gone.TDB", false);
    test::writeFile(listFile, (comment + "\r\nabs:" + gone + "\r\nxyz:whatever\r\n").toUtf8());
    EXPECT_EQ(recent(QString()), QString()); // nothing exists: no bank, no rewrite
    // An unknown tag yields no path, so the text has just the number and the note.
    EXPECT_EQ(entries[1]->text(), QStringLiteral("2.(文件不存在)"));
    EXPECT_FALSE(entries[1]->isEnabled());
    EXPECT_EQ(listLines().size(), 3);

    const QString a = bank("a.TDB");
    recent(a);
    // The rewrite drops the line with the unknown tag but keeps the missing bank, whose path is
    // known.
    EXPECT_EQ(listLines(), (QStringList{comment, "abs:" + a, "abs:" + gone}));
}

TEST_F(RecentFileTest, AListFromAnOlderInstallationReadsAsGb18030AndIsRewrittenAsUtf8)
{
    const QString old = bank(QStringLiteral("物理.TDB"));
    const QString added = bank("b.TDB");
    QByteArray gbk = "'comment\r\nabs:" + old.toUtf8() + "\r\n";
    // Swapping in the GBK bytes makes the file invalid as UTF-8, because CE is not followed by a
    // continuation byte. That lets the reader tell the two encodings apart.
    gbk.replace("物理", QByteArray::fromHex("ceefc0ed")); // "物理" in GBK
    test::writeFile(listFile, gbk);
    EXPECT_EQ(recent(QString()), old);
    // Adding a bank forces a rewrite, which also puts the standard comment line in place of the
    // old one.
    recent(added);
    EXPECT_EQ(listLines(), (QStringList{comment, "abs:" + added, "abs:" + old}));
}

TEST_F(RecentFileTest, UnreadableListThrowsForTheErrorBox)
{
    QDir().mkpath(listFile); // a folder where the file should be
    ScriptedMessageBoxes boxes{ui::Answer::Cancel};
    QString path;
    // RecentFile itself throws; ErrorScope turns that into the box, and Cancel ends it without
    // another try. The direct call at the end shows the bare exception.
    ui::ErrorScope::run(kRecentFileProc, [&] { RecentFile(path, 3, folder, listFile, entries); });
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("RecentFile")));
    EXPECT_THROW(RecentFile(path, 3, folder, listFile, entries), std::exception);
}

} // namespace
