#pragma once
// A small frameless balloon that shows a title (with an optional standard icon) and a text while
// the mouse rests over one widget. Its settings are properties; Create(widget) builds a fresh tip
// for that widget with them, replacing any earlier one, and the tip then follows the mouse there.
//
// On a live tip, Icon, Title, ForeColor, BackColor and TipText take effect at once (the title and
// icon only when the title is not empty and the icon not 0); Style, Centered, VisibleTime and
// DelayTime wait for the next Create. Colours are BGR numbers 0x00BBGGRR; 0 keeps the default
// colour at Create, while a 0 set on a live tip makes it black.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

namespace quor {

class CTooltip : public QObject {
    Q_OBJECT
public:
    CTooltip();
    ~CTooltip() override;

    int Style() const { return m_style; }
    void setStyle(int v) { m_style = v; }
    bool Centered() const { return m_centered; }
    void setCentered(bool v) { m_centered = v; }
    int Icon() const { return m_icon; }
    void setIcon(int v);
    qint32 ForeColor() const { return m_foreColor; }
    void setForeColor(qint32 v);
    QString Title() const { return m_title; }
    void setTitle(const QString& v);
    qint32 BackColor() const { return m_backColor; }
    void setBackColor(qint32 v);
    QString TipText() const { return m_tipText; }
    void setTipText(const QString& v);
    int VisibleTime() const { return m_visibleTime; }
    void setVisibleTime(int v) { m_visibleTime = v; }
    int DelayTime() const { return m_delayTime; }
    void setDelayTime(int v) { m_delayTime = v; }

    // Builds the tip for widget (replacing an earlier one); the result is always false.
    bool Create(QWidget* widget);
    // Removes the tip; nothing when there is none.
    void Destroy();

    // What the live tip shows (for its owner's checks); null when there is no tip.
    QWidget* tipWindow() const { return m_tip; }
    bool isLive() const { return m_tip != nullptr; }
    QString shownTitle() const;
    QString shownText() const;
    int shownIcon() const { return m_shownIcon; }
    bool balloon() const { return m_shownBalloon; }
    QColor shownForeColor() const;
    QColor shownBackColor() const;
    int shownVisibleTime() const { return m_shownVisible; }
    int shownDelayTime() const { return m_shownDelay; }

    // A BGR colour number as a colour.
    static QColor bgr(qint32 value);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void applyTitle();
    void applyColours(bool fore, bool back);
    void showAtCursor();

    int m_style = 0;
    bool m_centered = false;
    int m_icon = 0;
    qint32 m_foreColor = 0;
    qint32 m_backColor = 0;
    QString m_title;
    QString m_tipText;
    int m_visibleTime = 5000;
    int m_delayTime = 500;

    QPointer<QWidget> m_tool;
    QWidget* m_tip = nullptr;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QTimer* m_delay = nullptr;
    QTimer* m_visible = nullptr;
    int m_shownIcon = 0;
    bool m_shownBalloon = false;
    int m_shownVisible = 0;
    int m_shownDelay = 0;
    QColor m_fore, m_back;
};

} // namespace quor
