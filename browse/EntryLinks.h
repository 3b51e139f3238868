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
};

inline EntryLinks& entryLinks()
{
    static EntryLinks links;
    return links;
}

} // namespace quor
