/*
 * Paints a vertical strip of items and turns mouse clicks into command words sent through
 * FSCommand. Two pieces of state feed the painting: m_selected, the tool shown selected or -1, and
 * m_vars, the named texts behind the width digit and the two colours. The owner sets them through
 * TGotoFrame and SetVariable, while a click on a tool changes m_selected itself and then reports
 * it. itemSpan lays the items out in movie units and itemRect scales them to the widget; painting,
 * hit testing and tool tips all use itemRect, so they agree at any size.
 */
#include "projection/PaletteMovie.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <array>

namespace quor::show {

namespace {

// Centres of the items in movie units from the top; the drag strip is the bottom nine units.
constexpr std::array<int, PaletteMovie::kItemCount - 1> kCentres{13, 35, 58, 81, 104, 126, 149, 171, 194, 216, 239};
constexpr int kDragTop = 248;

// The position in this table is the tool's number: m_selected holds it and the "mode" command
// sends it, so the order must match the first items.
const std::array<QString, 5> kToolClips{QStringLiteral("ht.beeline"), QStringLiteral("ht.curve"),
                                        QStringLiteral("ht.rectangle"), QStringLiteral("ht.ellipse"),
                                        QStringLiteral("ht.word")};

const QString kNone = QStringLiteral("无");

// Expects six digits, red first: "FD3299" gives red 253, green 50, blue 153.
QColor hexColour(const QString& rrggbb)
{
    return QColor(QLatin1Char('#') + rrggbb);
}

// Item i spans from half way to the item above to half way to the item below.
std::pair<double, double> itemSpan(int i)
{
    if (i == PaletteMovie::Drag)
        return {kDragTop, PaletteMovie::kMovieHeight};
    // Item 1 runs from (13 + 35) / 2 = 24 to (35 + 58) / 2 = 46.5. The first item starts at 2, so
    // the two units above it belong to no item, and the last one before the drag strip ends at
    // kDragTop.
    const double top = i == 0 ? 2 : (kCentres[i - 1] + kCentres[i]) / 2.0;
    const double bottom = i + 1 < int(kCentres.size()) ? (kCentres[i] + kCentres[i + 1]) / 2.0 : kDragTop;
    return {top, bottom};
}

} // namespace

PaletteMovie::PaletteMovie(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ShockwaveFlash1"));
    // Qt does not clear the background for this widget, so paintEvent has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Starting values, so that the first painting has a width digit, a black line colour and an
    // empty fill frame before the owner sets anything.
    m_vars.insert(QStringLiteral("ht.xk"), QStringLiteral("3"));
    m_vars.insert(QStringLiteral("ht.tcs1"), QStringLiteral("000000"));
    m_vars.insert(QStringLiteral("ht.tcs2"), kNone);
}

// Any name is stored, but only the three names set in the constructor affect the painting.
void PaletteMovie::SetVariable(const QString& name, const QString& value)
{
    m_vars.insert(name, value);
    update();
}

QString PaletteMovie::GetVariable(const QString& name) const
{
    return m_vars.value(name);
}

// Frame 1 selects the tool; any other frame deselects it, but only if it is the selected one, so
// resetting one tool leaves another's selection alone. Unknown clips are ignored. Unlike a click,
// this sends no FSCommand.
void PaletteMovie::TGotoFrame(const QString& clip, int frame)
{
    const auto it = std::find(kToolClips.begin(), kToolClips.end(), clip);
    if (it == kToolClips.end())
        return;
    const int tool = int(it - kToolClips.begin());
    if (frame == 1)
        m_selected = tool;
    else if (m_selected == tool)
        m_selected = -1;
    update();
}

int PaletteMovie::currentFrame(const QString& clip) const
{
    const auto it = std::find(kToolClips.begin(), kToolClips.end(), clip);
    return it != kToolClips.end() && int(it - kToolClips.begin()) == m_selected ? 1 : 0;
}

bool PaletteMovie::fillSwatchShown() const
{
    return m_vars.value(QStringLiteral("ht.tcs2")) != kNone;
}

// The height is the difference of two rounded edges, not a rounded height, so neighbours meet
// without gap or overlap. At a scale of 1.5, item 1 goes from 36 to 70 (69.75 rounded) and item 2
// starts at 70.
QRect PaletteMovie::itemRect(Item item) const
{
    const auto [top, bottom] = itemSpan(item);
    const double k = double(height()) / kMovieHeight;
    return QRect(0, qRound(top * k), width(), qRound(bottom * k) - qRound(top * k));
}

QString PaletteMovie::itemTip(Item item)
{
    static const std::array<QString, kItemCount> tips{
        QStringLiteral("直线"), QStringLiteral("曲线"), QStringLiteral("矩形"), QStringLiteral("椭圆"),
        QStringLiteral("文字"), QStringLiteral("线宽"), QStringLiteral("线条颜色"), QStringLiteral("填充颜色"),
        QStringLiteral("撤消"), QStringLiteral("清除"), QStringLiteral("退出"), QStringLiteral("拖动")};
    return tips[item];
}

// Gives -1 outside the widget and in the small gap above the first item.
int PaletteMovie::itemAt(QPoint p) const
{
    if (!rect().contains(p))
        return -1;
    for (int i = 0; i < kItemCount; ++i)
        if (itemRect(Item(i)).contains(p))
            return i;
    return -1;
}

bool PaletteMovie::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int i = itemAt(help->pos());
        // Passing the item's rectangle makes Qt hide the tip as soon as the mouse leaves that
        // item, so the next item can show its own.
        if (i >= 0)
            QToolTip::showText(help->globalPos(), itemTip(Item(i)), this, itemRect(Item(i)));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void PaletteMovie::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_pressed = itemAt(e->position().toPoint());
    // The drag strip reports on the press, so the window can be moved while the button is down.
    if (m_pressed == Drag) {
        // Forgotten before the signal goes out, so the release that ends the dragging never counts
        // as a click.
        m_pressed = -1;
        emit FSCommand(QStringLiteral("drag"), QString());
    }
}

