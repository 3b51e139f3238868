#include "projection/mdlBiaoZhu.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace quor::show {

QColor htQColor(HTColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QFont HTTextLabel::font() const
{
    QFont f(family);
    f.setPointSize(size > 0 ? size : 1);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

namespace {

QRect textBox(const HTElement& e)
{
    if (!e.Text || e.Points.isEmpty())
        return {};
    const QFontMetrics fm(e.Text->font());
    return QRect(e.Points.first(), fm.size(0, e.Text->text));
}

QPen strokePen(const HTElement& e)
{
    QPen pen(htQColor(e.Color), e.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

// Points of a curve drawn or tested as one run when only part of it is repainted.
constexpr int kRun = 12;

QRect pointsBox(const QPoint* pts, int n, int width)
{
    int l = pts[0].x(), r = l, t = pts[0].y(), b = t;
    for (int i = 1; i < n; ++i) {
        l = std::min(l, pts[i].x());
        r = std::max(r, pts[i].x());
        t = std::min(t, pts[i].y());
        b = std::max(b, pts[i].y());
    }
    // Half the pen each side plus the antialiasing fringe.
    const int m = width / 2 + 2;
    return QRect(QPoint(l, t), QPoint(r, b)).adjusted(-m, -m, m, m);
}

// Text keeps the label template's colour: the line colour does not apply to it.
const QColor kTextColour = Qt::black;

} // namespace

QRect HTElement::bounds() const
{
    if (Kind == HTText)
        return textBox(*this);
    if (Points.isEmpty())
        return {};
    return pointsBox(Points.constData(), int(Points.size()), Width);
}

QRegion HTElement::footprint() const
{
    if (Kind != HTCurve || Points.size() <= kRun)
        return QRegion(bounds());
    QRegion out;
    for (int i = 0; i + 1 < Points.size(); i += kRun)
        out += pointsBox(Points.constData() + i, std::min(kRun + 1, int(Points.size()) - i), Width);
    return out;
}

HTBoard::HTBoard(QSize size)
    : m_ink(size, QImage::Format_ARGB32_Premultiplied)
{
    m_ink.fill(Qt::transparent);
}

void HTBoard::paintElement(QPainter& p, const HTElement& e)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.save();
    // Mouse positions are pixels: strokes run through the pixels' centres, so odd widths stay crisp.
    if (e.Kind != HTText)
        p.translate(0.5, 0.5);
    switch (e.Kind) {
    case HTLine:
        if (e.Points.size() >= 2) {
            p.setPen(strokePen(e));
            p.drawLine(e.Points[0], e.Points[1]);
        }
        break;
    case HTCurve:
        p.setPen(strokePen(e));
        if (e.Points.size() == 1)
            p.drawPoint(e.Points[0]);
        else
            p.drawPolyline(e.Points.constData(), int(e.Points.size()));
        break;
    case HTRect:
    case HTEllipse: {
        if (e.Points.size() < 2)
            break;
        const QRect r = QRect(e.Points[0], e.Points[1]).normalized();
        // QRect's normalized() keeps the inclusive corner; the shape spans |x2-x1| by |y2-y1|.
        const QRectF shape(r.topLeft(), QSizeF(r.width() - 1, r.height() - 1));
        p.setPen(strokePen(e));
        p.setBrush(e.Fill ? QBrush(htQColor(*e.Fill)) : QBrush(Qt::NoBrush));
        if (e.Kind == HTRect)
            p.drawRect(shape);
        else
            p.drawEllipse(shape);
        p.setBrush(Qt::NoBrush);
        break;
    }
    case HTText:
        if (e.Text && !e.Text->text.isEmpty()) {
            p.setFont(e.Text->font());
            p.setPen(kTextColour);
            p.drawText(textBox(e), Qt::AlignLeft | Qt::AlignTop, e.Text->text);
        }
        break;
    default:
        break;
    }
    p.restore();
}

void HTBoard::redraw(const QRegion& r)
{
    const QRegion area = r & m_ink.rect();
    if (area.isEmpty())
        return;
    const QRect box = area.boundingRect();
    QPainter p(&m_ink);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QRect& part : area)
        p.fillRect(part, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipRegion(area);
    for (const HTElement& e : m_list) {
        const QRect b = e.bounds();
        if (!b.intersects(box) || !area.intersects(b))
            continue;
        if (e.Kind != HTCurve || e.Points.size() <= kRun) {
            paintElement(p, e);
            continue;
        }
        // Only the runs of a long curve that reach the area are drawn again.
        HTElement run = e;
        for (int i = 0; i + 1 < e.Points.size(); i += kRun) {
            const int n = std::min(kRun + 1, int(e.Points.size()) - i);
            if (!area.intersects(pointsBox(e.Points.constData() + i, n, e.Width)))
                continue;
            run.Points = QVector<QPoint>(e.Points.constBegin() + i, e.Points.constBegin() + i + n);
            paintElement(p, run);
        }
    }
}

QRect HTBoard::HuiTuKS(QPoint p)
{
    // A second button pressed during a stroke: the open stroke ends where it is.
    QRect ended;
    if (m_drawing)
        ended = HuiTuJS(m_anchor);
    if (HTMode < HTLine || HTMode > HTText)
        return ended;
    HTElement e;
    e.Color = HTLineColor;
    e.Kind = HTMode;
    e.Width = HTLineWidth;
    e.Fill = HTFillColor;
    m_anchor = p;
    m_moved = false;
    if (e.Kind == HTText) {
        // The stroke ends when the dialog closes; a cancelled text keeps an empty record, as undo expects.
        e.Points = {p};
        if (askText)
            e.Text = askText(p, HTTextLabel{});
        m_list.append(e);
        m_drawing = false;
        const QRect r = m_list.last().bounds();
        if (!r.isEmpty()) {
            QPainter painter(&m_ink);
            paintElement(painter, m_list.last());
        }
        return r | ended;
    }
    e.Points = e.Kind == HTCurve ? QVector<QPoint>{p} : QVector<QPoint>{p, p};
    m_list.append(e);
    m_drawing = true;
    return ended;
}

QRect HTBoard::HUiTu(QPoint p)
{
    if (HTMode == HTNone || !m_drawing || m_list.isEmpty())
        return {};
    HTElement& e = m_list.last();
    m_moved = true;
    if (e.Kind == HTCurve) {
        const QPoint from = e.Points.last();
        e.Points.append(p);
        HTElement seg = e;
        seg.Points = {from, p};
        QPainter painter(&m_ink);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(0.5, 0.5);
        painter.setPen(strokePen(seg));
        painter.drawLine(from, p);
        m_anchor = p;
        return seg.bounds();
    }
    const QRect before = e.bounds();
    e.Points[1] = p;
    m_anchor = p;
    return before | e.bounds();
}

QRect HTBoard::HuiTuJS(QPoint p)
{
    if (HTMode == HTNone || !m_drawing || m_list.isEmpty()) {
        m_drawing = false;
        return {};
    }
    m_drawing = false;
    m_anchor = p;
    HTElement& e = m_list.last();
    if (!m_moved) {
        if (e.Kind != HTCurve) {
            // A click without moving draws nothing and keeps no record.
            const QRect r = e.bounds();
            m_list.removeLast();
            return r;
        }
    } else if (e.Kind == HTCurve) {
        return {}; // its segments are on the ink already
    }
    QPainter painter(&m_ink);
    paintElement(painter, e);
    return e.bounds();
}

QRect HTBoard::CheXiao()
{
    if (m_list.isEmpty())
        return {};
    m_drawing = false;
    const QRegion area = m_list.last().footprint();
    m_list.removeLast();
    redraw(area);
    return area.boundingRect();
}

QRect HTBoard::clear()
{
    m_drawing = false;
    m_list.clear();
    m_ink.fill(Qt::transparent);
    return m_ink.rect();
}

int HTBoard::textAt(QPoint p) const
{
    for (int i = int(m_list.size()) - 1; i >= 0; --i)
        if (m_list[i].Kind == HTText && textBox(m_list[i]).contains(p))
            return i;
    return -1;
}

QRect HTBoard::editText(int i, const HTTextLabel& label)
{
    if (i < 0 || i >= m_list.size() || m_list[i].Kind != HTText)
        return {};
    const QRect before = m_list[i].bounds();
    m_list[i].Text = label;
    const QRect r = before | m_list[i].bounds();
    redraw(QRegion(r));
    return r;
}

QRegion HTBoard::textRegion() const
{
    QRegion out;
    for (const HTElement& e : m_list)
        if (e.Kind == HTText && e.Text && !e.Text->text.isEmpty())
            out += textBox(e);
    return out;
}

void HTBoard::paintCurrent(QPainter& p) const
{
    if (!m_drawing || m_list.isEmpty() || !m_moved)
        return;
    const HTElement& e = m_list.last();
    if (e.Kind == HTLine || e.Kind == HTRect || e.Kind == HTEllipse)
        paintElement(p, e);
}

} // namespace quor::show
