#pragma once
// The drawing palette's panel: a strip of 27 x 258 movie units, drawn scaled to the widget, with the
// tools, the width digit, the two colour swatches, undo, clear, exit and a drag strip from top to bottom.
// Its window drives it as it would drive a movie (SetVariable, TGotoFrame) and hears its buttons as
// command words (FSCommand).
#include <QHash>
#include <QString>
#include <QWidget>

namespace quor::show {

class PaletteMovie : public QWidget {
    Q_OBJECT
public:
    // The movie's size in its own units.
    static constexpr int kMovieWidth = 27;
    static constexpr int kMovieHeight = 258;

    enum Item { Beeline, Curve, Rectangle, Ellipse, Word, Width, LineColour, FillColour, Undo, Clear, Exit, Drag };
    static constexpr int kItemCount = Drag + 1;

    explicit PaletteMovie(QWidget* parent = nullptr);

    // "ht.xk" (width digit), "ht.tcs1" (line swatch, RRGGBB), "ht.tcs2" (fill swatch, RRGGBB or "无").
    void SetVariable(const QString& name, const QString& value);
    QString GetVariable(const QString& name) const;
    // Puts a tool clip ("ht.beeline", "ht.curve", "ht.rectangle", "ht.ellipse", "ht.word") on frame 0
    // (unselected) or 1 (selected).
    void TGotoFrame(const QString& clip, int frame);
    int currentFrame(const QString& clip) const;

    // The fill swatch shows (it is hidden while the fill is "无").
    bool fillSwatchShown() const;
    // Where an item lies on the widget, and its tooltip.
    QRect itemRect(Item item) const;
    static QString itemTip(Item item);
    // The item under a point of the widget; -1 for none.
    int itemAt(QPoint p) const;

signals:
    // A button's report: tools "mode" with "0" to "4" or "-1", "xk", "xys", "tcs", "qx", "cls", "exit"
    // on release; "drag" on a press of the drag strip.
    void FSCommand(const QString& command, const QString& args);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void releaseOnTool(int tool);
    void paintItem(QPainter& p, Item item, const QRectF& r) const;

    QHash<QString, QString> m_vars;
    int m_selected = -1; // the tool clip showing its second frame
    int m_pressed = -1;
};

} // namespace quor::show
