/*
 * Keeps a grid's texts, formats and row data in its own row storage and shows them through a Qt
 * table view, whose header stands for the one possible fixed row. Grid rows count that header and
 * view rows do not, so the two differ by m_fixedRows wherever they meet. The model reports counts
 * and header contents, while the delegate paints straight from the storage. Current cell and
 * selection are the grid's own: mouse events come through an event filter, keys through the view,
 * and both end in setCurrent, which stores, repaints and signals. Structural changes then clamp
 * the current cell.
 */
#include "platform/ui/FlexGrid.h"

#include "platform/os/Error.h"
#include "platform/ui/Twips.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <unicode/coll.h>
#include <unicode/unistr.h>

namespace quor::ui {

namespace {

// A text that is a number as a whole (blanks around it allowed).
bool wholeNumber(const QString& s, double* value)
{
    // The value is written on success alone, so a caller's default survives a text that is no
    // number.
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

// The number a text begins with; 0 when it begins with none.
double leadingNumber(const QString& s)
{
    // Reads as far as the number goes: "12.5kg" gives 12.5, "-3 pcs" gives -3 and "abc" gives 0.
    static const QRegularExpression re(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    const auto m = re.match(s);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

Qt::Alignment qtAlignment(int code, const QString& text)
{
    // Codes outside 0 to 8 mean general alignment: whole numbers go right and other text left,
    // both centred vertically.
    if (code < 0 || code > 8) {
        const bool number = !text.isEmpty() && wholeNumber(text, nullptr);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    static const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // Codes run down first, then across: 5 gives 5 / 3 = 1 and 5 % 3 = 2, so centred horizontally
    // and at the bottom; 7 gives right and centred vertically.
    return h[code / 3] | v[code % 3];
}

int vbButtons(Qt::MouseButtons b)
{
    // One bit for each button, so left and right held together give 3.
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int vbShift(Qt::KeyboardModifiers m)
{
    // Bits again: Shift with Alt gives 1 + 4 = 5.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// Unscoped, so that a kind passes as the plain int emitMouse takes.
enum MouseKind { Down, Move, Up };

} // namespace

// Data rows of the grid (the header row is the view's horizontal header).
class FlexGridModel : public QAbstractTableModel {
public:
    explicit FlexGridModel(FlexGrid* g) : QAbstractTableModel(g), grid(g) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Five stored rows with one fixed give 4 view rows. The lower bound of 0 covers the time
        // in the constructor when no row is stored yet but a fixed row is already counted.
        return parent.isValid() ? 0 : std::max(0, int(grid->m_cells.size()) - grid->m_fixedRows);
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : grid->m_cols; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The view asks with its own row number, so the fixed row is added before the storage is
        // read. Colours and alignment are not answered here, because the delegate takes them from
        // the grid itself.
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return grid->m_cells[index.row() + grid->m_fixedRows].text[index.column()];
        if (role == Qt::ToolTipRole && !grid->m_toolTip.isEmpty())
            return grid->m_toolTip;
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // The header shows stored row 0. Without a fixed row that row is data and must not appear
        // here as well.
        if (o != Qt::Horizontal || grid->m_fixedRows == 0 || grid->m_cells.empty() || section < 0
            || section >= grid->m_cols)
            return {};
        const QString& t = grid->m_cells[0].text[section];
        const FlexGrid::Format* f = grid->formatAt(0, section);
        switch (role) {
        case Qt::DisplayRole: return t;
        case Qt::TextAlignmentRole: return int(qtAlignment(grid->alignmentAt(0, section), t));
        // An empty variant leaves the choice to the header's own style, so a colour that was never
        // set must not be returned as a colour.
        case Qt::ForegroundRole: return f && f->fore.isValid() ? QVariant(f->fore) : QVariant();
        case Qt::BackgroundRole: return f && f->back.isValid() ? QVariant(f->back) : QVariant();
        case Qt::DecorationRole: return f && !f->picture.isNull() ? QVariant(f->picture) : QVariant();
        case Qt::ToolTipRole: return grid->m_toolTip.isEmpty() ? QVariant() : QVariant(grid->m_toolTip);
        default: return {};
        }
    }
    // Row and column counts change through these, so the view keeps its section sizes.
    using QAbstractTableModel::beginInsertColumns;
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveColumns;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertColumns;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveColumns;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;

    FlexGrid* grid;
};

// Paints cells straight from the grid's storage: text, colours, picture, selection, current cell.
class FlexGridDelegate : public QAbstractItemDelegate {
public:
    explicit FlexGridDelegate(FlexGrid* g) : QAbstractItemDelegate(g), grid(g) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        // From here on r is a grid row, as the storage, the current cell and the selection count
        // it.
        const int r = index.row() + grid->m_fixedRows;
        const int c = index.column();
        const QString text = FlexGrid::displayText(grid->m_cells[r].text[c]);
        const FlexGrid::Format* f = grid->formatAt(r, c);
        const QPalette& pal = opt.palette;
        const bool fixed = c < grid->m_fixedCols;
        const bool current = r == grid->m_row && c == grid->m_col;
        // Fixed columns are never highlighted. In free selection the current cell keeps its normal
        // colours and is told apart by the dotted frame below; in the row and column modes it is
        // highlighted with the rest.
        const bool highlight = !fixed && grid->isSelected(r, c)
                            && (!current || grid->m_selectionMode != FlexGrid::SelectionFree);
        QColor back = fixed ? pal.color(QPalette::Button) : pal.color(QPalette::Base);
        QColor fore = pal.color(QPalette::Text);
        if (f && f->back.isValid())
            back = f->back;
        if (f && f->fore.isValid())
            fore = f->fore;
        // Comes after the cell's own colours so that a selection stays visible on coloured cells.
        // The Active group keeps it looking the same when the window is not the active one.
        if (highlight) {
            back = pal.color(QPalette::Active, QPalette::Highlight);
            fore = pal.color(QPalette::Active, QPalette::HighlightedText);
        }
        p->fillRect(opt.rect, back);
        QRect area = opt.rect.adjusted(2, 0, -2, 0);
        // The picture sits at the left edge, centred in height, and the text is drawn afterwards
        // over the same area, so it is not moved aside for the picture.
        if (f && !f->picture.isNull()) {
            const QPixmap& pic = f->picture;
            const int y = area.top() + (area.height() - pic.height()) / 2;
            p->drawPixmap(area.left(), y, pic);
        }
        if (!text.isEmpty()) {
            int flags = int(qtAlignment(grid->alignmentAt(r, c), text));
            if (grid->m_wordWrap)
                flags |= Qt::TextWordWrap;
            p->setPen(fore);
            p->drawText(area, flags, text);
        }
        if (current && !fixed) {
            QPen pen(pal.color(QPalette::Text));
            pen.setStyle(Qt::DotLine);
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            // A one-pixel outline covers one pixel more than the rectangle's width and height,
            // hence the -1 to stay inside the cell.
            p->drawRect(opt.rect.adjusted(0, 0, -1, -1));
        }
    }
    // Gives no size of its own: row heights and column widths are set on the header sections.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {}; }
    FlexGrid* grid;
};

// Hands keys to the grid instead of the table view's own navigation, and makes updateGeometries
// public so that the grid can force a layout.
class FlexGridView : public QTableView {
public:
    explicit FlexGridView(FlexGrid* g) : QTableView(g), grid(g) {}
    using QTableView::updateGeometries;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // A key the grid does not use goes to QWidget's handler and not QTableView's, which would
        // move Qt's own current index or search by typed letters.
        if (grid->navigate(e->key(), e->modifiers()))
            e->accept();
        else
            QWidget::keyPressEvent(e); // goes on to the window
    }

private:
    FlexGrid* grid;
};

FlexGrid::FlexGrid(QWidget* parent) : QFrame(parent)
{
    m_model = new FlexGridModel(this);
    m_view = new FlexGridView(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_view);
    setFocusProxy(m_view);

    m_view->setModel(m_model);
    m_view->setItemDelegate(new FlexGridDelegate(this));
    // Qt's selection is switched off because the grid keeps its own, which the delegate paints.
    // Leaving both on would give two selections that disagree.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTabKeyNavigation(false);
    m_view->setWordWrap(false);
    // With scrolling by item a scroll bar's value counts rows or columns, not pixels; setTopRow
    // and setLeftCol depend on that.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    m_view->setCornerButtonEnabled(false);
    m_view->verticalHeader()->hide();
    // Without this a minimum section size would keep small row heights from being applied as
    // asked.
    m_view->verticalHeader()->setMinimumSectionSize(0);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* h = m_view->horizontalHeader();
    h->setMinimumSectionSize(0);
    h->setSectionsClickable(false);
    h->setHighlightSections(false);
    h->setStretchLastSection(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setDefaultSectionSize(twipsToPx(960));
    // Tracking delivers moves with no button held, which mouseMove reports too. Both viewports
    // need it, since header and cells are separate widgets.
    m_view->viewport()->setMouseTracking(true);
    h->viewport()->setMouseTracking(true);
    m_view->viewport()->installEventFilter(this);
    h->viewport()->installEventFilter(this);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &FlexGrid::scroll);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FlexGrid::scroll);

    m_view->verticalHeader()->setDefaultSectionSize(defaultRowPx());
    // Columns come before rows, so that the new rows get their texts at the right width.
    setCols(2);
    setRows(2);
    m_row = m_rowSel = m_fixedRows; // the first data cell is current
    m_col = m_colSel = 0;
    layoutHeader();
}

FlexGrid::~FlexGrid()
{
    // The filter reads the view, whose viewports still send events while it is destroyed.
    m_view->viewport()->removeEventFilter(this);
    m_view->horizontalHeader()->viewport()->removeEventFilter(this);
    // The view and the model read the cells: they go before the cells do.
    delete m_view;
    // The view goes first because it still refers to the model. Left to the QObject base, both
    // would be deleted only after the grid's members were gone.
    delete m_model;
}

QTableView* FlexGrid::view() const { return m_view; }

// One text line plus 4 pixels, at least 16: a font 17 pixels high gives 21, one of 10 gives 16.
int FlexGrid::defaultRowPx() const { return std::max(16, fontMetrics().height() + 4); }

void FlexGrid::changeEvent(QEvent* e)
{
    QFrame::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        m_view->verticalHeader()->setDefaultSectionSize(defaultRowPx());
        layoutHeader();
    }
}

// ---- counts ---------------------------------------------------------------------------------

int FlexGrid::rows() const { return int(m_cells.size()); }
int FlexGrid::cols() const { return m_cols; }

void FlexGrid::setRows(int n)
{
    // The fixed row cannot be cut away, and with no fixed row this still refuses negative counts.
    if (n < m_fixedRows)
        throw Error(QStringLiteral("无效的行数：%1").arg(n));
    const int old = rows();
    if (n == old)
        return;
    const int f = m_fixedRows;
    if (n > old) {
        // The model is told only when data rows change, as Qt needs a range that is not empty.
        // With one fixed row, growing from 0 to 1 adds just the header; growing from 2 to 5
        // inserts view rows 1 to 3.
        const bool inModel = n - f > std::max(0, old - f);
        if (inModel)
            m_model->beginInsertRows({}, std::max(0, old - f), n - f - 1);
        m_cells.resize(n);
        // A row's texts must always match m_cols, because painting and reading index them without
        // a further check. Formats stay empty until a cell is given one.
        for (int r = old; r < n; ++r)
            m_cells[r].text.resize(m_cols);
        // -1 marks a height never set, which is different from 0, a hidden row.
        m_rowTwips.resize(n, -1);
        if (inModel)
            m_model->endInsertRows();
    } else {
        // The mirror of the growing case: from 5 rows to 2 with one fixed, view rows 1 to 3 are
        // removed. Texts, formats and row data of the cut rows are lost.
        const bool inModel = old - f > std::max(0, n - f);
        if (inModel)
            m_model->beginRemoveRows({}, std::max(0, n - f), old - f - 1);
        m_cells.resize(n);
        m_rowTwips.resize(n);
        if (inModel)
            m_model->endRemoveRows();
    }
    // The current cell may have been in a removed row; moving it back can raise rowColChange and
    // selChange.
    clampCurrent();
    mergeChanged();
}

void FlexGrid::setCols(int n)
{
    if (n < m_fixedCols || n < 0)
        throw Error(QStringLiteral("无效的列数：%1").arg(n));
    const int old = m_cols;
    if (n == old)
        return;
    // Columns are added and removed at the right end only, so those that remain keep their texts,
    // formats and widths.
    if (n > old)
        m_model->beginInsertColumns({}, old, n - 1);
    else
        m_model->beginRemoveColumns({}, n, old - 1);
    // Must change between the begin and end calls, because columnCount reads it and Qt compares
    // the model before and after.
    m_cols = n;
    for (Row& row : m_cells) {
        row.text.resize(n);
        // A row's formats are either absent or as many as the columns. formatAt relies on this
        // when it indexes them.
        if (!row.format.empty())
            row.format.resize(n);
    }
    m_colTwips.resize(n, -1);
    m_colAlign.resize(n, AlignGeneral);
    if (n > old)
        m_model->endInsertColumns();
    else
        m_model->endRemoveColumns();
    clampCurrent();
}

void FlexGrid::setFixedRows(int n)
{
    // At most one fixed row, because a single horizontal header has to show it.
    if (n < 0 || n > 1 || n > rows())
        throw Error(QStringLiteral("无效的固定行数：%1").arg(n));
    if (n == m_fixedRows)
        return;
    // The data rows shift against the view's rows: keep the sizes across the reset.
    std::vector<int> colPx(m_cols);
    // A hidden column is noted as 0 and hidden again after the reset.
    for (int c = 0; c < m_cols; ++c)
        colPx[c] = m_view->horizontalHeader()->isSectionHidden(c) ? 0 : m_view->horizontalHeader()->sectionSize(c);
    m_model->beginResetModel();
    m_fixedRows = n;
    m_model->endResetModel();
    for (int c = 0; c < m_cols; ++c) {
        m_view->horizontalHeader()->resizeSection(c, colPx[c]);
        m_view->horizontalHeader()->setSectionHidden(c, colPx[c] == 0);
    }
    // Heights are stored by grid row while the view's sections have moved by one, so set heights
    // are applied again to their new sections.
    for (int r = m_fixedRows; r < rows(); ++r)
        if (m_rowTwips[r] >= 0)
            setRowHeight(r, m_rowTwips[r]);
    layoutHeader();
    clampCurrent();
}

void FlexGrid::setFixedCols(int n)
{
    if (n < 0 || n > m_cols)
        throw Error(QStringLiteral("无效的固定列数：%1").arg(n));
    m_fixedCols = n;
    clampCurrent();
    m_view->viewport()->update();
}

void FlexGrid::clampCurrent()
{
    // The lower limit is 0 and not the first data row, so the current cell may lie in the fixed
    // part. An empty grid also gives 0 although no such cell exists, which is why the cell
    // properties check the position before they read.
    auto clampRow = [&](int r) { return std::clamp(r, 0, std::max(0, rows() - 1)); };
    auto clampCol = [&](int c) { return std::clamp(c, 0, std::max(0, m_cols - 1)); };
    setCurrent(clampRow(m_row), clampCol(m_col), clampRow(m_rowSel), clampCol(m_colSel));
}

// ---- cells ----------------------------------------------------------------------------------

void FlexGrid::checkCell(int row, int col) const
{
    checkRow(row);
    checkCol(col);
}

void FlexGrid::checkRow(int row) const
{
    if (row < 0 || row >= rows())
        throw Error(QStringLiteral("无效的行值：%1").arg(row));
}

void FlexGrid::checkCol(int col) const
{
    if (col < 0 || col >= m_cols)
        throw Error(QStringLiteral("无效的列值：%1").arg(col));
}

QString FlexGrid::displayText(const QString& text)
{
    // Swaps each control character, such as a tab or line break, for one blank. Only the painted
    // copy changes; textMatrix still returns the text as it was stored.
    QString shown = text;
    for (QChar& ch : shown) {
        if (ch.category() == QChar::Other_Control)
            ch = u' ';
    }
    return shown;
}

QString FlexGrid::textMatrix(int row, int col) const
{
    checkCell(row, col);
    return m_cells[row].text[col];
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    checkCell(row, col);
    m_cells[row].text[col] = text;
    cellsChanged(row);
    // Spans depend on texts in merging columns alone, so other columns skip the work.
    if (!m_mergeCols.empty() && mergeCol(col))
        mergeChanged();
}

QVariant FlexGrid::rowData(int row) const
{
    checkRow(row);
    return m_cells[row].data;
}

void FlexGrid::setRowData(int row, const QVariant& value)
{
    checkRow(row);
    m_cells[row].data = value;
}

bool FlexGrid::mergeCol(int col) const
{
    return std::find(m_mergeCols.begin(), m_mergeCols.end(), col) != m_mergeCols.end();
}

void FlexGrid::setMergeCol(int col, bool on)
{
    checkCol(col);
    if (on == mergeCol(col))
        return;
    if (on)
        m_mergeCols.push_back(col);
    else
        m_mergeCols.erase(std::find(m_mergeCols.begin(), m_mergeCols.end(), col));
    // Spans of a column switched off go too.
    m_view->clearSpans();
    mergeChanged();
}

std::pair<int, int> FlexGrid::mergedRows(int row, int col) const
{
    checkCell(row, col);
    // Looks up and down from the row for equal neighbours. With A, A, B, A in rows 1 to 4, row 2
    // gives {1, 2} and row 4 gives {4, 4}. Header cells and empty texts stay alone. The answer
    // comes from the texts, so it holds even while the view's spans are still waiting to be laid.
    int first = row, last = row;
    const QString& t = m_cells[row].text[col];
    if (row < m_fixedRows || !mergeCol(col) || t.isEmpty())
        return {first, last};
    while (first - 1 >= m_fixedRows && m_cells[first - 1].text[col] == t)
        --first;
    while (last + 1 < rows() && m_cells[last + 1].text[col] == t)
        ++last;
    return {first, last};
}

// Spans are laid once after a batch of changes (a load sets thousands of cells).
void FlexGrid::mergeChanged()
{
    if (m_mergeCols.empty() || m_spansPending)
        return;
    // The flag folds many calls into one queued update that runs when control is back in the event
    // loop. Since the grid is the call's context, Qt drops it if the grid is destroyed first.
    m_spansPending = true;
    QMetaObject::invokeMethod(this, [this] { updateSpans(); }, Qt::QueuedConnection);
}

void FlexGrid::updateSpans()
{
    // Reset before the spans are laid, so that a change made later can queue the next update.
    m_spansPending = false;
    m_view->clearSpans();
    for (int col : m_mergeCols) {
        // A merging column stays listed when the column count shrinks below it, so it is passed
        // over here.
        if (col >= m_cols)
            continue;
        for (int r = m_fixedRows; r < rows();) {
            const int last = mergedRows(r, col).second;
            // Spans are in view rows: with one fixed row, equal texts in grid rows 1 to 3 become a
            // span from view row 0 over 3 rows. Single rows need none.
            if (last > r)
                m_view->setSpan(r - m_fixedRows, col, last - r + 1, 1);
            // Jumping past the whole group keeps the scan from starting again inside it.
            r = last + 1;
        }
    }
}

void FlexGrid::cellsChanged(int row)
{
    // Nothing is asked for while redraw is off; setRedraw(true) repaints both parts, so no change
    // is missed.
    if (!m_redraw)
        return;
    if (row < m_fixedRows)
        m_view->horizontalHeader()->viewport()->update();
    else
        m_view->viewport()->update();
}

void FlexGrid::clear()
{
    // Empties texts and cell formats but keeps the row and column counts, sizes, column alignments
    // and the data attached to rows.
    for (Row& row : m_cells) {
        std::fill(row.text.begin(), row.text.end(), QString());
        row.format.clear();
    }
    cellsChanged(0);
    cellsChanged(m_fixedRows);
    mergeChanged();
}

void FlexGrid::removeItem(int row)
{
    if (row < m_fixedRows || row >= rows())
        throw Error(QStringLiteral("无法删除行：%1").arg(row));
    const int v = row - m_fixedRows;
    // The row leaves the texts and the heights together. Otherwise the rows below would take on
    // their neighbours' heights.
    m_model->beginRemoveRows({}, v, v);
    m_cells.erase(m_cells.begin() + row);
    m_rowTwips.erase(m_rowTwips.begin() + row);
    m_model->endRemoveRows();
    clampCurrent();
    mergeChanged();
}

FlexGrid::Format& FlexGrid::formatOf(int row, int col)
{
    checkCell(row, col);
    Row& r = m_cells[row];
    // The first format in a row makes room for all its columns, so rows without formats cost
    // nothing. The reference is good only until the row or column storage changes.
    if (r.format.empty())
        r.format.resize(m_cols);
    return r.format[col];
}

const FlexGrid::Format* FlexGrid::formatAt(int row, int col) const
{
    // Makes no range check, as it runs for each painted cell; callers must pass a valid cell. Null
    // means that no cell of the row was ever formatted.
    const Row& r = m_cells[row];
    return r.format.empty() ? nullptr : &r.format[col];
}

int FlexGrid::alignmentAt(int row, int col) const
{
    const Format* f = formatAt(row, col);
    // The cell's own alignment wins over the column's. A negative one means that none was set.
    return f && f->alignment >= 0 ? f->alignment : m_colAlign[col];
}

// ---- sizes ----------------------------------------------------------------------------------

int FlexGrid::colWidth(int col) const
{
    checkCol(col);
    const QHeaderView* h = m_view->horizontalHeader();
    const int px = h->isSectionHidden(col) ? 0 : h->sectionSize(col);
    const int set = m_colTwips[col];
    // Returns the twips that were set as long as they still match the width on screen, so rounding
    // does not creep in: at 15 twips a pixel, 1000 would otherwise come back as 990 or 1005. Once
    // the user has dragged the border the pixels differ, and the real width is converted.
    return set >= 0 && twipsToPx(set) == px ? set : pxToTwips(px);
}

void FlexGrid::setColWidth(int col, int twips)
{
    checkCol(col);
    if (twips < 0)
        throw Error(QStringLiteral("无效的列宽：%1").arg(twips));
    m_colTwips[col] = twips;
    const int px = twipsToPx(twips);
    QHeaderView* h = m_view->horizontalHeader();
    // A width of 0 hides the column, and so does one too small for a pixel. A later positive width
    // shows it again.
    h->setSectionHidden(col, px == 0);
    if (px > 0)
        h->resizeSection(col, px);
}

int FlexGrid::rowHeight(int row) const
{
    checkRow(row);
    int px;
    if (row < m_fixedRows) {
        // The fixed row is the view's header, not one of its row sections, so its height is read
        // from the header widget.
        px = m_view->horizontalHeader()->isHidden() ? 0 : m_view->horizontalHeader()->height();
    } else {
        const QHeaderView* v = m_view->verticalHeader();
        const int s = row - m_fixedRows;
        px = v->isSectionHidden(s) ? 0 : v->sectionSize(s);
    }
    const int set = m_rowTwips[row];
    // The same rule as in colWidth: the set value holds while it matches the pixels.
    return set >= 0 && twipsToPx(set) == px ? set : pxToTwips(px);
}

void FlexGrid::setRowHeight(int row, int twips)
{
    checkRow(row);
    if (twips < 0)
        throw Error(QStringLiteral("无效的行高：%1").arg(twips));
    m_rowTwips[row] = twips;
    if (row < m_fixedRows) {
        // The height is already stored, and layoutHeader reads it from there.
        layoutHeader();
        return;
    }
    const int px = twipsToPx(twips);
    QHeaderView* v = m_view->verticalHeader();
    const int s = row - m_fixedRows;
    v->setSectionHidden(s, px == 0);
    if (px > 0)
        v->resizeSection(s, px);
}

// The header row's height: its own when set, else one text line.
void FlexGrid::layoutHeader()
{
    QHeaderView* h = m_view->horizontalHeader();
    if (m_fixedRows == 0) {
        h->hide();
        return;
    }
    const int set = m_rowTwips.empty() ? -1 : m_rowTwips[0];
    const int px = set >= 0 ? twipsToPx(set) : defaultRowPx();
    h->setVisible(px > 0);
    // Unlike the data rows, the header takes its height as a widget, so it is fixed on the widget
    // itself.
    h->setFixedHeight(px);
    // Makes the view place its cells below the new header height now and not at some later layout,
    // so that positions asked for next are right.
    m_view->updateGeometries();
}

int FlexGrid::colPos(int col) const
{
    checkCol(col);
    // a hidden column has no width and sits where the next one starts
    const int x = m_view->horizontalHeader()->sectionViewportPosition(col);
    // Measured from the grid's left edge in twips, so it takes in the frame and turns negative for
    // a column scrolled out to the left.
    return pxToTwips(m_view->viewport()->mapTo(this, QPoint(x, 0)).x());
}

int FlexGrid::rowPos(int row) const
{
    checkRow(row);
    if (row < m_fixedRows)
        return pxToTwips(m_view->horizontalHeader()->mapTo(this, QPoint(0, 0)).y());
    const int y = m_view->verticalHeader()->sectionViewportPosition(row - m_fixedRows);
    return pxToTwips(m_view->viewport()->mapTo(this, QPoint(0, y)).y());
}

// ---- current cell and selection ----------------------------------------------------------------

void FlexGrid::setCurrent(int row, int col, int rowSel, int colSel)
{
    // Does not check its arguments; callers check or clamp them first. Signals follow real changes
    // only, so setting the same position twice is silent.
    const bool cellChanged = row != m_row || col != m_col;
    const bool selChanged = cellChanged || rowSel != m_rowSel || colSel != m_colSel;
    // All four values are stored before any signal goes out, so a handler sees the new position
    // complete. rowColChange comes before selChange, and both go out even while redraw is off.
    m_row = row;
    m_col = col;
    m_rowSel = rowSel;
    m_colSel = colSel;
    if (selChanged && m_redraw)
        m_view->viewport()->update();
    if (cellChanged)
        Q_EMIT rowColChange();
    if (selChanged)
        Q_EMIT selChange();
}

void FlexGrid::setRow(int r)
{
    checkRow(r);
    // Moving the current cell folds the selection back to that one cell. Code that wants a range
    // must therefore set row and column first and rowSel and colSel after them.
    setCurrent(r, m_col, r, m_col);
}

void FlexGrid::setCol(int c)
{
    checkCol(c);
    setCurrent(m_row, c, m_row, c);
}

void FlexGrid::setRowSel(int r)
{
    checkRow(r);
    // The current cell stays as the fixed corner and only the far end moves.
    setCurrent(m_row, m_col, r, m_colSel);
}

void FlexGrid::setColSel(int c)
{
    checkCol(c);
    setCurrent(m_row, m_col, m_rowSel, c);
}

FlexGrid::CellRange FlexGrid::selection() const
{
    // The far end may lie above or left of the current cell, so the corners are put in order: row
    // 5 with rowSel 2 gives top 2 and bottom 5.
    CellRange s{std::min(m_row, m_rowSel), std::min(m_col, m_colSel), std::max(m_row, m_rowSel),
                std::max(m_col, m_colSel)};
    if (m_selectionMode == SelectionByRow) {
        // In the row mode the columns of the range are ignored and the selection spans all columns
        // that are not fixed; the column mode does the same with the data rows.
        s.left = m_fixedCols;
        s.right = m_cols - 1;
    } else if (m_selectionMode == SelectionByColumn) {
        s.top = m_fixedRows;
        s.bottom = rows() - 1;
    }
    return s;
}

bool FlexGrid::isSelected(int row, int col) const
{
    const CellRange s = selection();
    return row >= s.top && row <= s.bottom && col >= s.left && col <= s.right;
}

void FlexGrid::setSelectionMode(SelectionMode m)
{
    m_selectionMode = m;
    m_view->viewport()->update();
}

int FlexGrid::topRow() const
{
    const int r = m_view->rowAt(0);
    // rowAt gives -1 when the view has no row there, and the first data row's number is returned
    // instead.
    return (r < 0 ? 0 : r) + m_fixedRows;
}

void FlexGrid::setTopRow(int r)
{
    checkRow(r);
    if (r < m_fixedRows)
        throw Error(QStringLiteral("无效的行值：%1").arg(r));
    // Brings the scroll bar's range up to date first. After rows were just added, setValue would
    // otherwise be cut to the old range.
    m_view->updateGeometries();
    // The bar stops at its maximum, so a row near the end may not reach the top.
    m_view->verticalScrollBar()->setValue(m_view->verticalHeader()->visualIndex(r - m_fixedRows));
}

int FlexGrid::leftCol() const
{
    const int c = m_view->columnAt(0);
    return c < 0 ? 0 : c;
}

void FlexGrid::setLeftCol(int c)
{
    checkCol(c);
    // As in setTopRow, the bar's range must be current before a column number is set as its value.
    m_view->updateGeometries();
    m_view->horizontalScrollBar()->setValue(m_view->horizontalHeader()->visualIndex(c));
}

// ---- formatting -------------------------------------------------------------------------------

int FlexGrid::colAlignment(int col) const
{
    checkCol(col);
    return m_colAlign[col];
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    checkCol(col);
    // Negative values are refused because a negative alignment is the mark of a cell that follows
    // its column.
    if (alignment < 0 || alignment > AlignGeneral)
        throw Error(QStringLiteral("无效的对齐方式：%1").arg(alignment));
    m_colAlign[col] = alignment;
    // The first call repaints the header when there is one, the second the data cells, since the
    // column runs through both.
    cellsChanged(0);
    cellsChanged(m_fixedRows);
    mergeChanged();
}

int FlexGrid::cellAlignment() const
{
    checkCell(m_row, m_col);
    return alignmentAt(m_row, m_col);
}

void FlexGrid::setCellAlignment(int alignment)
{
    if (alignment < 0 || alignment > AlignGeneral)
        throw Error(QStringLiteral("无效的对齐方式：%1").arg(alignment));
    // From now on the cell no longer follows its column, even when AlignGeneral is given, until
    // clear() drops the formats.
    formatOf(m_row, m_col).alignment = alignment;
    cellsChanged(m_row);
}

QColor FlexGrid::cellForeColor() const
{
    checkCell(m_row, m_col);
    const Format* f = formatAt(m_row, m_col);
    // Without a colour of its own the cell reports the palette's text colour, the same one the
    // delegate falls back to.
    return f && f->fore.isValid() ? f->fore : m_view->palette().color(QPalette::Text);
}

void FlexGrid::setCellForeColor(const QColor& c)
{
    // An invalid colour takes the cell back to the default, as readers test isValid(). formatOf
    // throws when the current cell does not exist.
    formatOf(m_row, m_col).fore = c;
    cellsChanged(m_row);
}

QColor FlexGrid::cellBackColor() const
{
    checkCell(m_row, m_col);
    const Format* f = formatAt(m_row, m_col);
    return f && f->back.isValid() ? f->back : m_view->palette().color(QPalette::Base);
}

void FlexGrid::setCellBackColor(const QColor& c)
{
    formatOf(m_row, m_col).back = c;
    cellsChanged(m_row);
}

QPixmap FlexGrid::cellPicture() const
{
    checkCell(m_row, m_col);
    const Format* f = formatAt(m_row, m_col);
    return f ? f->picture : QPixmap();
}

void FlexGrid::setCellPicture(const QPixmap& p)
{
    formatOf(m_row, m_col).picture = p;
    cellsChanged(m_row);
}

void FlexGrid::setWordWrap(bool on)
{
    // Read by the delegate when it paints. The view's own word wrap stays off, because the view
    // does not draw the text.
    m_wordWrap = on;
    cellsChanged(m_fixedRows);
}

QColor FlexGrid::backColorBkg() const { return m_view->viewport()->palette().color(QPalette::Base); }

void FlexGrid::setBackColorBkg(const QColor& c)
{
    // The viewport's base shows where no cell is; cells paint their own background.
    QPalette pal = m_view->viewport()->palette();
    pal.setColor(QPalette::Base, c);
    m_view->viewport()->setPalette(pal);
    m_view->viewport()->setAutoFillBackground(true);
    m_view->viewport()->setBackgroundRole(QPalette::Base);
}

// Needs no repaint: the model hands the text out when the view asks for a tip.
void FlexGrid::setToolTipText(const QString& t) { m_toolTip = t; }

void FlexGrid::setRedraw(bool on)
{
    // Calls are not counted, so one call with true ends any number of earlier calls with false.
    if (on == m_redraw)
        return;
    m_redraw = on;
    m_view->setUpdatesEnabled(on);
    if (on) {
        m_view->viewport()->update();
        m_view->horizontalHeader()->viewport()->update();
    }
}

// ---- sort -----------------------------------------------------------------------------------

namespace {

// Chinese text in pinyin order with Latin letters first: the order of the bank's zh collation
// (ICU's own zh puts Han first), so that a column sorted here agrees with a list sorted by the bank.
icu::Collator* pinyinCollator(icu::Collator::ECollationStrength strength)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Collator* c = icu::Collator::createInstance(icu::Locale("zh"), status);
    if (!c || U_FAILURE(status))
        throw Error(QStringLiteral("无法建立中文排序规则：") + QString::fromLatin1(u_errorName(status)));
    // The strength decides what counts as equal: at the secondary level upper and lower case are
    // the same, at the tertiary level they differ.
    c->setStrength(strength);
    const int32_t noReorder = UCOL_REORDER_CODE_NONE;
    // Replaces the zh locale's own order of scripts with none, which moves Latin back before Han.
    c->setReorderCodes(&noReorder, 1, status);
    return c;
}

std::string sortKey(icu::Collator* collator, const QString& text)
{
    const icu::UnicodeString u(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    std::string key(64, '\0');
    int32_t n = collator->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    // ICU returns the length it needs, even when the buffer was too short. A key of 90 bytes does
    // not fit the first 64, so the buffer grows and the key is made again.
    if (n > int32_t(key.size())) {
        key.resize(size_t(n));
        n = collator->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), n);
    }
    key.resize(size_t(std::max(0, n - 1))); // without the closing zero
    return key;
}

} // namespace

