#pragma once
// How the maintenance windows reach the main window. The main window fills these hooks when it is built
// and empties them when it goes; an empty hook means there is no main window (tests, other programs).
#include <QPixmap>
#include <QString>

#include <functional>

namespace quor {
namespace ui {
class FlexGrid;
}

struct MaintenanceLinks {
    // The main window's question grid (MSFlexGrid1), or nullptr.
    std::function<ui::FlexGrid*()> mainGrid;
    // Sets the main window's JCCTBusy: while true, a row change loads no preview.
    std::function<void(bool)> setJCCTBusy;
    // The mark a duplicate row carries in the main grid (PictureX).
    std::function<QPixmap()> markPixmap;
    // Lets go of the open bank (rsList and DBCn closed) before its files are replaced.
    std::function<void()> releaseBank;
    // Opens the bank at path in the main window (OpenBank), trees and list rebuilt.
    std::function<void(const QString& path)> reopenBank;
    // Puts the main window into its no-bank state: empty trees, grid and preview, caption without a bank.
    std::function<void()> showNoBank;
    // Shows rsList again from its first page (ShowRS(1, true)).
    std::function<void()> showQuestionList;
    // Rebuilds the main window's trees after the bank's chapters or lists changed.
    std::function<void()> refreshTrees;
};

// The program's one set of these hooks.
inline MaintenanceLinks& maintenanceLinks()
{
    static MaintenanceLinks links;
    return links;
}

} // namespace quor
