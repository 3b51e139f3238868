#pragma once
// The grid of the suite's windows: a text matrix with a fixed header row, numbered as the windows
// number it (row 0 is the header, data rows from 1; columns from 0), sizes in twips, a current
// cell and a selection end, and the grid's own sort. Drawn by a QTableView inside.
//
// Behaviour the windows rely on:
// - Setting row() or col() moves the current cell and collapses the selection onto it;
//   rowColChange() then fires (also for code), selChange() whenever the selection changes.
// - A left press on a data cell makes it current; dragging or Shift extends the selection end.
//   A right press changes nothing (windows select rows themselves before a popup menu).
//   A press on the header row selects that column's data rows; on a fixed column, that row.
// - mouseRow()/mouseCol() give the cell under the pointer at the last mouse event; below the last
//   row mouseRow() is rows(), right of the last column mouseCol() is cols() (no cell there:
//   check before reading it). Both are updated before mouseDown/mouseMove/mouseUp fire.
// - A press fires mouseDown before the current cell moves (rowColChange follows); a double click
//   fires mouseDown, mouseUp, click, dblClick, mouseUp.
// - scroll() fires when the visible rows or columns change, by the user, the wheel or code.
// - Cell formatting (colours, picture, alignment) belongs to the current cell, like the text();
//   sort() and removeItem() move a row's formatting with its texts; row heights stay in place.
// - A width or height of 0 hides the column or row.
// - Cells outside 0..rows()-1 / 0..cols()-1 throw quor::Error.
#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

class QTableView;

namespace quor::ui {

class FlexGridView;
class FlexGridModel;

class FlexGrid : public QFrame {
    Q_OBJECT
public:
    // The grid's alignment codes (column and cell alignment).
    enum Alignment {
        AlignLeftTop = 0, AlignLeftCenter = 1, AlignLeftBottom = 2,
        AlignCenterTop = 3, AlignCenterCenter = 4, AlignCenterBottom = 5,
        AlignRightTop = 6, AlignRightCenter = 7, AlignRightBottom = 8,
        AlignGeneral = 9, // numbers right, other text left; vertically centred
    };
    // Sort kinds. Generic: two numbers compare as numbers, otherwise as text (numbers sort before
    // text). Numeric: each text's leading number, 0 when it has none. Text compares in Chinese
    // (pinyin) collation.
    enum SortKind {
        SortNone = 0,
        SortGenericAscending = 1, SortGenericDescending = 2,
        SortNumericAscending = 3, SortNumericDescending = 4,
        SortStringNoCaseAscending = 5, SortStringNoCaseDescending = 6,
        SortStringAscending = 7, SortStringDescending = 8,
    };
    enum SelectionMode { SelectionFree = 0, SelectionByRow = 1, SelectionByColumn = 2 };

