#pragma once
// How the query and settings windows reach the main window and the original-paper library. The
// main window fills its hooks when it is built (and empties them when it goes), the library window
// its own when it comes into being; an empty hook means that window is not there.
#include <QString>

#include <functional>

class QWidget;

namespace quor {

struct QueryLinks {
    // Shows rsList from its first page with the page list rebuilt (the main window's ShowRS(1, true)).
    std::function<void()> showQuestionList;
    // Shows rsSjk in the original-paper library window.
    std::function<void()> showPaperList;
    // After the display settings were stored: the main window re-fits its preview (SetDocRec) and
    // re-lays its grid columns (ShowMFG).
    std::function<void()> settingsApplied;
    // Header text of column col of the main window's question grid.
    std::function<QString(int col)> gridHeader;
};

// The program's one set of these hooks.
inline QueryLinks& queryLinks()
{
    static QueryLinks links;
    return links;
}

} // namespace quor
