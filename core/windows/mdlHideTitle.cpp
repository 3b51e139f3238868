#include "core/windows/mdlHideTitle.h"

#include <QWidget>

namespace quor {

void TShowTitleBar(QWidget* hwnd, bool show)
{
    if (!hwnd || !hwnd->isWindow())
        return;
    const Qt::WindowFlags titleBar = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                     Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    // Customised flags: the window gets exactly the parts named, so without them only its border stays.
    Qt::WindowFlags flags = (hwnd->windowFlags() & ~Qt::FramelessWindowHint) | Qt::CustomizeWindowHint;
    flags = show ? flags | titleBar : flags & ~titleBar;
    if (flags == hwnd->windowFlags())
        return;
    // New flags make a new native window, hidden: it goes back where it was, as it was.
    const QPoint pos = hwnd->pos();
    const QSize size = hwnd->size();
    const bool visible = hwnd->isVisible();
    hwnd->setWindowFlags(flags);
    hwnd->move(pos);
    hwnd->resize(size);
    if (visible)
        hwnd->show();
}

} // namespace quor
