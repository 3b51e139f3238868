// Paper assembly on a generated bank (QUOR_BENCH_QUESTIONS questions, default 100,000; see
// BenchBank.h), each figure beside its baseline:
// - manual assembly: 100 questions added through the main window's 加入试卷 with the structure
//   window open (insert, re-read, duplicate check, tree rebuild); the first, median and 100th
//   addition, the 100th against the first;
// - direct assembly of a 100-question paper in 4 big questions up to the generation, beside the
//   plain reads of the four matching lists; then its generation in the office, per question beside
//   bench_makepaper's 50-question paper generated in the same run;
// - the set-up dialog's load with 1,000 stored papers and 200 headings, beside the plain reads of
//   its two longest lists.
// The generated bank is never written: the benchmark works on a copy of its database file, with
// the document stores linked. The office figures need an X display: run under xvfb-run.
#include "BenchBank.h"
#include "BenchProgram.h"
#include "MakePaperBank.h"
#include "assembly/AssemblyDraws.h"
#include "assembly/AssemblyEntry.h"
#include "assembly/FormOpenShiJuan.h"
#include "assembly/FormSJXX.h"
#include "assembly/PaperSetup.h"
#include "bench/ProgramBank.h"
#include "browse/Formmain.h"
#include "core/bank/Module1.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/OpenBank.h"
#include "core/links/AssemblyLinks.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace quor;
using bench::ProgramBank;
using bench::ProgramPaper;

namespace {

// Boxes of the run: the similarity warning of 加入试卷 is expected (the generated bank repeats its
// texts) and counted; any other box is a failure, printed. Each is answered with its first button.
class RunBoxes : public ui::MessageBoxes {
public:
    RunBoxes() : m_previous(install(this)) {}
    ~RunBoxes() override { install(m_previous); }
    ui::Answer show(const ui::MessageBox& box) override
    {
        if (box.text.startsWith(QStringLiteral("下列题目相似度极高"))) {
            ++similar;
        } else {
            std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
            ++others;
        }
        return box.buttons == ui::Buttons::YesNoCancel || box.buttons == ui::Buttons::YesNo ? ui::Answer::Yes
                                                                                              : ui::Answer::Ok;
    }
    int similar = 0;
    int others = 0;

private:
    ui::MessageBoxes* m_previous;
};
RunBoxes* g_boxes = nullptr;

Formmain* g_window = nullptr;
bool g_office = false;
int g_run = 0; // makes every paper name of the run new

using bench::median;

QString newPaperName(const char* what) { return QStringLiteral("bench-%1-%2").arg(QLatin1String(what)).arg(++g_run); }

SetupRow row(const QString& numeral, const QString& type, int count)
{
    SetupRow r;
    r.numeral = numeral;
    r.name = type;
    r.note = QStringLiteral("（每题%1分）").arg(count % 7 + 2);
    r.types = type;
    r.count = QString::number(count);
    return r;
}

// The paper: 40 选择题, 20 填空题, 30 解答题, 10 计算题.
SetupForm paperForm(const QString& name)
{
    SetupForm f;
    f.name = name;
    f.note = QStringLiteral("期末考试");
    f.author = QStringLiteral("张老师");
    f.paperType = PaperTypePrompt;
    f.time = db::nowText();
    f.rows = {row(QStringLiteral("一"), QStringLiteral("选择题"), 40), row(QStringLiteral("二"), QStringLiteral("填空题"), 20),
              row(QStringLiteral("三"), QStringLiteral("解答题"), 30), row(QStringLiteral("四"), QStringLiteral("计算题"), 10)};
    return f;
}

// --- Manual assembly ------------------------------------------------------------------------

void BM_ManualAssembly100Additions(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    Formmain& w = *g_window;
    constexpr int kAdditions = 100;
    std::vector<double> ms;
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ProgramPaper().ZJMode = QStringLiteral("SDZJ");
        ProgramPaper().SDZJPaper = {DefaultPaperHeader()};
        SetupForm form = paperForm(newPaperName("manual"));
        QString joined;
        const QString refused = StartManualAssembly(ProgramBank(), ProgramPaper(), form, joined);
        if (!refused.isEmpty()) {
            state.SkipWithError(refused.toUtf8().constData());
            break;
        }
        FormSJXX& s = FormSJXX::instance(ProgramBank(), ProgramPaper());
        s.show();
        s.ShowSJXX();
        QApplication::processEvents();
        ms.clear();
        totalMs = 0;
        const int similarBefore = g_boxes->similar;
        state.ResumeTiming();
        for (int i = 0; i < kAdditions; ++i) {
            state.PauseTiming();
            // Questions spread over the bank, 25 to each big question; the grid shows the one to add.
            const qint64 id = 1 + qint64(i) * 997 % bench::questionCount();
            ProgramPaper().CurBigQuestion = i / 25 + 1;
            CloseRS(bank.rsList);
            bank.rsList.open(bank.DBCn, db::Query{QStringLiteral("select * from timu where 库编号=?"), {id}});
            w.ShowRS(1, true);
            w.SelGridRow = 1;
            QApplication::processEvents();
            state.ResumeTiming();
            QElapsedTimer t;
            t.start();
            w.mtJiaRuShiJuan->trigger(); // the command as the popup menu runs it
            QApplication::processEvents(); // the rebuilt tree painted
            const double one = t.nsecsElapsed() / 1e6;
            ms.push_back(one);
            totalMs += one;
        }
        state.PauseTiming();
        const int stored = bank.DBCn
                               .scalar(QStringLiteral("select count(*) from 组卷 where 试卷名=? and 库编号>0"),
                                       {ProgramPaper().CurSJName})
                               .toInt();
        if (stored != kAdditions)
            state.SkipWithError("not every addition was stored");
        state.counters["similarity_boxes"] = g_boxes->similar - similarBefore;
        state.ResumeTiming();
    }
    if (ms.size() != size_t(kAdditions))
        return;
    state.counters["first_ms"] = ms.front();
    state.counters["median_ms"] = median(ms);
    state.counters["100th_ms"] = ms.back();
    state.counters["target_100th_ms"] = 50;
    state.counters["total_s"] = totalMs / 1000;
    state.counters["target_total_s"] = 3;
    state.counters["100th_over_first"] = ms.back() / ms.front();
    state.counters["target_ratio"] = 3;
}
BENCHMARK(BM_ManualAssembly100Additions)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- Direct assembly ------------------------------------------------------------------------

