// The screen drawing under X (run it under Xvfb 1600 x 1000): stroke latency, a mouse move delivered to the
// overlay to the end of the paint showing it, without a compositor (snapshot) and with xcompmgr
// (translucent); a 45-minute lesson replayed at full speed: memory while open and after exit against the
// program before opening, undo at the end by rectangle beside a full redraw of the same list.
// QUOR_SHOTS=<folder> also saves screen grabs of the tools at work there.
#include "bench/BenchProgram.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/Drawing.h"
#include "projection/FrmHT_HuaBu.h"
#include "projection/FrmHT_Text.h"
#include "projection/OverlayX11.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>

using namespace quor;
using namespace quor::show;
using quor::bench::median;
using quor::bench::msSince;

namespace {

// Figures by name, written by the benchmarks and printed by main() after the run. A missing key
// means its benchmark did not get that far, so main() tests for keys before it prints a section.
std::map<std::string, double> g_fig;
QWidget* g_player = nullptr;
QWidget* g_palette = nullptr;

// Resident memory from the kernel's status file. A line "VmRSS: 123456 kB" gives 123456 / 1024 =
// 120.6. Returns 0 if the file cannot be read or has no such line. The lesson uses differences of
// two readings.
double rssMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Keeps handling events for at least the given time, so windows get mapped and painted and timers
// fire. A plain sleep would leave them waiting in the queue. The short sleep in each round leaves
// processor time to the X server and the compositor.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// A stand-in for the play window: a full-screen page of text.
QWidget* player()
{
    if (!g_player) {
        auto* w = new QWidget(nullptr, Qt::FramelessWindowHint);
        auto* l = new QVBoxLayout(w);
        auto* text = new QLabel(QStringLiteral("第01题\n\n已知函数 f(x) = x² − 4x + 3，求 f(x) 的最小值及取得最小值时 x "
                                               "的值。\n\n（A）−1　（B）0　（C）1　（D）3"),
                                w);
        QFont f = text->font();
        f.setPointSize(28);
        text->setFont(f);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->addWidget(text);
        w->setStyleSheet(QStringLiteral("background: white; color: black;"));
        w->setGeometry(QGuiApplication::primaryScreen()->geometry());
        w->show();
        // Gives the page time to appear before anything is opened over it or grabbed from the
        // screen. Later calls return the same window at once.
        settle(300);
        g_player = w;
    }
    return g_player;
}

// Created once and then reused; main() hands it out through the DrawingPalette hook. On a screen
// 1600 x 1000 it lies at x = 1553, y = 285, which leaves 2 pixels free at the right edge. This
// function does not show it.
QWidget* palette()
{
    if (!g_palette) {
        g_palette = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        g_palette->setStyleSheet(QStringLiteral("background: #3a6ea5;"));
        const QRect s = QGuiApplication::primaryScreen()->geometry();
        g_palette->setGeometry(s.width() - 45 - 2, (s.height() - 430) / 2, 45, 430);
    }
    return g_palette;
}

// Takes a point in the widget's own coordinates and calls its handlers directly, so the event has
// been handled on return and no X input is involved. The left button counts as held during press
// and move and as up on release.
void send(QWidget* w, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Delivers the move, then lets the overlay paint and the server show it.
double timedMove(FrmHT_HuaBu* c, QPoint at)
{
    QElapsedTimer t;
    t.start();
    send(c, QEvent::MouseMove, at);
    // A repaint asked for with update() waits in the queue as an UpdateRequest. Delivering it
    // here, first for the overlay and then for all other widgets, puts the paint inside the
    // measured time.
    QCoreApplication::sendPostedEvents(c, QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    x11::sync();
    return msSince(t);
}

// A curve of n points wandering from a random start.
QVector<QPoint> curve(QRandomGenerator& rng, QSize area, int n)
{
    QVector<QPoint> pts;
    QPointF p(rng.bounded(area.width()), rng.bounded(area.height()));
    double a = rng.bounded(6.28);
    for (int i = 0; i < n; ++i) {
        // The heading turns by -0.125 to 0.1225 radians a step and the point moves 4 pixels, which
        // gives a smooth, hand-like line. Clamping keeps the points inside the area, so a curve
        // that meets an edge runs along it.
        a += (rng.bounded(100) - 50) / 400.0;
        p += QPointF(std::cos(a) * 4, std::sin(a) * 4);
        p.setX(std::clamp(p.x(), 0.0, double(area.width() - 1)));
        p.setY(std::clamp(p.y(), 0.0, double(area.height() - 1)));
        pts << p.toPoint();
    }
    return pts;
}

std::vector<double> strokeLatencies(FrmHT_HuaBu* c, int strokes)
{
    // The fixed seed gives the same strokes for the same overlay size, so the snapshot and
    // translucent figures rest on equal input.
    QRandomGenerator rng(7);
    std::vector<double> ms;
    HTMode = HTCurve;
    for (int s = 0; s < strokes; ++s) {
        const QVector<QPoint> pts = curve(rng, c->size(), 180);
        send(c, QEvent::MouseButtonPress, pts.first());
        // Only moves are timed, not press or release. Twenty strokes of 180 points give 20 x 179 =
        // 3,580 samples.
        for (int i = 1; i < pts.size(); ++i)
            ms.push_back(timedMove(c, pts[i]));
        send(c, QEvent::MouseButtonRelease, pts.last());
    }
    return ms;
}

// Opens the tools over the page, measures and closes them again, so each call starts with a new
// drawing session. At least one stroke is needed, because the percentile indexes into the samples.
void latencyFigures(const char* key, int strokes)
{
    HTMode = HTCurve;
    OpenDrawingTools(player());
    settle(200);
    std::vector<double> ms = strokeLatencies(DrawingCanvas(), strokes);
    std::sort(ms.begin(), ms.end());
    g_fig[std::string(key) + ".median"] = median(ms);
    // With 3,580 sorted samples the index is 3544, which leaves 35 slower moves above it.
    g_fig[std::string(key) + ".p99"] = ms[size_t(double(ms.size()) * 0.99)];
    CloseDrawingTools();
    settle(100);
}

void BM_StrokeLatencySnapshot(benchmark::State& state)
{
    for (auto _ : state)
        latencyFigures("snapshot", 20);
}
BENCHMARK(BM_StrokeLatencySnapshot)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StrokeLatencyTranslucent(benchmark::State& state)
{
    QProcess xcompmgr;
    // xcompmgr is started only if no compositor is running and the program is installed. Being
    // started does not yet mean it has taken over the screen, so the loop polls up to 100 times,
    // about 2 seconds.
    if (!CompositorRunning() && !QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty()) {
        xcompmgr.start(QStringLiteral("xcompmgr"), {});
        xcompmgr.waitForStarted();
        for (int i = 0; i < 100 && !CompositorRunning(); ++i)
            settle(20);
    }
    for (auto _ : state) {
        // Without a compositor the translucent figures would describe the other drawing mode, so
        // the run is reported as skipped. The break is needed because SkipWithError() does not
        // leave the loop itself.
        if (!CompositorRunning()) {
            state.SkipWithError("no compositor (xcompmgr not installed)");
            break;
        }
        latencyFigures("translucent", 20);
    }
    // The process object is running only if it was started above, so a compositor that was there
    // before stays untouched.
    if (xcompmgr.state() != QProcess::NotRunning) {
        xcompmgr.terminate();
        xcompmgr.waitForFinished(3000);
    }
    settle(300);
}
BENCHMARK(BM_StrokeLatencyTranslucent)->Iterations(1)->Unit(benchmark::kMillisecond);

// 1,350 curves of 180 points, 100 lines, 100 rectangles, 50 ellipses, 30 texts, an undo every 20 strokes,
// each move painted as the teacher would see it.
void BM_Lesson45Minutes(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget* p = player();
        settle(200);
        // Read with the page already on screen, so its memory counts as part of the program before
        // opening. Both memory figures of the lesson are differences from this value.
        const double before = rssMB();
        HTMode = HTCurve;
        OpenDrawingTools(p);
        settle(200);
        FrmHT_HuaBu* c = DrawingCanvas();
        // Answers in place of the text dialog, which would otherwise wait for a user and stop the
        // replay. It keeps the offered label's other settings and fills in text and size.
        c->textDialog = [](QPoint, const HTTextLabel& s) {
            HTTextLabel t = s;
            t.text = QStringLiteral("注意这一步");
            t.size = 28;
            return std::optional<HTTextLabel>(t);
        };
        QRandomGenerator rng(45);
        QVector<int> tools;
        tools.fill(HTCurve, 1350);
        for (int i = 0; i < 100; ++i)
            tools << HTLine << HTRect;
        for (int i = 0; i < 50; ++i)
            tools << HTEllipse;
        for (int i = 0; i < 30; ++i)
            tools << HTText;
        // 1,350 + 200 + 50 + 30 = 1,630 strokes in mixed order, the same on each run because the
        // seed is fixed. An undo after every twentieth makes 81 undos.
        std::shuffle(tools.begin(), tools.end(), std::mt19937(45));
        const HTColor colours[] = {0x0000FF, 0x000000, 0xFF0000, 0x00FF00, 0x9932FD};
        QElapsedTimer replay;
        replay.start();
        int strokes = 0;
        for (int tool : tools) {
            // Tool, colour, width and fill are globals and must be set before the press. Width is
            // 1 to 8 and about one stroke in four has a fill. One generator serves these and the
            // points, so an added or removed draw changes all later strokes.
            HTMode = tool;
            HTLineColor = colours[rng.bounded(5)];
            HTLineWidth = 1 + rng.bounded(8);
            HTFillColor = rng.bounded(4) == 0 ? std::optional<HTColor>(0x00FFFF) : std::nullopt;
            const QVector<QPoint> pts = curve(rng, c->size(), tool == HTCurve ? 180 : 40);
            send(c, QEvent::MouseButtonPress, pts.first());
            if (tool != HTText) {
                for (int i = 1; i < pts.size(); ++i) {
                    send(c, QEvent::MouseMove, pts[i]);
                    // Paints after each move. Without it the repaints would pile up and merge into
                    // one, and the replay would leave out most of the drawing work.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                }
                send(c, QEvent::MouseButtonRelease, pts.last());
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            if (++strokes % 20 == 0)
                CheXiao();
        }
        // Waits for the X server before the clock is read, so drawing requests still queued there
        // count towards the replay time.
        x11::sync();
        g_fig["lesson.replay_s"] = msSince(replay) / 1000.0;
        g_fig["lesson.elements"] = c->board().HTCount();
        settle(100);
        // Taken before the undos below, while the list is at its full length.
        g_fig["lesson.open_mb"] = rssMB() - before;

        // Undo at the end: the newest elements one by one, each to its paint on the screen.
        std::vector<double> undo;
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer t;
            t.start();
            CheXiao();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            x11::sync();
            undo.push_back(msSince(t));
        }
        g_fig["lesson.undo_ms"] = median(undo);
        // The baseline: the same list redrawn whole.
        std::vector<double> full;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            // Rebuilds the board's whole area from the list, then paints and syncs just as the
            // undo loop does, so the two medians differ only in how much is redrawn.
            c->board().redraw(QRegion(QRect(QPoint(0, 0), c->board().size())));
            c->update();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            x11::sync();
            full.push_back(msSince(t));
        }
        g_fig["lesson.full_redraw_ms"] = median(full);

        if (const QString shots = qEnvironmentVariable("QUOR_SHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/drawing-lesson-45min-end.png"));
        }
        // QPointer turns null when the overlay is destroyed, which is how the check below notices
        // one that is still alive. The plain pointer c must not be used after the tools are
        // closed.
        QPointer<FrmHT_HuaBu> gone = c;
        CloseDrawingTools();
        // Delivers pending deleteLater() requests explicitly, so an overlay released that way is
        // gone before the check and the last memory reading.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle(300);
        if (gone)
            state.SkipWithError("the overlay outlived exit");
        g_fig["lesson.after_exit_mb"] = rssMB() - before;
    }
}
BENCHMARK(BM_Lesson45Minutes)->Iterations(1)->Unit(benchmark::kMillisecond);

// Screen grabs of each tool, no tool with a label, the text dialog, with and without a compositor.
void saveShots(const QString& dir)
{
    QDir().mkpath(dir);
    // Waits first, so that the paint and the compositor have caught up, then saves the whole
    // screen and not just the overlay.
    auto grab = [&](const QString& name) {
        settle(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name);
    };
    auto stroke = [&](FrmHT_HuaBu* c, int tool, const QVector<QPoint>& pts) {
        // As the palette's "mode" does.
        HTMode = tool;
        ApplyDrawingMode();
        send(c, QEvent::MouseButtonPress, pts.first());
        for (int i = 1; i < pts.size(); ++i) {
            send(c, QEvent::MouseMove, pts[i]);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
        send(c, QEvent::MouseButtonRelease, pts.last());
    };
    // The same pictures are taken twice, first without a compositor and then under xcompmgr. If
    // xcompmgr does not start, the function returns and only the first set exists.
    for (const bool composited : {false, true}) {
        QProcess xcompmgr;
        if (composited) {
            xcompmgr.start(QStringLiteral("xcompmgr"), {});
            if (!xcompmgr.waitForStarted())
                return;
            for (int i = 0; i < 100 && !CompositorRunning(); ++i)
                settle(20);
        }
        const QString mode = composited ? QStringLiteral("drawing-xcompmgr") : QStringLiteral("drawing-snapshot");
        OpenDrawingTools(player());
        FrmHT_HuaBu* c = DrawingCanvas();
        // A new label gets a fixed text, while a label that already has text gets "！" added, so
        // the picture tells placing from editing.
        c->textDialog = [](QPoint, const HTTextLabel& s) {
            HTTextLabel t = s;
            t.text = t.text.isEmpty() ? QStringLiteral("关键：配方") : t.text + QStringLiteral("！");
            return std::optional<HTTextLabel>(t);
        };
        HTLineColor = 0x0000FF;
        HTLineWidth = 4;
        stroke(c, HTLine, {{120, 420}, {500, 430}, {900, 440}});
        HTLineColor = 0x9932FD;
        QRandomGenerator rng(3);
        QVector<QPoint> wave;
        // A sine wave of 125 points, x from 150 to 894, swinging 40 pixels around y = 560.
        for (int x = 150; x < 900; x += 6)
            wave << QPoint(x, 560 + int(40 * std::sin(x / 40.0)));
        stroke(c, HTCurve, wave);
        HTLineColor = 0xFF0000;
        HTFillColor.reset();
        stroke(c, HTRect, {{1000, 150}, {1300, 300}});
        HTFillColor = 0x00FFFF;
        HTLineColor = 0x00FF00;
        stroke(c, HTEllipse, {{1000, 400}, {1350, 600}});
        HTFillColor.reset();
        HTLineColor = 0x000000;
        stroke(c, HTText, {{200, 700}});
        grab(mode + QStringLiteral("-every-tool.png"));
        // The text and the ellipse were drawn last, so these two undos take them away and leave
        // the line, the curve and the rectangle.
        CheXiao();
        CheXiao();
        grab(mode + QStringLiteral("-after-two-undos.png"));
        HTMode = HTNone;
        ApplyDrawingMode();
        grab(mode + QStringLiteral("-no-tool.png"));
        if (!composited) {
            // The real dialog, shown over the overlay for a text stroke.
            c->textDialog = nullptr;
            HTMode = HTText;
            ApplyDrawingMode();
            // Set up before the click, because a modal dialog keeps send() from returning until it
            // is closed; the timer fires inside the dialog's own event loop. If no such dialog is
            // active, nothing is done.
            QTimer::singleShot(400, [&] {
                if (auto* d = qobject_cast<FrmHT_Text*>(QApplication::activeModalWidget())) {
                    d->txtText->setText(QStringLiteral("例题讲解"));
                    d->Check1->setChecked(true);
                    // A second wait lets the dialog paint the new text before the grab; accept()
                    // then ends it and lets the click return. d is captured by value because the
                    // outer callback has finished by then.
                    QTimer::singleShot(300, [&, d] {
                        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QStringLiteral("/drawing-text-dialog.png"));
                        d->accept();
                    });
                }
            });
            send(c, QEvent::MouseButtonPress, {300, 820});
            send(c, QEvent::MouseButtonRelease, {300, 820});
            grab(QStringLiteral("drawing-snapshot-text-placed.png"));
            // No tool: a click on the label shows its text, then the dialog changes it in place.
            HTMode = HTNone;
            ApplyDrawingMode();
            // The scripted answer replaces the message box that shows the label's text, which
            // would otherwise wait for a click. It must stay in scope until both mouse events have
            // been sent.
            ui::ScriptedMessageBoxes boxes({ui::Answer::Ok});
            c->textDialog = [](QPoint, const HTTextLabel& s) {
                HTTextLabel t = s;
                t.text = QStringLiteral("例题讲解（改）");
                t.italic = true;
                return std::optional<HTTextLabel>(t);
            };
            // The label placed through the dialog is the newest element, so it is the last in the
            // list, and its centre is sure to lie inside its bounds.
            const QPoint label = c->board().HTList().last().bounds().center();
            send(c, QEvent::MouseButtonPress, label);
            send(c, QEvent::MouseButtonRelease, label);
            grab(QStringLiteral("drawing-snapshot-text-edited.png"));
        }
        ClearDrawing();
        grab(mode + QStringLiteral("-cleared.png"));
        CloseDrawingTools();
        grab(mode + QStringLiteral("-after-exit.png"));
        // Ends the compositor started for this pass, so the screen is left as it was found.
        if (composited) {
            xcompmgr.terminate();
            xcompmgr.waitForFinished(3000);
        }
        settle(300);
    }
}

} // namespace

