// The editor's controls and their layout: the list, the two bars, the panes and the command strip.
#include "projection/Form1ZhiZuoShiJuan.h"

#include "platform/office/DocPane.h"
#include "platform/os/Error.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace quor::show {

using ui::pxToTwips;
using ui::twipsToPx;

namespace {

const QColor kBarColour(128, 128, 255);

// Scales position and size separately and never touches right() or bottom(): QRect::right() is
// left + width - 1, so a converted right edge would be out by that one twip.
QRect toPx(const QRect& twips)
{
    return QRect(twipsToPx(twips.left()), twipsToPx(twips.top()), twipsToPx(twips.width()),
                 twipsToPx(twips.height()));
}

// The bar is a bare QWidget, which paints no background by itself; setAutoFillBackground makes Qt
// fill it with the palette's Window colour before the grip dots are painted over it.
QWidget* makeBar(QWidget* parent, Qt::CursorShape cursor)
{
    auto* bar = new QWidget(parent);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, kBarColour);
    bar->setPalette(p);
    bar->setCursor(cursor);
    return bar;
}

} // namespace

// Creates the controls and wires them, but gives the list, bars and pane areas no position: that
// comes from applyGeometry. Qt parents own all the widgets.
void Form1ZhiZuoShiJuan::buildControls()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    central->setMinimumSize(twipsToPx(kEditorMinWidth), twipsToPx(kEditorMinHeight));

    MSFlexGrid1 = new ui::FlexGrid(central);
    MSFlexGrid1->setSelectionMode(ui::FlexGrid::SelectionByRow);
    // Only the grid's button 2 counts as right, any other is passed on as left. The row comes from
    // mouseRow() when the button is released, not from the signal's arguments.
    connect(MSFlexGrid1, &ui::FlexGrid::mouseUp, this,
            [this](int button, int, int, int) { gridMouseUp(button == 2 ? Qt::RightButton : Qt::LeftButton,
                                                            MSFlexGrid1->mouseRow()); });

    PictureH = makeBar(central, Qt::SizeHorCursor);
    PictureTi = new QWidget(central);
    PictureCTL = new QWidget(central);
    PictureW = makeBar(central, Qt::SizeVerCursor);
    PictureDa = new QWidget(central);
    for (QWidget* pic : {PictureTi, PictureDa})
        pic->setAttribute(Qt::WA_NativeWindow);
    // The bars have no class of their own; their dragging and painting happen in eventFilter.
    for (QWidget* bar : {PictureH, PictureW})
        bar->installEventFilter(this);

    // Inside the strip, positions are fixed pixels; the twips layout moves only the strip as a
    // whole.
    Command5 = new QPushButton(QStringLiteral("添加题目"), PictureCTL);
    Command5->setGeometry(4, 4, 80, 22);
    Command15 = new QPushButton(QStringLiteral("保存题目"), PictureCTL);
    Command15->setGeometry(88, 4, 80, 22);
    Command6 = new QToolButton(PictureCTL);
    Command6->setArrowType(Qt::UpArrow);
    Command6->setToolTip(QStringLiteral("上移选中题目"));
    Command6->setGeometry(176, 4, 24, 22);
    Command7 = new QToolButton(PictureCTL);
    Command7->setArrowType(Qt::DownArrow);
    Command7->setToolTip(QStringLiteral("下移选中题目"));
    Command7->setGeometry(204, 4, 24, 22);
    Label2 = new QLabel(QStringLiteral("选择答案"), PictureCTL);
    Label2->setGeometry(240, 4, 60, 22);
    for (int k = 0; k < 4; ++k) {
        // k = 0..3 gives A to D at x = 300, 340, 380 and 420; the last box ends at 458, short of
        // Label1 at 470.
        Check1[k] = new QCheckBox(QString(QChar(u'A' + k)), PictureCTL);
        Check1[k]->setGeometry(300 + 40 * k, 4, 38, 22);
    }
    Label1 = new QLabel(QStringLiteral("题中有多媒体文件"), PictureCTL);
    Label1->setGeometry(470, 4, 120, 22);
    Label1->setStyleSheet(QStringLiteral("color: red"));
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
    connect(Command6, &QToolButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QToolButton::clicked, this, [this] { Command7_Click(); });
    // Comes last because a resize event runs Form_Resize, which uses the grid, bars and pane areas
    // without null checks.
    resize(1000, 700);
}

EditorGeometry Form1ZhiZuoShiJuan::geometryNow() const { return m_geom; }

// Storing g in m_geom matters as much as moving the widgets: the next resize or drag starts from
// it, and the bars' painting takes its lengths from it.
void Form1ZhiZuoShiJuan::applyGeometry(const EditorGeometry& g)
{
    m_geom = g;
    MSFlexGrid1->setGeometry(toPx(g.list));
    // Column 4 exists only once the grid has at least five columns. The width is passed on as it
    // is, unlike the rectangles, which are converted to pixels.
    if (MSFlexGrid1->cols() > 4)
        MSFlexGrid1->setColWidth(4, g.textColumn);
    PictureH->setGeometry(toPx(g.barH));
    PictureTi->setGeometry(toPx(g.ti));
    PictureCTL->setGeometry(toPx(g.ctl));
    PictureW->setGeometry(toPx(g.barW));
    PictureDa->setGeometry(toPx(g.da));
}

