#pragma once
// The about box: the program's version and the open bank's name. Typing "wotreki" in it (either
// case, anywhere in what was typed) shows the credits window frmZZ.
#include "core/bank/OpenBank.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;

namespace quor {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(OpenBank& bank, QWidget* parent = nullptr);

    // Background picture, caption and the information text; the constructor runs it.
    void Form_Load();
    // A key released: keyCode is the key's code (Qt::Key_*; letters give their capital's code).
    void Form_KeyUp(int keyCode, int shift);

    QLabel* Image1 = nullptr;        // the program's picture, 256 x 256
    QLabel* Label1 = nullptr;        // version and bank
    QFrame* Label2 = nullptr;        // thin line under the text
    QLabel* lblDisclaimer = nullptr; // fixed text below the line
    QFrame* Shape1 = nullptr;        // frame around the text

    // Characters of every key released in the box, in order; never cleared.
    QString TypedKeys;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    OpenBank& m_bank;
};

} // namespace quor
