// One page of a list (50 rows of 29 columns, as the browse grid shows it) put into a shown grid and
// painted: with drawing off while it is filled (as the lists fill it), beside drawing left on.
#include "BenchProgram.h"
#include "platform/ui/FlexGrid.h"
#include "support/GridPage.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FillPage(benchmark::State& state)
{
    const bool drawingOff = state.range(0) == 0;
    quor::ui::FlexGrid grid;
    grid.resize(1200, 800);
    grid.setRows(2);
    grid.setCols(29);
    grid.show();
    QApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        quor::test::fillGridPage(grid, ++round, drawingOff);
        grid.repaint();
    }
    state.SetLabel(drawingOff ? "drawing off while filled" : "drawing on (baseline)");
}
BENCHMARK(BM_FillPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    quor::bench::Program program(argc, argv);
    return program.run();
}
