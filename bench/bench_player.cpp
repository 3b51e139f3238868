// The player on a 100-question projection document of generated Word questions, under X with the
// office: "next" to the new question painted beside the bank preview's row change of the same run
// (the same fetch-and-show), OpenQV to the first question painted, and `quorshow doc.QVTY` from
// process start to its first question painted (its own office not running, its profile made by an
// earlier start). "Painted" is the first grab of the screen that shows the new text.
#include "bench/BenchBank.h"
#include "bench/BenchProgram.h"
#include "bench/MakeQvty.h"
#include "bench/ProgramBank.h"
#include "bench/WholeBankList.h"
#include "browse/Formmain.h"
#include "platform/office/DocPane.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"
#include "projection/FormQVTY.h"
#include "projection/ShowState.h"
#include "projection/wptPKG.h"
#include "projection/store/Document.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <map>

using namespace quor;
using bench::ProgramBank;
using bench::ProgramPaper;
using namespace quor::show;

namespace {

constexpr int kQuestions = 100;
constexpr double kTimeout = 20'000;

const QTemporaryDir* g_dir = nullptr;
QString g_doc;
std::map<std::string, std::vector<double>> g_ms; // figure -> samples

// The player's bar lies over the top right corner of the play window, and it changes (list item,
// buttons) as soon as "next" is called: a grab that held it would time the bar, not the page. Grabs of
// the play window keep left of the bar's column.
QRect leftOfBar(QRect g, const QScreen* s)
{
    const int barLeft = s->geometry().right() + 1 - ui::twipsToPx(6315 + 30);
    if (g.right() >= barLeft)
        g.setRight(barLeft - 1);
    return g;
}

bool g_avoidBar = false; // grabs by grabTop leave the bar's column out

// The top of the screen where the first lines of a page show; a grab of it tells one question from
// the next.
QImage grabTop(QWidget* w)
{
    QScreen* s = w ? w->screen() : QGuiApplication::primaryScreen();
    QRect g = w ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : s->geometry();
    if (g_avoidBar)
        g = leftOfBar(g, s);
    return s->grabWindow(0, g.x(), g.y(), g.width(), std::min(g.height(), 260)).toImage();
}

// Dark pixels on rows that are mostly white: text on a page, not an empty or black screen.
bool showsText(const QImage& img)
{
    int dark = 0;
    for (int y = 0; y < img.height(); ++y) {
        int white = 0, black = 0;
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int v = qGray(row[x]);
            white += v > 235;
            black += v < 110;
        }
        if (white * 10 > img.width() * 4)
            dark += black;
    }
    return dark > 100;
}

// Runs the event loop until the grab of w differs from before (and shows text); ms since t.
double untilPainted(QWidget* w, const QImage& before, const QElapsedTimer& t, double timeout = kTimeout)
{
    for (;;) {
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        const QImage now = grabTop(w);
        if (now != before && showsText(now))
            return bench::msSince(t);
        if (bench::msSince(t) > timeout)
            return -1;
    }
}

// The child's play window on screen (found by its title), as a rectangle; empty while there is none.
QRect playWindowOnScreen()
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                        QStringLiteral("^播放投影$"), QStringLiteral("getwindowgeometry"),
                                        QStringLiteral("--shell"), QStringLiteral("%@")});
    if (!x.waitForFinished(2000))
        return {};
    QRect best;
    int xx = 0, yy = 0, ww = 0;
    for (const QString& line : QString::fromUtf8(x.readAllStandardOutput()).split(u'\n')) {
        const QString v = line.section(u'=', 1);
        if (line.startsWith(QLatin1String("X=")))
            xx = v.toInt();
        else if (line.startsWith(QLatin1String("Y=")))
            yy = v.toInt();
        else if (line.startsWith(QLatin1String("WIDTH=")))
            ww = v.toInt();
        else if (line.startsWith(QLatin1String("HEIGHT=")) && ww * v.toInt() > best.width() * best.height())
            best = QRect(xx, yy, ww, v.toInt());
    }
    return best;
}