Paper g_directPaper; // the last direct paper, for its generation

void BM_DirectAssemblyUpToGeneration(benchmark::State& state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        ProgramPaper().ZJMode = QStringLiteral("ZDZJ");
        ProgramPaper().ZDZJPaper = {DefaultPaperHeader()};
        const SetupForm form = paperForm(newPaperName("direct"));
        QString joined;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const QString refused = DirectAssembly(ProgramBank(), ProgramPaper(), form, joined);
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (!refused.isEmpty()) {
            state.SkipWithError(refused.toUtf8().constData());
            break;
        }
        if (ProgramPaper().ZJZJPaper.size() != 101)
            state.SkipWithError("the paper has not 100 questions");
        g_directPaper = ProgramPaper().ZJZJPaper;
    }
    state.counters["median_ms"] = median(ms);
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_DirectAssemblyUpToGeneration)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline: the four matching lists read by plain SQL, nothing else.
void BM_DirectAssemblyBaselinePlainLists(benchmark::State& state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (const char* type : {"选择题", "填空题", "解答题", "计算题"})
            benchmark::DoNotOptimize(
                ProgramBank().DBCn.rows(QStringLiteral("select 库编号 from timu where 题型=? order by 库编号"), {QString::fromUtf8(type)}));
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["median_ms"] = median(ms);
}
BENCHMARK(BM_DirectAssemblyBaselinePlainLists)->Unit(benchmark::kMillisecond)->Iterations(5);

double g_direct100PerQuestion = 0; // ms per question of the direct paper, for the baseline's row

void BM_MakePaperDirect100(benchmark::State& state)
{
    bench::benchMakePaper(state, g_directPaper, g_office);
    g_direct100PerQuestion = state.counters["ms_per_question"];
}
BENCHMARK(BM_MakePaperDirect100)->Unit(benchmark::kMillisecond)->Iterations(3);

QString g_copiedBank; // the bank copy the run works on

