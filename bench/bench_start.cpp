// A start of the question bank from a new process up to the first page of the bench bank painted
// (QUOR_BENCH_QUESTIONS questions, see BenchBank.h): the application, the main window loading the
// bank named on its command line, the grid's first paint. Three ways: without the office; the whole
// start with the office not yet running, which starts beside the bank's opening (its preview pane
// follows when it answers: that time is a counter); and the office waited for first, as a start did
// before the pane came later. Beside them the baseline: a new process that opens the bank's file and
// reads the first list's count and first page by plain SQL; and a yardstick: a new process that shows
// a main window with one line of text, the toolkit's and window system's share of any start. Each run
// is a new process of this program; the time is taken by the parent from the start to the child's
// line that it is done.
#include "BenchBank.h"
#include "BenchProgram.h"
#include "browse/Formmain.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/ProgramState.h"
#include "core/bank/SettingsStore.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using namespace quor;

namespace {

// Notes the grid's first paint.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* grid)
    {
        grid->installEventFilter(this);
        for (QWidget* child : grid->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(o, e);
    }
};

enum class Office { None, Beside, First };

// The child that shows the main window on the bank: prints "done" once the grid was painted; with the
// office, then "preview N ms" once the preview pane shows the first row's question.
int windowChild(int argc, char** argv, Office office)
{
    OpenBank bank;
    OpenPaper paper(bank);
    QApplication app(argc, argv);
    office::OfficeApp::instance().limitEachAction(); // as the program does
    InitProgramPaths();
    QDir().mkpath(SysDir);
    bench::PrintedBoxes boxes;
    QElapsedTimer t;
    t.start();
    if (office == Office::First)
        office::OfficeApp::instance().ensureRunning();
    auto* window = new Formmain(bank, paper, office != Office::None);
    window->show();
    window->Form_Load(bench::bankPath());
    FirstPaint paint(window->MSFlexGrid1);
    while (!paint.painted && t.elapsed() < 20'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("%s %d rows\n", paint.painted ? "done" : "not painted",
                bank.rsList.isOpen() ? bank.rsList.recordCount() : 0);
    std::fflush(stdout);
    bool shown = office == Office::None;
    while (!shown && t.elapsed() < 120'000) {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        shown = window->DocPreview && window->PreviewFetch.id != 0 && window->DocPreview->hasDocument();
    }
    if (office != Office::None) {
        std::printf("preview %lld ms\n", static_cast<long long>(t.elapsed()));
        std::fflush(stdout);
    }
    delete window;
    office::OfficeApp::instance().quit();
    return boxes.shown == 0 && paint.painted && shown ? 0 : 1;
}

// The yardstick's child: a main window of the same size holding one line of Chinese text (the fonts
// it needs are part of any start), shown and painted, so that the share of a start that is the
// toolkit's and the window system's own can be told from the program's.
int bareWindowChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    QElapsedTimer t;
    t.start();
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("章节 知识点 考试类型")));
    window.resize(1000, 700);
    window.show();
    FirstPaint paint(window.centralWidget());
    while (!paint.painted && t.elapsed() < 20'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("%s\n", paint.painted ? "done" : "not painted");
    std::fflush(stdout);
    return paint.painted ? 0 : 1;
}

// The baseline's child: prints "done" once it read the count and the first page.
int rawChild()
{
    db::Database db;
    db.open(bench::bankPath());
    const qint64 rows = db.scalar(QStringLiteral("select count(*) from timu")).toLongLong();
    db::Recordset rs; // a statement with LIMIT reads as one plain pass
    rs.open(db, QStringLiteral("select * from timu order by 库编号 limit ?"), {500});
    for (; !rs.eof(); rs.moveNext())
        for (int c = 0; c < rs.fieldCount(); ++c)
            benchmark::DoNotOptimize(rs.value(c));
    std::printf("done %lld rows\n", static_cast<long long>(rows));
    std::fflush(stdout);
    return 0;
}

const char* const kModes[] = {"--window-child", "--raw-child", "--office-child", "--office-first-child",
                              "--bare-window-child"};
const char* const kLabels[] = {
    "new process to the main window's first page (no office), ",
    "baseline: new process, count and first page by plain SQL, ",
    "new process to the first page, the office starting beside (not yet running), ",
    "new process to the first page, the office waited for first (the start before), ",
    "yardstick: new process to a main window with one line of text painted, ",
};

// Arg 0: the main window without the office; 1: the plain-SQL baseline; 2: the whole start, the office
// starting beside; 3: the office waited for first; 4: the window yardstick. Counter preview_ms:
// launch to the preview shown.
void BM_StartToFirstPage(benchmark::State& state)
{
    const int mode = int(state.range(0));
    QByteArray last;
    double previewMs = 0;
    for (auto _ : state) {
        QProcess child;
        QElapsedTimer t;
        t.start();
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kModes[mode])});
        QByteArray out;
        while (!out.contains('\n') && child.waitForReadyRead(120'000))
            out += child.readAllStandardOutput();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        child.waitForFinished(180'000);
        out += child.readAllStandardOutput();
        if (!out.startsWith("done") || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError(("child failed: " + out + child.readAllStandardError()).constData());
            return;
        }
        const QList<QByteArray> lines = out.trimmed().split('\n');
        last = lines.first();
        if (lines.size() > 1)
            previewMs += lines[1].split(' ').value(1).toDouble();
    }
    if (mode == 2 || mode == 3)
        state.counters["preview_ms"] = previewMs / double(state.iterations());
    state.SetLabel(kLabels[mode] + last.toStdString());
}

} // namespace

BENCHMARK(BM_StartToFirstPage)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--window-child") == 0)
        return windowChild(argc, argv, Office::None);
    if (argc > 1 && std::strcmp(argv[1], "--office-child") == 0)
        return windowChild(argc, argv, Office::Beside);
    if (argc > 1 && std::strcmp(argv[1], "--office-first-child") == 0)
        return windowChild(argc, argv, Office::First);
    if (argc > 1 && std::strcmp(argv[1], "--raw-child") == 0)
        return rawChild();
    if (argc > 1 && std::strcmp(argv[1], "--bare-window-child") == 0)
        return bareWindowChild(argc, argv);
    bench::Program program(argc, argv);
    if (!bench::ensureBank()) {
        std::fprintf(stderr, "no bank at %s\n", qPrintable(bench::bankPath()));
        return 1;
    }
    return program.run();
}
