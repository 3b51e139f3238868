#pragma once
// Showing or hiding the title bar of a top-level window.
class QWidget;

namespace quor {

// show true gives the window a title bar with its system menu (and close button), minimise and maximise
// buttons; false takes all of them away, leaving the border. Position and size stay. Child windows and
// nullptr are left alone.
void TShowTitleBar(QWidget* hwnd, bool show);

} // namespace quor
