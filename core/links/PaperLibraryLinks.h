#pragma once
// How the main window reaches the original-paper library ("★浏览原始试卷★"). apps/quorbank fills the
// hook; while it is empty the menu item stays disabled.
#include <functional>

namespace quor {

struct PaperLibraryLinks {
    // Shows the library window modeless and gives it the focus.
    std::function<void()> show;
};

// The program's one set of these hooks.
inline PaperLibraryLinks& paperLibraryLinks()
{
    static PaperLibraryLinks links;
    return links;
}

} // namespace quor
