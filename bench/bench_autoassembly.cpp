// Automatic assembly on a generated bank (QUOR_BENCH_QUESTIONS questions, default 100,000; see
// BenchBank.h), each figure beside its baseline. The paper: 100 slots in 4 big questions (40 选择题,
// 20 填空题, 30 解答题, 10 计算题); half the slots with one chapter as range, a third with two
// difficulties, a tenth with a knowledge point; filter "30天未使用过的题目".
// - "开始选题" through the window to the completion message (queries, grid, uses, paper rows),
//   beside the bare first-unchosen statements run through Database alone (the floor); every run
//   starts from the same bank: the uses it recorded are put back and its paper rows dropped;
// - "可用题数" for the 100 slots (one read of the rows), beside a statement per distinct condition
//   (the former design), the same count statements on the bank before the condition index existed
//   and with it, a plain read of the rows, and the index's build;
// - scheme save and load of the 100 slots; the window's load (range tree, lists, the schemes just
//   saved), beside its plain reads;
// - "生成试卷" of the selected paper, per question beside bench_makepaper's own 50-question paper
//   generated in the same run.
// The generated bank is never written: the benchmark works on a copy of its database file, with the
// document stores linked. The office figures need an X display: run under xvfb-run.
#include "BenchBank.h"
#include "BenchProgram.h"
#include "ClosingMessage.h"
#include "MakePaperBank.h"
#include "assembly/AutoCells.h"
#include "assembly/AutoCounts.h"
#include "assembly/AutoSchemes.h"
#include "assembly/AutoSelect.h"
#include "assembly/FormBCSZ.h"
#include "assembly/FormZDZJ.h"
#include "assembly/PaperSetup.h"
#include "bench/ProgramBank.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Database.h"
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

using namespace quor;
using bench::ProgramBank;
using bench::ProgramPaper;

