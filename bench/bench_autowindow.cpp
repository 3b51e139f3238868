// The automatic assembly window on a generated bank (QUOR_BENCH_QUESTIONS questions, default
// 100,000; see BenchBank.h), with a 100-slot paper of 4 big questions (40 选择题, 20 填空题, 30 解答题,
// 10 计算题; every second slot one chapter as range, every third two difficulties, every tenth a
// knowledge point) under "30天未使用过的题目". Each figure beside its baseline:
// - the window's load (range tree, scheme list, filter) and its 100 rows, beside the plain reads;
// - "开始选题" to the completion message (statements, grid, use records, paper rows), beside the
//   bare first-unchosen statements run through Database alone (the floor);
// - "可用题数" for the 100 slots, beside the bare count statements;
// - a scheme of 100 slots saved and loaded through the window;
// - "生成试卷" of the selected paper, per question beside the first 50 questions of the same paper.
// The generated bank is never written: the benchmark works on a copy of its database file, with the
// document stores linked; the uses a run records are put back after each run. The office figures
// need an X display: run under xvfb-run.
#include "BenchBank.h"
#include "ClosingMessage.h"
#include "assembly/AutoCells.h"
#include "assembly/AutoCondition.h"
#include "assembly/AutoSchemes.h"
#include "assembly/AutoSelect.h"
#include "assembly/FormBCSZ.h"
#include "assembly/FormZDZJ.h"
#include "assembly/PaperSetup.h"
#include "core/bank/KnowledgePoints.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/TimuColumns.h"
#include "core/windows/PaperInWindow.h"
#include "platform/db/Database.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

using namespace quor;