void keep(benchmark::State& state, const std::string& figure, double ms)
{
    if (ms < 0) {
        state.SkipWithError("not painted in time");
        return;
    }
    g_ms[figure].push_back(ms);
    state.SetIterationTime(ms / 1000);
}

FormQVTY* g_bar = nullptr;
Formmain* g_bank = nullptr;

// Before anything of this program is on screen: quorshow started on the document as a user would.
void BM_QuorshowStartToFirstQuestion(benchmark::State& state)
{
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/quorshow");
    if (!QFileInfo::exists(exe)) {
        state.SkipWithError("quorshow not built");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUOR_HOME"), g_dir->filePath(QStringLiteral("showhome")));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    auto once = [&](bool timed) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(exe, {g_doc});
        double ms = -1;
        // The splash comes first: only the play window's page counts.
        while (p.state() != QProcess::NotRunning) {
            const QRect r = leftOfBar(playWindowOnScreen(), QGuiApplication::primaryScreen());
            if (r.width() > 100) {
                const QImage now = QGuiApplication::primaryScreen()
                                       ->grabWindow(0, r.x(), r.y(), r.width(), std::min(r.height(), 260))
                                       .toImage();
                if (showsText(now)) {
                    ms = bench::msSince(t);
                    break;
                }
            }
            if (bench::msSince(t) > kTimeout)
                break;
            p.waitForFinished(20);
        }
        // The program quits its office on a termination signal.
        ::kill(pid_t(p.processId()), SIGTERM);
        p.waitForFinished(15000);
        if (timed)
            keep(state, "quorshow start", ms);
    };
    once(false); // the first start makes the office profile
    for (auto _ : state)
        once(true);
}

void BM_OpenQVToFirstQuestion(benchmark::State& state)
{
    g_avoidBar = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (g_bar && g_bar->DocPlay())
            g_bar->ShockwaveFlash1_FSCommand(QStringLiteral("end"), QString());
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!g_bar) {
            g_bar = FormQVTY::Load();
        } else {
            g_bar->OpenQV();
            g_bar->show();
        }
        if (!g_bar || !g_bar->DocPlay()) {
            state.SkipWithError("no play window");
            return;
        }
        g_bar->Timer1->stop();
        // The old play window is gone (black screen below): the first grab with text is the new page.
        keep(state, "OpenQV", untilPainted(g_bar->DocPlay()->window(), QImage(), t));
    }
}

void BM_PlayerNext(benchmark::State& state)
{
    if (!g_bar || !g_bar->DocPlay()) {
        state.SkipWithError("no player");
        return;
    }
    QWidget* pane = g_bar->DocPlay()->window();
    g_avoidBar = true;
    for (auto _ : state) {
        if (g_bar->Combo1->currentIndex() + 1 >= g_bar->Combo1->count())
            g_bar->Combo1->setCurrentIndex(0);
        const QImage before = grabTop(pane);
        QElapsedTimer t;
        t.start();
        g_bar->ShockwaveFlash1_FSCommand(QStringLiteral("next"), QString());
        g_ms["player next (call)"].push_back(bench::msSince(t));
        keep(state, "player next", untilPainted(pane, before, t));
    }
}

void BM_RowChangeToPreview(benchmark::State& state)
{
    // The player leaves the screen; the bank window comes back for its own figure.
    if (g_bar) {
        if (g_bar->DocPlay())
            g_bar->ShockwaveFlash1_FSCommand(QStringLiteral("end"), QString());
        g_bar->hide();
    }
    g_avoidBar = false; // the bar is gone: the preview is grabbed whole
    Formmain& w = *g_bank;
    w.show();
    w.raise();
    QApplication::processEvents();
    const int rows = bench::listWholeBank(w);
    int row = 1;
    int sameLook = 0;
    for (auto _ : state) {
        row = row % rows + 1;
        const QImage before = grabTop(w.DocPreview);
        QElapsedTimer t;
        t.start();
        w.SelGridRow = row;
        w.XianShiTi();
        const double call = bench::msSince(t);
        // Neighbouring rows may hold the same question document: such a change shows nothing new.
        const double painted = untilPainted(w.DocPreview, before, t, 3000);
        if (painted < 0) {
            ++sameLook;
            state.SetIterationTime(call / 1000);
            continue;
        }
        g_ms["bank row change (call)"].push_back(call);
        keep(state, "bank row change", painted);
    }
    state.counters["same_look_skipped"] = sameLook;
}

