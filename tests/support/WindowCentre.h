#pragma once
// Where a window opens: centred on the window it was opened from. Header-only.
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace quor::test {

// A main window on show, off the screen's centre and away from its edges, so that a window opened centred on
// it stands apart from one the system put anywhere else.
inline void showOffCentre(QMainWindow& main, const QSize& size = QSize(700, 500))
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect r(QPoint(), size);
    r.moveCenter(area.center() + QPoint(60, 40));
    main.setGeometry(r);
    main.show();
}

// True when window's frame is centred on owner's, to a pixel of rounding.
inline ::testing::AssertionResult centredOn(const QWidget& window, const QWidget& owner)
{
    const QRect frame = window.frameGeometry();
    const QRect wanted = owner.frameGeometry();
    const QPoint off = frame.center() - wanted.center();
    if (std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                         << frame.height() << ", its owner's at " << wanted.x() << "," << wanted.y()
                                         << " " << wanted.width() << "x" << wanted.height();
}

} // namespace quor::test
