// The column-width dialog over a caller's grid.
#include "core/windows/FormMFGset.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"
#include "support/FileBytes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::ui;

namespace {

// A caller's grid of 5 columns and a dialog filled from it, as the callers do.
struct FormMFGsetTest : ::testing::Test {
    // Declared before the dialog and therefore destroyed after it, so the grid outlives the dialog
    // filled from it.
    FlexGrid caller;
    FormMFGset dlg;
    QString path = QDir(qEnvironmentVariable("QUOR_HOME")).filePath(QStringLiteral("LRTK.CFG"));

    void SetUp() override
    {
        // Removes what an earlier test may have saved; otherwise a file found after Cancel would
        // prove nothing.
        QFile::remove(path);
        caller.setCols(5);
        // The width 0 must come through as "0" and not be dropped or taken for a missing value.
        const int widths[] = {450, 1200, 3000, 0, 915};
        const char* names[] = {"库编号", "教材版本", "章", "节", "题号"};
        for (int c = 0; c < 5; ++c) {
            caller.setTextMatrix(0, c, QString::fromUtf8(names[c]));
            caller.setColWidth(c, widths[c]);
        }
        // The first call fills the dialog's table from the grid; the second settles which file OK
        // will write. Both come before show, so the tests start with a filled dialog.
        dlg.SetMFGLieKuan(caller);
        dlg.MyReadSet(path, caller);
        dlg.show();
        QApplication::processEvents();
    }
    // Releases the left button over a cell of the width table.
    void releaseOn(int row, int col)
    {
        // The view's model has no heading row: grid row 1 is model row 0, hence row - 1.
        QTableView* v = dlg.MSFlexGrid1->view();
        const QPoint p = v->visualRect(v->model()->index(row - 1, col)).center();
        QTest::mousePress(v->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, p);
    }
    // The editor is put away by moving it 10000 twips to the left, so its position is tested and
    // not its visibility.
    bool editorParked() const { return dlg.TextEdit->x() == twipsToPx(-10000); }
};

} // namespace

TEST_F(FormMFGsetTest, ShowsTheCallersColumnsAndWidths)
{
    const FlexGrid& t = *dlg.MSFlexGrid1;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("设置表格宽度"));
    EXPECT_EQ(t.textMatrix(0, 0), QStringLiteral("列名"));
    EXPECT_EQ(t.textMatrix(0, 1), QStringLiteral("列宽"));
    // One heading row plus one row for each of the five columns. Row n describes the caller's
    // column n - 1, so row 2 is 教材版本.
    ASSERT_EQ(t.rows(), 6);
    EXPECT_EQ(t.textMatrix(2, 0), QStringLiteral("教材版本"));
    const char* expected[] = {"450", "1200", "3000", "0", "915"};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(t.textMatrix(i, 1), QString::fromUtf8(expected[i - 1])) << i;
    EXPECT_TRUE(editorParked());
}

TEST_F(FormMFGsetTest, EditorOpensOnlyOverWidthCells)
{
    releaseOn(2, 0); // name column
    EXPECT_TRUE(editorParked());
    releaseOn(2, 1);
    EXPECT_FALSE(editorParked());
    EXPECT_EQ(dlg.TextEdit->text(), QStringLiteral("1200"));
    EXPECT_EQ(dlg.TextEdit->selectedText(), QStringLiteral("1200"));
    // 10 twips inside the cell
    const FlexGrid& g = *dlg.MSFlexGrid1;
    // Computed in twips and converted to pixels once at the end. Converting each part separately
    // could round differently and miss the exact match.
    EXPECT_EQ(dlg.TextEdit->x(), twipsToPx(pxToTwips(g.x()) + g.colPos(1) + 10));
    EXPECT_EQ(dlg.TextEdit->y(), twipsToPx(pxToTwips(g.y()) + g.rowPos(2) + 10));
    // Enter parks it again, keeping what was typed
    QTest::keyClicks(dlg.TextEdit, QStringLiteral("8"));
    // The old value was selected, so the typed 8 has replaced 1200 instead of being added to it.
    QTest::keyClick(dlg.TextEdit, Qt::Key_Return);
    EXPECT_TRUE(editorParked());
    EXPECT_EQ(g.textMatrix(2, 1), QStringLiteral("8"));
}

