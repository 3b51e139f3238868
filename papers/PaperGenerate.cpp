/*
 * Turns the grid back into the paper array and hands that array to the Word generation.
 * GridToPaper builds a complete new array and swaps it in at the end, so GenerateFromGrid works on
 * the whole new paper or stops before making a document.
 */
#include "papers/PaperGenerate.h"

#include "core/bank/TimuColumns.h"
#include "core/windows/PaperInWindow.h"
#include "papers/PaperLoad.h"
#include "platform/db/Jet.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <cmath>
#include <limits>

namespace quor::papers {

bool GridToPaper(const ui::FlexGrid& grid, Paper& paper)
{
    const int n = grid.rows() - 1;
    if (n < 1 || paper.empty() || grid.cols() < kPaperGridCols)
        return false;
    // Filled apart from paper and moved in last: a throw from a row leaves the old elements whole.
    Paper out(size_t(n) + 1);
    out[0] = paper[0];
    out[0].bigNo = qint16(n);
    for (int i = 1; i <= n; ++i) {
        PaperItem& item = out[size_t(i)];
        item.seqText = grid.textMatrix(i, 1);
        item.bigNo = GetXuHaoNum(item.seqText);
        // A question stored above the first big question stays there: generated without a heading.
        if (item.bigNo < 0 && StoredBigNo(grid, i, paper[0]) == 0)
            item.bigNo = 0;
        item.name = grid.textMatrix(i, 2);
        item.note = grid.textMatrix(i, 3);
        // An edited cell reads as its leading number; the document numbers the questions itself.
        const double small = std::nearbyint(db::val(grid.textMatrix(i, 4)));
        // Halves round to the even number: 2.5 gives 2, 3.5 gives 4. A value such as 40000 does
        // not fit qint16 and becomes 0.
        item.smallNo = std::abs(small) <= std::numeric_limits<qint16>::max() ? qint16(small) : qint16(0);
        for (int f = 0; f < TimuColumnCount; ++f)
            item.values[size_t(f)] = grid.textMatrix(i, kFirstTimuCol + f);
    }
    paper = std::move(out);
    return true;
}

office::WordDoc GenerateFromGrid([[maybe_unused]] OpenBank& bank, OpenPaper& openPaper, const ui::FlexGrid& grid)
{
    if (grid.rows() < 2) {
        ui::MsgBox(kNoPaper);
        return {};
    }
    // Stays false when GridToPaper throws inside the scope, so nothing is generated from an old
    // array.
    bool filled = false;
    ui::ErrorScope::run(kGenerateProc, [&] { filled = GridToPaper(grid, openPaper.SJZXPaper); });
    if (!filled)
        return {};
    return MakePaperInWindow(bank, openPaper.SJZXPaper);
}

} // namespace quor::papers