// Measures the central widget, so the menu bar and frame take no part in the layout.
QSize Form1ZhiZuoShiJuan::innerTwips() const
{
    const QWidget* c = centralWidget();
    return QSize(pxToTwips(c->width()), pxToTwips(c->height()));
}

// Lays out a copy of the last geometry for the new size. SetDocRec must follow applyGeometry,
// since it reads the new sizes of the pane areas.
void Form1ZhiZuoShiJuan::Form_Resize()
{
    // A minimised window keeps its last geometry; changeEvent lays it out when it returns.
    if (isMinimized())
        return;
    const QSize s = innerTwips();
    EditorGeometry g = m_geom;
    layoutResize(g, s.width(), s.height());
    applyGeometry(g);
    ShowFenGeXian();
    SetDocRec();
}

void Form1ZhiZuoShiJuan::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void Form1ZhiZuoShiJuan::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Restored from the task bar: laid out for the size it comes back with.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        Form_Resize();
}

void Form1ZhiZuoShiJuan::ShowFenGeXian()
{
    PictureW->update();
    PictureH->update();
}

// Fits each document pane to its area with 3 pixels over on every side: an area of 400 x 300 gives
// a pane of 406 x 306 at (-3, -3). A pane that was not made is skipped.
void Form1ZhiZuoShiJuan::SetDocRec()
{
    // Each step on its own; a pane that fails is skipped silently.
    for (auto [pic, pane] : {std::pair{PictureTi, DocTi}, std::pair{PictureDa, DocDa}}) {
        if (!pane)
            continue;
        try {
            pane->setGeometry(-3, -3, pic->width() + 6, pic->height() + 6);
            pane->raise();
        } catch (...) {
        }
        // Has its own try so that the scroll is still attempted when placing the pane failed.
        try {
            pane->scrollToHorizontalMiddle();
        } catch (...) {
        }
    }
}

// Remembers where on the bar it was gripped, in twips relative to the bar itself. PictureW is the
// horizontal bar and moves up and down, so it needs y; PictureH is the vertical one and needs x.
void Form1ZhiZuoShiJuan::barPress(QWidget* bar, QPoint pos)
{
    if (bar == PictureW) {
        DragW = true;
        DragWStartY = pxToTwips(pos.y());
    } else {
        DragH = true;
        DragHStartX = pxToTwips(pos.x());
    }
}

// Does nothing unless barPress set the flag of this same bar. The pointer position is relative to
// the bar, which moves along, so the drag functions get it together with the grip point. The
// document panes are not refitted here but in barRelease.
void Form1ZhiZuoShiJuan::barMove(QWidget* bar, QPoint pos)
{
    const QSize s = innerTwips();
    EditorGeometry g = m_geom;
    if (bar == PictureW && DragW)
        dragHorizontalBar(g, s.height(), pxToTwips(pos.y()), DragWStartY);
    else if (bar == PictureH && DragH)
        dragVerticalBar(g, s.width(), pxToTwips(pos.x()), DragHStartX);
    else
        return;
    applyGeometry(g);
    ShowFenGeXian();
}

void Form1ZhiZuoShiJuan::barRelease(QWidget* bar)
{
    if (bar == PictureW) {
        DragW = false;
        SetDocRec();
    } else {
        DragH = false;
        SetDocRec();
        ShowFenGeXian();
    }
}

// Handles mouse and paint events of the two bars completely; returning true keeps them from the
// widget. The button is not checked, so any button starts a drag.
bool Form1ZhiZuoShiJuan::eventFilter(QObject* watched, QEvent* event)
{
    auto* bar = qobject_cast<QWidget*>(watched);
    if (bar != PictureW && bar != PictureH)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        barPress(bar, static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseMove:
        barMove(bar, static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        barRelease(bar);
        return true;
    case QEvent::Paint: {
        QPainter p(bar);
        p.setPen(palette().color(QPalette::Button));
        // Length runs along the bar and thickness across it: a vertical bar 60 wide and 6000 high
        // gives length 6000, thickness 60.
        const bool vertical = bar == PictureH;
        const QRect r = bar == PictureW ? m_geom.barW : m_geom.barH;
        const int length = vertical ? r.height() : r.width();
        const int thickness = vertical ? r.width() : r.height();
        // Radius and dot centres stay fractional pixels; whole-number division would cut off the
        // fraction.
        const double radius = double(kGripRadius) / ui::TwipsPerPixel;
        for (const QPointF& d : gripDots(length, thickness, vertical))
            p.drawEllipse(QPointF(d.x() / ui::TwipsPerPixel, d.y() / ui::TwipsPerPixel), radius, radius);
        return true;
    }
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

} // namespace quor::show
