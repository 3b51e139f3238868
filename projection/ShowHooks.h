#pragma once
// The windows quorshow hands over to after its start-up window. apps/quorshow fills them; while one is
// empty the program ends after the start-up window.
#include <QWidget>
#include <functional>

namespace quor::show {

struct ShowHooks {
    // The editor, shown modeless with DocPath as the start-up left it (empty, or the path after "MAKE").
    std::function<QWidget*()> ShowEditor;
    // The player, shown modeless on the document the start-up opened (DocPath, DocCn).
    std::function<QWidget*()> ShowPlayer;
    // Called by the player's "end" after a play the editor started: the editor comes back from its
    // minimised state and shows its current question again (the player may have saved it).
    std::function<void()> ReturnToEditor;
};

inline ShowHooks& showHooks()
{
    static ShowHooks hooks;
    return hooks;
}

} // namespace quor::show