namespace {

using bench::median;

bool g_office = false;
QString g_bank; // the copy the run works on
int g_run = 0;
std::vector<SlotCells> g_cells; // the 100 slots' conditions
const UsageFilter kFilter{UsageDays30, {}};
Paper g_selected; // the last complete selection, for its generation
double g_selectionMs = 0;     // median of 开始选题, for its ratio to the floor
double g_countsBaselineMs = 0; // the counts on the bank without the condition index
double g_countsPerConditionMs = 0; // a statement per distinct condition
double g_selectedPerQuestion = 0; // ms per question of the selected paper's generation

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The slots' conditions from what the bank holds.
void makeConditions()
{
    OpenBank& bank = ProgramBank();
    const QList<QVariantList> chapters =
        bank.DBCn.rows(QStringLiteral("select 教材版本, 章 from 章节 group by 教材版本, 章 order by min(编号)"));
    const QVariantList points = bank.DBCn.column(QStringLiteral("select 知识点 from 知识点 order by rowid"));
    const QStringList difficulties{QStringLiteral("容易+较难"), QStringLiteral("中等+困难"), QStringLiteral("较易+中等")};
    g_cells.clear();
    for (int i = 1; i <= 100; ++i) {
        SlotCells c;
        c.type = i <= 40 ? QStringLiteral("选择题")
                 : i <= 60 ? QStringLiteral("填空题")
                 : i <= 90 ? QStringLiteral("解答题")
                           : QStringLiteral("计算题");
        if (i % 2 == 1 && !chapters.isEmpty()) {
            const QVariantList& ch = chapters[(i * 7) % chapters.size()];
            c.range = ch[0].toString() + QLatin1Char('\\') + ch[1].toString();
        }
        if (i % 3 == 0)
            c.difficulty = difficulties[(i / 3) % difficulties.size()];
        if (i % 10 == 0 && !points.isEmpty())
            c.points = points[(i / 10 * 13) % points.size()].toString();
        g_cells.push_back(c);
    }
}

// ZDZJPaper as the set-up dialog hands it over: 100 slots of 4 big questions, a new name.
void handOverPaper()
{
    Paper p(101);
    p[0] = DefaultPaperHeader();
    p[0].name = QStringLiteral("bench-auto-%1").arg(++g_run);
    p[0].bigNo = 100;
    const int firstOf[] = {1, 41, 61, 91, 101};
    const char* names[] = {"选择题", "填空题", "解答题", "计算题"};
    for (int b = 0; b < 4; ++b)
        for (int i = firstOf[b]; i < firstOf[b + 1]; ++i) {
            PaperItem& s = p[size_t(i)];
            s.bigNo = qint16(b + 1);
            s.seqText = GetXuHao(b + 1, p[0]);
            s.name = QString::fromUtf8(names[b]);
            s.note = QStringLiteral("（每题%1分）").arg(b + 3);
            s.extraText = s.name;
            s.smallNo = qint16(i - firstOf[b] + 1);
        }
    ProgramPaper().ZDZJPaper = std::move(p);
}

// The window on the handed-over paper with the slots' conditions in its grid.
FormZDZJ& windowWithConditions()
{
    handOverPaper();
    FormZDZJ& w = FormZDZJ::instance(ProgramBank(), ProgramPaper());
    w.ShowSJGS();
    w.show();
    for (int i = 1; i <= 100; ++i) {
        const SlotCells& c = g_cells[size_t(i - 1)];
        const QString cells[] = {c.type, c.range, c.examType, c.difficulty, c.points};
        for (int j = 0; j < 5; ++j)
            w.MSFlexGrid1->setTextMatrix(i, ZdzjType + j, cells[j]);
    }
    w.ComboFW->setCurrentIndex(UsageDays30);
    w.ComboFW_Click();
    QApplication::processEvents();
    return w;
}

void closeWindow()
{
    if (FormZDZJ::exists())
        FormZDZJ::instance(ProgramBank(), ProgramPaper()).close();
    QApplication::processEvents();
}

// --- Counts -------------------------------------------------------------------------------

std::vector<db::Query> countStatements()
{
    std::vector<db::Query> out;
    for (const SlotCells& c : g_cells)
        out.push_back(SlotCountStatement(BuildSlotCondition(c, kFilter, AssemblyToday())).query);
    return out;
}

// Baseline: the same count statements on the bank as it came, without the condition index.
void BM_CountsBaselineWithoutIndex(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    bank.DBCn.execute(QStringLiteral("drop index if exists timu_条件"));
    const auto statements = countStatements();
    std::vector<double> t;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (const db::Query& q : statements)
            benchmark::DoNotOptimize(bank.DBCn.scalar(q.sql, q.values));
        t.push_back(ms(timer));
    }
    g_countsBaselineMs = median(t);
    state.counters["median_ms"] = median(t);
}
BENCHMARK(BM_CountsBaselineWithoutIndex)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ConditionIndexBuild(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    for (auto _ : state) {
        state.PauseTiming();
        bank.DBCn.execute(QStringLiteral("drop index if exists timu_条件"));
        state.ResumeTiming();
        EnsureConditionIndex(ProgramBank());
    }
    if (bank.DBCn.scalar(QStringLiteral("select count(*) from sqlite_master where name='timu_条件'")).toInt() != 1)
        state.SkipWithError("no index");
}
BENCHMARK(BM_ConditionIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// Before: one count statement per distinct condition of the press (the former design).
void BM_CountsStatementPerCondition(benchmark::State& state)
{
    std::vector<double> t;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        SlotCounter press(ProgramBank());
        for (const SlotCells& c : g_cells)
            benchmark::DoNotOptimize(press.count(c, kFilter, AssemblyToday()));
        t.push_back(ms(timer));
    }
    g_countsPerConditionMs = median(t);
    state.counters["median_ms"] = median(t);
}
BENCHMARK(BM_CountsStatementPerCondition)->Unit(benchmark::kMillisecond)->Iterations(5);

