#pragma once
// Types any text, Chinese included, into a widget as key presses (QTest::keyClicks takes ASCII only).
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace quor::test {

inline void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace quor::test
