/*
 * Draws a one-row control bar by hand and turns mouse and key input into command words. The
 * constructor lays out a fixed list of items, and painting, hit testing and tooltips all work from
 * that list by index. Callers push state in through SetVariable and TSetProperty, which store it
 * in hashes and schedule a repaint; paintEvent reads it back. Clip visibility also decides,
 * through itemEnabled, whether a media button takes hover and clicks. A press is remembered in
 * m_pressed and becomes a command only when the release confirms it, while the drag area reports
 * at the press.
 */
#include "projection/BarMovie.h"

#include "platform/ui/Twips.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace quor::show {

namespace {

constexpr int kDragWidth = 14;
constexpr int kButtonWidth = 24;
constexpr int kListWidth = 80;

const QString kDrag = QStringLiteral("tuodong");

// The clip whose icon and visibility a button shows.
QString iconClip(const QString& word)
{
    if (word == QLatin1String("tmmt"))
        return QStringLiteral("tm");
    if (word == QLatin1String("damt"))
        return QStringLiteral("da");
    return {};
}

// The clip whose visibility enables the button. An empty result means that no clip governs the
// word, which itemEnabled takes as enabled.
QString buttonClip(const QString& word)
{
    if (word == QLatin1String("tmmt"))
        return QStringLiteral("ctltmmt");
    if (word == QLatin1String("damt"))
        return QStringLiteral("ctldamt");
    return {};
}

// The play triangle fills x 4 to 10 from the left edge, so the mark is centred in what remains to
// the right of it. Pen, brush and font are left changed; the caller restores them.
void paintMediaIcon(QPainter& p, const QRectF& r, const QString& mark)
{
    p.setPen(QPen(QColor(0x2a, 0x5d, 0x8f), 1.2));
    p.setBrush(QColor(0xe4, 0xf0, 0xfb));
    p.drawRoundedRect(r.adjusted(1, 3, -1, -3), 3, 3);
    QPainterPath play;
    play.moveTo(r.left() + 4, r.top() + 7);
    play.lineTo(r.left() + 4, r.bottom() - 7);
    play.lineTo(r.left() + 10, r.center().y());
    play.closeSubpath();
    p.fillPath(play, QColor(0x2a, 0x5d, 0x8f));
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(QColor(0x2a, 0x5d, 0x8f));
    p.drawText(r.adjusted(10, 0, 0, 0), Qt::AlignCenter, mark);
}

// The artwork of one button: plain shapes, so the bar looks the same on every machine.
void paintGlyph(QPainter& p, const QString& word, const QRectF& r)
{
    const QPointF c = r.center();
    const QColor ink(0x30, 0x30, 0x30);
    p.setRenderHint(QPainter::Antialiasing);
    if (word == QLatin1String("end")) {
        p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
    } else if (word == QLatin1String("tool")) {
        p.setPen(QPen(QColor(0x20, 0x60, 0xc0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-5, 6), c + QPointF(5, -6));
        p.setPen(QPen(QColor(0xe0, 0x30, 0x30), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-8, 8), c + QPointF(-6, 6));
    } else if (word == QLatin1String("zoomit")) {
        p.setPen(QPen(ink, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c + QPointF(-2, -2), 5, 5);
        p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(2, 2), c + QPointF(7, 7));
    } else if (word == QLatin1String("set")) {
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Eight teeth, 45 degrees apart, each from radius 4 to 7. The transform turns the point
        // about the origin first and then moves it to the centre, so translate has to come before
        // rotate here.
        for (int i = 0; i < 8; ++i) {
            QTransform t;
            t.translate(c.x(), c.y());
            t.rotate(45.0 * i);
            p.drawLine(t.map(QPointF(0, 4)), t.map(QPointF(0, 7)));
        }
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 3.5, 3.5);
    } else if (word == QLatin1String("save")) {
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(0x50, 0x70, 0xa0));
        p.drawRect(QRectF(c.x() - 7, c.y() - 7, 14, 14));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(c.x() - 4, c.y() - 7, 8, 5));
        p.drawRect(QRectF(c.x() - 5, c.y() + 1, 10, 6));
    } else if (word == QLatin1String("help")) {
        QFont f = p.font();
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x20, 0x80, 0x40));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    } else if (word == QLatin1String("pre") || word == QLatin1String("next")) {
        // The sign flips the triangle vertically. For "pre" the base lies at y +4 and the tip at
        // -5, so it points up; for "next" the base is at -4 and the tip at +5, pointing down.
        const double s = word == QLatin1String("pre") ? -1 : 1;
        QPainterPath tri;
        tri.moveTo(c + QPointF(-7, -4 * s));
        tri.lineTo(c + QPointF(7, -4 * s));
        tri.lineTo(c + QPointF(0, 5 * s));
        tri.closeSubpath();
        p.fillPath(tri, QColor(0x20, 0x60, 0xc0));
    } else if (word == QLatin1String("key")) {
        p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 1.4));
        p.setBrush(QColor(0xfd, 0xec, 0xec));
        p.drawEllipse(c, 9, 9);
        QFont f = p.font();
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("答"));
    } else if (word == QLatin1String("tmmt")) {
        paintMediaIcon(p, r, QStringLiteral("题"));
    } else if (word == QLatin1String("damt")) {
        paintMediaIcon(p, r, QStringLiteral("答"));
    }
}

} // namespace