// After, without the window: the slots' counts from one read of the rows, checked against the statements.
void BM_CountsOneRead(benchmark::State& state)
{
    std::vector<double> t;
    std::optional<QHash<QString, int>> counts;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        counts = CountSlotsInOnePass(ProgramBank(), g_cells, kFilter, AssemblyToday());
        t.push_back(ms(timer));
    }
    if (!counts) {
        state.SkipWithError("the bank's columns compare otherwise: counted by the statements");
        return;
    }
    for (const SlotCells& c : g_cells)
        if (counts->value(BuildSlotCondition(c, kFilter, AssemblyToday()).text, -1) !=
            CountSlotQuestions(ProgramBank(), c, kFilter, AssemblyToday())) {
            state.SkipWithError("a count differs from its statement's");
            return;
        }
    state.counters["median_ms"] = median(t);
    state.counters["per_condition_over_this"] = g_countsPerConditionMs / median(t);
}
BENCHMARK(BM_CountsOneRead)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_AvailableCounts100Slots(benchmark::State& state)
{
    bench::ClosingMessage boxes;
    FormZDZJ& w = windowWithConditions();
    std::vector<double> t;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        w.Command7_Click();
        QApplication::processEvents();
        t.push_back(ms(timer));
    }
    if (!boxes.last.isEmpty())
        state.SkipWithError(boxes.last.left(300).toUtf8().constData());
    qint64 total = 0;
    int zero = 0;
    for (int r = 1; r <= 100; ++r) {
        total += w.MSFlexGrid1->textMatrix(r, ZdzjCount).toLongLong();
        zero += w.MSFlexGrid1->textMatrix(r, ZdzjCount) == QLatin1String("0");
    }
    closeWindow();
    state.counters["counted_total"] = double(total);
    state.counters["slots_counting_0"] = zero;
    state.counters["median_ms"] = median(t);
    state.counters["baseline_over_this"] = g_countsBaselineMs / median(t);
    state.counters["per_condition_over_this"] = g_countsPerConditionMs / median(t);
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_AvailableCounts100Slots)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CountsPlainStatementsWithIndex(benchmark::State& state)
{
    const auto statements = countStatements();
    std::vector<double> t;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (const db::Query& q : statements)
            benchmark::DoNotOptimize(ProgramBank().DBCn.scalar(q.sql, q.values));
        t.push_back(ms(timer));
    }
    state.counters["median_ms"] = median(t);
}
BENCHMARK(BM_CountsPlainStatementsWithIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor of one read: the named types' index rows by a plain statement, down to their last column.
void BM_CountsFloorPlainRead(benchmark::State& state)
{
    std::vector<double> t;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(ProgramBank().DBCn.scalar(QStringLiteral(
            "select count(*), sum(length(知识点)) from timu where 题型 in ('选择题', '填空题', '解答题', '计算题')")));
        t.push_back(ms(timer));
    }
    state.counters["median_ms"] = median(t);
}
BENCHMARK(BM_CountsFloorPlainRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- Selection ------------------------------------------------------------------------------

// Puts back the uses a complete selection recorded and drops the paper rows it wrote.
void undoSelection(const Paper& paper)
{
    OpenBank& bank = ProgramBank();
    db::Transaction t(bank.DBCn);
    for (size_t i = 1; i < paper.size(); ++i)
        bank.DBCn.execute(QStringLiteral("update timu set 最后引用=?, 引用次数=? where 库编号=?"),
                          {paper[i].values[colLastUse], paper[i].values[colUseCount], paper[i].values[colId]});
    bank.DBCn.execute(QStringLiteral("delete from 组卷 where 试卷名=? and 库编号>0"), {paper[0].name});
    t.commit();
}

void BM_StartSelection100Slots(benchmark::State& state)
{
    bench::ClosingMessage boxes;
    std::vector<double> t;
    for (auto _ : state) {
        state.PauseTiming();
        FormZDZJ& w = windowWithConditions();
        boxes.last.clear();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        w.Command2_Click();
        QApplication::processEvents(); // the grid painted
        t.push_back(ms(timer));
        if (boxes.last != kSelectionDone) {
            state.SkipWithError(boxes.last.left(300).toUtf8().constData());
            break;
        }
        state.PauseTiming();
        g_selected = ProgramPaper().ZDZJPaper;
        undoSelection(ProgramPaper().ZDZJPaper);
        state.ResumeTiming();
    }
    g_selectionMs = median(t);
    state.counters["questions"] = bench::questionCount();
    state.counters["median_ms"] = median(t);
    state.counters["target_ms"] = 500;
}
BENCHMARK(BM_StartSelection100Slots)->Unit(benchmark::kMillisecond)->Iterations(7);

// The floor: the slots' first-unchosen statements through Database alone, nothing else.
void BM_SelectionFloorBareStatements(benchmark::State& state)
{
    std::vector<double> t;
    const QDate today = AssemblyToday();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QList<qint64> chosen;
        for (const SlotCells& c : g_cells) {
            const SlotStatement s = SlotFirstUnchosenStatement(BuildSlotCondition(c, kFilter, today), chosen);
            const QList<QVariantList> rows = ProgramBank().DBCn.rows(s.query.sql, s.query.values);
            if (!rows.isEmpty())
                chosen << rows.front().front().toLongLong();
        }
        t.push_back(ms(timer));
        if (chosen.size() != 100)
            state.SkipWithError("a slot found no question");
    }
    state.counters["median_ms"] = median(t);
    state.counters["selection_over_floor"] = g_selectionMs / median(t);
}
BENCHMARK(BM_SelectionFloorBareStatements)->Unit(benchmark::kMillisecond)->Iterations(7);

