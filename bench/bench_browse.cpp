// Browsing a bank of 100,000 questions in the main window: opening the bank up to its first page
// shown, filling the four trees, a tree click up to its first grid page (the query, the page and the
// fetch of the first question), a change of page, and a change of grid row up to the question shown
// in the office preview pane.
// The bank is made once by makebank (beside this program) in the temporary folder and kept there.
// The preview figure needs an X display (run under xvfb-run); without one it is skipped.
#include "BenchBank.h"
#include "browse/Formmain.h"
#include "core/Module1.h"
#include "core/SettingsStore.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace quor;

namespace {

using bench::bankPath;
using bench::PrintedBoxes;

// One window on the bank for all benchmarks; withPreview when an X display is there.
Formmain* g_window = nullptr;

QTreeWidgetItem* firstChild(QTreeWidget* tree, int top)
{
    QTreeWidgetItem* t = tree->topLevelItem(top);
    return t && t->childCount() > 0 ? t->child(0) : t;
}

// The bank's path to its first page shown (check, settings, trees, grid, first list and page, the
// first question in the preview), with the office already running.
void BM_OpenBankToFirstPage(benchmark::State& state)
{
    Formmain& w = *g_window;
    for (auto _ : state) {
        w.PreviewFetch.id = 0; // the same bank again: its first question is fetched again
        if (!w.OpenBank(bankPath(), true)) {
            state.SkipWithError("bank refused");
            return;
        }
    }
    state.counters["rows"] = rsList.recordCount();
    state.counters["page_rows"] = w.PageQuestionCount;
}

void BM_FillTrees(benchmark::State& state)
{
    Formmain& w = *g_window;
    for (auto _ : state) {
        w.ShowTreeZJ();
        w.ShowTreeZSD();
        w.ShowTreeWD();
        w.ShowTreeShiJian();
    }
    state.counters["papers"] = w.TreeView4->topLevelItem(0)->childCount();
    state.counters["chapters"] = w.TreeView1->topLevelItem(1)->childCount();
}

// Tree click to its first page; arg 0 the node, arg 1 with the type filter "选择题".
void BM_TreeClickToFirstPage(benchmark::State& state)
{
    Formmain& w = *g_window;
    QTreeWidget* trees[] = {w.TreeView1, w.TreeView1, w.TreeView2, w.TreeView4};
    const int which = int(state.range(0));
    QTreeWidget* tree = trees[which];
    QTreeWidgetItem* node = which == 0   ? tree->topLevelItem(0)           // the bank node: every question
                            : which == 1 ? firstChild(tree, 1)             // a chapter
                            : which == 2 ? firstChild(tree, 0)             // a knowledge point
                                         : firstChild(tree, 0);            // a source paper
    tree->setCurrentItem(node);
    w.Combo1->setCurrentIndex(w.Combo1->findText(state.range(1) ? QStringLiteral("选择题") : QStringLiteral("所有题型")));
    for (auto _ : state) {
        w.PreviewFetch.id = 0; // the first question is fetched on every click
        switch (which) {
        case 0:
        case 1: w.TreeView1_MouseUp(1, 0, 0, 0); break;
        case 2: w.TreeView2_MouseUp(1, 0, 0, 0); break;
        default: w.TreeView4_MouseUp(1, 0, 0, 0); break;
        }
    }
    state.counters["rows"] = rsList.recordCount();
    state.counters["page_rows"] = w.PageQuestionCount;
    state.SetLabel(node->text(0).toStdString());
}

// A page chosen in the page selector over the whole bank; arg 0 the grid filled only (the preview
// fetch held back), arg 1 with the page's first question shown in the preview.
void BM_PageChange(benchmark::State& state)
{
    Formmain& w = *g_window;
    const bool withPreview = state.range(0) != 0;
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
    w.Combo1->setCurrentIndex(w.Combo1->findText(QStringLiteral("所有题型")));
    w.TreeView1_MouseUp(1, 0, 0, 0);
    const int pages = w.Combo2->count();
    if (pages < 2) {
        state.SkipWithError("one page only");
        return;
    }
    // Pages spread over the list, so that each one is read from elsewhere in the bank.
    int page = 0;
    const int stride = std::max(1, pages / 7);
    w.JCCTBusy = !withPreview;
    for (auto _ : state) {
        page = (page + stride) % pages;
        w.Combo2->setCurrentIndex(page);
        w.Combo2_Click();
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    w.JCCTBusy = false;
    state.counters["pages"] = pages;
    state.counters["page_rows"] = w.PageQuestionCount;
}

// A change of grid row to the question shown in the preview pane.
void BM_RowChangeToPreview(benchmark::State& state)
{
    Formmain& w = *g_window;
    if (!w.DocPreview) {
        state.SkipWithError("no X display: no preview pane");
        return;
    }
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
    w.Combo1->setCurrentIndex(w.Combo1->findText(QStringLiteral("所有题型")));
    w.TreeView1_MouseUp(1, 0, 0, 0);
    const int rows = w.MSFlexGrid1->rows() - 1;
    int row = 1;
    for (auto _ : state) {
        row = row % rows + 1;
        w.SelGridRow = row;
        w.XianShiTi();
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["answer_shown"] = SettingNumber(DFTSet[cXianShiDaAn].value1);
}

} // namespace

BENCHMARK(BM_OpenBankToFirstPage)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillTrees)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeClickToFirstPage)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PageChange)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RowChangeToPreview)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!x11)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUOR_HOME", home.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    PrintedBoxes boxes;
    if (!bench::openBank())
        return 1;
    if (x11) {
        office::OfficeApp::instance().setHeadless(false);
        office::OfficeApp::instance().ensureRunning();
    }
    {
        auto w = std::make_unique<Formmain>(x11);
        g_window = w.get();
        w->show();
        if (x11) {
            w->DocPreview = new office::DocPane(w->PictureDoc);
            w->DocPreview->setGeometry(w->PictureDoc->rect());
            w->DocPreview->show();
            w->DocPreview->newDocument();
            w->DocPreview->setBars(false);
        }
        w->GUIinit();
        std::printf("page size: %g questions\n", SettingNumber(DFTSet[cMeiYeTiShu].value1));
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_window = nullptr;
    }
    if (x11)
        office::OfficeApp::instance().quit();
    return 0;
}