namespace {

// Must equal the sum of the counts in makePaper (40 + 20 + 30 + 10), because makeConditions and
// putCells index the paper and the grid up to this number.
constexpr int kSlots = 100;
bool g_x11 = false;
// Shared by the paper names and the scheme names, so that no name comes twice within one process.
int g_run = 0;
// Filled once in main and then only read, so the window and the bare statements work on the same
// conditions. Entry i belongs to paper entry i + 1.
std::vector<SlotCells> g_cells; // the slots' conditions
// Stays empty until BM_StartSelection completes an iteration; the generation benchmarks then skip
// themselves.
Paper g_selected;               // the paper of the last complete selection

// Takes its own copy because it sorts. An even count averages the two middle values: {9, 1, 4, 2}
// gives (2 + 4) / 2 = 3.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The baselines' form of the choice putCells makes in ComboFW; both must name the same usage
// filter for the figures to be comparable.
UsageFilter filter30() { return {UsageDays30, QString()}; }

// The paper as the set-up dialog hands it over.
void makePaper()
{
    PaperItem header = DefaultPaperHeader();
    header.name = QStringLiteral("bench-auto-%1").arg(++g_run);
    // The header is entry 0, so the slots start at index 1.
    Paper paper{header};
    const struct {
        const char* type;
        int count;
    } bigs[] = {{"选择题", 40}, {"填空题", 20}, {"解答题", 30}, {"计算题", 10}};
    for (int b = 1; b <= 4; ++b)
        for (int k = 0; k < bigs[b - 1].count; ++k) {
            PaperItem slot;
            slot.bigNo = qint16(b);
            slot.seqText = GetXuHao(b, header);
            slot.name = QString::fromUtf8(bigs[b - 1].type);
            slot.note = QStringLiteral("（每题3分）");
            slot.extraText = slot.name;
            // The size before the push is the slot's number: 1 for the first, since the header is
            // already in. It runs on to 100 across the big questions and does not restart at each.
            slot.smallNo = qint16(paper.size());
            paper.push_back(slot);
        }
    // The header's bigNo carries the number of slots, here 101 - 1 = 100. Whoever changes the
    // paper's length must set it again, as BM_MakePaperBaseline50 does.
    paper[0].bigNo = qint16(paper.size() - 1);
    ZDZJPaper = paper;
}

// The slots' conditions: types from the paper, chapters, difficulties and points from the bank.
void makeConditions()
{
    // The fixed order makes the slots' chapters the same in each run on the same bank.
    const QList<QVariantList> chapters =
        DBCn.rows(QStringLiteral("select distinct 教材版本, 章 from 章节 order by 教材版本, 章"));
    const QStringList levels = {QStringLiteral("容易"), QStringLiteral("较易"), QStringLiteral("中等"),
                                QStringLiteral("较难"), QStringLiteral("困难")};
    g_cells.clear();
    for (int i = 0; i < kSlots; ++i) {
        SlotCells c;
        c.type = ZDZJPaper[size_t(i + 1)].extraText;
        QVariantList chapter;
        // Even slots take the chapters in turn: slot 0 the first, slot 2 the second, slot 4 the
        // third, starting over when the list ends.
        if (i % 2 == 0 && !chapters.isEmpty()) {
            chapter = chapters[(i / 2) % chapters.size()];
            c.range = chapter[0].toString() + QLatin1Char('\\') + chapter[1].toString();
        }
        // The offset of 2 keeps the two levels different: i = 3 gives levels 3 and 0, 较难+容易.
        if (i % 3 == 0)
            c.difficulty = levels[i % 5] + QLatin1Char('+') + levels[(i + 2) % 5];
        // A multiple of ten is even, so the slot already has its chapter from above if the bank
        // lists any. Asking for a point found under that type and chapter keeps the conditions
        // from excluding each other.
        if (i % 10 == 0) {
            // A point that a question of this type and chapter carries.
            const QVariant points = DBCn.scalar(
                QStringLiteral("select 知识点 from timu where 题型=? and 教材版本=? and 章=? and 知识点<>'' limit 1"),
                {c.type, chapter.value(0), chapter.value(1)});
            c.points = KnowledgePointParts(points.toString()).value(0);
            c.difficulty.clear(); // a point narrows enough on its own
        }
        g_cells.push_back(c);
    }
}

// The grid columns from ZdzjType on must be five in a row, in the order of texts. Slot i goes to
// row i + 1.
void putCells(FormZDZJ& w)
{
    for (int i = 0; i < kSlots; ++i) {
        const SlotCells& c = g_cells[size_t(i)];
        const QString texts[] = {c.type, c.range, c.examType, c.difficulty, c.points};
        for (int j = 0; j < 5; ++j)
            w.MSFlexGrid1->setTextMatrix(i + 1, ZdzjType + j, texts[j]);
    }
    w.ComboFW->setCurrentIndex(UsageDays30);
}

// Puts back the uses and drops the paper rows a complete run wrote.
void undoRun(const Paper& paper)
{
    // One transaction for all the updates and the delete, so that a run is undone as a whole and
    // without a commit for each question.
    db::Transaction t(DBCn);
    // Entry 0 is the header and stands for no question. The values written back are those the
    // paper itself carries, so they must date from before the uses were recorded.
    for (size_t i = 1; i < paper.size(); ++i)
        DBCn.execute(QStringLiteral("update timu set 最后引用=?, 引用次数=? where 库编号=?"),
                     {paper[i].values[colLastUse], paper[i].values[colUseCount], paper[i].values[colId]});
    DBCn.execute(QStringLiteral("delete from 组卷 where 试卷名=? and 库编号>0"), {paper[0].name});
    t.commit();
}

// Gives back the window already open, or a new one after closeWindow. Handling the pending events
// here puts the first showing inside the time BM_WindowLoad measures.
FormZDZJ& openWindow()
{
    FormZDZJ& w = FormZDZJ::instance();
    w.ShowSJGS();
    w.show();
    QApplication::processEvents();
    return w;
}

// Asks exists() first because instance() would make a window just to delete it.
void closeWindow()
{
    if (FormZDZJ::exists())
        delete &FormZDZJ::instance();
    QApplication::processEvents();
}

// --- Window load ------------------------------------------------------------------------------

void BM_WindowLoad(benchmark::State& state)
{
    // A window left by an earlier benchmark would make the first iteration a mere reuse instead of
    // a load.
    closeWindow();
    makePaper();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        openWindow();
        ms.push_back(t.nsecsElapsed() / 1e6);
        // Closing is not part of the load, but it has to happen in each iteration so that the next
        // one builds the window anew.
        state.PauseTiming();
        closeWindow();
        state.ResumeTiming();
    }
    state.counters["chapter_rows"] = DBCn.scalar(QStringLiteral("select count(*) from 章节")).toDouble();
    state.counters["slots"] = kSlots;
    state.counters["median_ms"] = median(ms);
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_WindowLoad)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_WindowLoadBaselinePlainReads(benchmark::State& state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(DBCn.rows(QStringLiteral("select 教材版本, 章, 节 from 章节 order by 编号")));
        benchmark::DoNotOptimize(DBCn.rows(QStringLiteral("select distinct szm from 自动组卷设置")));
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["median_ms"] = median(ms);
}
BENCHMARK(BM_WindowLoadBaselinePlainReads)->Unit(benchmark::kMillisecond)->Iterations(7);

