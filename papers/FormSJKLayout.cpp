// Layout: the left pane of trees, the vertical bar, and the right column of grid, command bar,
// horizontal bar and Word pane. Sizes are kept in pixels (15 twips each) and never go below 0.
#include "papers/FormSJK.h"

#include "platform/office/DocPane.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace quor {

namespace {

// Places the window's panes from two kept sizes, m_leftPx and m_gridPx, with everything else
// worked out from them and the window size. Form_Resize lays out the whole window, while the bar
// handlers change one size and move just the panes it affects. A drag runs from pressed through
// moved to released, and moves without a press are ignored. Each path ends its placing with
// SetDocRec, so that the office pane follows PictureDoc.
constexpr int kBarPx = 4;     // 60 twips
constexpr int kCtlPx = 28;    // 420 twips
constexpr int kMinRightPx = 60;

} // namespace

namespace papers {

GripBar::GripBar(bool vertical, QWidget* parent) : QWidget(parent), m_vertical(vertical)
{
    // Without this a plain widget would not paint the palette's window colour behind the dots.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 255));
    setPalette(p);
    setCursor(vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

void GripBar::paintEvent(QPaintEvent*)
{
    // Circles of 10 twips every 20 twips along the bar, at 0.4 of its thickness.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Button));
    const double r = 10.0 / ui::TwipsPerPixel;
    const double step = 20.0 / ui::TwipsPerPixel;
    const int length = m_vertical ? height() : width();
    const double across = 0.4 * (m_vertical ? width() : height());
    // At 15 twips a pixel the radius is about 0.67 px and the step 1.33 px, so a bar 300 px long
    // gets about 226 circles.
    for (double p = 0; p <= length; p += step) {
        const QPointF c = m_vertical ? QPointF(across, p) : QPointF(p, across);
        painter.drawEllipse(c, r, r);
    }
    // Goes up once for each paint event, however many circles were drawn.
    ++paints;
}

void GripBar::mousePressEvent(QMouseEvent* e)
{
    Q_EMIT pressed(e->position().toPoint().x(), e->position().toPoint().y());
}

void GripBar::mouseMoveEvent(QMouseEvent* e)
{
    Q_EMIT moved(e->position().toPoint().x(), e->position().toPoint().y());
}

void GripBar::mouseReleaseEvent(QMouseEvent* e)
{
    Q_EMIT released(e->position().toPoint().x(), e->position().toPoint().y());
}

} // namespace papers

int FormSJK::leftPaneTwips() const
{
    return ui::pxToTwips(SSTab1->width());
}

int FormSJK::gridHeightTwips() const
{
    return ui::pxToTwips(MSFlexGrid1->height());
}

QRect FormSJK::DocRect(int wTwips, int hTwips)
{
    // The office window's side and bottom frames lie outside the pane.
    return QRect(-3, 0, qRound(wTwips / 15.0) + 6, qRound(hTwips / 15.0) + 3);
}

void FormSJK::Form_Resize()
{
    // A minimized size must not clamp the kept sizes; changeEvent lays out again when the window
    // comes back.
    if (isMinimized())
        return;
    const int W = width();
    const int H = height();
    // The clamped value is kept, so a pane narrowed by a small window does not widen again by
    // itself: at W = 200 the default 210 becomes 200 - 4 - 60 = 136.
    m_leftPx = std::clamp(m_leftPx, 0, std::max(0, W - kBarPx - kMinRightPx));
    SSTab1->setGeometry(0, 0, m_leftPx, H);
    PictureH->setGeometry(m_leftPx, 0, kBarPx, H);
    const int left = m_leftPx + kBarPx;
    const int right = std::max(0, W - left);
    m_gridPx = std::clamp(m_gridPx, 0, std::max(0, H - kCtlPx - kBarPx));
    MSFlexGrid1->setGeometry(left, 0, right, m_gridPx);
    PictureCTL->setGeometry(left, m_gridPx, right, kCtlPx);
    PictureW->setGeometry(left, m_gridPx + kCtlPx, right, kBarPx);
    // With the default grid height of 317 the command bar starts at 317, the horizontal bar at 345
    // and the Word pane at 349.
    const int docTop = m_gridPx + kCtlPx + kBarPx;
    PictureDoc->setGeometry(left, docTop, right, std::max(0, H - docTop));
    SetDocRec();
    ShowFenGeXian();
    ShowGrid();
}

void FormSJK::SetDocRec()
{
    if (!DocSJK)
        return;
    // The pane covers PictureDoc; its overhang puts the office window at DocRect.
    const int w = PictureDoc->width();
    const int h = PictureDoc->height();
    const QRect r = DocRect(ui::pxToTwips(w), ui::pxToTwips(h));
    // QRect's right() and bottom() are the last pixel inside, hence the + 1. A 400 x 200 pane gets
    // margins of 3 left, 0 top, 3 right and 3 bottom.
    DocSJK->setOverhang(QMargins(-r.left(), -r.top(), r.right() + 1 - w, r.bottom() + 1 - h));
    DocSJK->setGeometry(PictureDoc->rect());
    DocSJK->raise();
}

void FormSJK::ShowFenGeXian()
{
    PictureW->update();
    PictureH->update();
}

void FormSJK::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void FormSJK::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && !isMinimized())
        Form_Resize();
}

void FormSJK::BarHPressed(int x)
{
    DragH = true;
    DragHStartX = x;
}

void FormSJK::BarHMoved(int x)
{
    if (!DragH)
        return;
    HideTS();
    // x is measured inside the bar, so the bar's own position is added and the grip point taken
    // off: bar at 210, pressed at 2, now at 12, gives 220. Since the bar moves along, the next x
    // starts from its new place.
    m_leftPx = std::clamp(PictureH->x() + x - DragHStartX, 0, std::max(0, width() - kBarPx - kMinRightPx));
    PictureH->move(m_leftPx, 0);
    SSTab1->setGeometry(0, 0, m_leftPx, height());
    const int left = m_leftPx + kBarPx;
    const int right = std::max(0, width() - left);
    // A sideways drag changes left edge and width here; tops and heights stay as they were.
    for (QWidget* w : {static_cast<QWidget*>(MSFlexGrid1), PictureCTL, static_cast<QWidget*>(PictureW), PictureDoc})
        w->setGeometry(left, w->y(), right, w->height());
    SetDocRec();
}

void FormSJK::BarHReleased()
{
    DragH = false;
    ShowFenGeXian();
}

void FormSJK::BarWPressed(int y)
{
    DragW = true;
    DragWStartY = y;
}

void FormSJK::BarWMoved(int y)
{
    if (!DragW)
        return;
    const int H = height();
    // The grid never gets a negative height; the Word pane is 0 high below the bottom edge.
    const int top = std::clamp(PictureW->y() + y - DragWStartY, kCtlPx, std::max(kCtlPx, H - kBarPx));
    // Since top is at least the command bar's 28 px, this cannot go below 0. Bar at 345, pressed
    // at 1 and moved to -400, would be at -56; it stops at 28 with a grid height of 0.
    m_gridPx = top - kCtlPx;
    PictureW->move(PictureW->x(), top);
    PictureCTL->move(PictureCTL->x(), top - kCtlPx);
    MSFlexGrid1->resize(MSFlexGrid1->width(), m_gridPx);
    const int docTop = top + kBarPx;
    PictureDoc->setGeometry(PictureDoc->x(), docTop, PictureDoc->width(), std::max(0, H - docTop));
    SetDocRec();
    ShowFenGeXian();
}

void FormSJK::BarWReleased()
{
    DragW = false;
    ShowFenGeXian();
}

} // namespace quor
