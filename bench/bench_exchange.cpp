// Word slide sets on the generated bank (QUOR_BENCH_QUESTIONS questions, default 100,000; see
// BenchBank.h), each figure beside its baseline in the same run:
// - a 50-question set exported as a projection document, beside cp + fsync of the written file;
// - a click on a 200-question set's node up to the grid filled and painted;
// - a click on a row of the projection centre up to both panes filled, beside the main window's
//   change of grid row up to its preview (bench_browse's figure).
// The pane figures need an X display and the office (run under xvfb-run).
#include "BenchBank.h"
#include "BenchProgram.h"
#include "WholeBankList.h"
#include "bench/ProgramBank.h"
#include "browse/Formmain.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "exchange/FormWPT.h"
#include "exchange/SetExport.h"
#include "exchange/SlideSets.h"
#include "platform/db/Database.h"
#include "platform/office/DocPane.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Paths.h"
#include "platform/ui/FlexGrid.h"
#include "projection/store/Document.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

using namespace quor;
using bench::ProgramBank;
using bench::ProgramPaper;

namespace {

const QString kSet50 = QStringLiteral("五十题");
const QString kSet200 = QStringLiteral("二百题");

// Points at the program object local to main, set before the first benchmark runs, since
// exportPath and the cp benchmark take the run's folder from it.
bench::Program* g_program = nullptr;
// Samples in milliseconds by figure name. Each timing loop appends one per iteration, and main
// reads them only after the run.
std::map<std::string, std::vector<double>> g_ms;
// Set by BM_SetExport once its loop is done, then reported by the copy benchmark and by main's
// summary.
qint64 g_exportBytes = 0;

// Looking up a name that has no samples adds an empty list for it, so a skipped or filtered-out
// benchmark still gets as far as median.
double fig(const char* name) { return bench::median(g_ms[name]); }

// Sets of n questions spread over the whole bank.
void makeSet(const QString& name, int n)
{
    OpenBank& bank = ProgramBank();
    const int total = bench::questionCount();
    // The set and its rows go in as one transaction, so a failing insert cannot leave a
    // half-filled set committed.
    db::Transaction t(bank.DBCn);
    exchange::CreateSlideSet(bank.DBCn, name, {}, {}, {});
    for (int i = 0; i < n; ++i)
        bank.DBCn.execute(QStringLiteral(
                              "insert into 投影片 (幻灯片名, 库编号) select ?, 库编号 from timu where 库编号>=? "
                              "order by 库编号 limit 1"),
                          {name, qint64(i) * (total / n) + 1});
    t.commit();
}

QList<exchange::SetRow> setRows(const QString& name)
{
    QList<exchange::SetRow> rows;
    // SetRow is filled by position, so the field numbers 7, 8, 2, 3, 9 must stay in step with both
    // the column order of SlideSetRows and the member order of SetRow.
    for (const exchange::SlideRow& r : exchange::SlideSetRows(ProgramBank().DBCn, name))
        rows << exchange::SetRow{r.id, r.fields.value(7), r.fields.value(8), r.fields.value(2), r.fields.value(3),
                                 r.fields.value(9)};
    return rows;
}

// Shared by the export and the copy benchmark: the second one reads the file that the first one
// left here.
QString exportPath() { return g_program->dir().filePath(QStringLiteral("set.QVTY")); }

void BM_SetExport(benchmark::State& state)
{
    // The rows and the template's path are looked up before the loop, so the figure covers only
    // the writing of the document, including the fetching of its questions.
    const QList<exchange::SetRow> rows = setRows(kSet50);
    const QString templateFile = os::findNoCase(AppDir, qvty::kTemplateFile);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QStringList failures = exchange::WriteSetDocument(exportPath(), templateFile, rows,
                                                                ProgramBank().BankName, QuietFetcher(ProgramBank()));
        g_ms["export"].push_back(bench::msSince(t));
        if (!failures.isEmpty())
            state.SkipWithError("a question's documents could not be fetched");
    }
    g_exportBytes = QFileInfo(exportPath()).size();
    state.counters["questions"] = double(rows.size());
    state.counters["bytes"] = double(g_exportBytes);
}

// The written document copied and synced: what its bytes cost on this disk.
void BM_SetExportCpFsync(benchmark::State& state)
{
    const QString target = g_program->dir().filePath(QStringLiteral("cp.QVTY"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // QFile::copy refuses to overwrite, so without this removal every pass after the first
        // would copy nothing. The removal counts in the measured time.
        QFile::remove(target);
        QFile::copy(exportPath(), target);
        QFile f(target);
        // ReadWrite opens the copy without truncating it. Syncing through this new handle still
        // flushes what QFile::copy wrote, because fsync works on the file and not on one
        // descriptor's writes.
        if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
            state.SkipWithError("fsync failed");
        g_ms["cp_fsync"].push_back(bench::msSince(t));
    }
    state.counters["bytes"] = double(g_exportBytes);
}

// Neither pointer owns its window: main holds both windows and sets these just for the span of the
// run.
exchange::FormWPT* g_centre = nullptr;
Formmain* g_main = nullptr;

void clickSet(const QString& name)
{
    // The sets are looked for among the children of the first top-level node. The handler is then
    // called directly, with no mouse event sent, so it works on whatever item is current; a name
    // that is not found leaves the earlier selection in place.
    QTreeWidgetItem* root = g_centre->TreeView1->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == name)
            g_centre->TreeView1->setCurrentItem(root->child(i));
    g_centre->TreeView1_MouseUp(Qt::LeftButton);
}