// --- Selection --------------------------------------------------------------------------------

void BM_StartSelection(benchmark::State& state)
{
    // Closing first makes openWindow build a new window, on the paper made here.
    closeWindow();
    makePaper();
    FormZDZJ& w = openWindow();
    putCells(w);
    bench::ClosingMessage boxes;
    std::vector<double> ms;
    for (auto _ : state) {
        // Without this, the message of the previous iteration could pass for the outcome of this
        // one.
        boxes.last.clear();
        QElapsedTimer t;
        t.start();
        w.Command2->click();
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        if (boxes.last != kSelectionDone) {
            state.SkipWithError(boxes.last.toUtf8().constData());
            state.ResumeTiming();
            break;
        }
        // Keeps the filled paper for the generation benchmarks, which are registered later and so
        // run later.
        g_selected = ZDZJPaper;
        // Without the undo, the questions just chosen would count as used within 30 days, and each
        // iteration would select from a smaller pool than the one before.
        undoRun(ZDZJPaper);
        state.ResumeTiming();
    }
    state.counters["slots"] = kSlots;
    state.counters["median_ms"] = median(ms);
    state.counters["target_ms"] = 500;
}
BENCHMARK(BM_StartSelection)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: each slot's first-unchosen statement run through Database alone, the chosen ids bound.
void BM_StartSelectionFloorBareStatements(benchmark::State& state)
{
    const QDate today = AssemblyToday();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QList<qint64> chosen;
        for (const SlotCells& c : g_cells) {
            // Leaves out the questions earlier slots took, so the list of bound ids grows with the
            // slots, up to 99 for the last one. Nothing is written, so there is nothing to undo.
            const SlotStatement s = SlotFirstUnchosenStatement(BuildSlotCondition(c, filter30(), today), chosen);
            const QList<QVariantList> rows = DBCn.rows(s.query.sql, s.query.values);
            if (!rows.isEmpty())
                chosen << rows[0][0].toLongLong();
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
        // A slot without a question adds no id; such a run did less work than the window's and is
        // no floor for it.
        if (chosen.size() != kSlots)
            state.SkipWithError("a slot found no question");
    }
    state.counters["median_ms"] = median(ms);
}
BENCHMARK(BM_StartSelectionFloorBareStatements)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- Counts -----------------------------------------------------------------------------------

