#pragma once
// Boxes answered as leaving the work (否, else 取消, else 确定) and kept for the test to show: for commands
// whose boxes a test counts rather than scripts one by one.
#include "platform/ui/MessageBoxes.h"

#include <QStringList>

namespace quor::test {

class AnsweredBoxes : public ui::MessageBoxes {
public:
    AnsweredBoxes() : m_previous(ui::MessageBoxes::install(this)) {}
    ~AnsweredBoxes() override { ui::MessageBoxes::install(m_previous); }
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

    ui::Answer show(const ui::MessageBox& box) override
    {
        texts << box.text;
        for (const ui::Answer a : {ui::Answer::No, ui::Answer::Cancel})
            if (ui::offers(box.buttons, a))
                return a;
        return ui::Answer::Ok;
    }

    QStringList texts;

private:
    ui::MessageBoxes* m_previous;
};

} // namespace quor::test
