#pragma once
// How the main window reaches the paper-assembly and slide-set windows. Those windows fill their
// hooks when they come into being; an empty hook means that window is not there (not built yet),
// and the main window carries on without it.
#include <functional>

namespace quor {

struct AssemblyLinks {
    // The manual-assembly command: sets up and shows the paper set-up window, modeless. It may
    // return before a paper is current.
    std::function<void()> ShowManualAssembly;
    // SelDaTi of the paper-structure window: the position (from 1, over the whole paper in 大题号,
    // 小题号 order) of the question node picked last; -1 when a big-question node was picked last or
    // nothing has been picked.
    std::function<int()> SelDaTi;
    // ShowSJXX of the paper-structure window: rebuilds its tree from the paper under assembly.
    std::function<void()> ShowSJXX;
    // The automatic-assembly command: shows the paper set-up window (mode "ZDZJ"), modeless.
    std::function<void()> ShowAutoAssembly;
    // Shows the paper-structure window, modeless.
    std::function<void()> ShowStructureWindow;
    // The slide-set dialog, shown modal; returns when it closes (a current slide set or not).
    std::function<void()> ShowOpenWPT;
};

// The program's one set of these hooks.
inline AssemblyLinks& assemblyLinks()
{
    static AssemblyLinks links;
    return links;
}

} // namespace quor