BENCHMARK(BM_QuorshowStartToFirstQuestion)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OpenQVToFirstQuestion)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PlayerNext)->Iterations(30)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RowChangeToPreview)->Iterations(30)->Unit(benchmark::kMillisecond)->UseManualTime();

void printFigure(const char* name, const char* key, double limit)
{
    const auto it = g_ms.find(key);
    if (it == g_ms.end() || it->second.empty())
        return;
    const double m = bench::median(it->second);
    std::printf("  %-34s median %8.1f ms", name, m);
    if (limit > 0)
        std::printf("   (target under %.0f ms: %s)", limit, m < limit ? "met" : "MISSED");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QUOR_BENCH_QUESTIONS"))
        qputenv("QUOR_BENCH_QUESTIONS", "2000");
    bench::Program program(argc, argv, {bench::ProgramNeeds::Office::WithDisplay});
    if (!program.office()) {
        std::printf("bench_player needs an X display and the office\n");
        return 0;
    }
    g_dir = &program.dir();
    bench::PrintedBoxes boxes;

    // The document: makeqvty's generated Word questions, no media.
    g_doc = g_dir->filePath(QStringLiteral("play.QVTY"));
    makeqvty::Options o;
    o.questions = kQuestions;
    o.media = 0;
    const makeqvty::Docs docs = makeqvty::MakeDocs();
    makeqvty::MakeDocument(g_doc, docs, o);
    qint64 bytes = 0;
    for (const auto& d : docs.questions)
        bytes += d.bytes.size();
    std::printf("document: %d questions, question files %.1f KB on average, %.1f MB in all\n", kQuestions,
                bytes / 1024.0 / docs.questions.size(), QFileInfo(g_doc).size() / 1048576.0);

    AskPassword = [](PwdPrompt, const QString&, const QByteArray&) { return true; };
    if (!OpenForPlay(g_doc))
        return 1;
    PlayFromEditor = true; // "end" between runs only hides the bar

    // The baseline: the bank's main window with its preview pane, as bench_browse runs it.
    if (!bench::openBank())
        return 1;
    auto bank = std::make_unique<Formmain>(ProgramBank(), ProgramPaper(), true);
    g_bank = bank.get();
    bank->show();
    bank->DocPreview = new office::DocPane(bank->PictureDoc);
    bank->DocPreview->setGeometry(bank->PictureDoc->rect());
    bank->DocPreview->show();
    bank->DocPreview->newDocument();
    bank->DocPreview->setBars(false);
    bank->GUIinit();
    bank->hide(); // off screen while quorshow starts and the player plays
    program.run();

    std::printf("\nplayer figures (medians), beside the bank preview of this run:\n");
    printFigure("quorshow doc.QVTY to 1st question", "quorshow start", 4000);
    printFigure("OpenQV to 1st question", "OpenQV", 1500);
    printFigure("player \"next\" to painted", "player next", 200);
    printFigure("bank row change to painted", "bank row change", 0);
    printFigure("player \"next\" (call returns)", "player next (call)", 0);
    printFigure("bank row change (call returns)", "bank row change (call)", 0);
    const auto ratio = [](const char* a, const char* b) {
        const double x = bench::median(g_ms[a]), y = bench::median(g_ms[b]);
        return y > 0 ? x / y : 0;
    };
    std::printf("  ratio player/bank: painted %.2f, call %.2f\n", ratio("player next", "bank row change"),
                ratio("player next (call)", "bank row change (call)"));
    g_bank = nullptr;
    return 0;
}
