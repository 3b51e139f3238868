// In-cell editing of question attributes in the main window's grid: in edit-info mode a left
// release opens a pick list or a text box over the cell; a pick or Enter stores the value into
// every selected row of that column. An editor closed without Enter or a pick stores nothing and
// gives the cells back what the bank holds, so the grid never shows a value that was not stored.
#include "browse/Formmain.h"

#include "core/bank/AttributeLists.h"
#include "core/bank/OpenBank.h"
#include "core/bank/KnowledgePoints.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "core/bank/MdlTiMu.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <functional>

namespace quor {

using ui::ErrorScope;

namespace {

const QString kEdit = QStringLiteral("EDIT");
constexpr int kListMinWidth = 2000; // twips
constexpr int kReadChunk = 500;     // ids per read-back statement
constexpr int kParkedLeft = -1000000; // twips: editors wait out of sight

// Columns edited by picking from a list (知识点 takes the text box and the list together).
bool isListColumn(int col)
{
    static const int cols[] = {colEdition,    colChapter,  colSection, colType,   colPoints,
                               colDifficulty, colExamType, colGrade,   colCourse, colAttribute};
    return std::find(std::begin(cols), std::end(cols), col) != std::end(cols);
}

// Key presses of a widget, reported before the widget handles them. The handler returns true
// to swallow the key.
class KeyDownFilter : public QObject {
public:
    KeyDownFilter(QObject* parent, std::function<bool(QKeyEvent*)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return m_handler(static_cast<QKeyEvent*>(event));
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent*)> m_handler;
};

int vbShift(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

} // namespace

void Formmain::WireEditing()
{
    MSFlexGrid1->setSelectionMode(ui::FlexGrid::SelectionByRow);
    WireActions({
        {msXiuGaiTiMuXinXi, &Formmain::msXiuGaiTiMuXinXi_Click},
        {mtXiuGaiTiMuXinXi, &Formmain::mtXiuGaiTiMuXinXi_Click},
    });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    // Enter picks the current entry too, while the list is shown.
    connect(List1, &QListWidget::itemActivated, this, [this] {
        if (List1->x() > ui::twipsToPx(kParkedLeft / 100))
            List1_Click();
    });
    Text1->installEventFilter(new KeyDownFilter(Text1, [this](QKeyEvent* e) {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        Text1_KeyDown(enter ? 13 : e->key(), vbShift(e->modifiers()));
        return enter;
    }));
    HideTS();
    WireTreeEditing();
}

// Qt has already inverted the clicked item's tick when the handler runs.
void Formmain::msXiuGaiTiMuXinXi_Click() { SetEditMode(msXiuGaiTiMuXinXi->isChecked()); }

void Formmain::mtXiuGaiTiMuXinXi_Click() { SetEditMode(mtXiuGaiTiMuXinXi->isChecked()); }

void Formmain::SetEditMode(bool on)
{
    msXiuGaiTiMuXinXi->setChecked(on);
    mtXiuGaiTiMuXinXi->setChecked(on);
    GridMode = on ? kEdit : QStringLiteral("FIND");
    MSFlexGrid1->setSelectionMode(on ? ui::FlexGrid::SelectionFree : ui::FlexGrid::SelectionByRow);
}

void Formmain::OpenCellEditor()
{
    if (GridMode != kEdit)
        return;
    HideTS();
    const int row = SelGridRow, col = GridCol;
    // Column 0 and the header row (a press there may still move the current row) have no editor.
    if (col <= 0 || col >= MSFlexGrid1->cols() || row <= 0 || EditRow <= 0 || row > PageQuestionCount
        || row >= MSFlexGrid1->rows())
        return;
    // The rows a value goes to, from the anchor to the selection end, in that order.
    EditCol = col;
    const int last = MSFlexGrid1->rowSel();
    if (last >= 1 && last <= PageQuestionCount && last < MSFlexGrid1->rows() && EditRow < MSFlexGrid1->rows()) {
        const int step = EditRow <= last ? 1 : -1;
        for (int r = EditRow;; r += step) {
            EditCells.append({r, MSFlexGrid1->textMatrix(r, colId), MSFlexGrid1->textMatrix(r, col)});
            if (r == last)
                break;
        }
    }
    ErrorScope::run(QStringLiteral("Private Sub MSFlexGrid1_MouseUP(Button As Integer, Shift As Integer, "
                                   "x As Single, y As Single)")
                        + kUnit,
                    [&](ErrorScope& s) {
                        if (!isListColumn(col)) {
                            s.step([&] {
                                ShowTextInMFG(Text1, *MSFlexGrid1, row, col);
                                EditTextOpen = true;
                            });
                            return;
                        }
                        ListReady = false;
                        s.step([&] { List1->clear(); });
                        if (col == colPoints) {
                            s.step([&] {
                                ShowTextInMFG(Text1, *MSFlexGrid1, row, col);
                                EditTextOpen = true;
                            });
                        }
                        s.step([&] { FillEditList(col, row); });
                        s.step([&] {
                            List1->setSelectionMode(col == colPoints ? QAbstractItemView::ExtendedSelection
                                                                     : QAbstractItemView::SingleSelection);
                            ShowListInMFG(this, List1, *MSFlexGrid1, row, col, kListMinWidth);
                            List1->raise();
                        });
                        if (col == colPoints) {
                            s.step([&] {
                                const QStringList parts = KnowledgePointParts(MSFlexGrid1->textMatrix(row, col));
                                for (int i = 0; i < List1->count(); ++i)
                                    if (parts.contains(List1->item(i)->text()))
                                        List1->item(i)->setSelected(true);
                            });
                        }
                        ListReady = true;
                    });
}

void Formmain::FillEditList(int col, int row)
{
    QVariantList entries;
    switch (col) {
    case colEdition:
        entries = ChapterEditions(m_bank);
        break;
    case colChapter:
        entries = ChapterNames(m_bank);
        break;
    case colSection:
        entries = ChapterSections(m_bank, MSFlexGrid1->textMatrix(row, colChapter));
        break;
    case colPoints:
        entries = KnowledgePointNames(m_bank);
        break;
    default:
        // The lookup table named like the column.
        entries = AttributeRows(m_bank, m_bank.FieldNames.value(col), RowOrder::ByNumber);
        break;
    }
    QStringList texts;
    texts.reserve(entries.size());
    for (const QVariant& v : std::as_const(entries))
        texts << v.toString();
    List1->addItems(texts);
}

void Formmain::List1_Click()
{
    if (!ListReady)
        return;
    const QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    const QString picked = item->text();
    List1->move(ui::twipsToPx(kParkedLeft), List1->y());
    if (EditCol == colPoints) {
        const QString now = Text1->text();
        Text1->setText(now.isEmpty() ? picked : now + kPointJoin + picked);
        if (EditTextOpen)
            Text1->setFocus();
    } else {
        Text1->setText(picked);
        MSFlexGrid1->setFocus();
    }
    StoreEditCells(Text1->text());
}

void Formmain::Text1_KeyDown(int keyCode, int)
{
    if (!EditTextOpen)
        return;
    const QString text = Text1->text();
    if (keyCode != 13) {
        // The cells follow the box as it was before this key.
        LocateEditCells();
        for (const EditCell& c : std::as_const(EditCells))
            if (c.row > 0)
                MSFlexGrid1->setTextMatrix(c.row, EditCol, text);
        return;
    }
    StoreEditCells(text);
    // Stored: nothing to give back when the editors are parked.
    EditCells.clear();
    HideTS();
    MSFlexGrid1->setFocus();
}

void Formmain::LocateEditCells()
{
    const int rows = MSFlexGrid1->rows();
    const bool inPlace = std::all_of(EditCells.cbegin(), EditCells.cend(), [&](const EditCell& c) {
        return c.row < 0 || (c.row < rows && MSFlexGrid1->textMatrix(c.row, colId) == c.id);
    });
    if (inPlace)
        return;
    QHash<QString, int> rowOf;
    for (int r = 1; r < rows; ++r)
        rowOf.insert(MSFlexGrid1->textMatrix(r, colId), r);
    for (EditCell& c : EditCells)
        c.row = c.id.isEmpty() ? -1 : rowOf.value(c.id, -1);
}

void Formmain::StoreEditCells(const QString& text)
{
    LocateEditCells();
    const QString procedure = QStringLiteral("Private Sub StoreEditCells(text)") + kUnit;
    QVariantList ids;         // the rows written to, read back afterwards
    QList<qsizetype> written; // the cells whose row took the text (not one skipped with 否, nor a bad date)
    qsizetype cancelledAt = -1; // the cell whose error box was answered 取消
    // The rows go in under one commit, not one each.
    const bool committed = ErrorScope::run(procedure, [&] {
        ids.clear();
        written.clear();
        cancelledAt = -1;
        db::Transaction transaction(m_bank.DBCn);
        for (qsizetype i = 0; i < EditCells.size(); ++i) {
            const EditCell& c = EditCells[i];
            if (c.row < 0)
                continue;
            MSFlexGrid1->setTextMatrix(c.row, EditCol, text);
            bool done = false;
            // 取消 ends the edit before the next row; the rows before it are kept.
            if (!ErrorScope::run(kSaveEditCellProc, [&] {
                    done = SaveEditCell(m_bank, c.id.toLongLong(), EditCol, text);
                    if (!done)
                        ui::MsgBox(kBadDate);
                })) {
                cancelledAt = i;
                break;
            }
            ids << c.id.toLongLong();
            if (done)
                written << i;
        }
        transaction.commit();
    });
    if (committed)
        for (qsizetype i : std::as_const(written))
            EditCells[i].stored = text;
    if (cancelledAt >= 0) {
        // The cells of the rows not stored show the bank's values again; the teacher learns which
        // rows were stored.
        for (qsizetype i = cancelledAt; i < EditCells.size(); ++i)
            if (EditCells[i].row > 0)
                MSFlexGrid1->setTextMatrix(EditCells[i].row, EditCol, EditCells[i].stored);
        if (committed && !written.isEmpty()) {
            QStringList stored;
            for (qsizetype i : std::as_const(written))
                stored << EditCells[i].id;
            ui::MsgBox(kEditPartlyStored + stored.join(QStringLiteral("、")));
        }
    }
    if (ids.isEmpty())
        return;
    // What the bank now holds (a number read from the text, a date refused), in one read per chunk.
    ErrorScope::run(procedure, [&] {
        QHash<QString, QString> held;
        for (qsizetype at = 0; at < ids.size(); at += kReadChunk) {
            const QVariantList chunk = ids.mid(at, kReadChunk);
            QStringList marks(chunk.size(), QStringLiteral("?"));
            db::Recordset rs;
            rs.open(m_bank.DBCn, QStringLiteral("select * from timu where 库编号 in (") + marks.join(QLatin1Char(','))
                              + QLatin1Char(')'),
                    chunk);
            for (; !rs.eof(); rs.moveNext())
                held.insert(rs.value(colId).toString(), rs.value(EditCol).toString());
        }
        for (EditCell& c : EditCells) {
            if (c.row < 0 || !held.contains(c.id))
                continue;
            c.stored = held.value(c.id);
            MSFlexGrid1->setTextMatrix(c.row, EditCol, c.stored);
        }
    });
}

void Formmain::RestoreEditCells()
{
    if (!EditCells.isEmpty()) {
        LocateEditCells();
        for (const EditCell& c : std::as_const(EditCells))
            if (c.row > 0 && c.row < MSFlexGrid1->rows() && EditCol < MSFlexGrid1->cols())
                MSFlexGrid1->setTextMatrix(c.row, EditCol, c.stored);
    }
    EditCells.clear();
    EditTextOpen = false;
}

} // namespace quor
