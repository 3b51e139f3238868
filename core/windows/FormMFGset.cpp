/*
 * Shows the columns of another grid as a table of names and widths, lets the user edit the widths
 * and writes them to a text file. The caller fills the names with SetMFGLieKuan and the widths
 * with MyReadSet, which also keeps the path that Command2 saves to. A click on a width cell brings
 * one shared line edit there, and its text goes into the selected cells as it changes. The
 * caller's grid is only read, so its own widths stay as they were.
 */
#include "core/windows/FormMFGset.h"

#include "core/windows/MDLMsFlexGrid.h"
#include "platform/os/Paths.h"
#include "platform/os/TextFile.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace quor {

using ui::ErrorScope;
using ui::FlexGrid;
using ui::twipsToPx;

namespace {
constexpr int ParkedLeft = -10000; // twips: editors wait off the window
constexpr int InnerWidth = 4800;
constexpr int GridHeight = 4500;

// The file path names, an existing one of another letter case first: "SJK.CFG" and "SJK.cfg" are
// one file, as the grid utilities read it.
QString sameFileNoCase(const QString& path)
{
    const QFileInfo info(path);
    return os::resolveNoCase(info.absolutePath(), info.fileName());
}
} // namespace

FormMFGset::FormMFGset(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置表格宽度"));
    // The 700 twips below the grid hold the buttons: they start 150 down and are 400 high, which
    // leaves 150 beneath them.
    setFixedSize(twipsToPx(InnerWidth), twipsToPx(GridHeight + 700));

    MSFlexGrid1 = new FlexGrid(this);
    MSFlexGrid1->setGeometry(0, 0, twipsToPx(InnerWidth), twipsToPx(GridHeight));
    MSFlexGrid1->setCols(2);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(0);
    for (int c = 0; c < 2; ++c) {
        // 300 twips of the width are kept back, so each column gets (4800 - 300) / 2 = 2250.
        MSFlexGrid1->setColWidth(c, qRound((InnerWidth - 300) / 2.0));
        MSFlexGrid1->setColAlignment(c, FlexGrid::AlignLeftCenter);
    }
    MSFlexGrid1->setTextMatrix(0, 0, QStringLiteral("列名"));
    MSFlexGrid1->setTextMatrix(0, 1, QStringLiteral("列宽"));

    TextEdit = new QLineEdit(this);
    TextEdit->installEventFilter(this);
    parkEditor();

    Command2 = new QPushButton(QStringLiteral("确定"), this);
    Command1 = new QPushButton(QStringLiteral("取消"), this);
    const int top = twipsToPx(GridHeight + 150);
    Command2->setGeometry(twipsToPx(InnerWidth - 2700), top, twipsToPx(1200), twipsToPx(400));
    Command1->setGeometry(twipsToPx(InnerWidth - 1400), top, twipsToPx(1200), twipsToPx(400));
    // Buttons in a QDialog are auto-default: without this, Enter in the width editor would also
    // click one of them.
    Command2->setAutoDefault(false);
    Command1->setAutoDefault(false);

    connect(Command1, &QPushButton::clicked, this, &FormMFGset::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FormMFGset::Command2_Click);
    connect(MSFlexGrid1, &FlexGrid::mouseUp, this, &FormMFGset::MSFlexGrid1_MouseUp);
    // The editor is not part of the grid: after a cell change or a scroll it would lie over the
    // wrong cell, so both park it.
    connect(MSFlexGrid1, &FlexGrid::rowColChange, this, &FormMFGset::parkEditor);
    connect(MSFlexGrid1, &FlexGrid::scroll, this, &FormMFGset::parkEditor);
    connect(TextEdit, &QLineEdit::textChanged, this, &FormMFGset::TextEdit_Change);
}

void FormMFGset::SetMFGLieKuan(const FlexGrid& grid)
{
    ErrorScope::run(QStringLiteral("Public Sub SetMFGLieKuan/FormMFGset"), [&] {
        // Row 0 is the heading, so column i - 1 of the caller's grid goes to row i: 5 columns need
        // 6 rows.
        MSFlexGrid1->setRows(grid.cols() + 1);
        for (int i = 1; i <= grid.cols(); ++i)
            MSFlexGrid1->setTextMatrix(i, 0, grid.textMatrix(0, i - 1));
    });
}

void FormMFGset::MyReadSet(const QString& path, const FlexGrid& grid)
{
    ErrorScope::run(QStringLiteral("Public Sub MyReadSet/FormMFGset"), [&] {
        CFGPath = sameFileNoCase(path);
        MSFlexGrid1->setRows(grid.cols() + 1);
        // The widths shown are the grid's current ones; the file at path is not read here, its
        // name is only kept for saving.
        for (int i = 1; i <= grid.cols(); ++i)
            MSFlexGrid1->setTextMatrix(i, 1, QString::number(grid.colWidth(i - 1)));
    });
}

bool FormMFGset::MySaveSet(const QString& path)
{
    bool saved = false;
    ErrorScope::run(QStringLiteral("Public Sub MySaveSet/FormMFGset"), [&](ErrorScope& s) {
        QStringList widths;
        for (int i = 1; i < MSFlexGrid1->rows(); ++i)
            widths << MSFlexGrid1->textMatrix(i, 1);
        saved = s.step([&] { os::writeTextFile(sameFileNoCase(path), widths.join(u'/') + QStringLiteral("\r\n")); });
    });
    return saved;
}

void FormMFGset::Command2_Click()
{
    // Success is reported only when the file was really written.
    if (!MySaveSet(CFGPath))
        return;
    ErrorScope::run(QStringLiteral("Private Sub Command2_Click/FormMFGset"), [&](ErrorScope& s) {
        s.step([&] { ui::MsgBox(QStringLiteral("成功修改：") + CFGPath); });
        s.step([&] { accept(); });
    });
}

void FormMFGset::Command1_Click() { reject(); }

void FormMFGset::MSFlexGrid1_MouseUp()
{
    ErrorScope::run(QStringLiteral("Private Sub MSFlexGrid1_MouseUp/FormMFGset"), [&] {
        m_mouseRow = MSFlexGrid1->mouseRow();
        m_mouseCol = MSFlexGrid1->mouseCol();
        // Only width cells can be edited: the heading row, the name column and positions outside
        // the rows get no editor.
        if (m_mouseRow <= 0 || m_mouseRow >= MSFlexGrid1->rows() || m_mouseCol != 1)
            return;
        ShowTextInMFG(TextEdit, *MSFlexGrid1, m_mouseRow, 1);
    });
}

void FormMFGset::TextEdit_Change()
{
    ErrorScope::run(QStringLiteral("Private Sub TextEdit_Change/FormMFGset"), [&] {
        // One typed value sets every selected width.
        FlexGrid& g = *MSFlexGrid1;
        FillMFG(TextEdit->text(), g, g.row(), g.rowSel(), g.col(), g.colSel());
    });
}

// Only x changes: the editor is moved out of view, not hidden, and keeps its text.
void FormMFGset::parkEditor() { TextEdit->move(twipsToPx(ParkedLeft), TextEdit->y()); }

bool FormMFGset::eventFilter(QObject* o, QEvent* e)
{
    // Enter has nothing to commit, as TextEdit_Change has already copied the text; it only puts
    // the editor away.
    if (o == TextEdit && e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            parkEditor();
    }
    return QDialog::eventFilter(o, e);
}

} // namespace quor
