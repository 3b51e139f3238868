// The main window's question grid: paging of rsList, column layout from the settings, the header
// sort, the current row, and the type filter and page selector that reopen or page the list.
#include "browse/Formmain.h"

#include "core/bank/OpenBank.h"
#include "core/bank/CellText.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "core/bank/SettingsStore.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace quor {

using ui::ErrorScope;
using ui::FlexGrid;

namespace {

// The sort mark stands first in the header of the sorted column, △ for ascending and ▽ for
// descending. Each is a single QChar, which is why mid(1) takes it off.
const QString kUp = QStringLiteral("△");
const QString kDown = QStringLiteral("▽");

} // namespace

// Rounds up: 41 questions at 20 a page make 3 pages, 40 make 2. An empty list has 0 pages, and a
// page size below 1 counts as 1, which also avoids a division by zero.
int Formmain::PagesFor(int n, int pageSize)
{
    if (n <= 0)
        return 0;
    const int s = std::max(1, pageSize);
    return n / s + (n % s ? 1 : 0);
}

// Shows one page of the open rsList. With recount, for a newly opened list, the totals, the page
// label and the entries of Combo2 are built again; a mere page turn leaves them alone.
void Formmain::ShowRS(int page, bool recount)
{
    ++PreviewGeneration; // a preview still waiting is of the list or page shown before
    ErrorScope::run(QStringLiteral("Public Sub ShowRS(page, recount)") + kUnit, [&](ErrorScope& s) {
        int n = 0;
        int size = 1;
        int first = 1;
        s.step([&] {
            // A list that is not open counts as empty and takes the empty page's path below.
            n = m_bank.rsList.isOpen() ? m_bank.rsList.recordCount() : 0;
            size = std::max(1, int(SettingNumber(DFTSet[cMeiYeTiShu].value1)));
            // A page outside the list gives an empty page, never a negative count.
            page = std::max(1, page);
            // Record positions start at 1. With 20 a page and 45 questions, page 3 runs from 41 to
            // 45 and shows 5; page 4 would start at 61, and its count of -15 becomes 0.
            first = size * (page - 1) + 1;
            const int last = std::min(size * page, n);
            PageQuestionCount = std::max(0, last - first + 1);
        });
        if (recount) {
            s.step([&] {
                PageCount = PagesFor(n, size);
                ListQuestionCount = n;
                PageLabel = QStringLiteral("  共") + QString::number(PageCount) + QStringLiteral("页，")
                            + QString::number(n) + QStringLiteral(" 题");
                Combo2->clear();
                for (int k = 1; k <= PageCount; ++k)
                    Combo2->addItem(QStringLiteral("第") + QString::number(k) + QStringLiteral("页"));
                if (Combo2->count() > 0)
                    Combo2->setCurrentIndex(0);
            });
        }
        s.step([&] { Text2->setText(QString::number(PageQuestionCount) + QStringLiteral(" 题")); });
        // Only the header stays and no row is current. No preview is asked for, and one still
        // waiting was already dropped by the new generation number above.
        if (PageQuestionCount == 0) {
            s.step([&] {
                {
                    const QuietGrid quiet(this);
                    MSFlexGrid1->setRows(1);
                }
                SelGridRow = 0;
                if (recount)
                    SetPageLabel(0);
            });
            return;
        }
        s.step([&] {
            const QuietGrid quiet(this);
            // Painting stays off until the cells are filled.
            MSFlexGrid1->setRedraw(false);
            MSFlexGrid1->setRows(PageQuestionCount + 1);
            MSFlexGrid1->setCols(TimuColumnCount);
        });
        // Comes after the resize because heights and alignments are set on the rows and columns
        // that exist at that moment.
        s.step([&] { ShowGrid(); });
        s.step([&] {
            // One move to the page's first record, the page's rows read in one statement.
            m_bank.rsList.setAbsolutePosition(first);
            m_bank.rsList.readAhead(PageQuestionCount);
            // The page leaves 自定义4, an update package's column, empty.
            const int fields = std::min(int(colCustom4), m_bank.rsList.fieldCount());
            // Stops early if the records run out before the expected number of rows.
            for (int r = 1; r <= PageQuestionCount && !m_bank.rsList.eof(); ++r) {
                // Columns the recordset does not have are written as empty text, so nothing from
                // the page shown before remains in them.
                for (int c = 0; c < colCustom4; ++c)
                    MSFlexGrid1->setTextMatrix(r, c, c < fields ? CellText(m_bank.rsList.value(c)) : QString());
                MSFlexGrid1->setTextMatrix(r, colCustom4, QString());
                m_bank.rsList.moveNext();
            }
        });
        s.step([&] { MSFlexGrid1->setRedraw(true); });
        s.step([&] {
            {
                // Without this, RowColChange could take the move to row 1 for the user's own and
                // ask for a preview itself.
                const QuietGrid quiet(this);
                MSFlexGrid1->setTopRow(1);
                MSFlexGrid1->setRow(1);
                int last = 1;
                SelRowS(*MSFlexGrid1, 1, last);
            }
            SelGridRow = 1;
        });
        if (recount)
            s.step([&] { SetPageLabel(1); });
        s.step([&] { RequestPreview(); });
    });
    // Outside the steps, so painting comes back on even when one of them did not reach its end.
    MSFlexGrid1->setRedraw(true);
}

