#pragma once
// The player's control bar: a native panel with the movie's calls. Buttons report command words through
// FSCommand; the bar window drives the clock text and the media indicators through SetVariable and
// TSetProperty. Up, Down and Space report "pre", "next" and "key" while the bar has the focus.
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

namespace quor::show {

class BarMovie : public QWidget {
    Q_OBJECT
public:
    // 6,315 by 405 twips.
    static constexpr int kWidthTwips = 6315;
    static constexpr int kHeightTwips = 405;

    // One item of the bar, left to right: its command word ("" for the list's place and the clock),
    // its tooltip and where it lies.
    struct Item {
        QString word;
        QString tip;
        QRect rect;
    };

    explicit BarMovie(QWidget* parent = nullptr);

    // The movie variable "js" (the clock text); other names are kept and read back but show nothing.
    void SetVariable(const QString& name, const QString& value);
    QString GetVariable(const QString& name) const;
    // Property 6 (opacity, "0" to "100") or 7 (visibility, "0" hidden, anything else shown) of the clips
    // "tm", "da", "ctltmmt", "ctldamt"; other clips and properties are ignored.
    void TSetProperty(const QString& clip, int property, const QString& value);
    int clipOpacity(const QString& clip) const;
    bool clipVisible(const QString& clip) const;

    const QList<Item>& items() const { return m_items; }
    // No button drawn hovered or pressed (for a picture of the bar).
    void clearHighlight();
    // The place Combo1 covers, in the bar's coordinates.
    QRect listRect() const;
    // The item reporting word; an empty rectangle when none.
    QRect itemRect(const QString& word) const;

signals:
    void FSCommand(const QString& command, const QString& args);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    int itemAt(const QPoint& pos) const;
    bool itemEnabled(int index) const;

    QList<Item> m_items;
    QHash<QString, QString> m_vars;
    QHash<QString, int> m_opacity;
    QHash<QString, bool> m_visible;
    int m_hover = -1;
    int m_pressed = -1;
};

} // namespace quor::show
