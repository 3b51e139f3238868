#pragma once
// quorshow's office and grid helpers: keeping the office alive and its own row selection.
namespace quor::ui {
class FlexGrid;
}

namespace quor::show {

// Makes sure the program's office answers; starts a new one when it died. Never reports.
void CheckWord();

// Selects rows firstRow..lastRow over all columns. Nothing happens when lastRow is 0, firstRow is 0
// or firstRow lies beyond the last row; a lastRow beyond the last row is clipped and handed back.
void SelRowS(ui::FlexGrid& grid, int firstRow, int& lastRow);

} // namespace quor::show
