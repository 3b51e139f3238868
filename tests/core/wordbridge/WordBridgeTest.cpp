// The office bridge's helpers that need no office: working folders, the question marker, title bars.
#include "core/bank/WorkFolders.h"
#include "core/bank/MDLWord.h"
#include "core/windows/mdlHideTitle.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quor;

namespace {

// These tests run the helpers on real files and real widgets and compare the state left behind.
// For the folder tests, touch writes one-byte files, some of them read-only, and filesIn lists
// what remains after each ClearTmpFiles mode. The marker test walks a table of inputs and exact
// texts, while the title bar test flips one window's flags off and on and reads flags, visibility
// and geometry after each step.
void touch(const QString& path, bool readOnly = false)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
    f.close();
    if (readOnly)
        f.setPermissions(QFile::ReadOwner);
}

QStringList filesIn(const QString& folder)
{
    // Without QDir::Hidden a surviving ".hidden" would go unnoticed. The name sort is
    // case-sensitive, so "B.DOC" comes before "a.doc" in the expected lists.
    return QDir(WorkDir(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(ClearTmpFiles, ModeZeroEmptiesTmpOnlyModeOneAlsoTheDocFilesOfTheOthers)
{
    const QStringList others{"wpt", "test", "doc"};
    const auto fill = [&] {
        touch(WorkDir("tmp") + "a.doc");
        touch(WorkDir("tmp") + "b.txt", true);
        touch(WorkDir("tmp") + ".hidden");
        for (const QString& f : others) {
            touch(WorkDir(f) + "a.doc");
            touch(WorkDir(f) + "B.DOC", true);
            touch(WorkDir(f) + "c.docx");
            touch(WorkDir(f) + "d.txt");
            touch(WorkDir(f) + "e.Doc");
        }
    };
    fill();
    ClearTmpFiles(0);
    EXPECT_EQ(filesIn("tmp"), QStringList());
    for (const QString& f : others)
        EXPECT_EQ(filesIn(f), QStringList({"B.DOC", "a.doc", "c.docx", "d.txt", "e.Doc"})) << f.toStdString();

    fill();
    // Mode 1 must match the extension whole and in any case: "a.doc", the read-only "B.DOC" and
    // "e.Doc" go, "c.docx" stays.
    ClearTmpFiles(1);
    EXPECT_EQ(filesIn("tmp"), QStringList());
    for (const QString& f : others)
        EXPECT_EQ(filesIn(f), QStringList({"c.docx", "d.txt"})) << f.toStdString();

    // Folders are left in place; a folder that is gone passes silently.
    EXPECT_TRUE(QDir(WorkDir("tmp")).exists());
    ASSERT_TRUE(QDir(WorkDir("wpt")).removeRecursively());
    ClearTmpFiles(1);
}

TEST(WordPaiXuInfo, BuildsTheQuestionMarker)
{
    struct Case {
        QVariant number, type, id;
        QString text;
    };
    // Null variants and null strings must both leave a field empty while its label and the space
    // before the bracket stay. The id 4000000001 does not fit a signed 32-bit integer, and 0.1 +
    // 0.2 is slightly more than 0.3 as a double, yet must print as 0.3.
    const Case cases[] = {
        {3, QStringLiteral("选择题"), 125, QStringLiteral("[题目标志：题号=3，题型=选择题，库编号=125 ]")},
        {QVariant(), QVariant(), QVariant(), QStringLiteral("[题目标志：题号=，题型=，库编号= ]")},
        {QString(), QString(), QString(), QStringLiteral("[题目标志：题号=，题型=，库编号= ]")},
        // numbers in their plain decimal form
        {12.0, QStringLiteral("填空题"), qint64(4000000001), QStringLiteral("[题目标志：题号=12，题型=填空题，库编号=4000000001 ]")},
        {0.1 + 0.2, QStringLiteral("x"), 2.5, QStringLiteral("[题目标志：题号=0.3，题型=x，库编号=2.5 ]")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordPaiXuInfo(c.number, c.type, c.id), c.text);
}

TEST(TShowTitleBar, TakesTheTitleBarAwayAndGivesItBackInPlace)
{
    const Qt::WindowFlags titleBar = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                     Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    // Whatever the window had before: a plain window, one without any frame, one with only a title.
    for (const Qt::WindowFlags start : {Qt::WindowFlags(Qt::Window), Qt::Window | Qt::FramelessWindowHint,
                                        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint}) {
        QWidget w(nullptr, start);
        w.setGeometry(50, 60, 300, 200);
        w.show();
        TShowTitleBar(&w, false);
        EXPECT_EQ(w.windowFlags() & titleBar, Qt::WindowFlags());
        EXPECT_FALSE(w.windowFlags() & Qt::FramelessWindowHint); // the border stays
        // Qt hides a widget when its window flags are set, so the helper has to show it again.
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.size(), QSize(300, 200));

        TShowTitleBar(&w, true);
        // All five hints are expected whatever the start, even for the window that began with only
        // a title.
        EXPECT_EQ(w.windowFlags() & titleBar, titleBar);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.geometry(), QRect(50, 60, 300, 200));
    }

    // A hidden window stays hidden; a child window and no window are left alone.
    QWidget hidden;
    TShowTitleBar(&hidden, false);
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_EQ(hidden.windowFlags() & titleBar, Qt::WindowFlags());
    QWidget child(&hidden);
    const Qt::WindowFlags childFlags = child.windowFlags();
    TShowTitleBar(&child, true);
    EXPECT_EQ(child.windowFlags(), childFlags);
    // Returning without a crash is the whole check here.
    TShowTitleBar(nullptr, true);
}

} // namespace
