#pragma once
// The drawing overlay: one frameless, full-screen, topmost window that shows the strokes over the screen and,
// in its input mode (a tool selected), takes every click. Where a compositor runs it is translucent; without
// one it paints a snapshot of the screen taken without itself each time the input mode comes on. With no tool
// it takes the mouse only over text labels, so clicks reach the windows below.
#include "projection/mdlBiaoZhu.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class QScreen;

namespace quor::show {

// True when a compositing manager owns the selection _NET_WM_CM_S0 of the first screen.
bool CompositorRunning();

class FrmHT_HuaBu : public QWidget {
    Q_OBJECT
public:
    // Covers screen (the primary one when null); composited decides translucency for the window's life.
    explicit FrmHT_HuaBu(QScreen* screen = nullptr, std::optional<bool> composited = std::nullopt);
    ~FrmHT_HuaBu() override;

    HTBoard& board() { return m_board; }
    bool composited() const { return m_composited; }

    // Input mode on: every click is a stroke. Off: only the labels take clicks, the strokes stay shown.
    void setInputMode(bool on);
    bool inputMode() const { return m_input; }
    // The screen painted under the strokes without a compositor (null otherwise).
    const QPixmap& snapshot() const { return m_snapshot; }

    // Repaints r and, with no tool, renews the window's shapes (after undo, clear or an edit).
    void changed(const QRect& r);

    // Called after every stroke so the palette gets the focus back.
    std::function<void()> afterStroke;
    // The text dialog: the point (invalid when editing), the preset; the text to place or nothing.
    std::function<std::optional<HTTextSpec>(QPoint at, const HTTextSpec& preset)> textDialog;

    // When the last paint ended (for the stroke-latency figure).
    qint64 lastPaintNs() const { return m_lastPaintNs; }
    static QElapsedTimer& clock();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void takeSnapshot();
    void applyShapes();
    void editLabel(int i);

    HTBoard m_board;
    bool m_composited = false;
    bool m_input = false;
    QPixmap m_snapshot;
    qint64 m_lastPaintNs = 0;
};

} // namespace quor::show