void PaletteMovie::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int item = itemAt(e->position().toPoint());
    const int pressed = m_pressed;
    // Cleared before any command is sent, so each press yields at most one command. A press on
    // Undo released over Clear sends nothing. The test for a negative item is needed too, since a
    // press and a release that both miss give -1 twice.
    m_pressed = -1;
    // A button reports when the mouse is released over it.
    if (item < 0 || item != pressed)
        return;
    switch (Item(item)) {
    case Beeline:
    case Curve:
    case Rectangle:
    case Ellipse:
    case Word:
        releaseOnTool(item);
        break;
    case Width:
        emit FSCommand(QStringLiteral("xk"), QString());
        break;
    case LineColour:
        emit FSCommand(QStringLiteral("xys"), QString());
        break;
    case FillColour:
        emit FSCommand(QStringLiteral("tcs"), QString());
        break;
    case Undo:
        emit FSCommand(QStringLiteral("qx"), QString());
        break;
    case Clear:
        emit FSCommand(QStringLiteral("cls"), QString());
        break;
    case Exit:
        emit FSCommand(QStringLiteral("exit"), QString());
        break;
    case Drag:
        break;
    }
}

void PaletteMovie::releaseOnTool(int tool)
{
    // The selected tool clicked again is deselected; any other becomes the one selected.
    if (m_selected == tool) {
        m_selected = -1;
        update();
        emit FSCommand(QStringLiteral("mode"), QStringLiteral("-1"));
        return;
    }
    // The selection changes before the command goes out, so a receiver that asks currentFrame sees
    // the new state. Deselecting above keeps the same order and sends "-1" for no tool.
    m_selected = tool;
    update();
    emit FSCommand(QStringLiteral("mode"), QString::number(tool));
}

void PaletteMovie::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(58, 64, 74));
    for (int i = 0; i < kItemCount; ++i) {
        const QRectF r = QRectF(itemRect(Item(i))).adjusted(3, 1, -3, -1);
        // Tool numbers equal item numbers, and -1 matches no item. The highlight is drawn first,
        // so that the symbol lies on top of it.
        if (i == m_selected) {
            p.setPen(QPen(QColor(255, 210, 90), 1.5));
            p.setBrush(QColor(96, 110, 130));
            p.drawRoundedRect(r, 4, 4);
        }
        paintItem(p, Item(i), r);
    }
}