// Merges a burst of changes into one preview. Each call takes a new number and waits for the event
// loop: if three calls take 8, 9 and 10 before the timers fire, only the one holding 10 still
// matches and loads.
void Formmain::RequestPreview()
{
    const quint64 generation = ++PreviewGeneration;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != PreviewGeneration)
            return; // a newer change came first
        // The office blocks the event loop while it loads: the grid is painted before it starts.
        if (MSFlexGrid1->isVisible())
            MSFlexGrid1->repaint();
        XianShiTi();
    });
}

// Gives for example "3/20  共5页，95 题". The part after the counts is PageLabel, which has to be up
// to date before this is called.
void Formmain::SetPageLabel(int row)
{
    Label1->setText(QString::number(row) + QLatin1Char('/') + QString::number(PageQuestionCount) + PageLabel);
}

// Hides all columns by setting their width to 0, then gives a width back to those the settings
// mark with 是. Columns from TimuUserColumns on stay hidden.
void Formmain::ShowMFG()
{
    ErrorScope::run(QStringLiteral("Public Sub ShowMFG()") + kUnit, [&](ErrorScope& s) {
        s.step([&] {
            for (int i = 0; i < MSFlexGrid1->cols(); ++i)
                MSFlexGrid1->setColWidth(i, 0);
        });
        s.step([&] {
            // The alignment below is set through the current cell, so the current cell is
            // remembered here and put back afterwards.
            const int row = MSFlexGrid1->row(), col = MSFlexGrid1->col();
            const QuietGrid quiet(this);
            for (int i = 0; i < TimuUserColumns && i < MSFlexGrid1->cols(); ++i) {
                MSFlexGrid1->setRow(0);
                MSFlexGrid1->setCol(i);
                MSFlexGrid1->setCellAlignment(FlexGrid::AlignCenterCenter);
                // The first entries of DFTSet run parallel to the grid's columns: value1 says
                // whether the column is shown, value2 how wide it is.
                const SettingPair& e = DFTSet[size_t(i)];
                if (SettingText(e.value1) == QStringLiteral("是"))
                    MSFlexGrid1->setColWidth(i, qRound(SettingNumber(e.value2)));
            }
            // Put back only if the cell still lies within the grid.
            if (row < MSFlexGrid1->rows() && col < MSFlexGrid1->cols()) {
                MSFlexGrid1->setRow(row);
                MSFlexGrid1->setCol(col);
            }
        });
        // This entry holds two things: value2 turns word wrap on when it is not 0, value1 is the
        // row height that ShowGrid reads.
        s.step([&] { MSFlexGrid1->setWordWrap(SettingNumber(DFTSet[cHangGao].value2) != 0); });
        s.step([&] {
            // Starts from the present font, so an empty family or a size of 0 or less leaves that
            // part unchanged.
            QFont font = MSFlexGrid1->font();
            const QString family = SettingText(DFTSet[cZiHao].value2);
            if (!family.isEmpty())
                font.setFamily(family);
            const double size = SettingNumber(DFTSet[cZiHao].value1);
            if (size > 0)
                font.setPointSizeF(size);
            MSFlexGrid1->setFont(font);
        });
    });
}

// Works on the rows present now, so ShowRS calls it after each resize. A height of 0 or less in
// the settings leaves the question rows as they are; the header has its own fixed height.
void Formmain::ShowGrid()
{
    ErrorScope::run(QStringLiteral("Public Sub ShowGrid()") + kUnit, [&](ErrorScope& s) {
        s.step([&] {
            const int height = qRound(SettingNumber(DFTSet[cHangGao].value1));
            if (height > 0)
                for (int r = 1; r < MSFlexGrid1->rows(); ++r)
                    MSFlexGrid1->setRowHeight(r, height);
            MSFlexGrid1->setRowHeight(0, 300);
        });
        s.step([&] {
            for (int c = 0; c < MSFlexGrid1->cols(); ++c)
                MSFlexGrid1->setColAlignment(c, FlexGrid::AlignLeftCenter);
        });
    });
}

