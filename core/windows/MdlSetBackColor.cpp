/*
 * Gives list items a fixed pixel height through a delegate that overrides the size hint; a combo
 * box is handled through its drop-down view.
 */
#include "core/windows/MdlSetBackColor.h"

#include "platform/ui/ErrorScope.h"

#include <QComboBox>
#include <QListView>
#include <QStyledItemDelegate>

namespace quor {

namespace {

// Draws items as usual, each the given number of pixels high.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}
    void setHeight(int height) { m_height = height; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the height is replaced; the width still follows the item's content.
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }

private:
    int m_height;
};

void setItemHeight(QAbstractItemView* view, int height)
{
    // Finding our own delegate means an earlier call installed it. Its height is changed in place,
    // and the view must lay out again because it has not been told of the new size.
    if (auto* fixed = dynamic_cast<FixedHeightDelegate*>(view->itemDelegate())) {
        fixed->setHeight(height);
        view->doItemsLayout();
    } else {
        // A view does not own its delegate, so the view is made its parent and deletes it.
        view->setItemDelegate(new FixedHeightDelegate(height, view));
    }
    view->viewport()->update();
}

} // namespace

void SetListItemHeight(QWidget* control, int height)
{
    ui::ErrorScope::run(QStringLiteral("Public Sub SetListItemHeight/MdlSetBackColor"), [&] {
        if (auto* list = qobject_cast<QListView*>(control))
            setItemHeight(list, height);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            setItemHeight(combo->view(), height);
    });
}

} // namespace quor
