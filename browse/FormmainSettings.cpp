// 题库 > 题库设置: the bank settings window, modal over the main window.
#include "browse/Formmain.h"

#include "core/bank/OpenBank.h"
#include "maintenance/FormZJWH.h"

#include <QAction>

namespace quor {

void Formmain::WireSettings()
{
    WireActions({{fTKWH, &Formmain::fTKWH_Click}});
}

void Formmain::fTKWH_Click()
{
    // The trees and the list stay as they are when it closes: they show the changes at their next refresh.
    FormZJWH window(m_bank, this);
    window.exec();
}

} // namespace quor
