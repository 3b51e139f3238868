#pragma once
// While one lives, boxes go over window, whichever window is active: a window telling what happened to it
// while the teacher worked elsewhere (another window, a terminal) speaks over itself.
#include <QPointer>

class QWidget;

namespace quor::ui {

class BoxesOver {
public:
    explicit BoxesOver(QWidget* window);
    ~BoxesOver();
    BoxesOver(const BoxesOver&) = delete;
    BoxesOver& operator=(const BoxesOver&) = delete;

    // The window of the innermost one living; null when none lives.
    static QWidget* current();

private:
    QPointer<QWidget> m_previous;
};

} // namespace quor::ui
