#pragma once
// The credits window: who made the program. Fixed content, no commands.
#include <QDialog>

class QLabel;

namespace quor {

class frmZZ : public QDialog {
    Q_OBJECT
public:
    explicit frmZZ(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
};

} // namespace quor