    struct CellRange {
        int top, left, bottom, right; // inclusive, top <= bottom, left <= right
    };

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    int rows() const;
    void setRows(int n);
    int cols() const;
    void setCols(int n);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int n); // 0 or 1
    // Fixed columns are drawn and selected like headers; they scroll with the grid.
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int n);

    // A cell's text as it is drawn: control characters (Word's paragraph and cell marks "\r\x07",
    // line breaks "\x0b", tabs) as blanks. The cell keeps its text as set.
    static QString displayText(const QString& text);
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    QString text() const { return textMatrix(m_row, m_col); }
    void setText(const QString& t) { setTextMatrix(m_row, m_col, t); }
    // Empties every cell (texts, colours, pictures, alignment); keeps rows, columns and sizes.
    void clear();
    // Removes one row; the rows below move up.
    void removeItem(int row);
    // A value kept with a data row beside its cells (the row's identity for the window). It moves
    // with the row in sort() and removeItem(); clear() keeps it; a row made anew has none.
    QVariant rowData(int row) const;
    void setRowData(int row, const QVariant& value);

    // Merged column: neighbouring data rows with the same non-empty text in it are drawn as one cell.
    bool mergeCol(int col) const;
    void setMergeCol(int col, bool on);
    // The run of rows drawn as one cell with (row, col): first and last row (both row when the
    // column is not merged or the text differs from its neighbours').
    std::pair<int, int> mergedRows(int row, int col) const;

    // Sizes in twips. A size set and not changed by the user reads back exactly as set.
    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);
    // Left edge of a column and top of a row in twips, inside the grid (scrolling included).
    int colPos(int col) const;
    int rowPos(int row) const;

    int row() const { return m_row; }
    void setRow(int r);
    int col() const { return m_col; }
    void setCol(int c);
    int rowSel() const { return m_rowSel; }
    void setRowSel(int r);
    int colSel() const { return m_colSel; }
    void setColSel(int c);
    // The selection as a rectangle (whole rows in row mode, whole columns in column mode).
    CellRange selection() const;
    bool isSelected(int row, int col) const;
    SelectionMode selectionMode() const { return m_selectionMode; }
    void setSelectionMode(SelectionMode m);

    // First visible data row / column.
    int topRow() const;
    void setTopRow(int r);
    int leftCol() const;
    void setLeftCol(int c);
    int mouseRow() const { return m_mouseRow; }
    int mouseCol() const { return m_mouseCol; }

    int colAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    // Formatting of the current cell; a cell without its own alignment uses its column's.
    int cellAlignment() const;
    void setCellAlignment(int alignment);
    QColor cellForeColor() const;
    void setCellForeColor(const QColor& c);
    QColor cellBackColor() const;
    void setCellBackColor(const QColor& c);
    QPixmap cellPicture() const;
    void setCellPicture(const QPixmap& p); // a null pixmap removes the picture

    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    // Colour of the area outside the cells.
    QColor backColorBkg() const;
    void setBackColorBkg(const QColor& c);
    // Text shown as the tooltip over the cells and the header.
    QString toolTipText() const { return m_toolTip; }
    void setToolTipText(const QString& t);

    // Drawing off while many cells change; on again paints once.
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);

    // Sorts rows row()..rowSel() (all data rows when they are equal) by the columns col()..colSel().
    void sort(SortKind kind);

    QTableView* view() const;

protected:
    void changeEvent(QEvent* e) override;

Q_SIGNALS:
    void rowColChange();
    void selChange();
    void click();
    void dblClick();
    // button: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt; x, y in twips inside the grid.
    void mouseDown(int button, int shift, int x, int y);
    void mouseUp(int button, int shift, int x, int y);
    void mouseMove(int button, int shift, int x, int y);
    void scroll();

private:
    friend class FlexGridView;
    friend class FlexGridModel;
    friend class FlexGridDelegate;
    struct Format {
        QColor fore, back;
        QPixmap picture;
        int alignment = -1;
    };
    struct Row {
        std::vector<QString> text;
        std::vector<Format> format; // empty, or one per column
        QVariant data;
    };

    void checkCell(int row, int col) const;
    void checkRow(int row) const;
    void checkCol(int col) const;
    Format& formatOf(int row, int col);
    const Format* formatAt(int row, int col) const;
    int alignmentAt(int row, int col) const;
    void setCurrent(int row, int col, int rowSel, int colSel);
    void clampCurrent();
    void cellsChanged(int row);
    void layoutHeader();
    void mergeChanged();
    void updateSpans();
    int defaultRowPx() const;

    // Mouse and keyboard from the view (positions in grid coordinates).
    void hitTest(const QPoint& gridPos, bool inHeader);
    void pressAt(bool inHeader, Qt::MouseButton b, Qt::KeyboardModifiers m);
    void dragTo();
    bool navigate(int key, Qt::KeyboardModifiers m);
    void emitMouse(int kind, Qt::MouseButtons b, Qt::KeyboardModifiers m, const QPoint& gridPos);
    bool eventFilter(QObject* o, QEvent* e) override;

    std::vector<Row> m_cells;
    int m_cols = 0;
    int m_fixedRows = 1;
    int m_fixedCols = 0;
    std::vector<int> m_colTwips;  // as set, -1 = never set
    std::vector<int> m_rowTwips;  // as set, -1 = never set
    std::vector<int> m_colAlign;
    int m_row = 1, m_col = 0, m_rowSel = 1, m_colSel = 0;
    int m_mouseRow = 0, m_mouseCol = 0;
    bool m_pressed = false;  // a left press on the grid, waiting for its click
    bool m_dragging = false; // that press began on a cell: moves extend the selection
    bool m_wordWrap = false;
    bool m_redraw = true;
    std::vector<int> m_mergeCols;
    bool m_spansPending = false;
    SelectionMode m_selectionMode = SelectionFree;
    QString m_toolTip;
    FlexGridView* m_view = nullptr;
    FlexGridModel* m_model = nullptr;
};

} // namespace quor::ui
