#pragma once
// The five "答案转换" commands on the live selection of the import document's pane. Each runs under the
// error convention with its handler's name; the window's name goes into that name ("FormDRSJ").
#include "platform/office/DocPane.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace quor::entry {

void zBiaoGeShangXia_Click(office::DocPane& pane, const QString& form);
void zBiaoGeZuoYou_Click(office::DocPane& pane, const QString& form);
void z15ABBCD_Click(office::DocPane& pane, const QString& form);
void zHunhe_Click(office::DocPane& pane, const QString& form);
void zKongGe_Click(office::DocPane& pane, const QString& form);

// The window's members that get the five commands' menu items.
struct AnswerActions {
    QAction*& zBiaoGeShangXia;
    QAction*& zBiaoGeZuoYou;
    QAction*& z15ABBCD;
    QAction*& zHunhe;
    QAction*& zKongGe;
};

// Adds the five commands to menu, in the menu's order, each run on pane() under form's name.
void addAnswerCommands(QMenu* menu, std::function<office::DocPane&()> pane, const QString& form, AnswerActions out);

} // namespace quor::entry
