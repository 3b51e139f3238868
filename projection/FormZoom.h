#pragma once
// 放大比例: the play window's zoom, changed live by the scroll bar (50 to 500) or a typed number. Nothing
// is stored; the window has no buttons, its close box ends it.
#include "projection/PlayViewLinks.h"

#include <QDialog>

class QLineEdit;
class QScrollBar;

namespace quor::show {

class FormZoom : public QDialog {
    Q_OBJECT
public:
    // Shows the play window's zoom in the box and on the scroll bar.
    explicit FormZoom(PlayViewLinks links, QWidget* parent = nullptr);

    QLineEdit* Text1;     // zoom percent
    QLineEdit* Text2;     // "%"
    QScrollBar* HScroll1; // 50 to 500

private:
    void Text1_Change();
    void Text1_KeyUp();
    void HScroll1_Change(int value);

    PlayViewLinks m_links;
    bool m_fromScroll = false;
};

} // namespace quor::show
