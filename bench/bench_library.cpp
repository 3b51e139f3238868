// The original-paper library on a generated bank of 1,000 original papers: the first show up to the
// first paper in the view (with its listing and trees), a click on an exam type, a row click beside
// one plain pane load of the same document, an in-cell edit stored into 100 rows and "删除所有试卷"
// over the whole listing. Medians; the table at the end prints each figure beside its baseline.
// Run by hand under X: QUOR_BENCH_BANKS=<folder> xvfb-run -a -s "-screen 0 1600x1000x24" bench_library
#include "BenchBank.h"
#include "BenchProgram.h"
#include "bench/ProgramBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TypeKeys.h"
#include "papers/FormSJK.h"
#include "papers/SjkLibrary.h"
#include "platform/db/Database.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/ui/FlexGrid.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace quor;
using bench::ProgramBank;

namespace {

constexpr int kPapers = 1000;
std::map<std::string, std::vector<double>> g_samples;

using bench::median;
using bench::msSince;

QString libraryBank()
{
    const QString root = qEnvironmentVariableIsEmpty("QUOR_BENCH_BANKS") ? QDir::tempPath()
                                                                         : qEnvironmentVariable("QUOR_BENCH_BANKS");
    return QDir(root).filePath(QStringLiteral("quor-bench-library-%1/bench.TDB").arg(kPapers));
}

bool openLibraryBank()
{
    OpenBank& bank = ProgramBank();
    const QString path = libraryBank();
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/makebank"),
                {QStringLiteral("--count"), QStringLiteral("1000"), QStringLiteral("--papers"), QString::number(kPapers), path});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            return false;
    }
    bank.DBPath = path;
    bank.BankOpen = true;
    return OpenBankInBoxes(ProgramBank());
}

FormSJK& library()
{
    static FormSJK* w = [] {
        auto* f = new FormSJK(ProgramBank(), nullptr, true);
        f->resize(1400, 900);
        f->show();
        f->Form_Load();
        QApplication::processEvents();
        return f;
    }();
    return *w;
}

void relistAll(FormSJK& w)
{
    OpenBank& bank = ProgramBank();
    CloseRS(bank.rsSjk);
    bank.rsSjk.open(bank.DBCn, papers::SjkAllQuery());
    w.ShowRS();
}

// A new window up to its first paper in the view: listing, trees, the fetch and the pane's load.
void BM_FirstShow(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto* w = new FormSJK(ProgramBank(), nullptr, true);
        w->resize(1400, 900);
        w->show();
        w->Form_Load();
        QApplication::processEvents();
        g_samples["first_show"].push_back(msSince(t));
        if (w->MSFlexGrid1->rows() != kPapers + 1 || w->Holds != FormSJK::ViewHolds::Question)
            state.SkipWithError("the library did not show its first paper");
        // Its parts, on the window just made: the listing (the paper in view is not fetched again)
        // and the three trees.
        CloseRS(bank.rsSjk);
        bank.rsSjk.open(bank.DBCn, papers::SjkAllQuery());
        t.restart();
        w->ShowRS();
        g_samples["listing"].push_back(msSince(t));
        t.restart();
        w->ShowTreeNJ();
        w->ShowTreeWD();
        w->ShowTreeShiJian();
        g_samples["trees"].push_back(msSince(t));
        delete w;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FirstShow)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A click on the first exam type: the listing alone (its first paper already in view), then with
