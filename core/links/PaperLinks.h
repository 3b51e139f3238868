#pragma once
// How the main window's menu reaches the paper centre and the export to Word. apps/quorbank fills the
// hooks; an empty hook leaves its menu item disabled.
#include <functional>

namespace quor {

struct PaperLinks {
    // "试卷中心": shows the paper centre, modeless, with the focus.
    std::function<void()> ShowPaperCentre;
    // "导出到Word": shows the export options of the questions listed in the main window.
    std::function<void()> ShowExportToWord;
};

// The program's one set of these hooks.
inline PaperLinks& paperLinks()
{
    static PaperLinks links;
    return links;
}

} // namespace quor
