#pragma once
// The short notice that confirms a command near the mouse pointer ("题目 … 已插入到Word") and goes
// away by itself after two seconds. One instance for the program: created on first use, gone when
// it unloads, made anew by the next fit().
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

namespace quor {

class FormTiShi : public QWidget {
    Q_OBJECT
public:
    // The notice of the program; a new one when none exists.
    static FormTiShi& instance();
    // The notice now loaded, nullptr when none.
    static FormTiShi* current();

    // Shows text in the notice at the mouse pointer, inside owner, and starts the two seconds
    // again; the owner keeps the keyboard focus unless ownerActive is false (a window brought to the front
    // next must not have the owner's activation come after it). A null owner shows it as a window of its own.
    void fit(const QString& text, QWidget* owner, bool ownerActive = true);

    // A tick of Timer1 (every 100 ms while shown): the 20th unloads the notice.
    void Timer1_Timer();

    QLabel* Label1 = nullptr;
    QFrame* Shape1 = nullptr; // the border, stretched over the whole notice
    QTimer* Timer1 = nullptr;
    int NoticeTicks = 0;

private:
    FormTiShi();
    void unload();
};

} // namespace quor
