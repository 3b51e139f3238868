#pragma once
// The name prompt: a label over a text box, no buttons. Enter with a text that is not blank stores
// it, trimmed, in BCSZName and closes the prompt; Enter on blanks says "请输入设置名！" and keeps
// it open; closing it any other way confirms nothing and leaves BCSZName as it was.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace quor {

// The last name confirmed in the prompt during this run; empty at start, never cleared.
extern QString BCSZName;

class FormBCSZ : public QDialog {
    Q_OBJECT
public:
    // Shows the prompt modal with the given caption and label; true when a name was confirmed.
    static bool ask(QWidget* parent, const QString& caption, const QString& label);

    explicit FormBCSZ(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;

    // The key release handler of the text box (Qt key code).
    void Text1_KeyUp(int key);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace quor
