#pragma once
// How the main window reaches the paper centre for "加入试卷并替换题目". The paper centre fills its
// hooks when it comes into being; while any of them is empty that window is not there (ready()).
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace quor {

struct PaperCentreLinks {
    // Brings the paper centre's window to the front.
    std::function<void()> focus;
    // True when the question stands in column 5 of a question row of the paper centre's grid.
    std::function<bool(qint64 id)> CTJC;
    // The paper the grid shows (试卷名 of its 组卷 rows).
    std::function<QString()> CurPaper;
    // The 库编号 of the question picked for replacement in row ReplaceRow.
    std::function<qint64()> OldID;
    // The grid half of the replacement, called only after the paper row was stored: columns 5 to 33
    // of grid row `row` take the 29 cells, then the panes show the row's question.
    std::function<void(int row, const QStringList& cells)> TiHuanTiMu;
    // Shows the paper centre modeless (the automatic assembly window's "试卷中心").
    std::function<void()> show;

    bool ready() const { return focus && CTJC && CurPaper && OldID && TiHuanTiMu; }
};

// The program's one set of these hooks.
inline PaperCentreLinks& paperCentreLinks()
{
    static PaperCentreLinks links;
    return links;
}

} // namespace quor
