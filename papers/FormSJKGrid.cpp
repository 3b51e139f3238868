// The grid: sorting by a caption click, the row handling that moves the view, the popup menu and the
// in-cell editors whose committed edits are stored into the bank.
#include "papers/FormSJK.h"

#include "core/bank/MdlTiMu.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QCursor>
#include <QLineEdit>
#include <QListWidget>

namespace quor {

using ui::ErrorScope;
using ui::FlexGrid;

namespace {

// Turns mouse and cell movement in the grid into a current paper, a sort or an edit. A press notes
// DownRow and the release sets ClickRow and ClickCol, from which the label, the paper view, the
// popup commands and the editor then work. An open editor writes its text into the edited rows at
// once, but the bank gets it in CommitEdit, on Enter or a list pick. Until then CloseEditors(true)
// can put the old texts back, so a sort, a scroll or a move to another row drops an uncommitted
// edit.
const QString kUnit = QStringLiteral("/FormSJK");
// The editors are put out of sight by moving them far to the left; at 15 twips a pixel this is x =
// -66666.
constexpr int kParked = -1000000 / ui::TwipsPerPixel;
constexpr int kListMinTwips = 2800;

} // namespace

void FormSJK::WireGrid()
{
    connect(MSFlexGrid1, &FlexGrid::mouseDown, this, [this](int b, int, int, int) { MSFlexGrid1_MouseDown(b); });
    connect(MSFlexGrid1, &FlexGrid::mouseUp, this, [this](int b, int, int, int) { MSFlexGrid1_MouseUP(b); });
    // A bar drag whose release was missed ends here, once the mouse moves over the grid.
    connect(MSFlexGrid1, &FlexGrid::mouseMove, this, [this](int, int, int, int) { DragW = false; });
    connect(MSFlexGrid1, &FlexGrid::click, this, [this] { MSFlexGrid1_Click(); });
    connect(MSFlexGrid1, &FlexGrid::dblClick, this, [this] { MSFlexGrid1_DblClick(); });
    connect(MSFlexGrid1, &FlexGrid::rowColChange, this, [this] { MSFlexGrid1_RowColChange(); });
    connect(MSFlexGrid1, &FlexGrid::scroll, this, [this] { MSFlexGrid1_Scroll(); });
    Text1->move(kParked, 0);
    List1->move(kParked, 0);
}

void FormSJK::PaiXu(int col, const QString& mark)
{
    const bool up = mark == QStringLiteral("↑");
    if (!up && mark != QStringLiteral("↓"))
        return;
    if (col < 0 || col >= MSFlexGrid1->cols() || MSFlexGrid1->rows() < 2)
        return;
    // The editor remembers row numbers, so it must give its texts back before the sort moves other
    // papers into those rows.
    CloseEditors(true);
    // Column 0 holds numbers; the other columns mix numbers and text (1, 2 and 7 hold text).
    const FlexGrid::SortKind kind = col == 0 ? (up ? FlexGrid::SortNumericAscending : FlexGrid::SortNumericDescending)
                                             : (up ? FlexGrid::SortGenericAscending : FlexGrid::SortGenericDescending);
    const qint64 shown = PaperOfRow(ClickRow);
    // A rowColChange raised by the moves below must not change ClickRow or load another paper.
    m_inCode = true;
    MSFlexGrid1->setRow(1);
    MSFlexGrid1->setCol(col);
    MSFlexGrid1->sort(kind);
    ShowGrid(); // heights stay in place while rows move
    m_inCode = false;
    // ClickRow is a position, so it is pointed at the row where its paper landed.
    if (shown > 0) {
        const int r = RowOfPaper(shown);
        if (r > 0)
            ClickRow = r;
    }
}

void FormSJK::MSFlexGrid1_MouseDown(int)
{
    DownRow = MSFlexGrid1->mouseRow();
}

void FormSJK::MSFlexGrid1_MouseUP(int button)
{
    DragW = false;
    ClickRow = MSFlexGrid1->mouseRow();
    ClickCol = MSFlexGrid1->mouseCol();
    const int rows = MSFlexGrid1->rows();
    if (button == 2) {
        int last = ClickRow;
        // The right button moves ClickRow and the selection for the popup's commands, without
        // loading the paper or opening an editor.
        if (ClickRow > 0 && ClickRow < rows) {
            m_inCode = true;
            SelRowS(*MSFlexGrid1, ClickRow, last);
            m_inCode = false;
        }
        if (popupMenu)
            popupMenu(QCursor::pos());
        return;
    }
    if (ClickRow <= 0 || ClickRow >= rows || ClickCol >= MSFlexGrid1->cols())
        return;
    TiShiXX(ClickRow);
    XianShiTi();
    // Must come before OpenEditor, which overwrites the rows and backups needed to undo an
    // unfinished edit.
    CloseEditors(true);
    if (!papers::SjkColumnEditable(ClickCol))
        return;
    OpenEditor();
}

void FormSJK::MSFlexGrid1_Click()
{
    if (ClickRow == 0)
        PaiXu(ClickCol, QStringLiteral("↑"));
}

void FormSJK::MSFlexGrid1_DblClick()
{
    if (ClickRow == 0)
        PaiXu(ClickCol, QStringLiteral("↓"));
}

void FormSJK::MSFlexGrid1_RowColChange()
{
    if (m_inCode)
        return;
    CloseEditors(true);
    const int row = MSFlexGrid1->row();
    if (row <= 0 || row >= MSFlexGrid1->rows())
        return;
    // The row the user moved to is the row the commands act on, and the view follows it.
    ClickRow = row;
    TiShiXX(row);
    XianShiTi();
}

void FormSJK::MSFlexGrid1_Scroll()
{
    CloseEditors(true);
}

void FormSJK::OpenEditor()
{
    m_editCol = ClickCol;
    m_editRows.clear();
    m_editBackup.clear();
    m_markBackup.clear();
    // The edit covers the rows dragged over, in either direction: pressed on row 5 and released on
    // row 3, it takes 5, 4 and 3. A press on the heading leaves just ClickRow. Hidden rows are
    // passed over.
    const int from = DownRow > 0 && DownRow < MSFlexGrid1->rows() ? DownRow : ClickRow;
    const int step = from <= ClickRow ? 1 : -1;
    for (int r = from;; r += step) {
        if (RowVisible(r)) {
            m_editRows << r;
            m_editBackup << MSFlexGrid1->textMatrix(r, m_editCol);
            m_markBackup << MSFlexGrid1->textMatrix(r, papers::kSjkMarkCol);
        }
        if (r == ClickRow)
            break;
    }
    ShowTextInMFG(Text1, *MSFlexGrid1, ClickRow, ClickCol);
    // Set after the box is placed, so a text change raised while placing it finds the editor
    // closed and FollowEditor writes nothing.
    m_editorOpen = true;
    if (!papers::SjkColumnHasList(ClickCol))
        return;
    List1->clear();
    QStringList items;
    // The list is chosen by column 2 of the clicked row, even when several rows are being edited.
    const QString chapter = MSFlexGrid1->textMatrix(ClickRow, 2);
    if (!ErrorScope::run(QStringLiteral("Private Sub MSFlexGrid1_MouseUp()") + kUnit,
                         [&] { items = papers::SjkPickList(m_bank, ClickCol, chapter); }))
        return;
    List1->addItems(items);
    PlaceList();
}

void FormSJK::PlaceList()
{
    // With no entries, or a single blank one, there is nothing to pick and the list stays out of
    // sight.
    if (List1->count() == 0 || (List1->count() < 2 && List1->item(0)->text().isEmpty())) {
        List1->move(kParked, List1->y());
        return;
    }
    const int width = std::max(Text1->width(), ui::twipsToPx(kListMinTwips));
    List1->resize(width, List1->height());
    int top = Text1->y() + Text1->height();
    // A list that would pass the window's bottom goes above the box: box at 500, 20 high, list 100
    // high, window 600 high gives 400 instead of 520.
    if (top + List1->height() > height())
        top = Text1->y() - List1->height();
    List1->move(Text1->x(), top);
    List1->raise();
    List1->show();
}

void FormSJK::FollowEditor(const QString& text)
{
    if (!m_editorOpen)
        return;
    for (const int r : std::as_const(m_editRows)) {
        MSFlexGrid1->setTextMatrix(r, m_editCol, text);
        MSFlexGrid1->setTextMatrix(r, papers::kSjkMarkCol, QStringLiteral("1"));
    }
}

void FormSJK::Text1_Edited()
{
    FollowEditor(Text1->text());
}

void FormSJK::Text1_Enter()
{
    if (!m_editorOpen)
        return;
    FollowEditor(Text1->text());
    CommitEdit();
    CloseEditors(true);
}

void FormSJK::List1_Click(int index)
{
    if (!m_editorOpen || index < 0 || index >= List1->count())
        return;
    List1->move(kParked, List1->y());
    Text1->setText(List1->item(index)->text());
    FollowEditor(Text1->text());
    // The editor stays open after a pick; CommitEdit has renewed the backups, so closing it later
    // keeps the stored text.
    CommitEdit();
}

void FormSJK::CommitEdit()
{
    // Built in the order of m_editRows, because the stored texts are matched back to the rows by
    // position.
    QList<qint64> ids;
    for (const int r : std::as_const(m_editRows))
        ids << PaperOfRow(r);
    std::optional<QStringList> stored;
    bool ran = false;
    ErrorScope::run(QStringLiteral("Private Sub SaveEditCell()") + kUnit, [&] {
        stored = papers::StoreSjkEdit(m_bank, ids, m_editCol, Text1->text());
        ran = true;
    });
    if (ran && !stored)
        ui::MsgBox(kBadDate);
    // A store that threw leaves ran false; one that refused the text returns no list. Both undo
    // the cells, and only the second gives the date message.
    if (!ran || !stored) {
        // Nothing was stored: the cells show what the bank holds.
        for (int i = 0; i < m_editRows.size(); ++i) {
            MSFlexGrid1->setTextMatrix(m_editRows[i], m_editCol, m_editBackup[i]);
            MSFlexGrid1->setTextMatrix(m_editRows[i], papers::kSjkMarkCol, m_markBackup[i]);
        }
        return;
    }
    for (int i = 0; i < m_editRows.size(); ++i) {
        MSFlexGrid1->setTextMatrix(m_editRows[i], m_editCol, stored->value(i));
        MSFlexGrid1->setTextMatrix(m_editRows[i], papers::kSjkMarkCol, QStringLiteral("1"));
        // The stored text becomes the new backup. Otherwise the CloseEditors(true) that follows in
        // Text1_Enter would show the old text over a stored edit.
        m_editBackup[i] = stored->value(i);
        m_markBackup[i] = QStringLiteral("1");
    }
}

void FormSJK::CloseEditors(bool restore)
{
    if (m_editorOpen && restore) {
        for (int i = 0; i < m_editRows.size(); ++i) {
            // The grid may have shrunk since the editor opened, so rows past its end are skipped.
            if (m_editRows[i] >= MSFlexGrid1->rows())
                continue;
            MSFlexGrid1->setTextMatrix(m_editRows[i], m_editCol, m_editBackup[i]);
            MSFlexGrid1->setTextMatrix(m_editRows[i], papers::kSjkMarkCol, m_markBackup[i]);
        }
    }
    m_editorOpen = false;
    m_editRows.clear();
    if (Text1)
        Text1->move(kParked, Text1->y());
    if (List1)
        List1->move(kParked, List1->y());
}

} // namespace quor
