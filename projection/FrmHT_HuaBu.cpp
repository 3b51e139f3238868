/*
 * Puts the drawing board's ink over the screen and turns mouse events into board calls. With the
 * input mode on, press, move and release go to m_board, and the rectangles it returns are
 * repainted; with it off, the window's shapes are cut down so that a click only reaches a label,
 * which it opens for editing. m_composited is fixed at construction and picks the backdrop: real
 * transparency, or a grab of the screen. m_input drives the shapes, so they are renewed when the
 * mode changes and, with no tool, whenever the ink changes.
 */
#include "projection/FrmHT_HuaBu.h"

#include "platform/ui/MessageBoxes.h"
#include "projection/FrmHT_Text.h"
#include "projection/OverlayX11.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>

namespace quor::show {

namespace {

QScreen* screenOr(QScreen* s)
{
    return s ? s : QGuiApplication::primaryScreen();
}

// Lets the windows uncovered by the overlay repaint themselves before the screen is read.
void settle(int ms)
{
    x11::sync();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // User input stays queued during the wait, so no click or key reaches a handler in the
        // middle of a snapshot.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QThread::msleep(5);
    }
    x11::sync();
}

} // namespace

bool CompositorRunning()
{
    return x11::compositorRunning();
}

QElapsedTimer& FrmHT_HuaBu::clock()
{
    // Started on the first call and shared from then on, so readings taken in different places
    // have the same zero and can be subtracted.
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

FrmHT_HuaBu::FrmHT_HuaBu(QScreen* screen, std::optional<bool> composited)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    , m_board(screenOr(screen)->geometry().size())
    , m_composited(composited.value_or(CompositorRunning()))
{
    setObjectName(QStringLiteral("FrmHT_HuaBu"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Translucency has to be chosen before the native window exists. In the opaque case Qt clears
    // nothing, so paintEvent has to cover the whole rectangle itself.
    if (m_composited)
        setAttribute(Qt::WA_TranslucentBackground);
    else
        setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(screenOr(screen)->geometry());
    // textDialog is looked up at each call, so it can be set or replaced after construction.
    m_board.askText = [this](QPoint at, const HTTextLabel& preset) {
        return textDialog ? textDialog(at, preset) : FrmHT_Text::ask(this, at, preset);
    };
}

FrmHT_HuaBu::~FrmHT_HuaBu() = default;

void FrmHT_HuaBu::takeSnapshot()
{
    const bool shown = isVisible();
    if (shown) {
        hide();
        settle(120);
    }
    QScreen* s = screen();
    const QRect g = geometry();
    // The grab counts from the screen's own corner: a window at x 1920 on a screen that starts at
    // 1920 reads from 0.
    m_snapshot = s->grabWindow(0, g.x() - s->geometry().x(), g.y() - s->geometry().y(), g.width(), g.height());
    if (shown)
        show();
}

void FrmHT_HuaBu::setInputMode(bool on)
{
    // Without a compositor the screen under the overlay is read again whenever the input comes on.
    if (on && !m_composited && (!m_input || m_snapshot.isNull() || !isVisible()))
        takeSnapshot();
    // Set only after the test above, which needs the old mode, and before applyShapes, which reads
    // the new one.
    m_input = on;
    applyShapes();
    update();
}

void FrmHT_HuaBu::applyShapes()
{
    if (m_input) {
        // A mask left from the time without a tool would cut away the backdrop.
        clearMask();
        x11::setInputShape(winId(), nullptr, 1);
        return;
    }
    const QRegion labels = m_board.textRegion();
    if (!m_composited) {
        // The strokes and labels are all that shows: the rest of the window is cut away.
        QRegion shown(QBitmap::fromImage(m_board.ink().createAlphaMask(Qt::ThresholdAlphaDither)));
        shown += labels;
        // An empty mask would mean no mask: a rectangle outside the window hides all of it.
        setMask(shown.isEmpty() ? QRegion(-2, -2, 1, 1) : shown);
    } else {
        clearMask();
    }
    x11::setInputShape(winId(), &labels, devicePixelRatioF());
}

void FrmHT_HuaBu::changed(const QRect& r)
{
    if (r.isEmpty())
        return;
    // Without a compositor a new label or stroke outside the old mask would stay invisible, so the
    // mask is rebuilt before the repaint.
    if (!m_input)
        applyShapes();
    update(r);
}

void FrmHT_HuaBu::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect r = e->rect();
    if (m_composited) {
        // Source mode replaces the old pixels; painting transparent over them in the normal mode
        // would leave the previous ink standing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(r, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (!m_snapshot.isNull()) {
        // The grab holds the screen's device pixels; the window counts in device-independent ones.
        const qreal ratio = m_snapshot.devicePixelRatio();
        // At a ratio of 2, the window's 100 x 50 at (10, 10) is read from 200 x 100 at (20, 20) of
        // the grab.
        p.drawPixmap(QRectF(r), m_snapshot,
                     QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
    } else {
        p.fillRect(r, Qt::black);
    }
    p.drawImage(r, m_board.ink(), r);
    p.setClipRect(r);
    m_board.paintCurrent(p);
    m_lastPaintNs = clock().nsecsElapsed();
}

void FrmHT_HuaBu::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    if (!m_input) {
        if (const int i = m_board.textAt(at); i >= 0)
            editLabel(i);
        return;
    }
    const bool text = HTMode == HTText;
    const QRect r = m_board.HuiTuKS(at);
    if (text) {
        // The dialog ended the stroke.
        changed(r);
        if (afterStroke)
            afterStroke();
    } else {
        update(r);
    }
}

void FrmHT_HuaBu::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_input)
        return;
    update(m_board.HUiTu(e->position().toPoint()));
}

void FrmHT_HuaBu::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_input && m_board.drawing())
        changed(m_board.HuiTuJS(e->position().toPoint()));
    // Runs on every release, also one that ended no stroke.
    if (afterStroke)
        afterStroke();
}

void FrmHT_HuaBu::editLabel(int i)
{
    // A copy, so it stays valid while the message box and the dialog run their own event loops.
    // Entry i has to hold a text; the index comes from textAt.
    const HTTextLabel old = *m_board.HTList()[i].Text;
    ui::MsgBox(old.text, ui::Buttons::Ok);
    const auto label = textDialog ? textDialog(QPoint(), old) : FrmHT_Text::ask(this, QPoint(), old);
    if (label)
        changed(m_board.editText(i, *label));
}

} // namespace quor::show
