#pragma once
// The screen drawing's shared state and its display list. Committed elements live in one ink image; a curve
// in progress is added to it segment by segment, a line or shape being dragged is painted over it, and undo
// repaints only the rectangle of the element it removes.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QPainter;

namespace quor::show {

// Colours are numbers &H00BBGGRR (red in the low byte), as the palette's colour table holds them.
using HTColor = quint32;
QColor htQColor(HTColor c);

enum HTTool { HTNone = -1, HTLine = 0, HTCurve = 1, HTRect = 2, HTEllipse = 3, HTText = 4 };

// Tool settings: the palette writes them, they live for the whole run of the program.
inline int HTMode = HTLine;
inline HTColor HTLineColor = 0x000000;
// Empty means "无": rectangles and ellipses are not filled.
inline std::optional<HTColor> HTFillColor;
inline int HTLineWidth = 3;

// Font, size and style of a text element, and its text: what the text dialog is preset with and returns.
struct HTTextSpec {
    QString text;
    QString family = QStringLiteral("宋体");
    int size = 42;
    bool bold = false;
    bool italic = false;
    QFont font() const;
};

// One stroke.
struct HTElement {
    HTColor Color = 0;
    int Kind = HTLine;
    int Width = 3;
    std::optional<HTColor> Fill;
    // Line, rectangle, ellipse: the two corners; curve: every mouse position; text: its top left.
    QVector<QPoint> Points;
    // Text elements only. A cancelled text keeps its record with no text and no font.
    std::optional<HTTextSpec> Text;

    // The pixels the element may touch (empty for a cancelled text).
    QRect bounds() const;
};

// The drawing of one opening of the tools, in pixels of the overlay.
class HTBoard {
public:
    explicit HTBoard(QSize size);

    int HTCount() const { return int(m_list.size()); }
    const QVector<HTElement>& HTList() const { return m_list; }
    // Committed elements on a transparent background.
    const QImage& ink() const { return m_ink; }
    QSize size() const { return m_ink.size(); }
    bool drawing() const { return m_drawing; }

    // Asked when a text stroke starts: the point and the template's font; the text to place, or nothing.
    std::function<std::optional<HTTextSpec>(QPoint at, const HTTextSpec& preset)> askText;

    // The stroke routines. Each returns the rectangle to repaint (empty when nothing changed).
    QRect HuiTuKS(QPoint p);
    QRect HUiTu(QPoint p);
    QRect HuiTuJS(QPoint p);

    // Undo the newest element; clear all of them.
    QRect CheXiao();
    QRect clear();

    // The newest text element whose box holds p, -1 when none.
    int textAt(QPoint p) const;
    // Gives text element i a new text and font in place.
    QRect editText(int i, const HTTextSpec& spec);
    // The boxes of the text elements.
    QRegion textRegion() const;

    // Paints the line, rectangle or ellipse being dragged (committed ink excluded).
    void paintCurrent(QPainter& p) const;
    static void paintElement(QPainter& p, const HTElement& e);
    // Repaints the ink inside r from the list (what undo does; a full redraw with the whole rectangle).
    void redraw(const QRect& r);

private:
    QImage m_ink;
    QVector<HTElement> m_list;
    bool m_drawing = false;
    bool m_moved = false;
    QPoint m_anchor;
};

} // namespace quor::show