void PaletteMovie::paintItem(QPainter& p, Item item, const QRectF& r) const
{
    const QColor ink(235, 238, 242);
    // The symbols are drawn in a centred square with 62 percent of the item's shorter side, and
    // their measures are fractions of s, so they grow with the palette.
    const double s = std::min(r.width(), r.height()) * 0.62;
    const QRectF box(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    // Pen and brush are set afresh for each item, because the previous item leaves its own in the
    // shared painter.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (item) {
    case Beeline:
        p.drawLine(box.bottomLeft(), box.topRight());
        break;
    case Curve: {
        QPainterPath path(QPointF(box.left(), box.center().y()));
        // The control points lie a quarter of s above and below the box and pull the line into a
        // wave. The curve itself swings only about 0.22 s from the middle, so it stays inside the
        // box.
        path.cubicTo(QPointF(box.left() + s / 3, box.top() - s / 4), QPointF(box.left() + 2 * s / 3, box.bottom() + s / 4),
                     QPointF(box.right(), box.center().y()));
        p.drawPath(path);
        break;
    }
    case Rectangle:
        // Taking a sixth off the top and the bottom leaves two thirds of the height, which makes
        // the shape wider than high.
        p.drawRect(box.adjusted(0, s / 6, 0, -s / 6));
        break;
    case Ellipse:
        p.drawEllipse(box.adjusted(0, s / 6, 0, -s / 6));
        break;
    case Word: {
        QFont f = font();
        f.setPixelSize(int(s));
        f.setBold(true);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case Width: {
        QFont f = font();
        f.setPixelSize(int(s * 1.1));
        f.setBold(true);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, m_vars.value(QStringLiteral("ht.xk")));
        break;
    }
    case LineColour: {
        // A pen over the line colour's bar.
        p.setPen(QPen(ink, 1));
        p.setBrush(hexColour(m_vars.value(QStringLiteral("ht.tcs1"))));
        p.drawRect(QRectF(box.left(), box.bottom() - s / 4, s, s / 4));
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(box.left() + s / 4, box.bottom() - s / 3), QPointF(box.right() - s / 8, box.top()));
        break;
    }
    case FillColour: {
        // The swatch, or an empty frame while there is no fill.
        p.setPen(QPen(ink, 1, fillSwatchShown() ? Qt::SolidLine : Qt::DotLine));
        p.setBrush(fillSwatchShown() ? QBrush(hexColour(m_vars.value(QStringLiteral("ht.tcs2")))) : QBrush());
        p.drawRect(box.adjusted(0, s / 8, 0, -s / 8));
        break;
    }
    case Undo: {
        // The curve rises from the lower right and ends at the arrow's tip, where both strokes of
        // the arrowhead start.
        QPainterPath path;
        path.moveTo(box.right(), box.bottom());
        path.cubicTo(box.right(), box.top() + s / 4, box.left() + s / 2, box.top() + s / 4, box.left() + s / 6,
                     box.top() + s / 4);
        p.drawPath(path);
        p.drawLine(QPointF(box.left() + s / 6, box.top() + s / 4), QPointF(box.left() + s / 2, box.top()));
        p.drawLine(QPointF(box.left() + s / 6, box.top() + s / 4), QPointF(box.left() + s / 2, box.top() + s / 2));
        break;
    }
    case Clear: {
        // An eraser.
        QPolygonF eraser{{box.left(), box.bottom() - s / 3}, {box.left() + s / 2, box.top()},
                         {box.right(), box.top() + s / 3}, {box.left() + s / 2, box.bottom()}};
        p.setBrush(QColor(240, 150, 150));
        p.drawPolygon(eraser);
        break;
    }
    case Exit:
        p.setPen(QPen(QColor(255, 120, 110), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        break;
    case Drag: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 156, 166));
        // The dots are a sixth of the strip's height across, but at least 1.5 pixels so they stay
        // visible. Their centres are 2.5 d apart: with d = 1.5 they lie at -7.5, -3.75, 0, 3.75
        // and 7.5 from the middle.
        const double d = std::max(1.5, r.height() / 6);
        for (int k = -2; k <= 2; ++k)
            p.drawEllipse(QPointF(r.center().x() + k * 2.5 * d, r.center().y()), d / 2, d / 2);
        break;
    }
    }
}

} // namespace quor::show
