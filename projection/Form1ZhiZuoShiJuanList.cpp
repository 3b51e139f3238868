// The editor's question list and preview: choosing, showing, moving and deleting questions.
#include "projection/Form1ZhiZuoShiJuan.h"

#include "core/bank/MDLWord.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/ShowState.h"
#include "projection/wptPKG.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QMenu>

namespace quor::show {

// Keeps the grid, the two panes and the answer boxes on one current question, m_curRow. Row 0 of
// the grid is the header, column 0 holds the running number and column 5 the stored id; a row
// whose id reads 0 lives only in the list and belongs after the stored ones. A left click passes
// through gridMouseUp to SelectRow, which settles the current question with AskSaveCurrent before
// setCurrentRow shows the next one. Moving and deleting change DocCn as well as the grid, and
// since rows shift then, the current question is found again by its id.
int Form1ZhiZuoShiJuan::currentRow() const { return m_curRow; }

// Gives 0 for the header, for a row outside the grid and for a cell that holds no number, so
// callers can pass m_curRow unchecked and read 0 as "not stored".
qint64 Form1ZhiZuoShiJuan::rowId(int row) const
{
    if (row < 1 || row >= MSFlexGrid1->rows())
        return 0;
    return MSFlexGrid1->textMatrix(row, 5).trimmed().toLongLong();
}

// Formats the grid even after a failed read, since the rows it holds then are still shown.
void Form1ZhiZuoShiJuan::ShowTMXX()
{
    try {
        ReadDBEdit(*MSFlexGrid1);
    } catch (const Error& e) {
        ui::tellError(e);
    }
    ShowGrid();
}

// Covers the rows present at the time of the call, header included; relistWithUnsaved calls it
// again once it has added its rows.
void Form1ZhiZuoShiJuan::ShowGrid()
{
    for (int r = 0; r < MSFlexGrid1->rows(); ++r)
        MSFlexGrid1->setRowHeight(r, 300);
    for (int c = 0; c < MSFlexGrid1->cols(); ++c)
        MSFlexGrid1->setColAlignment(c, ui::FlexGrid::AlignLeftCenter);
}

void Form1ZhiZuoShiJuan::InitChoice()
{
    for (QCheckBox* box : Check1)
        box->setChecked(false);
}

// Letters are matched by position: an answer that yields "AC" ticks boxes 0 and 2. Call InitChoice
// first when the ticks must match the text exactly.
void Form1ZhiZuoShiJuan::SetDaAn(const QString& text)
{
    // Only ticks: boxes cleared before stay as they are.
    const QString letters = AnswerLetters(text);
    for (int k = 0; k < 4; ++k)
        if (letters.contains(QChar(u'A' + k)))
            Check1[k]->setChecked(true);
}

// The result is in box order whatever order the user ticked in: boxes 3 and 0 give "AD". This lets
// markShown's copy be compared as plain text.
QString Form1ZhiZuoShiJuan::TickedLetters() const
{
    QString letters;
    for (int k = 0; k < 4; ++k)
        if (Check1[k]->isChecked())
            letters += QChar(u'A' + k);
    return letters;
}

void Form1ZhiZuoShiJuan::clearPanes()
{
    for (office::DocPane* pane : {DocTi, DocDa}) {
        if (!pane)
            continue;
        // Each pane has its own try, so a failure in the first still lets the second be emptied.
        try {
            pane->document().setText(QString());
            pane->setModified(false);
        } catch (const Error&) {
        }
    }
}

// Records the state that was just shown. The boxes must be set before the call, because boxesShown
// is read from them and not from text; with panes false the modified marks of the panes stay as
// they are.
void Form1ZhiZuoShiJuan::markShown(AnswerSource from, const QString& text, bool panes)
{
    answerShownFrom = from;
    answerShownText = text;
    boxesShown = TickedLetters();
    if (!panes)
        return;
    for (office::DocPane* pane : {DocTi, DocDa}) {
        if (!pane)
            continue;
        try {
            pane->setModified(false);
        } catch (const Error&) {
        }
    }
}

// Returns false before the boxes, the media indicators or the shown state are touched, so the
// caller decides what to show instead; showRowQuestion then empties everything.
bool Form1ZhiZuoShiJuan::ShowQuestion(qint64 id)
{
    if (!documentOpen() || id <= 0)
        return false;
    ShownQuestion shown;
    try {
        // The panes are filled only as a pair. With either one absent, both documents are passed
        // as null and just the answer and media data come back.
        if (DocTi && DocDa) {
            office::WordDoc ti = DocTi->document();
            office::WordDoc da = DocDa->document();
            shown = ShowQuestionInto(*DocCn, id, &ti, &da);
        } else {
            shown = ShowQuestionInto(*DocCn, id, nullptr, nullptr);
        }
    } catch (const office::OfficeGone&) {
        // The office's end says what was lost (HeldEdits), and officeEnded shows the question again.
        return false;
    } catch (const Error& e) {
        ui::tellError(e);
        return false;
    }
    if (!shown.found)
        return false;
    // Where the view stands is no reason to fail showing the question.
    for (office::DocPane* pane : {DocTi, DocDa}) {
        try {
            if (pane)
                pane->showStart();
        } catch (const Error&) {
        }
    }
    // SetDaAn only adds ticks, so the boxes are cleared first; markShown comes last because it
    // reads the finished boxes.
    InitChoice();
    SetDaAn(shown.answerText);
    ShowMediaState(shown.media);
    markShown(shown.answerFrom, shown.answerText);
    return true;
}

// Makes row the current question and shows it; a row that lives only in the list shows empty panes.
void Form1ZhiZuoShiJuan::setCurrentRow(int row)
{
    int last = row;
    SelRowS(*MSFlexGrid1, row, last);
    m_curRow = row;
    const qint64 id = rowId(row);
    // CurID becomes 0 for a row of the list only, while CurXH still takes the number from column
    // 0.
    CurID = id;
    CurXH = MSFlexGrid1->textMatrix(row, 0).trimmed().toInt();
    setMediaCaptions(CurXH);
    setWindowTitle(ShowTitle + QStringLiteral(" - ") + DocPath + QStringLiteral("   第 %1 题").arg(CurXH));
    showRowQuestion(id);
}

// Falls back to the empty state both for a row without an id and for a stored question that could
// not be shown, so the panes never keep the text of the question before.
void Form1ZhiZuoShiJuan::showRowQuestion(qint64 id)
{
    if (id > 0 && ShowQuestion(id))
        return;
    clearPanes();
    InitChoice();
    ShowMediaState({});
    markShown(AnswerSource::Empty, QString());
}

void Form1ZhiZuoShiJuan::SelectRow(int row)
{
    if (!documentOpen() || row < 1 || row >= MSFlexGrid1->rows())
        return;
    // Choosing the current row again only restores the highlight: nothing is asked, stored or
    // loaded, and edits in the panes stay.
    if (row == m_curRow) {
        int last = row;
        SelRowS(*MSFlexGrid1, row, last);
        return;
    }
    // Storing the current question may reorder the list: the chosen row is found again afterwards.
    const qint64 targetId = rowId(row);
    // A row without an id can only be found again by its place among its like. The current row is
    // left out because saving may give it an id. With rows 3 to 5 unsaved, 3 current and 5 chosen,
    // only row 4 counts, so the value is 1.
    int unsavedBefore = 0;
    for (int r = 1; r < row; ++r)
        if (rowId(r) == 0 && r != m_curRow)
            ++unsavedBefore;
    if (!AskSaveCurrent()) {
        // Stay on the question that was not left.
        int last = m_curRow;
        SelRowS(*MSFlexGrid1, m_curRow, last);
        return;
    }
    setCurrentRow(findRow(targetId, unsavedBefore));
}

// Looks for the id when there is one, else for the unsaved row with unsavedBefore others ahead of
// it. If neither is found, the current row is the answer, held to the last row of the grid.
int Form1ZhiZuoShiJuan::findRow(qint64 id, int unsavedBefore) const
{
    int unsaved = 0;
    for (int r = 1; r < MSFlexGrid1->rows(); ++r) {
        const qint64 rid = rowId(r);
        if (id > 0 && rid == id)
            return r;
        // The counter moves only when the tests before it hold, so stored rows and the current row
        // do not count. With unsavedBefore 1, the first match raises it to 1 and the second is
        // returned.
        if (id <= 0 && rid == 0 && r != m_curRow && unsaved++ == unsavedBefore)
            return r;
    }
    return std::min(m_curRow, MSFlexGrid1->rows() - 1);
}

void Form1ZhiZuoShiJuan::gridMouseUp(Qt::MouseButton button, int row)
{
    if (button == Qt::RightButton) {
        // The right-clicked row is kept for mtDelSel_Click, which uses it as one end of the range
        // to delete; 0 stands for a click outside the question rows.
        popupRow = row >= 1 && row < MSFlexGrid1->rows() ? row : 0;
        if (popupMenu)
            popupMenu(mtt);
        else
            mtt->popup(QCursor::pos());
        return;
    }
    if (row >= 1)
        SelectRow(row);
}

void Form1ZhiZuoShiJuan::UpdateXuHao()
{
    for (int i = 1; i < MSFlexGrid1->rows(); ++i)
        MSFlexGrid1->setTextMatrix(i, 0, QString::number(i));
}

// Gives the number of the last row with an id, which equals the count of stored questions as long
// as the unsaved rows come after them.
int Form1ZhiZuoShiJuan::storedRowCount() const
{
    int n = 0;
    for (int r = 1; r < MSFlexGrid1->rows(); ++r)
        if (rowId(r) > 0)
            n = r;
    return n;
}

// Moves the selected block by one row in the grid, then stores the resulting order. A step of +1
// goes towards the top and -1 towards the bottom, as the limits below show.
void Form1ZhiZuoShiJuan::moveRows(int step)
{
    if (!documentOpen() || DocReadOnly)
        return;
    int first = MSFlexGrid1->row();
    int last = MSFlexGrid1->rowSel();
    if (first > last)
        std::swap(first, last);
    // Stored questions only: rows that live only in the list stay last.
    const int stored = storedRowCount();
    // With 5 stored rows, a block 2 to 3 may go either way, 1 to 2 only down and 4 to 5 only up.
    if (first < 1 || last > stored || (step < 0 && last >= stored) || (step > 0 && first <= 1))
        return;
    const qint64 currentId = rowId(m_curRow);
    int a = first, b = last;
    MoveMFGData(*MSFlexGrid1, a, b, step);
    // The whole stored order is handed over, not just the moved block, so it is read from the grid
    // after the move.
    QList<qint64> ids;
    for (int r = 1; r <= stored; ++r)
        ids << rowId(r);
    try {
        DocCn->setOrder(ids);
    } catch (const Error& e) {
        ui::tellError(e);
        // The list shows what is stored.
        reloadKeepingUnsaved(currentId);
        return;
    }
    UpdateXuHao();
    // The current question keeps its panes and only its row number follows the move. An unsaved
    // current row has id 0 and stays where it was.
    for (int r = 1; r <= stored; ++r)
        if (currentId > 0 && rowId(r) == currentId)
            m_curRow = r;
    CurXH = MSFlexGrid1->textMatrix(m_curRow, 0).toInt();
    setMediaCaptions(CurXH);
    setWindowTitle(ShowTitle + QStringLiteral(" - ") + DocPath + QStringLiteral("   第 %1 题").arg(CurXH));
}

void Form1ZhiZuoShiJuan::Command6_Click() { moveRows(+1); }
void Form1ZhiZuoShiJuan::Command7_Click() { moveRows(-1); }

// Rereads the stored questions and appends empty, numbered rows for the unsaved ones. With 3
// stored and 2 unsaved the grid gets 6 rows, header included, and the new ones are numbered 4 and
// 5. Returns the stored count, so the caller knows where the unsaved rows begin.
int Form1ZhiZuoShiJuan::relistWithUnsaved(int unsaved)
{
    ShowTMXX();
    const int stored = MSFlexGrid1->rows() - 1;
    MSFlexGrid1->setRows(stored + 1 + unsaved);
    for (int k = 1; k <= unsaved; ++k)
        MSFlexGrid1->setTextMatrix(stored + k, 0, QString::number(stored + k));
    ShowGrid();
    return stored;
}

void Form1ZhiZuoShiJuan::reloadKeepingUnsaved(qint64 currentId)
{
    // A current row just stored (currentId set, no id in the list yet) is no longer one of the list's own.
    int unsaved = 0;
    for (int r = 1; r < MSFlexGrid1->rows(); ++r)
        if (rowId(r) == 0 && !(r == m_curRow && currentId > 0))
            ++unsaved;
    // Read before the relist, which replaces the rows that m_curRow refers to.
    const bool currentUnsaved = rowId(m_curRow) == 0;
    const int stored = relistWithUnsaved(unsaved);
    int row = 0;
    for (int r = 1; r <= stored; ++r)
        if (currentId > 0 && rowId(r) == currentId)
            row = r;
    // An unsaved current question has no id to search by, so it takes the last row: 4 stored and 2
    // unsaved give row 6.
    if (row == 0 && currentUnsaved && unsaved > 0)
        row = stored + unsaved;
    if (row == 0) {
        if (MSFlexGrid1->rows() < 2)
            placeholderRow();
        else
            setCurrentRow(1);
        return;
    }
    // Only the highlight, number and title are renewed here. The panes are not loaded again, so
    // what is being edited in them survives.
    m_curRow = row;
    int last = row;
    SelRowS(*MSFlexGrid1, row, last);
    CurXH = MSFlexGrid1->textMatrix(row, 0).toInt();
    setMediaCaptions(CurXH);
    setWindowTitle(ShowTitle + QStringLiteral(" - ") + DocPath + QStringLiteral("   第 %1 题").arg(CurXH));
}

void Form1ZhiZuoShiJuan::mtDelSel_Click()
{
    if (!documentOpen() || DocReadOnly)
        return;
    int first = MSFlexGrid1->row();
    int last = popupRow;
    if (first > last)
        std::swap(first, last);
    if (first < 1)
        first = 1;
    last = std::min(last, MSFlexGrid1->rows() - 1);
    if (last < first)
        return;
    // The current question is left unless it goes with the others: asked about first.
    const bool currentGoes = m_curRow >= first && m_curRow <= last;
    if (!currentGoes && !AskSaveCurrent())
        return;
    if (ui::MsgBox(kDeleteConfirm + QString::number(first) + QStringLiteral(" - ") + QString::number(last),
                   ui::Buttons::OkCancel, ui::Icon::None, kDeleteTitle)
        != ui::Answer::Ok)
        return;
    // Only stored rows have something to delete in the document; a range of unsaved rows leaves
    // this list empty and the document untouched.
    QList<qint64> ids;
    for (int r = first; r <= last; ++r)
        if (rowId(r) > 0)
            ids << rowId(r);
    // The document comes first: if it refuses, the grid still shows every row.
    try {
        if (!ids.isEmpty())
            DocCn->deleteQuestions(ids);
    } catch (const Error& e) {
        ui::tellError(e);
        return;
    }
    // Rows of the list only: they go from the list alone, the rows after them move up.
    for (int r = last; r >= first; --r)
        if (MSFlexGrid1->rows() > 2)
            MSFlexGrid1->removeItem(r);
        else
            MSFlexGrid1->setRows(1);
    int unsaved = 0;
    for (int r = 1; r < MSFlexGrid1->rows(); ++r)
        if (rowId(r) == 0)
            ++unsaved;
    relistWithUnsaved(unsaved);
    const int rows = MSFlexGrid1->rows() - 1;
    if (rows < 1) {
        placeholderRow();
        setWindowTitle(ShowTitle + QStringLiteral(" - ") + DocPath);
        return;
    }
    if (currentGoes) {
        // What was shown is gone: the row now at the first deleted place (or the last row) is current.
        m_curRow = 0;
        // Deleting rows 4 to 5 of 5 leaves 3 rows, so min(4, 3) makes row 3 current; deleting 2 to
        // 3 makes the former row 4, now row 2, current.
        setCurrentRow(std::min(first, rows));
    } else {
        // The kept question may have moved up, so it is found by id and not by its old row.
        const qint64 keep = CurID;
        int row = 0;
        for (int r = 1; r <= rows; ++r)
            if (keep > 0 && rowId(r) == keep)
                row = r;
        setCurrentRow(row > 0 ? row : std::min(first, rows));
    }
}

void Form1ZhiZuoShiJuan::MshowDOcMenu_Click()
{
    // The action flips its own tick; the bars follow it.
    const bool on = MshowDOcMenu->isChecked();
    SetWordBars(DocTi, on);
    SetWordBars(DocDa, on);
}

} // namespace quor::show
