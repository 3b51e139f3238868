#pragma once
// The five "答案转换" commands on the live selection of the import document's pane. Each runs under the
// error convention with its handler's name; the window's name goes into that name ("FormDRSJ").
#include "platform/office/DocPane.h"

#include <QString>

namespace quor::entry {

void zBiaoGeShangXia_Click(office::DocPane& pane, const QString& form);
void zBiaoGeZuoYou_Click(office::DocPane& pane, const QString& form);
void z15ABBCD_Click(office::DocPane& pane, const QString& form);
void zHunhe_Click(office::DocPane& pane, const QString& form);
void zKongGe_Click(office::DocPane& pane, const QString& form);

} // namespace quor::entry