// the first paper fetched and loaded.
void BM_ExamTypeClick(benchmark::State& state)
{
    FormSJK& w = library();
    QTreeWidgetItem* node = w.TreeView2->topLevelItem(0)->child(0);
    w.TreeView2->setCurrentItem(node);
    w.TreeMouseUp(w.TreeView2, 1);
    const qint64 first = w.MSFlexGrid1->textMatrix(1, 0).toLongLong();
    for (auto _ : state) {
        w.SjkDocFetch.id = first;
        QElapsedTimer t;
        t.start();
        w.TreeMouseUp(w.TreeView2, 1);
        g_samples["type_click_listing"].push_back(msSince(t));
        w.SjkDocFetch.id = 0;
        t.restart();
        w.TreeMouseUp(w.TreeView2, 1);
        QApplication::processEvents();
        g_samples["type_click_to_view"].push_back(msSince(t));
    }
    g_samples["type_click_rows"].push_back(w.MSFlexGrid1->rows() - 1);
}
BENCHMARK(BM_ExamTypeClick)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// A row click to another paper, beside one plain pane load of that paper's question document.
void BM_RowClick(benchmark::State& state)
{
    FormSJK& w = library();
    relistAll(w);
    static int row = 2;
    for (auto _ : state) {
        w.ClickRow = row;
        QElapsedTimer t;
        t.start();
        w.XianShiTi();
        QApplication::processEvents();
        g_samples["row_click"].push_back(msSince(t));
        const QString file = w.SjkDocFetch.tiFile;
        t.restart();
        w.DocSJK->load(file);
        QApplication::processEvents();
        g_samples["pane_load"].push_back(msSince(t));
        row = row % 900 + 7;
    }
}
BENCHMARK(BM_RowClick)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// An in-cell value stored into 100 rows, read back and shown (what a committed edit does).
void BM_EditInto100Rows(benchmark::State& state)
{
    FormSJK& w = library();
    relistAll(w);
    int k = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QList<qint64> ids;
        for (int r = 1; r <= 100; ++r)
            ids << w.MSFlexGrid1->textMatrix(r, 0).toLongLong();
        const auto stored = papers::StoreSjkEdit(ProgramBank(), ids, 13, QStringLiteral("地区%1").arg(++k));
        for (int r = 1; r <= 100 && stored; ++r) {
            w.MSFlexGrid1->setTextMatrix(r, 13, stored->value(r - 1));
            w.MSFlexGrid1->setTextMatrix(r, 28, QStringLiteral("1"));
        }
        QApplication::processEvents();
        g_samples["edit_100"].push_back(msSince(t));
        if (!stored)
            state.SkipWithError("not stored");
    }
}
BENCHMARK(BM_EditInto100Rows)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// "删除所有试卷" over the whole listing: the real delete with its commit and sync; the rows are put
// back from a copy in the connection's temporary database after each run, outside the time.
void BM_DeleteAll(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    FormSJK& w = library();
    for (auto _ : state) {
        relistAll(w);
        bank.DBCn.execute(QStringLiteral("create temp table kept_sjk as select * from main.sjk"));
        QElapsedTimer t;
        t.start();
        w.mtSCSYSJ_Click();
        QApplication::processEvents();
        g_samples["delete_all"].push_back(msSince(t));
        const int left = bank.DBCn.scalar(QStringLiteral("select count(*) from sjk")).toInt();
        // 库编号 is the rowid: the papers come back under their own numbers.
        bank.DBCn.execute(QStringLiteral("insert into main.sjk select * from temp.kept_sjk"));
        bank.DBCn.execute(QStringLiteral("drop table temp.kept_sjk"));
        if (left != 0)
            state.SkipWithError("papers left");
    }
    relistAll(w);
}
BENCHMARK(BM_DeleteAll)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void printFigures()
{
    const auto m = [](const char* key) { return median(g_samples[key]); };
    std::printf("\n%-48s %10s %12s %8s  %s\n", "figure (medians, ms)", "value", "baseline", "ratio", "limit");
    const auto row = [](const char* name, double v, double b, const char* limit) {
        if (b > 0)
            std::printf("%-48s %10.1f %12.1f %8.2f  %s\n", name, v, b, v / b, limit);
        else
            std::printf("%-48s %10.1f %12s %8s  %s\n", name, v, "-", "-", limit);
    };
    row("first show up to the first paper in view", m("first_show"), 0, "< 1500 ms");
    row("  listing of 1,000 papers into the grid", m("listing"), 0, "< 100 ms");
    row("  the three trees", m("trees"), 0, "< 50 ms");
    std::printf("exam type clicked: %.0f papers\n", m("type_click_rows"));
    row("exam-type click up to the listing", m("type_click_listing"), 0, "< 30 ms");
    row("exam-type click up to the first paper in view", m("type_click_to_view"), 0, "-");
    const double load = m("pane_load");
    row("row click to another paper in view", m("row_click"), load, "< 1.2x one pane load + 20 ms");
    std::printf("%-48s %10.1f\n", "  limit for this run", 1.2 * load + 20);
    row("edit stored into 100 rows and shown", m("edit_100"), 0, "< 100 ms");
    row("删除所有试卷 over 1,000 papers", m("delete_all"), 0, "< 500 ms");
}

} // namespace

int main(int argc, char** argv)
{
    OpenBank& bank = ProgramBank();
    bench::Program program(argc, argv, {bench::ProgramNeeds::Office::Yes});
    bench::PrintedBoxes boxes;
    if (!openLibraryBank()) {
        std::fprintf(stderr, "no library bank at %s\n", qPrintable(libraryBank()));
        return 1;
    }
    bank.FieldNames = TimuFields(bank.DBCn);
    if (bank.DBCn.scalar(QStringLiteral("select count(*) from sjk")).toInt() != kPapers) {
        std::fprintf(stderr, "the bank does not hold %d original papers: make it anew with this makebank\n", kPapers);
        return 1;
    }
    if (!program.office())
        return 1;
    program.run();
    const int shown = boxes.shown;
    printFigures();
    std::printf("message boxes answered: %d (the deletes' questions and counts)\n", shown);
    return 0;
}
