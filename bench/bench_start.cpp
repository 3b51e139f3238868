// A start of the question bank from a new process up to the first page of the bench bank painted
// (QUOR_BENCH_QUESTIONS questions, see BenchBank.h): the application, the main window loading the
// bank named on its command line, the grid's first paint. The office is left out (its own start
// is the office's). Beside it the baseline: a new process that opens the bank's file and reads the
// first list's count and first page by plain SQL. Each run is a new process of this program; the
// time is taken by the parent from the start to the child's line that it is done.
#include "BenchBank.h"
#include "BenchProgram.h"
#include "browse/Formmain.h"
#include "core/bank/ProgramState.h"
#include "core/bank/SettingsStore.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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

// The child that shows the main window on the bank: prints "done" once the grid was painted.
int windowChild(int argc, char** argv)
{
    OpenBank bank;
    QApplication app(argc, argv);
    InitProgramPaths();
    QDir().mkpath(SysDir);
    bench::PrintedBoxes boxes;
    auto* window = new Formmain(bank, false);
    window->show();
    window->Form_Load(bench::bankPath());
    FirstPaint paint(window->MSFlexGrid1);
    QElapsedTimer t;
    t.start();
    while (!paint.painted && t.elapsed() < 20'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("%s %d rows\n", paint.painted ? "done" : "not painted",
                bank.rsList.isOpen() ? bank.rsList.recordCount() : 0);
    std::fflush(stdout);
    delete window;
    return boxes.shown == 0 && paint.painted ? 0 : 1;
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

// Arg 0: the main window; 1: the plain-SQL baseline.
void BM_StartToFirstPage(benchmark::State& state)
{
    const QString mode = state.range(0) ? QStringLiteral("--raw-child") : QStringLiteral("--window-child");
    QByteArray last;
    for (auto _ : state) {
        QProcess child;
        QElapsedTimer t;
        t.start();
        child.start(QCoreApplication::applicationFilePath(), {mode});
        QByteArray out;
        while (!out.contains('\n') && child.waitForReadyRead(30'000))
            out += child.readAllStandardOutput();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        child.waitForFinished(30'000);
        if (!out.startsWith("done") || child.exitCode() != 0) {
            state.SkipWithError(("child failed: " + out + child.readAllStandardError()).constData());
            return;
        }
        last = out.trimmed();
    }
    state.SetLabel((state.range(0) ? "baseline: new process, count and first page by plain SQL, "
                                   : "new process to the main window's first page (no office), ")
                   + last.toStdString());
}

} // namespace

BENCHMARK(BM_StartToFirstPage)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--window-child") == 0)
        return windowChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--raw-child") == 0)
        return rawChild();
    bench::Program program(argc, argv);
    if (!bench::ensureBank()) {
        std::fprintf(stderr, "no bank at %s\n", qPrintable(bench::bankPath()));
        return 1;
    }
    return program.run();
}