BarMovie::BarMovie(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(ui::twipsToPx(kWidthTwips), ui::twipsToPx(kHeightTwips));
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, moves arrive only while a button is held, and the hover highlight would
    // not follow the mouse.
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // rectangle itself; its gradient fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);

    const int h = height();
    int x = 0;
    // Each item starts where the one before ended, so the order of these calls is both the screen
    // order and the index. Other code relies on the drag area being first, the list's place being
    // index 10 and the clock being last; adding or moving an item means checking those.
    auto add = [&](const QString& word, const QString& tip, int w) {
        m_items.append({word, tip, QRect(x, 0, w, h)});
        x += w;
    };
    add(kDrag, QStringLiteral("拖动"), kDragWidth);
    add(QStringLiteral("end"), QStringLiteral("结束播放"), kButtonWidth);
    add(QStringLiteral("tool"), QStringLiteral("画笔工具"), kButtonWidth);
    add(QStringLiteral("zoomit"), QStringLiteral("放大比例"), kButtonWidth);
    add(QStringLiteral("set"), QStringLiteral("播放设置"), kButtonWidth);
    add(QStringLiteral("save"), QStringLiteral("保存"), kButtonWidth);
    add(QStringLiteral("help"), QStringLiteral("帮助"), kButtonWidth);
    add(QStringLiteral("pre"), QStringLiteral("上一题"), kButtonWidth);
    add(QStringLiteral("next"), QStringLiteral("下一题"), kButtonWidth);
    add(QStringLiteral("tmmt"), QStringLiteral("播放题目媒体"), kButtonWidth);
    add(QString(), QStringLiteral("选择题目"), kListWidth);
    add(QStringLiteral("key"), QStringLiteral("显示答案"), kButtonWidth);
    add(QStringLiteral("damt"), QStringLiteral("播放答案媒体"), kButtonWidth);
    // The clock takes the width left over: 6315 twips are 421 px, the items before it use 14 + 11
    // * 24 + 80 = 358, which leaves 63.
    add(QString(), QStringLiteral("计时"), width() - x);

    // These keys are the complete set of clips: TSetProperty ignores a name that was not inserted
    // here.
    for (const char* clip : {"tm", "da", "ctltmmt", "ctldamt"}) {
        m_opacity.insert(QLatin1String(clip), 100);
        m_visible.insert(QLatin1String(clip), true);
    }
}

void BarMovie::SetVariable(const QString& name, const QString& value)
{
    // The contains test tells an unset name from one holding an empty text, as value() gives an
    // empty string for both.
    if (m_vars.value(name) == value && m_vars.contains(name))
        return;
    m_vars.insert(name, value);
    if (name == QLatin1String("js"))
        update(m_items.last().rect);
}

QString BarMovie::GetVariable(const QString& name) const
{
    return m_vars.value(name);
}

void BarMovie::TSetProperty(const QString& clip, int property, const QString& value)
{
    if (!m_opacity.contains(clip))
        return;
    // Text that is not a number converts to 0 and so makes the icon fully transparent; "150" is
    // cut to 100.
    if (property == 6)
        m_opacity.insert(clip, qBound(0, value.trimmed().toInt(), 100));
    else if (property == 7)
        m_visible.insert(clip, value.trimmed() != QLatin1String("0"));
    else
        return;
    update();
}

int BarMovie::clipOpacity(const QString& clip) const
{
    return m_opacity.value(clip, 100);
}

bool BarMovie::clipVisible(const QString& clip) const
{
    return m_visible.value(clip, true);
}

QRect BarMovie::listRect() const
{
    // Found by position because the list's place has no command word to look up; the index follows
    // the order of the add calls in the constructor.
    return m_items.at(10).rect;
}

QRect BarMovie::itemRect(const QString& word) const
{
    // The list's place and the clock both carry an empty word, so an empty search must match
    // nothing instead of returning the first of them.
    for (const Item& it : m_items)
        if (!word.isEmpty() && it.word == word)
            return it.rect;
    return {};
}

int BarMovie::itemAt(const QPoint& pos) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].rect.contains(pos))
            return i;
    return -1;
}

bool BarMovie::itemEnabled(int index) const
{
    // The negative test comes first because itemAt gives -1 outside the items, and that must not
    // reach the list access.
    if (index < 0 || m_items[index].word.isEmpty())
        return false;
    const QString clip = buttonClip(m_items[index].word);
    return clip.isEmpty() || clipVisible(clip);
}