void FlexGrid::sort(SortKind kind)
{
    if (kind == SortNone || m_cols == 0)
        return;
    int first = std::min(m_row, m_rowSel), last = std::max(m_row, m_rowSel);
    // One selected row means the whole grid; two or more limit the sort to themselves.
    if (first == last) {
        first = m_fixedRows;
        last = rows() - 1;
    }
    // Keeps the fixed row out even when the selection starts in it.
    first = std::max(first, m_fixedRows);
    if (last <= first)
        return;
    // Sorts by the selected columns from left to right; a later column counts only where the
    // earlier ones are equal.
    const int c0 = std::min(m_col, m_colSel), c1 = std::max(m_col, m_colSel);
    // The even sort kinds are the descending ones.
    const bool descending = kind % 2 == 0;
    const int n = last - first + 1;

    // One key per row and column, computed once.
    struct Key {
        bool number = false;
        double value = 0;
        std::optional<std::string> text;
    };
    // Collators are costly to make; the grid lives on the user-interface thread only.
    static icu::Collator* caseSensitive = pinyinCollator(icu::Collator::TERTIARY);
    static icu::Collator* caseInsensitive = pinyinCollator(icu::Collator::SECONDARY);
    icu::Collator* collator =
        kind == SortStringNoCaseAscending || kind == SortStringNoCaseDescending ? caseInsensitive : caseSensitive;
    const bool numeric = kind == SortNumericAscending || kind == SortNumericDescending;
    const bool generic = kind == SortGenericAscending || kind == SortGenericDescending;
    const int nk = c1 - c0 + 1;
    std::vector<Key> keys;
    // Keys lie row after row: 4 rows by 2 columns give 8 keys, and row 3's second column is at 3 *
    // 2 + 1 = 7.
    keys.reserve(size_t(n) * nk);
    for (int i = 0; i < n; ++i)
        for (int c = c0; c <= c1; ++c) {
            const QString& t = m_cells[first + i].text[c];
            Key k;
            if (numeric) {
                k.number = true;
                k.value = leadingNumber(t);
            } else if (generic && wholeNumber(t, &k.value)) {
                k.number = true;
            } else {
                k.text = sortKey(collator, t);
            }
            keys.push_back(std::move(k));
        }
    auto cmp = [&](const Key& a, const Key& b) {
        if (a.number != b.number)
            return a.number ? -1 : 1; // numbers before text
        if (a.number)
            return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
        // Sort keys are made for comparison byte by byte, and std::string compares chars as
        // unsigned, so bytes above 127 come in the right order.
        const int r = a.text->compare(*b.text);
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    };
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Sorts row numbers and not the rows themselves. Stable, so rows with equal keys keep their
    // order in both directions.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        for (int k = 0; k < nk; ++k) {
            const int r = cmp(keys[size_t(x) * nk + k], keys[size_t(y) * nk + k]);
            if (r != 0)
                return descending ? r > 0 : r < 0;
        }
        return false;
    });
    // The rows go through a second vector, as moving them directly would overwrite rows not yet
    // taken. Texts, formats and row data of a row move together.
    std::vector<Row> sorted;
    sorted.reserve(n);
    for (int i : order)
        sorted.push_back(std::move(m_cells[first + i]));
    std::move(sorted.begin(), sorted.end(), m_cells.begin() + first);
    cellsChanged(m_fixedRows);
    mergeChanged();
}

