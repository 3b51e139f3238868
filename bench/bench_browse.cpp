// Browsing a generated bank in the main window (QUOR_BENCH_QUESTIONS questions, default 100,000;
// see BenchBank.h): opening the bank up to its first page shown, filling the four trees, showing
// the time tab (whose papers are read when it first shows), a tree click (also on a chapter whose
// name has many case spellings) and a change of page up to the grid painted and then the question
// shown in the office preview, and a change of grid row up to the question shown. Each figure runs beside its
// baseline: the raw statement of the same list read by plain SQL (its count and page, ordered
// without the unary plus that keeps the program's filtered lists on their condition's index, so
// that an index serves the order as it would for anyone's statement), or the former order (the
// preview before the grid is painted).
// The preview figures need an X display (run under xvfb-run); without one the preview is the fetch.
#include "BenchBank.h"
#include "BenchProgram.h"
#include "SchemaCheck.h"
#include "SearchIndexFigures.h"
#include "WholeBankList.h"
#include "bench/ProgramBank.h"
#include "browse/Formmain.h"
#include "core/bank/MdlTree.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/SettingsStore.h"
#include "platform/db/Database.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace quor;
using bench::ProgramBank;
using bench::ProgramPaper;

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

// Notes when the grid (any of its widgets) is painted first after arm().
class PaintClock : public QObject {
public:
    explicit PaintClock(QWidget* grid)
    {
        grid->installEventFilter(this);
        for (QWidget* child : grid->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    void arm()
    {
        painted = -1;
        clock.start();
    }
    double elapsedMs() const { return clock.nsecsElapsed() / 1e6; }
    double painted = -1; // ms after arm()

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && painted < 0)
            painted = elapsedMs();
        return QObject::eventFilter(o, e);
    }

private:
    QElapsedTimer clock;
};
PaintClock* g_paint = nullptr;

struct Shown {
    double gridMs = 0;    // the action to the grid painted
    double previewMs = 0; // the grid painted to the question shown
};