TEST_F(FormMFGsetTest, OneTypedValueSetsEverySelectedWidthAndOkWritesTheFile)
{
    FlexGrid& g = *dlg.MSFlexGrid1;
    releaseOn(2, 1);
    g.setRowSel(4); // as after a drag from row 2 to row 4
    // Each keystroke goes straight into every selected row, so the cells hold 800 before Enter is
    // pressed. Row 5 lies outside the selection and keeps 915.
    QTest::keyClicks(dlg.TextEdit, QStringLiteral("800"));
    EXPECT_EQ(g.textMatrix(2, 1), QStringLiteral("800"));
    EXPECT_EQ(g.textMatrix(3, 1), QStringLiteral("800"));
    EXPECT_EQ(g.textMatrix(4, 1), QStringLiteral("800"));
    EXPECT_EQ(g.textMatrix(5, 1), QStringLiteral("915"));

    // The answer has to be in place before the click, because the box appears while the click is
    // being handled.
    ScriptedMessageBoxes boxes{Answer::Ok};
    dlg.Command2->click();
    // One line holds the widths in column order, joined by slashes and ended with CR LF. The three
    // 800s are the edited rows 2 to 4.
    EXPECT_EQ(test::fileBytes(path), QByteArray("450/800/800/800/915\r\n"));
    // Stops the test before the entries below are read from an empty list.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("成功修改：") + path);
    EXPECT_EQ(boxes.shown()[0].buttons, Buttons::Ok);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(FormMFGsetTest, CancelWritesNothing)
{
    ScriptedMessageBoxes boxes;
    dlg.Command1->click();
    // SetUp removed the file, so its absence means that Cancel did not write it.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(FormMFGsetTest, TheFileIsFoundWithoutRegardToCase)
{
    // The program names "SJK.CFG"; the file on disk is spelt "SJK.cfg": one file, not two.
    const QDir home(qEnvironmentVariable("QUOR_HOME"));
    const QString onDisk = home.filePath(QStringLiteral("SJK.cfg"));
    // These widths differ from the grid's on purpose. The later save still writes
    // 450/1200/3000/0/915, so the values come from the table filled in SetUp and not from this
    // file.
    test::writeFile(onDisk, "1/2/3/4/5\r\n");
    dlg.MyReadSet(home.filePath(QStringLiteral("SJK.CFG")), caller);
    // The dialog takes over the spelling found on disk, so saving replaces that file.
    EXPECT_EQ(dlg.cfgPath(), onDisk);
    ScriptedMessageBoxes boxes{Answer::Ok};
    dlg.Command2->click();
    EXPECT_EQ(test::fileBytes(onDisk), QByteArray("450/1200/3000/0/915\r\n"));
    // Where the file system tells case apart, a second file under the requested spelling would
    // show up here.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("SJK.CFG"))));
    // SetUp removes LRTK.CFG only, so this test clears its own file away.
    QFile::remove(onDisk);
}

TEST_F(FormMFGsetTest, AFailedWriteIsNotReportedAsSuccess)
{
    // The folder does not exist, so the file cannot be opened for writing. This call replaces the
    // path given in SetUp.
    dlg.MyReadSet(QDir(qEnvironmentVariable("QUOR_HOME")).filePath(QStringLiteral("no/such/dir/LRTK.CFG")), caller);
    ScriptedMessageBoxes boxes{Answer::No};
    dlg.Command2->click();
    // Exactly one box: the error must not be followed by the success message.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("错误"));
    // The message names the procedure that failed, so the failure is reported from the saving step
    // itself.
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Public Sub MySaveSet/FormMFGset")));
    EXPECT_TRUE(dlg.isVisible()); // the user can still correct or cancel
}