// ---- mouse and keyboard ---------------------------------------------------------------------------

void FlexGrid::hitTest(const QPoint& gridPos, bool inHeader)
{
    // Leaves the cell under the mouse in m_mouseRow and m_mouseCol, which pressAt and dragTo read.
    // rows() and m_cols stand for a place beyond the last cell, so both must be tested before use
    // as an index.
    if (inHeader) {
        const QHeaderView* h = m_view->horizontalHeader();
        const int c = h->logicalIndexAt(h->viewport()->mapFrom(this, gridPos).x());
        m_mouseRow = 0;
        m_mouseCol = c < 0 ? m_cols : c;
        return;
    }
    const QPoint vp = m_view->viewport()->mapFrom(this, gridPos);
    // A drag can leave the viewport. Above or left of it the first visible row or column counts,
    // while a place below the last row gives rows(), which dragTo clamps.
    const int r = vp.y() < 0 ? m_view->rowAt(0) : m_view->rowAt(vp.y());
    const int c = vp.x() < 0 ? m_view->columnAt(0) : m_view->columnAt(vp.x());
    m_mouseRow = r < 0 ? rows() : r + m_fixedRows;
    m_mouseCol = c < 0 ? m_cols : c;
}

void FlexGrid::pressAt(bool inHeader, Qt::MouseButton b, Qt::KeyboardModifiers m)
{
    // Remembers that a left press began here, so that its release counts as a click. It stays set
    // when the press hits no cell, so a click on the empty area is still reported.
    m_pressed = b == Qt::LeftButton;
    m_dragging = false;
    if (b != Qt::LeftButton)
        return;
    const int r = m_mouseRow, c = m_mouseCol;
    if (inHeader) {
        // a press on a column border resizes the column: no selection, no click
        if (m_view->horizontalHeader()->viewport()->cursor().shape() == Qt::SplitHCursor) {
            m_pressed = false;
            return;
        }
        // Without data rows there is nothing to select in the column.
        if (c >= m_cols || rows() <= m_fixedRows)
            return;
        // A press on the header selects the column from the first data row to the last.
        setCurrent(m_fixedRows, c, rows() - 1, c);
        return;
    }
    if (r >= rows() || c >= m_cols)
        return;
    // A press in a fixed column selects its row, with the first free column as the current cell.
    // No drag starts from there.
    if (c < m_fixedCols) {
        if (m_cols > m_fixedCols)
            setCurrent(r, m_fixedCols, r, m_cols - 1);
    } else if (m & Qt::ShiftModifier) {
        // Shift keeps the current cell and moves the far end of the selection to the pressed cell.
        setCurrent(m_row, m_col, r, c);
        m_dragging = true;
    } else {
        setCurrent(r, c, r, c);
        m_dragging = true;
    }
}

