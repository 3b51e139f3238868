/*
 * Keeps one floating tool window with a text box that shows a report. A caller fills Text1 on the
 * shared instance and then calls showAbove, which places the window over the given one. Closing
 * only hides it, so the reference from instance() stays valid.
 */
#include "entry/import/FormTS.h"

#include "core/windows/WindowPlacement.h"

#include <QCloseEvent>
#include <QScreen>

namespace quor::entry {

FormTS::FormTS() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormTS"));
    setWindowTitle(QStringLiteral("分析结果"));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setPlainText(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resize(420, 240);
}

FormTS& FormTS::instance()
{
    static FormTS* w = new FormTS; // lives as long as the program
    return *w;
}

void FormTS::showAbove(QWidget* below)
{
    // Shown before it is measured, because frameGeometry includes the window frame only once the
    // window has been shown.
    show();
    if (below) {
        // Above the window whose analysis it tells, centred on it, inside the screen.
        QRect frame = frameGeometry();
        frame.moveLeft(below->frameGeometry().center().x() - frame.width() / 2);
        // A QRect's bottom is its last row inside, so top - 1 makes the two frames touch without
        // overlapping.
        frame.moveBottom(below->frameGeometry().top() - 1);
        if (const QScreen* screen = below->screen())
            frame = keepInside(frame, screen->availableGeometry());
        move(frame.topLeft());
    }
    raise();
}

void FormTS::closeEvent(QCloseEvent* e)
{
    e->ignore();
    hide();
}

void FormTS::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Text1->setGeometry(rect());
}

} // namespace quor::entry