void BarMovie::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient bg(0, 0, 0, height());
    bg.setColorAt(0, QColor(0xf7, 0xf9, 0xfc));
    bg.setColorAt(1, QColor(0xd8, 0xe0, 0xea));
    p.fillRect(rect(), bg);
    p.setPen(QColor(0x90, 0x9c, 0xac));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, hence the -1 to keep the right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // The drag area: a column of grip dots.
    const QRect drag = m_items.first().rect;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x8a, 0x98));
    // At the bar's height of 27 px this gives four rows of dots, at y 6, 10, 14 and 18.
    for (int y = 6; y < height() - 5; y += 4) {
        p.drawEllipse(QPointF(drag.center().x() - 1.5, y), 1, 1);
        p.drawEllipse(QPointF(drag.center().x() + 2.5, y), 1, 1);
    }

    for (int i = 1; i < m_items.size(); ++i) {
        const Item& it = m_items[i];
        if (it.word.isEmpty())
            continue;
        const QString bclip = buttonClip(it.word);
        if (!bclip.isEmpty() && !clipVisible(bclip)) {
            // A hidden button leaves its icon, half transparent, as a disabled look.
        } else if (i == m_pressed || i == m_hover) {
            p.setPen(QColor(0x70, 0x90, 0xc0));
            // Pressed wins over hovered, since a held button usually has the mouse on it as well.
            p.setBrush(i == m_pressed ? QColor(0xbc, 0xd2, 0xf0) : QColor(0xe2, 0xec, 0xfa));
            p.drawRoundedRect(QRectF(it.rect).adjusted(1.5, 2.5, -1.5, -2.5), 3, 3);
        }
        // Glyphs change the pen, brush, font and opacity freely; save and restore keep one
        // button's settings out of the next one and out of the clock. The highlight is already
        // drawn, so a clip's opacity of 50 fades the icon alone.
        p.save();
        const QString iclip = iconClip(it.word);
        if (!iclip.isEmpty())
            p.setOpacity(clipOpacity(iclip) / 100.0);
        paintGlyph(p, it.word, it.rect);
        p.restore();
    }

    const QRect clock = m_items.last().rect.adjusted(2, 3, -3, -3);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0x60, 0x6c, 0x7c));
    p.setBrush(QColor(0x10, 0x18, 0x20));
    p.drawRect(clock);
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x40, 0xf0, 0x60));
    p.drawText(clock, Qt::AlignCenter, m_vars.value(QStringLiteral("js")));
}

void BarMovie::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int i = itemAt(event->position().toPoint());
    // Dragging has to begin while the button is still down, so this item reports at once and does
    // not become the pressed one.
    if (i == 0) {
        emit FSCommand(kDrag, QString());
        return;
    }
    m_pressed = itemEnabled(i) ? i : -1;
    update();
}

void BarMovie::mouseReleaseEvent(QMouseEvent* event)
{
    // The press is taken out and cleared before the signal, so whatever the receiver does, the bar
    // is no longer in a pressed state.
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    // The release must land on the button that was pressed: sliding off cancels the click. The
    // button is checked again because its clip may have been hidden while it was held.
    if (event->button() == Qt::LeftButton && pressed > 0 && itemAt(event->position().toPoint()) == pressed
        && itemEnabled(pressed))
        emit FSCommand(m_items[pressed].word, QString());
}

void BarMovie::mouseMoveEvent(QMouseEvent* event)
{
    const int i = itemAt(event->position().toPoint());
    // Items that cannot be clicked count as no hover, and the repaint is skipped while the mouse
    // stays within one item.
    const int hover = itemEnabled(i) ? i : -1;
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
}

void BarMovie::leaveEvent(QEvent*)
{
    m_hover = -1;
    update();
}

void BarMovie::clearHighlight()
{
    m_hover = -1;
    m_pressed = -1;
    // Unlike update(), this paints before returning, so the visible bar is already plain when the
    // caller goes on.
    repaint();
}

void BarMovie::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        emit FSCommand(QStringLiteral("pre"), QString());
        break;
    case Qt::Key_Down:
        emit FSCommand(QStringLiteral("next"), QString());
        break;
    case Qt::Key_Space:
        emit FSCommand(QStringLiteral("key"), QString());
        break;
    default:
        // Other keys go to the base class, which ignores them so that they can travel on to the
        // parent widget.
        QWidget::keyPressEvent(event);
    }
}

bool BarMovie::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = itemAt(help->pos());
        // Passing the item's rectangle makes the tip disappear once the mouse leaves that item.
        // The enabled state is not asked, so hidden buttons, the list's place and the clock have
        // tips too.
        if (i >= 0)
            QToolTip::showText(help->globalPos(), m_items[i].tip, this, m_items[i].rect);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace quor::show
