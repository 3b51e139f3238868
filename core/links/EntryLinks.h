#pragma once
// How the main window reaches the question entry windows. apps/quorbank fills the hooks; an empty hook
// means the window is not part of the program, and its menu item stays disabled.
#include <functional>

namespace quor {

struct EntryLinks {
    // "自动录入新题": shows the paper import window, modeless.
    std::function<void()> ShowFormDRSJ;
    // "★录入原始试卷★": shows the paper-folder import window, modeless.
    std::function<void()> ShowFormLuRuShiJuan;
    // "手动录入新题": shows the question entry window with the rows it holds, modeless.
    std::function<void()> ShowFormLRTK;
    // The way back: the main window minimises itself to show the import and entry windows, and they call
    // this when they close, so the teacher is not left without a window. Filled by the main window.
    std::function<void()> RestoreMainWindow;
};

// The program's one set of these hooks.
inline EntryLinks& entryLinks()
{
    static EntryLinks links;
    return links;
}

} // namespace quor
