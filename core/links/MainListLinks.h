#pragma once
// How a window that added questions to the bank (the entry window's stores, the package import) has
// the main window show the bank as it now is. The main window fills the hook when it is built and
// empties it when it goes; an empty hook means there is no main window.
#include <functional>

namespace quor {

struct MainListLinks {
    // The main window reads its current list again (its count, its pages), keeping the tree node.
    std::function<void()> QuestionsChanged;
};

// The program's one set of these hooks.
inline MainListLinks& mainListLinks()
{
    static MainListLinks links;
    return links;
}

// Calls the hook when there is a main window.
inline void TellQuestionsChanged()
{
    if (const auto& changed = mainListLinks().QuestionsChanged)
        changed();
}

} // namespace quor