// Baseline: bench_makepaper's own 50-question paper on its own bank (400 questions with real Word
// documents), generated in this run; the generated bank is opened again afterwards. Its row also
// shows the direct paper's time per question against this paper's.
void BM_MakePaperBaseline50(benchmark::State& state)
{
    bench::benchMakePaperBaseline50(state, g_office, g_copiedBank, "direct100", g_direct100PerQuestion);
}
BENCHMARK(BM_MakePaperBaseline50)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- The set-up dialog's load -----------------------------------------------------------------

void storeDialogRows()
{
    OpenBank& bank = ProgramBank();
    const int papers = bank.DBCn.scalar(QStringLiteral("select count(distinct 试卷名) from 组卷")).toInt();
    db::Transaction t(bank.DBCn);
    for (int i = papers; i < 1000; ++i)
        bank.DBCn.execute(
            QStringLiteral(
                "insert into 组卷 (试卷名, 库编号, 大题号, 大题名和大题说明, 试卷格式) values (?, 0, 1, ?, '12112')"),
            {QStringLiteral("存档试卷%1").arg(i, 4, 10, QLatin1Char('0')),
             QStringLiteral("'选择题'") + QChar(3) + QStringLiteral("''")});
    for (int i = 0; i < 200; ++i)
        bank.DBCn.execute(QStringLiteral("insert into dtxx (dtmc, dtsm) values (?, ?)"),
                          {QStringLiteral("大题%1").arg(i),
                           QStringLiteral("本大题共若干小题，每题%1分。").arg(i % 6 + 2)});
    t.commit();
}

void BM_SetupDialogLoad(benchmark::State& state)
{
    ProgramPaper().ZJMode = QStringLiteral("SDZJ");
    std::vector<double> ms;
    for (auto _ : state) {
        ProgramPaper().SDZJPaper = {DefaultPaperHeader()};
        QElapsedTimer t;
        t.start();
        FormOpenShiJuan* d = FormOpenShiJuan::open(ProgramBank(), ProgramPaper(), QStringLiteral("手动组卷"));
        QApplication::processEvents(); // shown
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        d->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["stored_papers"] = StoredPaperNames(ProgramBank()).size();
    state.counters["headings"] = ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from dtxx")).toDouble();
    state.counters["median_ms"] = median(ms);
    state.counters["target_ms"] = 200;
}
BENCHMARK(BM_SetupDialogLoad)->Unit(benchmark::kMillisecond)->Iterations(7);

// Baseline: the stored paper names and the headings read by plain SQL.
void BM_SetupDialogBaselinePlainLists(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(bank.DBCn.rows(QStringLiteral("select distinct 试卷名 from 组卷")));
        benchmark::DoNotOptimize(bank.DBCn.rows(QStringLiteral("select id, dtmc, dtsm from dtxx order by id")));
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["median_ms"] = median(ms);
}
BENCHMARK(BM_SetupDialogBaselinePlainLists)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    bench::Program program(argc, argv, {bench::ProgramNeeds::Office::WithDisplay});
    g_office = program.office();
    RunBoxes boxes;
    g_boxes = &boxes;
    g_copiedBank = bench::openBankCopy(program.dir().path());
    if (g_copiedBank.isEmpty())
        return 1;
    storeDialogRows();
    {
        AssemblyLinks& links = assemblyLinks();
        links.ShowManualAssembly = [] { OpenPaperSetup(ProgramBank(), ProgramPaper(), QStringLiteral("手动组卷")); };
        links.ShowAutoAssembly = [] { OpenPaperSetup(ProgramBank(), ProgramPaper(), QStringLiteral("自动组卷")); };
        links.SelDaTi = [] { return StructureSelDaTi(ProgramBank(), ProgramPaper()); };
        links.ShowSJXX = [] { StructureShowSJXX(ProgramBank(), ProgramPaper()); };
        links.ShowStructureWindow = [] { ShowStructureWindow(ProgramBank(), ProgramPaper()); };
        auto w = std::make_unique<Formmain>(ProgramBank(), ProgramPaper(), false);
        g_window = w.get();
        w->show();
        w->GUIinit();
        program.run();
        g_window = nullptr;
    }
    if (boxes.others > 0)
        std::printf("unexpected boxes during the run: %d (printed above)\n", boxes.others);
    CloseDB(ProgramBank()); // the bank and its lock, before the copy's folder goes
    g_boxes = nullptr;
    return 0;
}