void FlexGrid::dragTo()
{
    if (!m_dragging || rows() <= m_fixedRows || m_cols <= m_fixedCols)
        return;
    // Clamping keeps the far end on a data cell when the mouse is over fixed columns or beyond the
    // last cell.
    const int r = std::clamp(m_mouseRow, m_fixedRows, rows() - 1);
    const int c = std::clamp(m_mouseCol, m_fixedCols, m_cols - 1);
    setCurrent(m_row, m_col, r, c);
}

bool FlexGrid::navigate(int key, Qt::KeyboardModifiers m)
{
    const bool extend = m & Qt::ShiftModifier;
    // With Shift the far end of the selection moves and the current cell stays; otherwise the
    // current cell moves.
    int r = extend ? m_rowSel : m_row;
    int c = extend ? m_colSel : m_col;
    // A page is the number of default rows that fit: 400 pixels at 20 a row give 20. It is at
    // least 1, so the key still moves in a very low window.
    const int page = std::max(1, m_view->viewport()->height() / std::max(1, m_view->verticalHeader()->defaultSectionSize()));
    int dc = 0;
    switch (key) {
    case Qt::Key_Up: --r; break;
    case Qt::Key_Down: ++r; break;
    case Qt::Key_Left: dc = -1; break;
    case Qt::Key_Right: dc = 1; break;
    case Qt::Key_PageUp: r -= page; break;
    case Qt::Key_PageDown: r += page; break;
    case Qt::Key_Home:
        if (m & Qt::ControlModifier)
            r = m_fixedRows;
        // Starts one column before the first free one, so that the search below finds the first
        // visible column. End does the same from the right.
        c = m_fixedCols - 1, dc = 1;
        break;
    case Qt::Key_End:
        if (m & Qt::ControlModifier)
            r = rows() - 1;
        c = m_cols, dc = -1;
        break;
    default: return false;
    }
    // The key counts as used although nothing can move, so the window does not act on it.
    if (rows() <= m_fixedRows || m_cols <= m_fixedCols)
        return true;
    if (dc != 0) {
        // hidden columns are passed over
        const QHeaderView* h = m_view->horizontalHeader();
        int next = c + dc;
        // With one fixed column and column 1 hidden, Home starts at 0, skips 1 and lands on 2.
        // When no visible column lies that way, c keeps its value.
        while (next >= m_fixedCols && next < m_cols && h->isSectionHidden(next))
            next += dc;
        if (next >= m_fixedCols && next < m_cols)
            c = next;
    }
    // Steps past the edge stop at the first or last data row, and the column stays out of the
    // fixed part.
    r = std::clamp(r, m_fixedRows, rows() - 1);
    c = std::clamp(c, m_fixedCols, m_cols - 1);
    if (extend)
        setCurrent(m_row, m_col, r, c);
    else
        setCurrent(r, c, r, c);
    // Follows the end that moved, which is the far end when Shift is held.
    m_view->scrollTo(m_model->index(r - m_fixedRows, c));
    return true;
}

