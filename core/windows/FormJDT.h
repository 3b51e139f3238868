#pragma once
// The small progress window of long Word jobs (paper generation, reordering a paper in Word,
// importing paper folders): a bar from 0 to 100 and a caption, above all other windows.
#include "platform/ui/ProgressWindow.h"

namespace quor {

class FormJDT : public ui::ProgressWindow {
    Q_OBJECT
public:
    explicit FormJDT(QWidget* parent = nullptr);
};

} // namespace quor
