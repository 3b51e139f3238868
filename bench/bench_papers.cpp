// The paper centre on a generated bank (100,000 questions by default) holding the 100-question
// assembled paper of makebank: opening the paper to the grid and to both Word panes, a click on
// another row, and generating the paper from the grid beside bench_makepaper's own 50-question
// paper generated in the same run. Each figure is the median of its repetitions; the table at the end
// prints every figure beside its baseline of the same run.
// Run by hand under X: QUOR_BENCH_BANKS=<folder> xvfb-run -a -s "-screen 0 1600x1000x24" bench_papers
#include "BenchBank.h"
#include "BenchProgram.h"
#include "ClosingMessage.h"
#include "MakePaperBank.h"
#include "bench/ProgramBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/OpenBank.h"
#include "papers/PaperGenerate.h"
#include "papers/PaperLoad.h"
#include "platform/db/Database.h"
#include "platform/office/DocPane.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace quor;
using bench::ProgramBank;
using bench::ProgramPaper;
using office::DocPane;
using office::WordDoc;

namespace {

const QString kPaperName = QStringLiteral("基准试卷（100题）");

// Milliseconds of every run of a figure; medians are taken at the end.
std::map<std::string, std::vector<double>> g_samples;

using bench::median;
using bench::msSince;

// The paper centre's grid and its two panes, in a window of the paper centre's own proportions.
struct Centre {
    QWidget window;
    ui::FlexGrid* grid = nullptr;
    DocPane* ti = nullptr;
    DocPane* da = nullptr;
    DocFetch fetch;

    Centre()
    {
        window.resize(1400, 900);
        grid = new ui::FlexGrid(&window);
        grid->setGeometry(0, 0, 1400, 300);
        grid->setCols(papers::kPaperGridCols);
        ti = new DocPane(&window);
        ti->setGeometry(0, 300, 700, 600);
        da = new DocPane(&window);
        da->setGeometry(700, 300, 700, 600);
        window.show();
        ti->newDocument();
        da->newDocument();
        QApplication::processEvents();
    }