bool Formmain::HaveSJBZ(const QString& text)
{
    return text.startsWith(kUp) || text.startsWith(kDown);
}

// A first press on a column sorts ascending and a further press turns the order round; -1 only
// takes the mark off and forgets the column. The rows in the grid are sorted, not rsList, so
// another page comes in the list's order.
void Formmain::PaiXu(int col)
{
    ErrorScope::run(QStringLiteral("Private Sub PaiXu(col)") + kUnit, [&] {
        // SortCol alone is not enough: the header may have been written afresh without its mark,
        // and mid(1) would then cut off a real character.
        const bool marked = SortCol > -1 && SortCol < MSFlexGrid1->cols()
                            && HaveSJBZ(MSFlexGrid1->textMatrix(0, SortCol));
        const QString header = marked ? MSFlexGrid1->textMatrix(0, SortCol) : QString();
        if (col == -1) {
            if (marked)
                MSFlexGrid1->setTextMatrix(0, SortCol, header.mid(1));
            SortCol = -1;
            return;
        }
        if (col < 0 || col >= MSFlexGrid1->cols())
            return;
        bool ascending = true;
        if (col == SortCol && marked) {
            // "△题型" becomes "▽题型" and the sort descends; the next press goes back.
            ascending = !header.startsWith(kUp);
            MSFlexGrid1->setTextMatrix(0, col, (ascending ? kUp : kDown) + header.mid(1));
        } else {
            // Also the marked column whose header was written afresh: a first press.
            if (marked)
                MSFlexGrid1->setTextMatrix(0, SortCol, header.mid(1));
            MSFlexGrid1->setTextMatrix(0, col, kUp + MSFlexGrid1->textMatrix(0, col));
            SortCol = col;
        }
        SortAscending = ascending;
        // The mark and direction are already set, but a grid with only its header has nothing to
        // sort.
        if (MSFlexGrid1->rows() < 2)
            return;
        FlexGrid::SortKind kind;
        if (IsSortedAsNumber(col))
            kind = ascending ? FlexGrid::SortNumericAscending : FlexGrid::SortNumericDescending;
        else
            kind = ascending ? FlexGrid::SortGenericAscending : FlexGrid::SortGenericDescending;
        // The sort works from the current cell, so column and row are set first; kept quiet, this
        // does not count as a change of the current question.
        const QuietGrid quiet(this);
        MSFlexGrid1->setCol(col);
        MSFlexGrid1->setRow(1);
        MSFlexGrid1->sort(kind);
    });
}

// The editors are moved far to the left rather than hidden. The Enter handling of List1 depends on
// this, as it tells a parked list by its x position. After a stored Enter, EditCells is already
// empty, so nothing is given back.
void Formmain::HideTS()
{
    const int parked = ui::twipsToPx(-1000000);
    Text1->move(parked, Text1->y());
    List1->move(parked, List1->y());
    // An editor closed without Enter or a pick: the cells show the bank's values again.
    RestoreEditCells();
}

void Formmain::MSFlexGrid1_MouseDown(int button, int, int, int)
{
    ErrorScope::run(QStringLiteral("Private Sub MSFlexGrid1_MouseDown(Button, Shift, X, Y)") + kUnit, [&] {
        // Taken from the mouse position, so a press on the header gives row 0. EditRow stays the
        // anchor of the selection that OpenCellEditor reads on release.
        EditRow = SelGridRow = MSFlexGrid1->mouseRow();
        GridCol = MSFlexGrid1->mouseCol();
        CurRow = SelGridRow;
        // A left press on the header sorts and leaves the label and preview alone.
        if (button == 1 && SelGridRow == 0) {
            PaiXu(GridCol);
            return;
        }
        SetPageLabel(SelGridRow);
        RequestPreview();
    });
}

// Follows moves of the current cell that the code did not make itself. Even a change of column
// alone closes the editor, while the label and preview follow only a new question row.
void Formmain::MSFlexGrid1_RowColChange()
{
    if (m_quietGrid)
        return;
    HideTS();
    const int row = MSFlexGrid1->row();
    if (row != SelGridRow && row >= 1) {
        SelGridRow = row;
        SetPageLabel(row);
        RequestPreview();
    }
}

// An editor is placed over its cell only once, on opening, and would end up over a different cell
// after scrolling.
void Formmain::MSFlexGrid1_Scroll() { HideTS(); }