void BM_SetNodeClick(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        clickSet(kSet200);
        // repaint draws at once instead of queueing, and processEvents then drains what the click
        // posted, so both fall inside the measured time.
        g_centre->MSFlexGrid1->repaint();
        QApplication::processEvents();
        g_ms["node"].push_back(bench::msSince(t));
    }
    // One row is taken off for the grid's heading.
    state.counters["rows"] = double(g_centre->MSFlexGrid1->rows() - 1);
}

void BM_CentreRowClick(benchmark::State& state)
{
    if (!g_centre->hWndTi) {
        state.SkipWithError("no X display or office: no panes");
        return;
    }
    // Selects the set here as well, so this benchmark also works when a filter leaves
    // BM_SetNodeClick out.
    clickSet(kSet200);
    const int rows = g_centre->MSFlexGrid1->rows() - 1;
    int row = 1;
    for (auto _ : state) {
        // Runs through rows 1 to rows and wraps round. Starting from 1, the first click lands on
        // row 2, and with 200 rows the one after 200 is 1 again, so no click repeats the row
        // before it.
        row = row % rows + 1;
        QElapsedTimer t;
        t.start();
        // Row and RowSel are set to the same row to make a one-row selection before the handler is
        // called.
        g_centre->MSFlexGrid1->setRow(row);
        g_centre->MSFlexGrid1->setRowSel(row);
        g_centre->MSFlexGrid1_MouseUp();
        QApplication::processEvents();
        g_ms["centre_row"].push_back(bench::msSince(t));
    }
}

// The main window's change of grid row to its preview, as bench_browse measures it.
void BM_MainRowChangeToPreview(benchmark::State& state)
{
    if (!g_main || !g_main->DocPreview) {
        state.SkipWithError("no X display or office: no preview pane");
        return;
    }
    // Listing the bank happens outside the timing; its row count is the bound at which the rows
    // wrap.
    const int rows = bench::listWholeBank(*g_main);
    int row = 1;
    for (auto _ : state) {
        row = row % rows + 1;
        QElapsedTimer t;
        t.start();
        g_main->SelGridRow = row;
        g_main->XianShiTi();
        QApplication::processEvents();
        g_ms["main_row"].push_back(bench::msSince(t));
    }
}

} // namespace

// Benchmarks run in the order they are registered, so the export has to stay ahead of the copy
// that reads its file. Real time is used because waiting on the disk or on another process does
// not show up in this process's CPU time.
BENCHMARK(BM_SetExport)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetExportCpFsync)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetNodeClick)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CentreRowClick)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainRowChangeToPreview)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    bench::Program program(argc, argv, {bench::ProgramNeeds::Office::WithDisplay});
    g_program = &program;
    bench::PrintedBoxes boxes;
    if (bench::openBankCopy(program.dir().path()).isEmpty())
        return 1;
    // The environment variable wins; otherwise the data folder is found relative to the binary, so
    // a program in /opt/q/bin uses /opt/q/bin/../share/quor/. It must be set before the run, as
    // BM_SetExport looks for its template there.
    AppDir = QString::fromLocal8Bit(qgetenv("QUOR_DATA_DIR"));
    if (AppDir.isEmpty())
        AppDir = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quor");
    AppDir += QLatin1Char('/');
    // These need the bank opened above, and clickSet later finds the second one in the tree by its
    // name.
    makeSet(kSet50, 50);
    makeSet(kSet200, 200);
    const bool x11 = program.office();
    {
        // The inner block makes both windows go before the bank is closed below. The centre is
        // declared later, so it is destroyed first.
        auto mainWindow = std::make_unique<Formmain>(ProgramBank(), ProgramPaper(), x11);
        g_main = mainWindow.get();
        mainWindow->show();
        // The preview pane is created only with an office and a display; BM_MainRowChangeToPreview
        // skips itself when there is none.
        if (x11) {
            mainWindow->DocPreview = new office::DocPane(mainWindow->PictureDoc);
            mainWindow->DocPreview->setGeometry(mainWindow->PictureDoc->rect());
            mainWindow->DocPreview->show();
            mainWindow->DocPreview->newDocument();
            mainWindow->DocPreview->setBars(false);
        }
        mainWindow->GUIinit();
        auto centre = std::make_unique<exchange::FormWPT>(ProgramBank(), ProgramPaper(),
                                                          x11 ? exchange::FormWPT::Panes::Embedded
                                                              : exchange::FormWPT::Panes::None);
        g_centre = centre.get();
        centre->resize(1200, 800);
        centre->showCentre();
        QApplication::processEvents();
        program.run();
        // Cleared while the windows still exist, so neither pointer outlives its window.
        g_centre = nullptr;
        g_main = nullptr;
    }
    // The bank lies in the run's folder, which goes with the program.
    CloseRS(ProgramBank().rsList);
    CloseDB(ProgramBank());
    std::printf("\nmedians (ms), %d-question bank:\n", bench::questionCount());
    std::printf("set export, 50 questions, %lld bytes: %.1f   |   cp + fsync of the file: %.1f   (target < 300)\n",
                g_exportBytes, fig("export"), fig("cp_fsync"));
    std::printf("set node click, 200 questions, to the grid painted: %.1f   (target < 100)\n", fig("node"));
    // Without main window samples above zero the ratio prints as 0 instead of dividing by zero.
    // Medians of 60 and 50 ms would give 1.20, just within the target.
    const double centreRow = fig("centre_row"), mainRow = fig("main_row");
    std::printf("row click to both panes: %.1f   |   main window row change to preview: %.1f   ratio %.2f "
                "(target <= 1.20)\n",
                centreRow, mainRow, mainRow > 0 ? centreRow / mainRow : 0);
    return 0;
}