    // What the window does for a row: both pane documents emptied, the question fetched, its file
    // put into the question pane's document and the answer's file (or its text when it has no
    // document) into the answer pane's. False when the fetch failed.
    bool showRow(int row)
    {
        const qint64 id = grid->textMatrix(row, papers::kFirstTimuCol).toLongLong();
        WordDoc tiDoc = ti->document(), daDoc = da->document();
        tiDoc.setText(QString());
        daDoc.setText(QString());
        fetch.msg.clear();
        if (!FetchDocQuietly(ProgramBank(), fetch, id, QStringLiteral("test")))
            return false;
        tiDoc.insertFile(fetch.tiFile);
        if (!fetch.daFile.isEmpty())
            daDoc.insertFile(fetch.daFile);
        else
            daDoc.setText(fetch.daText);
        QApplication::processEvents();
        return true;
    }
};

Centre& centre()
{
    static Centre* c = new Centre; // the office keeps the panes to the end
    return *c;
}

// Grid and array filled, as after a click on the paper in the tree of assembled papers. The
// generated questions are alike, so the load ends with its near-duplicate box (answered at once).
void BM_OpenPaperToGrid(benchmark::State& state)
{
    Centre& c = centre();
    bench::ClosingMessage boxes;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const bool ok = papers::ShowShiJuan(ProgramBank(), ProgramPaper(), *c.grid, kPaperName);
        g_samples["open_to_grid"].push_back(msSince(t));
        if (!ok || c.grid->rows() != 101 || ProgramPaper().SJZXPaper.size() != 101)
            state.SkipWithError("the paper did not load whole");
    }
}
BENCHMARK(BM_OpenPaperToGrid)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The baseline of the panes: one load of row 1's question file into a pane.
void BM_PaneLoadOfOneQuestion(benchmark::State& state)
{
    Centre& c = centre();
    bench::ClosingMessage boxes;
    papers::ShowShiJuan(ProgramBank(), ProgramPaper(), *c.grid, kPaperName);
    DocFetch f;
    if (!FetchDocQuietly(ProgramBank(), f, c.grid->textMatrix(1, papers::kFirstTimuCol).toLongLong(),
                         QStringLiteral("tmp"))) {
        state.SkipWithError("fetch failed");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        c.ti->load(f.tiFile);
        QApplication::processEvents();
        g_samples["pane_load"].push_back(msSince(t));
    }
    c.ti->newDocument(); // the panes go on with documents of their own
}
BENCHMARK(BM_PaneLoadOfOneQuestion)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// From the click to row 1 in both panes.
void BM_OpenPaperToPanes(benchmark::State& state)
{
    Centre& c = centre();
    bench::ClosingMessage boxes;
    for (auto _ : state) {
        c.fetch = DocFetch{};
        QElapsedTimer t;
        t.start();
        const bool ok = papers::ShowShiJuan(ProgramBank(), ProgramPaper(), *c.grid, kPaperName) && c.showRow(1);
        g_samples["open_to_panes"].push_back(msSince(t));
        if (!ok)
            state.SkipWithError("row 1 not shown");
    }
}
BENCHMARK(BM_OpenPaperToPanes)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// A click on another row: its question and answer in both panes.
void BM_OtherRowToPanes(benchmark::State& state)
{
    Centre& c = centre();
    bench::ClosingMessage boxes;
    papers::ShowShiJuan(ProgramBank(), ProgramPaper(), *c.grid, kPaperName);
    static int row = 2; // every repetition another row: the same row again fetches nothing
    for (auto _ : state) {
        if (c.grid->textMatrix(row, papers::kFirstTimuCol) == papers::kDeletedMark)
            ++row; // nothing to fetch
        QElapsedTimer t;
        t.start();
        const bool ok = c.showRow(row);
        g_samples["other_row_to_panes"].push_back(msSince(t));
        if (!ok)
            state.SkipWithError("row not shown");
        row = row % 90 + 7;
    }
}
BENCHMARK(BM_OtherRowToPanes)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline of generation: bench_makepaper's own 50-question paper on its own bank, generated in
// this run; the generated bank is opened again afterwards.
void BM_MakePaper50Baseline(benchmark::State& state)
{
    const bool reopened = bench::withMakePaperBank(bench::bankPath(), [&] {
        const Paper p = bench::makePaperOf(50);
        for (auto _ : state) {
            const bench::PaperRun r = bench::makePaperTimed(state, p);
            g_samples["makepaper50_per_question"].push_back(r.ms / 50);
            if (!r.done())
                state.SkipWithError(r.message.toUtf8().constData());
        }
    });
    if (!reopened)
        state.SkipWithError("the generated bank does not open again");
}
BENCHMARK(BM_MakePaper50Baseline)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// "生成试卷" on the loaded 100-question paper (its deleted question is listed as not gone in).
void BM_GenerateFromGrid100(benchmark::State& state)
{
    Centre& c = centre();
    bench::ClosingMessage boxes;
    papers::ShowShiJuan(ProgramBank(), ProgramPaper(), *c.grid, kPaperName);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        WordDoc doc = papers::GenerateFromGrid(ProgramBank(), ProgramPaper(), *c.grid);
        g_samples["generate100_per_question"].push_back(msSince(t) / 100);
        if (doc.isNull())
            state.SkipWithError(boxes.last.toUtf8().constData());
        doc.close();
    }
}
BENCHMARK(BM_GenerateFromGrid100)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void printFigures()
{
    const auto m = [](const char* key) { return median(g_samples[key]); };
    const double load = m("pane_load"), base = m("makepaper50_per_question");
    std::printf("\n%-44s %10s %12s %8s  %s\n", "figure (medians, ms)", "value", "baseline", "ratio", "limit");
    const auto row = [](const char* name, double v, double b, const char* limit) {
        if (b > 0)
            std::printf("%-44s %10.1f %12.1f %8.2f  %s\n", name, v, b, v / b, limit);
        else
            std::printf("%-44s %10.1f %12s %8s  %s\n", name, v, "-", "-", limit);
    };
    row("open paper: grid and array filled", m("open_to_grid"), 0, "< 60 ms");
    row("open paper: row 1 in both panes", m("open_to_panes"), load, "< 400 ms and < 2.5x one pane load");
    row("other row: both panes", m("other_row_to_panes"), load, "< 2.5x one pane load");
    row("generate 100 from the grid, per question", m("generate100_per_question"), base,
        "< 1.1x bench_makepaper's 50, per question");
}

} // namespace

int main(int argc, char** argv)
{
    bench::Program program(argc, argv, {bench::ProgramNeeds::Office::Yes});
    if (!program.office())
        return 1;
    bench::PrintedBoxes boxes;
    if (!bench::openBank())
        return 1;
    if (ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 组卷 where 试卷名=? and 库编号>0"), {kPaperName}).toInt() != 100) {
        std::fprintf(stderr, "the bank has no 100-question paper: make it anew with this makebank\n");
        return 1;
    }
    program.run();
    printFigures();
    return boxes.shown ? 1 : 0;
}