void BM_Counts(benchmark::State& state)
{
    // Works on whatever window is open; putCells writes all the conditions again, so the benchmark
    // does not depend on what ran before.
    FormZDZJ& w = openWindow();
    putCells(w);
    std::vector<double> ms;
    int zero = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        w.Command7->click();
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        // Starts over in each iteration, so the counter reports the last pass and not a sum over
        // all of them.
        zero = 0;
        for (int r = 1; r <= kSlots; ++r)
            zero += w.MSFlexGrid1->textMatrix(r, ZdzjCount) == QLatin1String("0");
        state.ResumeTiming();
    }
    state.counters["slots_counting_0"] = zero;
    state.counters["median_ms"] = median(ms);
    state.counters["target_ms"] = 500;
}
BENCHMARK(BM_Counts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CountsBaselineBareStatements(benchmark::State& state)
{
    const QDate today = AssemblyToday();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Counts are independent of each other, so no chosen ids are carried along as in the
        // selection.
        for (const SlotCells& c : g_cells) {
            const SlotStatement s = SlotCountStatement(BuildSlotCondition(c, filter30(), today));
            benchmark::DoNotOptimize(DBCn.scalar(s.query.sql, s.query.values));
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["median_ms"] = median(ms);
}
BENCHMARK(BM_CountsBaselineBareStatements)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- Schemes ----------------------------------------------------------------------------------

void BM_SchemeSave100(benchmark::State& state)
{
    FormZDZJ& w = openWindow();
    putCells(w);
    bench::ClosingMessage boxes;
    std::vector<double> ms;
    for (auto _ : state) {
        const QString name = QStringLiteral("bench-scheme-%1").arg(++g_run);
        // Stands in for the name dialog: it leaves the name in BCSZName and answers as if
        // confirmed. The name is captured by value because the window keeps this function after
        // the iteration has ended.
        w.AskName = [name](QWidget*, const QString&, const QString&) {
            BCSZName = name;
            return true;
        };
        QElapsedTimer t;
        t.start();
        w.Command1->click();
        ms.push_back(t.nsecsElapsed() / 1e6);
        // The number in the name is new each time, so an old message cannot pass: one ending in
        // bench-scheme-2 does not end in bench-scheme-3.
        if (!boxes.last.endsWith(name))
            state.SkipWithError(boxes.last.toUtf8().constData());
    }
    state.counters["median_ms"] = median(ms);
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_SchemeSave100)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SchemeLoad100(benchmark::State& state)
{
    FormZDZJ& w = openWindow();
    // The last scheme in the list. An empty list gives -1, which selects nothing.
    const int at = w.Combo1->count() - 1;
    std::vector<double> ms;
    for (auto _ : state) {
        w.Combo1->setCurrentIndex(at);
        QElapsedTimer t;
        t.start();
        // Called directly, since setting the combo box to the index it already has signals no
        // change from the second iteration on. Choosing the entry stays outside the measured time.
        w.Combo1_Click();
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (w.MSFlexGrid1->textMatrix(kSlots, ZdzjType).isEmpty())
            state.SkipWithError("the scheme did not load");
    }
    state.counters["median_ms"] = median(ms);
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_SchemeLoad100)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- Generation -------------------------------------------------------------------------------

void generate(benchmark::State& state, Paper paper)
{
    if (!g_x11) {
        state.SkipWithError("no X display: run under xvfb-run");
        return;
    }
    // A paper with only its header has no questions; stopping here also keeps n from being 0 in
    // the division below.
    if (paper.size() < 2) {
        state.SkipWithError("no selected paper");
        return;
    }
    const int n = int(paper.size()) - 1;
    bench::ClosingMessage boxes;
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // A fresh copy for each iteration, so that nothing the generation does to its paper
        // reaches the next one.
        Paper p = paper;
        office::WordDoc doc = MakePaperInWindow(p);
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (!boxes.last.startsWith(QStringLiteral("导出完毕!")))
            state.SkipWithError(boxes.last.toUtf8().constData());
        state.PauseTiming();
        // Closed in each iteration, outside the measured time, so that open documents do not pile
        // up in the office and slow the later ones.
        doc.close();
        state.ResumeTiming();
    }
    state.counters["questions"] = n;
    state.counters["median_ms"] = median(ms);
    // Makes papers of different length comparable: 2000 ms for 100 questions and 1000 ms for 50
    // both give 20.
    state.counters["ms_per_question"] = median(ms) / n;
}

void BM_MakePaperSelected100(benchmark::State& state) { generate(state, g_selected); }
BENCHMARK(BM_MakePaperSelected100)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baseline: the first 50 questions of the same paper (the size of bench_makepaper's paper).
void BM_MakePaperBaseline50(benchmark::State& state)
{
    Paper p = g_selected;
    // 51 entries are the header and 50 questions. A paper that is not longer is generated whole.
    if (p.size() > 51) {
        p.resize(51);
        p[0].bigNo = 50;
    }
    generate(state, p);
}
BENCHMARK(BM_MakePaperBaseline50)->Unit(benchmark::kMillisecond)->Iterations(3);

// A copy of the generated bank's database in dir, beside links to its document stores.
bool copyBank(const QTemporaryDir& dir, QString& copied)
{
    if (!bench::ensureBank())
        return false;
    const QFileInfo from(bench::bankPath());
    copied = dir.filePath(from.fileName());
    if (!QFile::copy(from.filePath(), copied))
        return false;
    // A store that the bank does not have is passed over; only a failed copy or link makes the
    // whole copy fail.
    for (const char* store : {"dat.cdx", "dat1.bin", "sjk.cdx", "sjk1.bin"}) {
        const QString name = QString::fromLatin1(store);
        const QString source = from.dir().filePath(name);
        if (!QFileInfo::exists(source))
            continue;
        // The sjk files become real copies, so a write to them stays in dir; a write through a
        // link would reach the generated bank's own file.
        const bool ok = name.startsWith(QLatin1String("sjk")) ? QFile::copy(source, dir.filePath(name))
                                                              : QFile::link(source, dir.filePath(name));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be settled before QApplication is constructed, because Qt picks its platform plugin
    // there.
    g_x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!g_x11)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::OwnProgramFolder home;
    benchmark::Initialize(&argc, argv);
    // Removes the copied bank when main returns, so the database is closed before that.
    QTemporaryDir work;
    QString copied;
    if (!copyBank(work, copied)) {
        std::fprintf(stderr, "no copy of the bank at %s\n", qPrintable(bench::bankPath()));
        return 1;
    }
    bench::PrintedBoxes boxes;
    // Set to the copy before the bank is opened, so that the writes of the benchmarks go there.
    DBPath = copied;
    BankOpen = true;
    if (!OpenBankInBoxes()) {
        std::fprintf(stderr, "bank refused\n");
        return 1;
    }
    QElapsedTimer index;
    index.start();
    // Done and timed here on its own, so that no benchmark's figure includes building the index.
    EnsureConditionIndex();
    std::printf("bank: %d questions, a copy of %s; condition index ready in %.0f ms\n", bench::questionCount(),
                qPrintable(bench::bankPath()), index.nsecsElapsed() / 1e6);
    // The order matters: makeConditions takes each slot's type from the paper, and its chapters
    // and points from the open bank.
    makePaper();
    makeConditions();
    // Starts at the largest int so that the first count replaces it. A printed 0 tells beforehand
    // that some slot cannot find a question.
    int smallest = INT_MAX;
    for (const SlotCells& c : g_cells)
        smallest = std::min(smallest, CountSlotQuestions(c, filter30(), AssemblyToday()));
    std::printf("slots: %d, the narrowest admits %d questions\n", kSlots, smallest);
    // Started ahead so that the first generated paper does not bear the office's start-up time.
    if (g_x11)
        office::OfficeApp::instance().ensureRunning();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes while the application and the database are still there; a widget must not
    // outlive QApplication.
    closeWindow();
    CloseDB();
    if (g_x11)
        office::OfficeApp::instance().quit();
    return 0;
}
