#pragma once
// Scripted boxes that also note the window each box went over (ui::BoxesOver; null: the active window).
#include "platform/ui/BoxesOver.h"
#include "platform/ui/MessageBoxes.h"

#include <QList>

namespace quor::test {

class ScriptedBoxesOver : public ui::ScriptedMessageBoxes {
public:
    using ui::ScriptedMessageBoxes::ScriptedMessageBoxes;

    ui::Answer show(const ui::MessageBox& box) override
    {
        over << ui::BoxesOver::current();
        return ui::ScriptedMessageBoxes::show(box);
    }

    QList<QWidget*> over;
};

} // namespace quor::test
