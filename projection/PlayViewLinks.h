#pragma once
// What the play-settings and zoom dialogs change on the running player: the play window's view and the
// bar's clock. The player fills it when it opens a dialog; an empty function is a player without that
// part (the dialog then leaves it alone).
#include <functional>

namespace quor::show {

struct PlayViewLinks {
    std::function<int()> zoom;              // zoom of the play pane, percent
    std::function<void(int)> setZoom;       // 50 to 500
    std::function<bool()> fullScreen;       // the play window shows the full-screen view
    std::function<void(bool)> setFullScreen;
    std::function<void(bool)> setClockEnabled; // the bar's one-second timer
};

} // namespace quor::show