// Runs the action and the event loop until the grid is painted and the preview shows the question
// of the selected row. formerOrder: the preview is made before the event loop runs, as it was.
Shown runToPreview(const std::function<void()>& action, bool formerOrder)
{
    Formmain& w = *g_window;
    w.PreviewFetch.id = 0; // the first question is fetched every time
    g_paint->arm();
    action();
    if (formerOrder)
        w.XianShiTi();
    while (g_paint->painted < 0 && g_paint->elapsedMs() < 10'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    Shown r;
    r.gridMs = g_paint->painted;
    const qint64 want = w.GridQuestionId(w.SelGridRow);
    while (want != 0 && w.PreviewFetch.id != want && g_paint->elapsedMs() < 10'000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    r.previewMs = formerOrder ? 0 : g_paint->elapsedMs() - r.gridMs;
    return r;
}

void report(benchmark::State& state, double gridMs, double previewMs)
{
    state.counters["grid_ms"] = benchmark::Counter(gridMs, benchmark::Counter::kAvgIterations);
    state.counters["preview_after_ms"] = benchmark::Counter(previewMs, benchmark::Counter::kAvgIterations);
}

// The list's statement as one would write it by hand: its ORDER BY terms without the unary plus.
db::Query rawStatement(db::Query list)
{
    const int order = int(list.sql.lastIndexOf(QStringLiteral(" order by "), -1, Qt::CaseInsensitive));
    if (order >= 0) {
        static const QRegularExpression plus(QStringLiteral("(^|,)\\s*\\+"));
        QString tail = list.sql.mid(order + 10);
        tail.replace(plus, QStringLiteral("\\1"));
        list.sql = list.sql.left(order + 10) + tail;
    }
    return list;
}

// The plain-SQL baseline of a list: its count and its first page's rows in two statements.
void plainFirstPage(db::Database& db, const db::Query& list, int pageSize)
{
    db::Query page = rawStatement(list);
    page.sql += QStringLiteral(" limit ?");
    page.values << pageSize;
    const QString from = list.sql.mid(list.sql.indexOf(QStringLiteral(" from "), 0, Qt::CaseInsensitive));
    QString counted = from;
    const int order = int(counted.indexOf(QStringLiteral(" order by "), 0, Qt::CaseInsensitive));
    if (order >= 0)
        counted.truncate(order);
    benchmark::DoNotOptimize(db.scalar(QStringLiteral("select count(*)") + counted, list.values));
    db::Recordset rs; // a statement with LIMIT reads as one plain pass
    rs.open(db, page);
    for (; !rs.eof(); rs.moveNext())
        for (int c = 0; c < rs.fieldCount(); ++c)
            benchmark::DoNotOptimize(rs.value(c));
}

int pageSize()
{
    return std::max(1, int(SettingNumber(DFTSet[cMeiYeTiShu].value1)));
}

// The bank's path to its first page shown (check, settings, trees, grid, first list and page, the
// first question in the preview), with the office already running. Arg 1: the baseline, a fresh
// connection reading the first list's count and first page by its raw statement.
void BM_OpenBankToFirstPage(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    Formmain& w = *g_window;
    double previewMs = 0;
    for (auto _ : state) {
        if (state.range(0)) {
            db::Database raw;
            raw.open(bankPath());
            plainFirstPage(raw, db::Query(QStringLiteral("select * from timu")).withOrderBy(bank.OrderBySQL),
                           pageSize());
            continue;
        }
        QElapsedTimer t;
        t.start();
        if (!w.OpenBank(bankPath(), true)) {
            state.SkipWithError("bank refused");
            return;
        }
        const double opened = t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        w.PreviewFetch.id = 0;
        while (w.PreviewFetch.id == 0 && t.elapsed() < 10'000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        previewMs += t.nsecsElapsed() / 1e6 - opened;
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) ? "baseline: count and first page by the raw statement" : "open to first page");
    if (!state.range(0)) {
        state.counters["rows"] = bank.rsList.recordCount();
        state.counters["preview_after_ms"] = benchmark::Counter(previewMs, benchmark::Counter::kAvgIterations);
    }
    state.counters["rows"] = bank.rsList.recordCount();
    state.counters["page_rows"] = w.PageQuestionCount;
}

void BM_FillTrees(benchmark::State& state)
{
    Formmain& w = *g_window;
    // As at start: the chapter tab shown.
    w.SSTab1->setCurrentIndex(0);
    for (auto _ : state) {
        w.ShowTreeZJ();
        w.ShowTreeZSD();
        w.ShowTreeWD();
        w.ShowTreeShiJian();
    }
    state.counters["chapters"] = w.TreeView1->topLevelItem(1)->childCount();
}

// The time tab shown for the first time after the trees were filled: every paper read into its tree.
void BM_ShowTimeTab(benchmark::State& state)
{
    Formmain& w = *g_window;
    for (auto _ : state) {
        state.PauseTiming();
        w.SSTab1->setCurrentIndex(0);
        w.ShowTreeShiJian();
        state.ResumeTiming();
        w.SSTab1->setCurrentIndex(3);
    }
    state.counters["papers"] = w.TreeView4->topLevelItem(0)->childCount();
    w.SSTab1->setCurrentIndex(0);
}

// The knowledge-point list as it was before the search index: every knowledge point of the bank read
// and compared (the same rows).
db::Query formerKnowledgePointList(const db::Query& list, const QString& point)
{
    const db::Query now = KnowledgePointListed(ProgramBank(), point);
    db::Query former = list;
    const qsizetype at = former.sql.indexOf(now.sql);
    if (at < 0)
        return list;
    former.sql.replace(at, now.sql.size(),
                       QStringLiteral("库编号 in (select 库编号 from timu where contains_text(知识点, ?))"));
    // The condition's values come first (the list adds the type filter's after them).
    former.values = QVariantList{point} + list.values.mid(now.values.size());
    return former;
}

// One iteration of state: plainFirstPage of list, timed; its milliseconds.
double timedPlainFirstPage(benchmark::State& state, db::Database& db, const db::Query& list)
{
    QElapsedTimer t;
    t.start();
    plainFirstPage(db, list, pageSize());
    const double ms = t.nsecsElapsed() / 1e6;
    state.SetIterationTime(ms / 1000.0);
    return ms;
}

// One iteration of state: runToPreview of action, its times added to grid and preview.
void timeToPreview(benchmark::State& state, const std::function<void()>& action, bool formerOrder, double& grid,
                   double& preview)
{
    const Shown s = runToPreview(action, formerOrder);
    grid += s.gridMs;
    preview += s.previewMs;
    state.SetIterationTime(s.gridMs / 1000.0);
}

// Tree click to the grid painted and then to the preview; arg 0 the node, arg 1 with the type
// filter "选择题", arg 2 the mode: 0 now, 1 the former order (preview first), 2 the plain-SQL
// baseline (count and first page of the raw statement), 3 (a knowledge point) the former
// statement without the search index by plain SQL.
void BM_TreeClick(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    Formmain& w = *g_window;
    QTreeWidget* trees[] = {w.TreeView1, w.TreeView1, w.TreeView2, w.TreeView4};
    const int which = int(state.range(0));
    const int mode = int(state.range(2));
    QTreeWidget* tree = trees[which];
    // The node's tab shown, as for a click: its papers are read then.
    w.SSTab1->setCurrentIndex(which <= 1 ? 0 : which == 2 ? 1 : 3);
    QTreeWidgetItem* node = which == 0   ? tree->topLevelItem(0)           // the bank node: every question
                            : which == 1 ? firstChild(tree, 1)             // a chapter
                            : which == 2 ? firstChild(tree, 0)             // a knowledge point
                                         : firstChild(tree, 0);            // a source paper
    tree->setCurrentItem(node);
    w.Combo1->setCurrentIndex(w.Combo1->findText(state.range(1) ? QStringLiteral("选择题") : QStringLiteral("所有题型")));
    auto click = [&] {
        switch (which) {
        case 0:
        case 1: w.TreeView1_MouseUp(1, 0, 0, 0); break;
        case 2: w.TreeView2_MouseUp(1, 0, 0, 0); break;
        default: w.TreeView4_MouseUp(1, 0, 0, 0); break;
        }
    };
    double grid = 0, preview = 0;
    click();
    const db::Query list = mode == 3 ? formerKnowledgePointList(w.ListSQL, node->text(0)) : w.ListSQL;
    if (mode == 3 && list.sql == w.ListSQL.sql) {
        state.SkipWithError("no knowledge-point condition in the list");
        return;
    }
    for (auto _ : state) {
        if (mode >= 2)
            grid += timedPlainFirstPage(state, bank.DBCn, list);
        else
            timeToPreview(state, click, mode == 1, grid, preview);
    }
    report(state, grid, preview);
    state.counters["rows"] = bank.rsList.recordCount();
    state.counters["page_rows"] = w.PageQuestionCount;
    const char* modes[] = {"now", "former order", "plain SQL", "former statement (scan), plain SQL"};
    state.SetLabel(node->text(0).toStdString() + ", " + modes[mode]);
}

// A chapter whose name has more case spellings than one index search names (an English title,
// its rows spelled two ways), clicked with the type filter "选择题", to the grid painted; arg 0: 0
// now, 1 the plain-SQL baseline. The bank's first chapter is renamed so in a transaction that is
// rolled back at the end.
void BM_ManySpellingsChapterClick(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    Formmain& w = *g_window;
    const bool plain = state.range(0) != 0;
    w.SSTab1->setCurrentIndex(0);
    QTreeWidgetItem* node = firstChild(w.TreeView1, 1);
    if (!node || !node->parent()) {
        state.SkipWithError("no chapter in the tree");
        return;
    }
    const QVariant formerName = node->data(0, Formmain::TreeValueRole);
    const QString name = QStringLiteral("第一章 Kiss Sketches Ks 有理数");
    bank.DBCn.begin();
    const int renamed =
        bank.DBCn.execute(QStringLiteral(
                              "update timu set 章 = case when 库编号 % 2 then ? else ? end where 教材版本=? and 章=?"),
                          {name, name.toUpper(), node->parent()->data(0, Formmain::TreeValueRole), formerName});
    node->setData(0, Formmain::TreeValueRole, name);
    w.TreeView1->setCurrentItem(node);
    w.Combo1->setCurrentIndex(w.Combo1->findText(QStringLiteral("选择题")));
    const auto click = [&] { w.TreeView1_MouseUp(1, 0, 0, 0); };
    click();
    const db::Query list = w.ListSQL;
    double grid = 0, preview = 0;
    for (auto _ : state) {
        if (plain)
            grid += timedPlainFirstPage(state, bank.DBCn, list);
        else
            timeToPreview(state, click, false, grid, preview);
    }
    report(state, grid, preview);
    state.counters["renamed"] = renamed;
    state.counters["rows"] = bank.rsList.recordCount();
    state.SetLabel(plain ? "plain SQL" : "now");
    CloseRS(bank.rsList);
    bank.DBCn.rollback();
    node->setData(0, Formmain::TreeValueRole, formerName);
}

// A page chosen in the page selector over the whole bank, to the grid painted and then to the
// preview; arg 0: 0 now, 1 the former order, 2 the plain-SQL baseline of the page (LIMIT/OFFSET).
void BM_PageChange(benchmark::State& state)
{
    Formmain& w = *g_window;
    const int mode = int(state.range(0));
    bench::listWholeBank(w);
    const int pages = w.Combo2->count();
    if (pages < 2) {
        state.SkipWithError("one page only");
        return;
    }
    // Pages spread over the list, so that each one is read from elsewhere in the bank.
    int page = 0;
    const int stride = std::max(1, pages / 7);
    double grid = 0, preview = 0;
    const db::Query list = w.ListSQL;
    for (auto _ : state) {
        page = (page + stride) % pages;
        if (mode == 2) {
            QElapsedTimer t;
            t.start();
            db::Query q = rawStatement(list);
            q.sql += QStringLiteral(" limit ? offset ?");
            q.values << pageSize() << qint64(page) * pageSize();
            db::Recordset rs;
            rs.open(ProgramBank().DBCn, q);
            for (; !rs.eof(); rs.moveNext())
                for (int c = 0; c < rs.fieldCount(); ++c)
                    benchmark::DoNotOptimize(rs.value(c));
            const double ms = t.nsecsElapsed() / 1e6;
            grid += ms;
            state.SetIterationTime(ms / 1000.0);
            continue;
        }
        const Shown s = runToPreview(
            [&] {
                w.Combo2->setCurrentIndex(page);
                w.Combo2_Click();
            },
            mode == 1);
        grid += s.gridMs;
        preview += s.previewMs;
        state.SetIterationTime(s.gridMs / 1000.0);
    }
    report(state, grid, preview);
    state.counters["pages"] = pages;
    state.counters["page_rows"] = w.PageQuestionCount;
    const char* modes[] = {"now", "former order", "plain SQL, limit/offset"};
    state.SetLabel(modes[mode]);
}

// A change of grid row to the question shown in the preview pane.
void BM_RowChangeToPreview(benchmark::State& state)
{
    Formmain& w = *g_window;
    if (!w.DocPreview) {
        state.SkipWithError("no X display: no preview pane");
        return;
    }
    const int rows = bench::listWholeBank(w);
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

// The proof of the search index at an opening of a bank another program wrote (it is made anew),
// timed in a transaction that is rolled back (over a minute at 1,000,000 questions: a filter that
// leaves it out skips it).
void BM_SearchIndexBuild(benchmark::State& state)
{
    for (auto _ : state)
        bench::printSearchIndex(bankPath(), true);
}

void BM_SchemaCheck(benchmark::State& state)
{
    for (auto _ : state) {
        db::Database db;
        db.openReadOnly(bankPath());
        const QStringList statements = SearchIndexStatements(db);
        db.close();
        bench::printSchemaCheck(bankPath(), "bank", statements);
    }
}

BENCHMARK(BM_SearchIndexBuild)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchemaCheck)->Iterations(1);
BENCHMARK(BM_OpenBankToFirstPage)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillTrees)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowTimeTab)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeClick)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {0, 1, 2}})
    ->Args({2, 0, 3})
    ->Args({2, 1, 3})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_ManySpellingsChapterClick)
    ->DenseRange(0, 1)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_PageChange)->DenseRange(0, 2)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RowChangeToPreview)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    bench::Program program(argc, argv, {bench::ProgramNeeds::Office::WithDisplay});
    const bool x11 = program.office();
    PrintedBoxes boxes;
    // The first opening of a bank also builds the list's sort index once (printed with the index).
    if (!bench::ensureBank()) {
        std::fprintf(stderr, "no bank at %s\n", qPrintable(bankPath()));
        return 1;
    }
    bench::printSearchIndex(bankPath(), false); // BM_SearchIndexBuild times its build
    QElapsedTimer firstOpen;
    firstOpen.start();
    if (!bench::openBank())
        return 1;
    std::printf("first open (check only, with any one-time index): %.1f ms\n", firstOpen.nsecsElapsed() / 1e6);
    {
        auto w = std::make_unique<Formmain>(ProgramBank(), ProgramPaper(), x11);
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
        PaintClock paint(w->MSFlexGrid1);
        g_paint = &paint;
        std::printf("page size: %g questions\n", SettingNumber(DFTSet[cMeiYeTiShu].value1));
        program.run();
        g_window = nullptr;
        g_paint = nullptr;
    }
    return 0;
}
