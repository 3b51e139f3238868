// The six attribute-list tabs of 题库设置: each list is edited in its grid and written by 保存 only.
#include "maintenance/FormZJWH.h"

#include "core/bank/OpenBank.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "maintenance/ListSavePlan.h"
#include "maintenance/QuestionRemoval.h"
#include "platform/db/Database.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quor {

using ui::Answer;
using ui::Buttons;
using ui::ErrorScope;
using ui::Icon;

namespace {
constexpr int kRowHeight = 315;
constexpr int kGridWidth = 8700; // twips
// In twips like the widths above; park divides by 15 twips per pixel, which puts the editor at x =
// -666.
constexpr int kParked = -10000;

void park(QLineEdit* editor)
{
    editor->hide();
    editor->move(kParked / 15, editor->y());
}
} // namespace

// The index k ties together a grid, its editor and its entries in SZTable, SZRow and SZCol. The
// page of list k must be tab k + 1, because currentList subtracts one for the chapter tab.
void FormZJWH::buildListTabs()
{
    for (int k = 0; k < 6; ++k) {
        auto* page = new QWidget(SSTab1);
        auto* layout = new QVBoxLayout(page);
        MSFlexGrid1[k] = new ui::FlexGrid(page);
        MSFlexGrid1[k]->setObjectName(QStringLiteral("MSFlexGrid1_%1").arg(k));
        layout->addWidget(MSFlexGrid1[k]);
        // The editor is a sibling of the grid and in no layout, so it can be laid over a cell.
        TextEdit[k] = new QLineEdit(MSFlexGrid1[k]->parentWidget());
        park(TextEdit[k]);
        SSTab1->addTab(page, AttributeListTables().at(k));
        connect(MSFlexGrid1[k], &ui::FlexGrid::mouseUp, this,
                [this, k](int button, int, int, int) { MSFlexGrid1_MouseUP(k, button); });
        // The editor does not travel with the cells: once the current cell changes or the grid
        // scrolls it would cover the wrong entry, so it is hidden.
        connect(MSFlexGrid1[k], &ui::FlexGrid::rowColChange, this, [this, k] { HideEditor(k); });
        connect(MSFlexGrid1[k], &ui::FlexGrid::scroll, this, [this, k] { HideEditor(k); });
        // textChanged also fires when code sets the text, so SZRow must name the right row before
        // the editor is filled.
        connect(TextEdit[k], &QLineEdit::textChanged, this, [this, k] { TextEdit_Keydown(k); });
    }
}

int FormZJWH::currentList() const
{
    // Tab 0 gives -1 and tab 3 gives list 2.
    return SSTab1->currentIndex() - 1;
}

void FormZJWH::ShowCMD(bool visible)
{
    for (QPushButton* b : {CommandSave, CommandUP, CommandDown, CommandAdd, CommandDel})
        b->setVisible(visible);
}

void FormZJWH::SSTab1_Click()
{
    ShowCMD(SSTab1->currentIndex() != 0);
}

// Lays out the grid with a caption row, then fills it from the table in 编号 order. If the query
// fails, only the caption row remains, since the row count is raised after the rows have arrived.
void FormZJWH::ShowSZ(int k)
{
    ui::FlexGrid& g = *MSFlexGrid1[k];
    g.setCols(2);
    g.setFixedCols(0);
    g.setRows(1);
    g.setFixedRows(1);
    g.setColAlignment(0, 1);
    g.setColAlignment(1, 1);
    // Column 0 holds the 编号 at width 0: hidden from the user, but needed by CommandSave_Click to
    // match rows with stored entries.
    g.setColWidth(0, 0);
    g.setColWidth(1, kGridWidth - 300);
    g.setTextMatrix(0, 1, SZTable[k]);
    ErrorScope::run(QStringLiteral("Public Sub ShowSZ") + kUnit, [&] {
        // Each list table has a text column of its own name, so SZTable serves as both; the two
        // names are checked because they go into the SQL text.
        const QList<QVariantList> rows = m_bank.DBCn.rows(
            QStringLiteral("select 编号, ") + m_bank.DBCn.checkedColumn(SZTable[k], SZTable[k])
            + QStringLiteral(" from ") + m_bank.DBCn.checkedTable(SZTable[k]) + QStringLiteral(" order by 编号"));
        g.setRows(int(rows.size()) + 1);
        for (int i = 0; i < rows.size(); ++i) {
            g.setTextMatrix(i + 1, 0, rows[i].value(0).toString());
            g.setTextMatrix(i + 1, 1, rows[i].value(1).toString());
        }
    });
    for (int r = 0; r < g.rows(); ++r)
        g.setRowHeight(r, kRowHeight);
}

// Makes the clicked entry current for the buttons and, on the left button, opens the editor on it.
void FormZJWH::MSFlexGrid1_MouseUP(int k, int button)
{
    ui::FlexGrid& g = *MSFlexGrid1[k];
    const int row = g.mouseRow();
    SZCol[k] = g.mouseCol();
    // The caption row makes no entry current.
    SZRow[k] = (row >= 1 && row < g.rows()) ? row : 0;
    // A click in column 0 is turned to column 1, so the hidden number is never offered for
    // editing.
    if (SZRow[k] > 0 && button == 1)
        ShowTextInMFG(TextEdit[k], g, row, qMax(1, SZCol[k]));
}

// Copies each change of text into the grid at once, so saving needs no step to take over an open
// editor. The range test drops changes that arrive while no entry is current.
void FormZJWH::TextEdit_Keydown(int k)
{
    ui::FlexGrid& g = *MSFlexGrid1[k];
    if (SZRow[k] > 0 && SZRow[k] < g.rows())
        g.setTextMatrix(SZRow[k], 1, TextEdit[k]->text());
}