int main(int argc, char** argv)
{
    quor::bench::Program program(argc, argv);
    if (!program.display()) {
        std::printf("bench_drawing needs an X display (run it under xvfb-run -s \"-screen 0 1600x1000x24\")\n");
        return 1;
    }
    // Has to be set before program.run(), because the benchmarks open the drawing tools.
    drawingHooks().DrawingPalette = [] { return palette(); };
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const int rc = program.run();
    // Looks a key up without creating it. A plain g_fig[k] would add a missing key with 0, and the
    // count() tests would then take it for a measured figure.
    auto fig = [](const char* k) { return g_fig.count(k) ? g_fig[k] : -1.0; };
    std::printf("\nscreen %d x %d\n", screen.width(), screen.height());
    if (g_fig.count("snapshot.median"))
        std::printf("stroke latency, snapshot:    median %.3f ms (target < 2), p99 %.3f ms (target < 8)\n",
                    fig("snapshot.median"), fig("snapshot.p99"));
    if (g_fig.count("translucent.median"))
        std::printf("stroke latency, translucent: median %.3f ms (target < 2), p99 %.3f ms (target < 8)\n",
                    fig("translucent.median"), fig("translucent.p99"));
    if (g_fig.count("lesson.elements")) {
        std::printf("45-minute lesson: %.0f elements kept, replayed in %.1f s\n", fig("lesson.elements"),
                    fig("lesson.replay_s"));
        // The second figure is printed with its sign, because memory after exit can be below the
        // starting value.
        std::printf("  memory while open: +%.1f MB (target < 64)   |   after exit: %+.1f MB (target within 8)\n",
                    fig("lesson.open_mb"), fig("lesson.after_exit_mb"));
        // The ratio sets undo beside a full redraw: 2 ms against 40 ms prints 0.050. A redraw time
        // of zero or a missing one prints 0 instead of dividing.
        std::printf("  undo at the end: %.2f ms (target < 100)   |   full redraw of the list: %.1f ms; ratio %.3f\n",
                    fig("lesson.undo_ms"), fig("lesson.full_redraw_ms"),
                    fig("lesson.full_redraw_ms") > 0 ? fig("lesson.undo_ms") / fig("lesson.full_redraw_ms") : 0.0);
    }
    // The pictures come last, so their windows, waits and second compositor cannot disturb the
    // figures. The exit code is still that of the benchmark run.
    if (const QString shots = qEnvironmentVariable("QUOR_SHOTS"); !shots.isEmpty())
        saveShots(shots);
    return rc;
}
