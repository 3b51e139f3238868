#pragma once
// "分析文档" and what hangs on its result, shared by both import windows: the analysis of the import
// document, the result grid, its tooltip and the display of an item in the document.
#include "entry/split/FenXiDOC.h"
#include "platform/office/DocPane.h"
#include "platform/ui/FlexGrid.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;

namespace quor::entry {

// The imported-question list of the program's import window (quorbank's or quorshow's; each program has
// one): it outlives the window.
split::TiMuFX& TiMuFX();

// Where the run's time went (for the benchmark): reading Word's text, the engine, the grid.
struct AnalysisTimes {
    qint64 textNs = 0, engineNs = 0, gridNs = 0;
};

// The "题号格式：" row of an import window, top pixels below its menu bar.
void addNumberFormatRow(QWidget* form, int top, QLabel*& label, QCheckBox*& checkAB, QCheckBox*& checkKuoHao);

// The "分析结果" frame (y in twips below top) with its result grid.
void addResultFrame(QWidget* form, int top, int y, QGroupBox*& frame, ui::FlexGrid*& grid);

// The grid's six columns and headers; width: the grid's width in twips.
void setupResultGrid(ui::FlexGrid& grid, int width);

// One "分析文档" run on doc. Reads Word's text (line feeds removed, split at CR), picks the mode from the
// "参考答案" markers and runs the engine with `options` (its mode is set here). The list gets the records
// and the document's state (quorshow's variant: its report begins with the layout found), or is emptied when the run stops (a marker more than once, a fence error:
// the message shows, and for a fence the paragraph is selected in pane). The grid is filled, window's
// caption set, and a non-empty report goes to FormTS above window. True when the run did not stop.
bool analyseImport(office::DocPane& pane, split::TiMuFX& list, ui::FlexGrid& grid, QWidget* window,
                   split::SplitOptions options, AnalysisTimes* times = nullptr);

// Fills the grid from the list: rows 1..n, "×" in red for a missing question or answer range.
void fillResultGrid(ui::FlexGrid& grid, const split::TiMuFX& list);

// The text of the cell under the mouse, as the grid's tooltip.
void updateGridTooltip(ui::FlexGrid& grid);

// Shows item `row` in the document: its answer's paragraphs for column 5, else its question's. A header
// row, a row past the list or a missing range selects nothing. A list whose document changed or closed
// since the analysis refuses with split::SourceChangedText (returned; the caller shows it). Returns "" on
// success or when there was nothing to do.
QString showItem(office::DocPane& pane, const split::TiMuFX& list, int row, int col);

// The closing message for items that could not be copied whole; empty when there are none.
QString notCopiedText(const QList<int>& items);

// The import document's present state, to compare with the list's.
split::SourceStamp sourceNow(const office::WordDoc& doc);

} // namespace quor::entry