// SZRow is left alone, so delete and move still act on the entry after its editor is hidden.
void FormZJWH::HideEditor(int k)
{
    TextEdit[k]->hide();
}

// Appends a row to the grid only. Its empty 编号 marks it as new when the save is planned.
void FormZJWH::CommandAdd_Click()
{
    const int k = currentList();
    if (k < 0)
        return;
    ui::FlexGrid& g = *MSFlexGrid1[k];
    g.setRows(g.rows() + 1);
    const int row = g.rows() - 1;
    SZRow[k] = row;
    g.setRow(row);
    g.setCol(0);
    g.setRowSel(row);
    g.setColSel(g.cols() - 1);
    for (int r = 0; r < g.rows(); ++r)
        g.setRowHeight(r, kRowHeight);
    // The editor is shown last, because a change of the current cell hides it, and after SZRow is
    // set, because its text is written to that row.
    ShowTextInMFG(TextEdit[k], g, row, 1);
}

void FormZJWH::CommandDel_Click()
{
    const int k = currentList();
    if (k < 0 || SZRow[k] <= 0 || SZRow[k] >= MSFlexGrid1[k]->rows())
        return;
    MSFlexGrid1[k]->removeItem(SZRow[k]);
    // The next entry has moved up into this row number; with no entry current, a late change of
    // the editor cannot overwrite it.
    SZRow[k] = 0;
    park(TextEdit[k]);
}

// Swaps an entry with its neighbour in the grid. From row 3 with step -1 it changes places with
// row 2; from row 1 the target would be the caption row 0, so nothing happens.
void FormZJWH::moveEntry(int k, int step)
{
    ui::FlexGrid& g = *MSFlexGrid1[k];
    const int r = SZRow[k];
    const int other = r + step;
    if (r < 1 || r >= g.rows() || other < 1 || other >= g.rows())
        return;
    HideEditor(k);
    // The hidden number moves with the text, so the save sees a new order and not two renamed
    // entries.
    for (int c = 0; c < g.cols(); ++c) {
        const QString t = g.textMatrix(r, c);
        g.setTextMatrix(r, c, g.textMatrix(other, c));
        g.setTextMatrix(other, c, t);
    }
    // The moved entry stays current, so pressing the button again carries it further.
    SZRow[k] = other;
    int last = other;
    SelRowS(g, other, last);
}

void FormZJWH::CommandUP_Click()
{
    if (currentList() >= 0)
        moveEntry(currentList(), -1);
}

void FormZJWH::CommandDown_Click()
{
    if (currentList() >= 0)
        moveEntry(currentList(), 1);
}

// Collects the grid, plans, asks, and only then writes. A failure or an empty row before
// ApplyListSave leaves the table and the questions as they were.
void FormZJWH::CommandSave_Click()
{
    const int k = currentList();
    if (k < 0)
        return;
    ui::FlexGrid& g = *MSFlexGrid1[k];
    HideEditor(k);
    QList<ListEntry> entries;
    for (int r = 1; r < g.rows(); ++r)
        entries.append({g.textMatrix(r, 0), g.textMatrix(r, 1)});
    ListSavePlan plan;
    qint64 used = 0;
    if (!ErrorScope::run(QStringLiteral("Private Sub CommandSave_Click") + kUnit, [&] {
            plan = PlanListSave(m_bank, SZTable[k], entries);
            // Questions are counted only for removed texts that no remaining entry holds, since
            // only those can be deleted.
            if (!plan.emptyRow && !plan.removedUnheld.isEmpty()) {
                QVariantList texts;
                for (const QString& t : plan.removedUnheld)
                    texts << t;
                const QString column = m_bank.DBCn.checkedColumn(QStringLiteral("timu"), SZTable[k]);
                // One mark per text: two removed texts give "in (?,?)" with both values bound.
                QStringList marks(texts.size(), QStringLiteral("?"));
                used = QuestionsInUse(m_bank,
                                      db::Query(column + QStringLiteral(" in (") + marks.join(QLatin1Char(','))
                                                    + QLatin1Char(')'),
                                                texts));
            }
        }))
        return;
    if (plan.emptyRow) {
        ui::MsgBox(QStringLiteral("第 %1 行内容为空，请输入内容！").arg(plan.emptyRow), Buttons::Ok, Icon::Critical,
                   QStringLiteral("错误"));
        // The plan counts grid entries from 1 and row 0 is the caption, so emptyRow is the grid
        // row itself.
        int last = plan.emptyRow;
        SelRowS(g, plan.emptyRow, last);
        return;
    }
    bool deleteQuestions = false;
    if (plan.asksRemoval()) {
        QString text = QStringLiteral("是否同时  删除   数据库的 题目 ？");
        if (used > 0)
            text += QLatin1Char('\n') + InUseLine(used);
        // Answering no still saves the list; the questions then keep the removed text.
        deleteQuestions = ui::MsgBox(text, Buttons::YesNo, Icon::None, QStringLiteral("修改提示")) == Answer::Yes;
    }
    QList<qint64> numbers;
    bool saved = false;
    ErrorScope::run(QStringLiteral("Private Sub CommandSave_Click") + kUnit, [&](ErrorScope& s) {
        saved = s.step([&] { numbers = ApplyListSave(m_bank, plan, deleteQuestions); });
    });
    if (!saved)
        return;
    // The refilled table has new numbers. Without writing them back, the next save would match
    // rows by outdated ones and take kept entries for removed or renamed.
    for (int r = 1; r < g.rows() && r - 1 < numbers.size(); ++r)
        g.setTextMatrix(r, 0, QString::number(numbers[r - 1]));
    ui::MsgBox(QStringLiteral("修改完毕！"));
}

} // namespace quor
