// Question entry in the office: "全部入库" of a generated 60-question paper (about 20 pages) into a new
// bank, every item cut from the import document and stored with its answer; beside it the same cuts
// and stores without the check of the import document's stamp, and the same Word files through
// StoreItemDocs alone, with the ratios.
// Run by hand under X: xvfb-run -a -s "-screen 0 1600x1000x24" bench_entry --benchmark_counters_tabular=true
#include "BenchProgram.h"
#include "bench/ProgramBank.h"
#include "bench/SamplePapers.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ProgramState.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TypeKeys.h"
#include "entry/FormDRSJ.h"
#include "entry/FormLRTK.h"
#include "entry/FormLRTKGrid.h"
#include "entry/LRTKStore.h"
#include "entry/import/ImportAnalysis.h"
#include "entry/split/FenXiDOC.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/db/Database.h"
#include "support/FixtureBank.h"
#include "support/FixtureStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace quor;
using bench::ProgramBank;

using bench::median;

constexpr int kPaperQuestions = 60;
const QTemporaryDir* g_dir = nullptr;
bool g_office = false;

// Any box means the run failed; each is answered at once.
class Boxes : public ui::MessageBoxes {
public:
    Boxes() { m_previous = install(this); }
    ~Boxes() override { install(m_previous); }
    ui::Answer show(const ui::MessageBox& box) override
    {
        shown << box.text;
        return box.buttons == ui::Buttons::Ok || box.buttons == ui::Buttons::OkCancel ? ui::Answer::Ok : ui::Answer::No;
    }
    QStringList shown;

private:
    ui::MessageBoxes* m_previous = nullptr;
};

struct Figures {
    double batchMs = 0, uncheckedMs = 0, storeAloneMs = 0;
    int items = 0, files = 0;
    double rowChangeMedianMs = 0, cutAloneMedianMs = 0;
    int rowChanges = 0;
} g_fig;

// The stored documents of the batch, read back: what StoreItemDocs alone then stores again.
struct ItemFiles {
    QByteArray ti;
    std::optional<QByteArray> da;
};
std::vector<ItemFiles> g_files;

// The import document, analysed as "分析文档" does it.
struct Import {
    office::WordDoc doc;
    split::TiMuFX list;
};

std::unique_ptr<Import> openPaper()
{
    const QString path = g_dir->filePath(QStringLiteral("paper60.doc"));
    if (!QFile::exists(path))
        bench::writeSamplePaper(path, kPaperQuestions, bench::AnswerLayout::AnswerSection);
    auto im = std::make_unique<Import>();
    im->doc = office::WordDoc::createHidden();
    im->doc.insertFile(path);
    split::SplitOptions o;
    o.fileTitle = QStringLiteral("paper60");
    o.mode = 1;
    split::SplitResult r = split::FenXiDOC(split::paragraphTexts(im->doc.text()), o);
    im->list.assign(std::move(r.items), entry::sourceNow(im->doc));
    return im;
}

// The entry grid as ShowTMXX fills it from the list.
void fillGrid(ui::FlexGrid& grid, const split::TiMuFX& list)
{
    grid.setCols(37);
    entry::fillLRTKGrid(grid, list);
}

// What the batch does for each row, without the stamp check: the cut, the store, the panes' marks.
void storeRowsUnchecked(entry::EntryStore& st, const office::WordDoc& doc)
{
    ui::FlexGrid& grid = *st.grid;
    for (int i = 1; i < grid.rows(); ++i) {
        if (entry::cutRowFrom(st.panes, grid, i, doc) != entry::CutOutcome::Cut)
            throw Error(QStringLiteral("row %1 was not cut").arg(i));
        st.shown = entry::PaneMark::of(st.panes, i);
        entry::storeRowFromPanes(ProgramBank(), st.panes, grid, i);
        st.shown = entry::PaneMark::of(st.panes, i);
    }
}

QByteArray withoutZero(const QString& file)
{
    QByteArray b = ReadWholeFile(file);
    b.chop(1);
    return b;
}

