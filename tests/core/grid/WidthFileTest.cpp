// Column-width files: reading into a grid, writing from it, and files that do not fit the grid.
#include "core/windows/MDLMsFlexGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quor;
using ui::Answer;
using ui::FlexGrid;
using ui::ScriptedMessageBoxes;

namespace {

class WidthFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        grid.setCols(3);
        grid.setRows(2);
        for (int c = 0; c < 3; ++c)
            grid.setColWidth(c, 1000);
    }

    QString path(const QString& name = QStringLiteral("LRTK.CFG")) const { return dir.filePath(name); }
    void write(const QByteArray& bytes, const QString& name = QStringLiteral("LRTK.CFG")) const
    {
        test::writeFile(path(name), bytes);
    }
    QByteArray read(const QString& name = QStringLiteral("LRTK.CFG")) const { return test::fileBytes(path(name)); }
    std::vector<int> widths() const
    {
        std::vector<int> w;
        for (int c = 0; c < grid.cols(); ++c)
            w.push_back(grid.colWidth(c));
        return w;
    }

    QTemporaryDir dir;
    FlexGrid grid;
};

// Answers every box through a callback, so a test can act between the box and the answer.
class CallbackBoxes : public ui::MessageBoxes {
public:
    explicit CallbackBoxes(std::function<Answer(const ui::MessageBox&)> f) : m_f(std::move(f))
    {
        m_previous = install(this);
    }
    ~CallbackBoxes() override { install(m_previous); }
    Answer show(const ui::MessageBox& box) override
    {
        ++count;
        return m_f(box);
    }
    int count = 0;

private:
    std::function<Answer(const ui::MessageBox&)> m_f;
    MessageBoxes* m_previous = nullptr;
};

} // namespace

TEST_F(WidthFile, FittingFilesSetEveryColumnWithoutABox)
{
    struct Case {
        const char* bytes;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"450/1200/3000\r\n", {450, 1200, 3000}},
        {"450/1200/3000\n", {450, 1200, 3000}},      // LF only
        {"450/1200/3000", {450, 1200, 3000}},        // no line end
        {"\xEF\xBB\xBF" "15/30/45\r\n", {15, 30, 45}}, // byte-order mark
        {"abc/1200.5/1201.5\r\n", {0, 1200, 1202}},  // not a number hides; halves to even
        {" 900/12abc/\r\n", {900, 12, 0}},           // leading number; empty field hides
        {"1/2/3\r\n9/9/9\r\n", {1, 2, 3}},           // only the first line counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        for (int i = 0; i < 3; ++i)
            grid.setColWidth(i, 1000);
        write(c.bytes);
        ScriptedMessageBoxes boxes; // any box fails the test
        MFGReadSet(path(), grid);
        EXPECT_EQ(widths(), c.expected);
    }
}

TEST_F(WidthFile, MissingFileChangesNothing)
{
    ScriptedMessageBoxes boxes;
    MFGReadSet(path(), grid);
    EXPECT_EQ(widths(), (std::vector<int>{1000, 1000, 1000}));
}

TEST_F(WidthFile, SaveWritesOneCrLfLineAndReadsBackExactly)
{
    const std::vector<int> set{450, 0, 1234};
    for (int c = 0; c < 3; ++c)
        grid.setColWidth(c, set[c]);
    ScriptedMessageBoxes boxes;
    MFGSaveSet(path(), grid);
    EXPECT_EQ(read(), QByteArray("450/0/1234\r\n"));

    for (int c = 0; c < 3; ++c)
        grid.setColWidth(c, 777);
    MFGReadSet(path(), grid);
    EXPECT_EQ(widths(), set);

    // Saving again replaces the file.
    grid.setColWidth(1, 60);
    MFGSaveSet(path(), grid);
    EXPECT_EQ(read(), QByteArray("450/60/1234\r\n"));
}

TEST_F(WidthFile, OtherSpellingsOfTheNameReachTheSameFile)
{
    write("100/200/300\r\n", QStringLiteral("LRTK.CFG"));
    ScriptedMessageBoxes boxes;
    MFGReadSet(path(QStringLiteral("LRtK.CFG")), grid);
    EXPECT_EQ(widths(), (std::vector<int>{100, 200, 300}));

    grid.setColWidth(2, 450);
    MFGSaveSet(path(QStringLiteral("lrtk.cfg")), grid);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("LRTK.CFG")});
    EXPECT_EQ(read(), QByteArray("100/200/450\r\n"));
}

// A file with another number of widths than the grid has columns is read without a box: fewer widths
// set the first columns, more are ignored. Only a file with no line to read is an error.
TEST_F(WidthFile, AFileThatDoesNotFitTheGridIsReadWithoutABox)
{
    struct Case {
        const char* bytes;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"450/1200\r\n", {450, 1200, 1000}},
        {"450/1200/3000/99\r\n", {450, 1200, 3000}},
        {"450\n", {450, 1000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        for (int i = 0; i < 3; ++i)
            grid.setColWidth(i, 1000);
        write(c.bytes);
        ScriptedMessageBoxes boxes;
        MFGReadSet(path(), grid);
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_EQ(widths(), c.expected);
    }
}

TEST_F(WidthFile, AnEmptyFileRaisesTheErrorBox)
{
    for (int i = 0; i < 3; ++i)
        grid.setColWidth(i, 1000);
    write("");
    ScriptedMessageBoxes boxes{Answer::No};
    MFGReadSet(path(), grid);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Public Sub MFGReadSet/MDLMsFlexGrid")));
    EXPECT_EQ(widths(), (std::vector<int>{1000, 1000, 1000}));
}

TEST_F(WidthFile, RetryReadsTheFileAgain)
{
    write("");
    CallbackBoxes boxes([&](const ui::MessageBox&) {
        write("450/1200/3000\r\n"); // the user mends the file, then answers 是
        return Answer::Yes;
    });
    MFGReadSet(path(), grid);
    EXPECT_EQ(boxes.count, 1);
    EXPECT_EQ(widths(), (std::vector<int>{450, 1200, 3000}));
}

TEST_F(WidthFile, ABadWidthSkippedLeavesTheOthersApplied)
{
    write("450/-15/3000\r\n");
    ScriptedMessageBoxes boxes{Answer::No};
    MFGReadSet(path(), grid);
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(widths(), (std::vector<int>{450, 1000, 3000}));
}

TEST_F(WidthFile, AFailedSaveShowsTheErrorBox)
{
    ScriptedMessageBoxes boxes{Answer::Cancel};
    MFGSaveSet(dir.filePath(QStringLiteral("no/such/folder/LRTK.CFG")), grid);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Public Sub MFGSaveSet/MDLMsFlexGrid")));
}
