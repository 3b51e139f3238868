// The paper centre's own window on the 100-question paper of bench_papers: a click on a row until both
// embedded panes show its question and answer, beside one DocPane::load of that question's file timed
// in the same iteration. Linked into bench_papers.
#include "ClosingMessage.h"
#include "bench/ProgramBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlMakePaper.h"
#include "papers/FormSJZX.h"
#include "papers/PaperLoad.h"
#include "platform/office/DocPane.h"
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quor;
using bench::ProgramBank;
using bench::ProgramPaper;

namespace {

const QString kPaper = QStringLiteral("基准试卷（100题）");

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_WindowRowClickToPanes(benchmark::State& state)
{
    bench::ClosingMessage boxes; // the near-duplicate warning of the load is answered at once
    static auto* w = new papers::FormSJZX(ProgramBank(), ProgramPaper(),
                                          papers::FormSJZX::Panes::Embedded); // the office keeps its panes
    static auto* probeHost = new QWidget;
    static auto* probe = new office::DocPane(probeHost);
    if (!w->isVisible()) {
        w->resize(1400, 900);
        w->show();
        probeHost->resize(700, 600);
        probe->setGeometry(0, 0, 700, 600);
        probeHost->show();
        QApplication::processEvents();
    }
    if (!w->LoadAssembledPaper(kPaper) || w->MSFlexGrid1->rows() != 101) {
        state.SkipWithError("the paper did not load");
        return;
    }
    std::vector<double> clicks, loads;
    int row = 2;
    for (auto _ : state) {
        while (papers::RowQuestionId(*w->MSFlexGrid1, row) == 0)
            row = row % 99 + 2; // a deleted question shows no document
        const qint64 id = papers::RowQuestionId(*w->MSFlexGrid1, row);
        DocFetch f;
        if (!FetchDocQuietly(ProgramBank(), f, id, QStringLiteral("tmp"))) {
            state.SkipWithError("fetch failed");
            return;
        }
        QElapsedTimer t;
        t.start();
        probe->load(f.tiFile);
        QApplication::processEvents();
        loads.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        w->MSFlexGrid1_MouseDown(row);
        w->MSFlexGrid1_MouseUp(1, row, 0);
        QApplication::processEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        clicks.push_back(ms);
        state.SetIterationTime(ms / 1000);
        if (w->SJZXDocFetch.id != id)
            state.SkipWithError("the panes do not show the row");
        row = row % 90 + 7;
    }
    const double click = medianOf(clicks), load = medianOf(loads);
    state.counters["click_ms"] = click;
    state.counters["pane_load_ms"] = load;
    state.counters["ratio"] = load > 0 ? click / load : 0;
    std::printf("\n%-44s %10.1f %12.1f %8.2f  %s\n", "window: click on another row, both panes", click, load,
                load > 0 ? click / load : 0.0, "< 2.5x one pane load");
}
BENCHMARK(BM_WindowRowClickToPanes)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