// Any button but the right one goes to OpenCellEditor, which returns at once outside edit mode.
// The right button selects the pressed row and opens the menu.
void Formmain::MSFlexGrid1_MouseUp(int button, int, int, int)
{
    if (button != 2) {
        OpenCellEditor();
        return;
    }
    ErrorScope::run(QStringLiteral("Private Sub MSFlexGrid1_MouseUp(Button, Shift, X, Y)") + kUnit, [&](ErrorScope& s) {
        // Selecting the row moves the current cell, which closes an open editor.
        s.step([&] { HideTS(); });
        s.step([&] {
            if (SelGridRow >= 1 && SelGridRow < MSFlexGrid1->rows()) {
                int last = SelGridRow;
                const QuietGrid quiet(this);
                SelRowS(*MSFlexGrid1, SelGridRow, last);
            }
        });
        // Offered only while a row of the paper is marked for replacement.
        s.step([&] { MT_THTM->setVisible(m_paper.ReplaceRow > 0); });
        // Not modal: the chosen item's handler runs from its own signal.
        s.step([&] { Fmenu->popup(QCursor::pos()); });
    });
}

void Formmain::mtShowAllCols_Click()
{
    // The flag decides, and the menu's tick is set from it, whatever the click did to the tick.
    m_showAllCols = !m_showAllCols;
    mtShowAllCols->setChecked(m_showAllCols);
    if (!m_showAllCols) {
        // Brings back the widths and hidden columns of the settings.
        ShowMFG();
        return;
    }
    for (int i = 0; i < TimuUserColumns && i < MSFlexGrid1->cols(); ++i)
        MSFlexGrid1->setColWidth(i, 900);
}

// ---------------------------------------------------------------- type filter and page selector

db::Query Formmain::FilteredQuery(const db::Query& query, const QString& type, const QString& orderBy)
{
    QString sql = query.sql;
    QString ownOrder;
    // An ORDER BY that the query brings itself (the paper centre's list) is kept at the end.
    static const QRegularExpression orderRe(QStringLiteral("\\s+order\\s+by\\s"),
                                            QRegularExpression::CaseInsensitiveOption);
    int at = -1;
    // Keeps the last match, so an ORDER BY earlier in the statement, as in a subquery, does not
    // split it. The match includes the blank before the words, so the cut part can be appended
    // again without a separator.
    for (auto it = orderRe.globalMatch(sql); it.hasNext();)
        at = it.next().capturedStart();
    if (at >= 0) {
        ownOrder = sql.mid(at);
        sql.truncate(at);
    }
    db::Query out(sql, query.values);
    // An empty type or 所有题型 means no filter.
    if (!type.isEmpty() && type != QStringLiteral("所有题型")) {
        static const QRegularExpression whereRe(QStringLiteral("\\swhere\\s"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch w = whereRe.match(sql);
        // The type compares as a node's value does (ValueCondition).
        const db::Query typeIs = db::textEquals(QStringLiteral("题型"), type);
        if (w.hasMatch()) {
            // The type binds every alternative of the condition.
            const int condAt = w.capturedEnd();
            // "where a=1 or b=2" becomes "where (a=1 or b=2) and" followed by the type condition.
            // Without the brackets, "and" would bind to b=2 alone and let in other types with a=1.
            out.sql = sql.left(condAt) + QLatin1Char('(') + sql.mid(condAt) + QStringLiteral(") and ") + typeIs.sql;
        } else {
            out.sql = sql + QStringLiteral(" where ") + typeIs.sql;
        }
        // Values are bound by position: the type condition stands after the query's own
        // conditions, so its values go last too.
        out.values.append(typeIs.values);
    }
    if (!ownOrder.isEmpty()) {
        // The query's own order wins, and orderBy is then not used.
        out.sql += ownOrder;
        return out;
    }
    return out.withOrderBy(orderBy);
}

// Each pick filters CurSQL rather than the statement of the list on show, so a new type replaces
// the one before instead of narrowing it. If the list cannot be opened, the grid is not refilled.
void Formmain::Combo1_Click()
{
    if (CurSQL.isEmpty())
        return;
    ErrorScope::run(QStringLiteral("Private Sub Combo1_Click()") + kUnit, [&](ErrorScope& s) {
        if (!s.step([&] { OpenList(FilteredQuery(CurSQL, Combo1->currentText(), m_bank.OrderBySQL)); }))
            return;
        s.step([&] { ShowRS(1, true); });
    });
}

void Formmain::Combo2_Click()
{
    // No selection has index -1 and gives page 0, which is turned away. The upper check matters
    // after deletions, which lower PageCount but leave the entries of this box as they were.
    const int page = Combo2->currentIndex() + 1;
    if (page < 1 || page > PageCount)
        return;
    // No recount, as that would empty and refill the box the page was just picked from.
    ShowRS(page, false);
}

} // namespace quor
