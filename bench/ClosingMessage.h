#pragma once
// The message boxes of a benchmark that generates papers: each box is answered at once and the last
// text kept, so a run can tell "导出完毕!" from a closing message that lists failures.
#include "platform/ui/MessageBoxes.h"

#include <QString>

namespace quor::bench {

class ClosingMessage : public ui::MessageBoxes {
public:
    ClosingMessage() { m_previous = install(this); }
    ~ClosingMessage() override { install(m_previous); }
    ui::Answer show(const ui::MessageBox& box) override
    {
        last = box.text;
        return box.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Cancel;
    }
    QString last;

private:
    ui::MessageBoxes* m_previous = nullptr;
};

} // namespace quor::bench
