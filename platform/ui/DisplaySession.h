#pragma once
// The programs' panes are X11 windows the office draws into: the programs run on Qt's xcb platform in any
// session, a Wayland one through Xwayland, whatever platform plugins the machine has.
#include <QString>

namespace quor::ui {

// Empty when an X display the programs can use answers (DISPLAY names it); otherwise one Chinese sentence
// naming the cause (no DISPLAY, in a Wayland session: Xwayland missing; a display refusing or not answering).
QString x11DisplayProblem();

// Called by main() before its QApplication. Puts the program on xcb (a "-platform xcb" added to argc/argv,
// which children started later do not inherit) unless the user chose a platform (QT_QPA_PLATFORM, or a
// -platform argument). Where no X display can be reached it says so once, on standard error and, where a
// platform that needs no X can show it, in a box titled title, and returns false: the program ends.
bool chooseX11Platform(int& argc, char**& argv, const QString& title);

} // namespace quor::ui
