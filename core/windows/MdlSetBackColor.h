#pragma once
// Fixed item heights for the windows' pick lists.
class QWidget;

namespace quor {

// Gives every item of a list (QListView, QListWidget) or of a combo box's drop-down list the height
// in pixels and repaints the control; any other widget is left alone. A second call changes the height.
void SetListItemHeight(QWidget* control, int height);

} // namespace quor
