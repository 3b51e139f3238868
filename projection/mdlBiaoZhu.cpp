/*
 * Keeps a list of drawn elements beside a transparent ink image that holds their pixels. A stroke
 * runs through HuiTuKS, HUiTu and HuiTuJS: the start appends a record, moves change the last one,
 * and the end settles it. Curves reach the ink segment by segment, while lines, rectangles and
 * ellipses stay off it until the end and are previewed by paintCurrent. Undo and text edits change
 * the list first, then rebuild the affected area from it. The drawing calls return the rectangle
 * the caller has to repaint, empty when nothing changed on screen.
 */
#include "projection/mdlBiaoZhu.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace quor::show {

QColor htQColor(HTColor c)
{
    // Red sits in the lowest byte and blue in the third, so 0x0000FF is pure red, the reverse of
    // QRgb's order.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QFont HTTextSpec::font() const
{
    QFont f(family);
    // Qt accepts only point sizes above 0, so anything lower becomes 1.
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
    // The box is measured from the text at each call and not stored, so painting, hit tests and
    // repaint areas agree after an edit. Flags of 0 let line breaks count towards the height.
    return QRect(e.Points.first(), fm.size(0, e.Text->text));
}

QPen strokePen(const HTElement& e)
{
    QPen pen(htQColor(e.Color), e.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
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
    int l = Points.first().x(), r = l, t = Points.first().y(), b = t;
    for (const QPoint& p : Points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    // Half the pen each side plus the antialiasing fringe.
    const int m = Width / 2 + 2;
    return QRect(QPoint(l, t), QPoint(r, b)).adjusted(-m, -m, m, m);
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

// Rebuilds one area of the ink from the list. Elements are painted in list order, so later ones
// stay on top, and the clip keeps those reaching beyond the area from being painted twice outside
// it, which would thicken their antialiased edges.
void HTBoard::redraw(const QRect& r)
{
    const QRect area = r & m_ink.rect();
    if (area.isEmpty())
        return;
    QPainter p(&m_ink);
    // Painting transparent in the normal mode would leave the old pixels; Clear really erases
    // them.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(area, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipRect(area);
    for (const HTElement& e : m_list)
        if (e.bounds().intersects(area))
            paintElement(p, e);
}

QRect HTBoard::HuiTuKS(QPoint p)
{
    if (HTMode < HTLine || HTMode > HTText)
        return {};
    HTElement e;
    // Colour, width and fill are copied into the record, so changing the tools later does not
    // alter what is already drawn.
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
            e.Text = askText(p, HTTextSpec{});
        m_list.append(e);
        m_drawing = false;
        QRect r = m_list.last().bounds();
        if (!r.isEmpty()) {
            QPainter painter(&m_ink);
            paintElement(painter, m_list.last());
        }
        return r;
    }
    // A shape starts with both corners on the press point, so that moves can overwrite the second;
    // a curve starts with one point and grows.
    e.Points = e.Kind == HTCurve ? QVector<QPoint>{p} : QVector<QPoint>{p, p};
    m_list.append(e);
    m_drawing = true;
    return {};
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
        // Only the new segment is drawn and reported, so the cost of a move does not grow with the
        // curve's length.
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
    // The old extent belongs to the repaint as well, or a shrinking shape would leave its previous
    // outline on screen.
    const QRect before = e.bounds();
    e.Points[1] = p;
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
        // A curve that never moved falls through and is painted as a single dot. Other shapes were
        // not yet on the ink, so dropping the record is enough.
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
    // The bounds are taken before the record goes, since redraw needs the area it covered. Undo
    // during a stroke also ends that stroke, so later moves cannot change an older element.
    const QRect r = m_list.last().bounds();
    m_list.removeLast();
    redraw(r);
    return r;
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
    // Searched from the newest back, so where texts overlap the one on top is found.
    for (int i = int(m_list.size()) - 1; i >= 0; --i)
        if (m_list[i].Kind == HTText && textBox(m_list[i]).contains(p))
            return i;
    return -1;
}

QRect HTBoard::editText(int i, const HTTextSpec& spec)
{
    if (i < 0 || i >= m_list.size() || m_list[i].Kind != HTText)
        return {};
    const QRect before = m_list[i].bounds();
    m_list[i].Text = spec;
    // Covers both texts: a shorter one must also erase the end of the longer one it replaces.
    const QRect r = before | m_list[i].bounds();
    redraw(r);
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
    // Before the first move a shape has no extent to preview. Curves are left out below because
    // their segments are already on the ink.
    if (!m_drawing || m_list.isEmpty() || !m_moved)
        return;
    const HTElement& e = m_list.last();
    if (e.Kind == HTLine || e.Kind == HTRect || e.Kind == HTEllipse)
        paintElement(p, e);
}

} // namespace quor::show