void FlexGrid::emitMouse(int kind, Qt::MouseButtons b, Qt::KeyboardModifiers m, const QPoint& gridPos)
{
    // Positions are passed on in twips from the grid's own top left corner, for header and cells
    // alike.
    const int x = pxToTwips(gridPos.x()), y = pxToTwips(gridPos.y());
    const int button = vbButtons(b), shift = vbShift(m);
    if (kind == Down)
        Q_EMIT mouseDown(button, shift, x, y);
    else if (kind == Up)
        Q_EMIT mouseUp(button, shift, x, y);
    else
        Q_EMIT mouseMove(button, shift, x, y);
}

bool FlexGrid::eventFilter(QObject* o, QEvent* e)
{
    const bool inHeader = o == m_view->horizontalHeader()->viewport();
    if (!inHeader && o != m_view->viewport())
        return QFrame::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: break;
    default: return QFrame::eventFilter(o, e);
    }
    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint pos = static_cast<QWidget*>(o)->mapTo(this, me->position().toPoint());
    // Done before any signal, so a handler can already read the cell under the mouse.
    hitTest(pos, inHeader);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        // mouseDown sees the cell that was current before the press
        m_view->setFocus(Qt::MouseFocusReason);
        emitMouse(Down, me->button(), me->modifiers(), pos);
        pressAt(inHeader, me->button(), me->modifiers());
        break;
    case QEvent::MouseMove:
        if (me->buttons() & Qt::LeftButton && !inHeader)
            dragTo();
        emitMouse(Move, me->buttons(), me->modifiers(), pos);
        break;
    case QEvent::MouseButtonRelease: {
        const bool clicked = m_pressed && me->button() == Qt::LeftButton;
        // Cleared before the signals, so that a handler which opens a window does not leave a drag
        // running. mouseUp comes first and click after it.
        m_pressed = m_dragging = false;
        emitMouse(Up, me->button(), me->modifiers(), pos);
        if (clicked)
            Q_EMIT click();
        break;
    }
    case QEvent::MouseButtonDblClick:
        // Qt sends a second release after the double click. With m_pressed cleared it gives
        // mouseUp but no further click.
        m_pressed = m_dragging = false;
        if (me->button() == Qt::LeftButton)
            Q_EMIT dblClick();
        break;
    default: break;
    }
    // The header still resizes columns; the cells take no mouse handling of the view's own.
    return !inHeader;
}

} // namespace quor::ui