// One pass into a new bank: 全部入库 (checked) or the same rows without the stamp check. Returns the
// milliseconds of the stores; the stored documents go to g_files after a checked pass. Throws
// quor::Error when a row was not stored or any box showed.
double storePass(const Import& im, bool checked)
{
    test::FixtureStoreBank bank;
    if (!bank.open())
        throw Error(QStringLiteral("the bank did not open"));
    ui::FlexGrid grid;
    fillGrid(grid, im.list);
    entry::EntryStore st;
    st.panes.ti = office::WordDoc::createHidden();
    st.panes.da = office::WordDoc::createHidden();
    st.grid = &grid;
    st.source = entry::CutSource{im.doc, im.list.source()};
    Boxes boxes;
    split::TiMuFX rebuilt = im.list;

    QElapsedTimer t;
    t.start();
    entry::BatchResult r;
    if (checked) {
        r = entry::storeAllRows(ProgramBank(), st, rebuilt);
    } else {
        storeRowsUnchecked(st, im.doc);
        r.stored = grid.rows() - 1;
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;

    if (!r.failed.isEmpty() || !r.stop.isEmpty() || r.stored != grid.rows() - 1 || !boxes.shown.isEmpty())
        throw Error(QStringLiteral("全部入库 failed: ") + entry::batchEndText(r) + boxes.shown.join(QLatin1Char('|')));
    g_fig.items = r.stored;
    if (checked) {
        g_files.clear();
        for (int i = 1; i < grid.rows(); ++i) {
            DocFetch f;
            if (!GetDoc(ProgramBank(), f, entry::GetMFGTiHao(grid, i), QStringLiteral("bench")))
                throw Error(QStringLiteral("a stored question could not be fetched"));
            ItemFiles files{withoutZero(f.tiFile), std::nullopt};
            if (!f.daFile.isEmpty())
                files.da = withoutZero(f.daFile);
            g_files.push_back(std::move(files));
        }
    }
    st.panes.ti.close();
    st.panes.da.close();
    return ms;
}

// Each iteration: 全部入库 and the same rows without the stamp check, in turns (which runs first
// changes every iteration), after one pass that warms the office up and is not counted. The figures
// are the medians: a loaded machine slows single passes by far more than the check costs.
void BM_StoreAllRows(benchmark::State& state)
{
    if (!g_office) {
        state.SkipWithError("no office");
        return;
    }
    std::unique_ptr<Import> im = openPaper();
    std::vector<double> checkedMs, uncheckedMs;
    try {
        storePass(*im, false);
        int turn = 0;
        for (auto _ : state) {
            const bool first = turn++ % 2 == 0;
            for (const bool checked : {first, !first}) {
                const double ms = storePass(*im, checked);
                (checked ? checkedMs : uncheckedMs).push_back(ms);
                if (checked)
                    state.SetIterationTime(ms / 1e3);
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        im->doc.close();
        return;
    }
    im->doc.close();
    g_fig.batchMs = median(checkedMs);
    g_fig.uncheckedMs = median(uncheckedMs);
    state.counters["items"] = g_fig.items;
    state.counters["median_ms"] = g_fig.batchMs;
    state.counters["unchecked_median_ms"] = g_fig.uncheckedMs;
}
BENCHMARK(BM_StoreAllRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

// The same files through StoreItemDocs alone, into a new bank.
void BM_StoreItemDocsAlone(benchmark::State& state)
{
    if (g_files.empty()) {
        state.SkipWithError("no files from 全部入库");
        return;
    }
    double total = 0;
    int files = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bank = std::make_unique<test::FixtureStoreBank>();
        if (!bank->open()) {
            state.SkipWithError("the bank did not open");
            return;
        }
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        files = 0;
        qint64 id = 0;
        for (const ItemFiles& f : g_files) {
            StoreItemDocs(ProgramBank(), StoreKind::Dat, ++id, f.ti, f.da, 0);
            files += f.da ? 2 : 1;
        }
        total += double(t.nsecsElapsed());
        state.PauseTiming();
        bank.reset();
        state.ResumeTiming();
    }
    g_fig.files = files;
    g_fig.storeAloneMs = total / double(state.iterations()) / 1e6;
    state.counters["files"] = files;
}
BENCHMARK(BM_StoreItemDocsAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------- row change in the entry window

// The rows a run clicks in turn: the first ten, so each is in view and none is the one shown.
int rowToClick(int i) { return 1 + i % 10; }

// A click on a grid row of the entry window, as the user makes it; returns when the panes hold the row.
void clickRow(entry::FormLRTK& w, int row, int col)
{
    QTableView* view = w.MSFlexGrid1->view();
    QWidget* vp = view->viewport();
    const QPoint p = view->visualRect(view->model()->index(row - 1, col)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, vp->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
}

// Click until both embedded panes show the cut row: the window's whole row change.
void BM_EntryRowChange(benchmark::State& state)
{
    if (!g_office) {
        state.SkipWithError("no office");
        return;
    }
    std::unique_ptr<Import> im = openPaper();
    {
        // The window names its columns after the bank's fields.
        test::FixtureBank bank;
        db::Database db;
        db.open(bank.path());
        ProgramBank().FieldNames = TimuFields(db);
    }
    entry::TiMuFX() = im->list;
    entry::FormLRTK& w = entry::FormLRTK::instance(ProgramBank());
    w.show();
    Boxes boxes;
    w.ShowTMXX(im->doc);
    QApplication::processEvents();
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        const int row = rowToClick(i++);
        QElapsedTimer t;
        t.start();
        clickRow(w, row, 12);
        const double ns = double(t.nsecsElapsed());
        state.SetIterationTime(ns / 1e9);
        times.push_back(ns / 1e6);
        if (w.shownRow() != row || !boxes.shown.isEmpty()) {
            state.SkipWithError("the panes did not take the row");
            break;
        }
        QApplication::processEvents(); // the panes paint between clicks, as they would for the user
    }
    g_fig.rowChanges = int(times.size());
    g_fig.rowChangeMedianMs = median(times);
    state.counters["median_ms"] = g_fig.rowChangeMedianMs;
    w.hide();
}
BENCHMARK(BM_EntryRowChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// Baseline: the same rows cut into two hidden documents, no window.
void BM_EntryCutAlone(benchmark::State& state)
{
    if (!g_office) {
        state.SkipWithError("no office");
        return;
    }
    std::unique_ptr<Import> im = openPaper();
    ui::FlexGrid grid;
    fillGrid(grid, im->list);
    entry::EntryPanes panes{office::WordDoc::createHidden(), office::WordDoc::createHidden()};
    const entry::CutSource source{im->doc, im->list.source()};
    Boxes boxes;
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        const int row = rowToClick(i++);
        QElapsedTimer t;
        t.start();
        const entry::CutOutcome r = entry::cutRow(panes, grid, row, source);
        const double ns = double(t.nsecsElapsed());
        state.SetIterationTime(ns / 1e9);
        times.push_back(ns / 1e6);
        if (r != entry::CutOutcome::Cut || !boxes.shown.isEmpty()) {
            state.SkipWithError("the cut failed");
            break;
        }
    }
    g_fig.cutAloneMedianMs = median(times);
    state.counters["median_ms"] = g_fig.cutAloneMedianMs;
    panes.ti.close();
    panes.da.close();
    im->doc.close();
}
BENCHMARK(BM_EntryCutAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    bench::Program program(argc, argv, {bench::ProgramNeeds::Office::Yes});
    g_dir = &program.dir();
    g_office = program.office();
    program.run();
    if (g_fig.batchMs > 0 && g_fig.uncheckedMs > 0) {
        std::printf("\n全部入库, %d questions in %d items: median %.0f ms (target < 12000 ms), %.1f ms per question"
                    "   |   the same cuts and stores without the stamp check: median %.0f ms   |   ratio %.3f (target <= 1.05)\n",
                    kPaperQuestions, g_fig.items, g_fig.batchMs, g_fig.batchMs / kPaperQuestions, g_fig.uncheckedMs,
                    g_fig.batchMs / g_fig.uncheckedMs);
    }
    if (g_fig.batchMs > 0 && g_fig.storeAloneMs > 0) {
        std::printf("全部入库: %.0f ms   |   StoreItemDocs alone, the same %d Word files: %.1f ms   |   ratio %.1f\n",
                    g_fig.batchMs, g_fig.files, g_fig.storeAloneMs, g_fig.batchMs / g_fig.storeAloneMs);
    }
    if (g_fig.rowChangeMedianMs > 0 && g_fig.cutAloneMedianMs > 0) {
        std::printf("Row change in the entry window, %d clicks: median %.1f ms (target < 300 ms)"
                    "   |   the same cut into hidden documents: median %.1f ms   |   ratio %.1f\n",
                    g_fig.rowChanges, g_fig.rowChangeMedianMs, g_fig.cutAloneMedianMs,
                    g_fig.rowChangeMedianMs / g_fig.cutAloneMedianMs);
    }
    return 0;
}