// --- The window's load, schemes -----------------------------------------------------------

QString g_lastScheme;

void BM_SchemeSave100Slots(benchmark::State& state)
{
    bench::ClosingMessage boxes;
    FormZDZJ& w = windowWithConditions();
    w.AskName = [](QWidget*, const QString&, const QString&) {
        BCSZName = QStringLiteral("bench-scheme-%1").arg(++g_run);
        return true;
    };
    std::vector<double> t;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        w.Command1_Click();
        t.push_back(ms(timer));
        if (!boxes.last.startsWith(kSchemeSavedPrefix)) {
            state.SkipWithError(boxes.last.left(300).toUtf8().constData());
            break;
        }
        g_lastScheme = BCSZName;
    }
    closeWindow();
    state.counters["median_ms"] = median(t);
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_SchemeSave100Slots)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SchemeLoad100Slots(benchmark::State& state)
{
    bench::ClosingMessage boxes;
    FormZDZJ& w = windowWithConditions();
    for (int r = 1; r <= 100; ++r)
        w.MSFlexGrid1->setTextMatrix(r, ZdzjRange, QString());
    std::vector<double> t;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        w.Combo1->setCurrentText(g_lastScheme);
        w.Combo1_Click();
        QApplication::processEvents();
        t.push_back(ms(timer));
    }
    if (w.MSFlexGrid1->textMatrix(1, ZdzjRange) != g_cells[0].range)
        state.SkipWithError("the scheme did not load");
    closeWindow();
    state.counters["median_ms"] = median(t);
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_SchemeLoad100Slots)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WindowLoad(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    bench::ClosingMessage boxes;
    std::vector<double> t;
    for (auto _ : state) {
        state.PauseTiming();
        closeWindow();
        handOverPaper();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        FormZDZJ& w = FormZDZJ::instance(ProgramBank(), ProgramPaper());
        w.ShowSJGS();
        w.show();
        QApplication::processEvents();
        t.push_back(ms(timer));
    }
    closeWindow();
    if (!boxes.last.isEmpty())
        state.SkipWithError(boxes.last.left(300).toUtf8().constData());
    state.counters["chapter_rows"] = bank.DBCn.scalar(QStringLiteral("select count(*) from 章节")).toDouble();
    state.counters["schemes"] =
        bank.DBCn.scalar(QStringLiteral("select count(distinct szm) from 自动组卷设置")).toDouble();
    state.counters["median_ms"] = median(t);
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_WindowLoad)->Unit(benchmark::kMillisecond)->Iterations(7);

// Baseline: the window's reads by plain SQL (the tree's rows, the scheme names).
void BM_WindowLoadBaselinePlainReads(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    std::vector<double> t;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(bank.DBCn.rows(QStringLiteral("select 教材版本, 章, 节 from 章节 order by 编号")));
        benchmark::DoNotOptimize(bank.DBCn.column(QStringLiteral("select distinct szm from 自动组卷设置")));
        t.push_back(ms(timer));
    }
    state.counters["median_ms"] = median(t);
}
BENCHMARK(BM_WindowLoadBaselinePlainReads)->Unit(benchmark::kMillisecond)->Iterations(7);

// --- Generation -------------------------------------------------------------------------------

void BM_MakePaperSelected100(benchmark::State& state)
{
    bench::benchMakePaper(state, g_selected, g_office);
    g_selectedPerQuestion = state.counters["ms_per_question"];
}
BENCHMARK(BM_MakePaperSelected100)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MakePaperBaseline50(benchmark::State& state)
{
    bench::benchMakePaperBaseline50(state, g_office, g_bank, "selected100", g_selectedPerQuestion);
}
BENCHMARK(BM_MakePaperBaseline50)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    bench::Program program(argc, argv, {bench::ProgramNeeds::Office::WithDisplay});
    g_office = program.office();
    bench::PrintedBoxes boxes;
    g_bank = bench::openBankCopy(program.dir().path());
    if (g_bank.isEmpty())
        return 1;
    makeConditions();
    int narrowest = INT_MAX;
    for (const SlotCells& c : g_cells)
        narrowest = std::min(narrowest, CountSlotQuestions(ProgramBank(), c, kFilter, AssemblyToday()));
    std::printf("slots: %d, the narrowest admits %d questions\n", int(g_cells.size()), narrowest);
    program.run();
    closeWindow();
    CloseDB(ProgramBank());
    return 0;
}
