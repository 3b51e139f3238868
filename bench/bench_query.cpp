// The question query window on a bank of 100,000 questions: a three-row condition query with
// 模糊搜索 from 查询 to its first page of rows read (what the main window's grid reads to show it),
// and a statement typed by hand (looked at before it runs) from 查询 to its first page; the rebuild
// of the statement that follows every key typed in a row. Beside them the same
// statement by plain SQL (its count and first page), with the bank's search index and without it
// (the former statement, a scan).
// The bank is the one bench_browse uses, made once by makebank (beside this program) in the
// temporary folder and kept there. Runs without a display (offscreen).
#include "BenchBank.h"
#include "BenchProgram.h"
#include "SearchIndexFigures.h"
#include "bench/ProgramBank.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SettingsStore.h"
#include "core/links/QueryLinks.h"
#include "platform/db/Database.h"
#include "query/ConditionSql.h"
#include "query/frmquer.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace quor;
using bench::ProgramBank;

namespace {

using bench::PrintedBoxes;

frmquer* g_window = nullptr;
PrintedBoxes* g_boxes = nullptr;
int g_pageRows = 0;

// The first page as the grid reads it: one move to the first row, the page's rows read ahead in
// one statement, then every shown field of each.
void readFirstPage()
{
    OpenBank& bank = ProgramBank();
    const int pageSize = std::max(1, int(SettingNumber(DFTSet[cMeiYeTiShu].value1)));
    const int fields = std::min(28, bank.rsList.fieldCount());
    bank.rsList.setAbsolutePosition(1);
    bank.rsList.readAhead(pageSize);
    g_pageRows = 0;
    for (; g_pageRows < pageSize && !bank.rsList.eof(); ++g_pageRows) {
        for (int c = 0; c < fields; ++c)
            benchmark::DoNotOptimize(bank.rsList.value(c));
        bank.rsList.moveNext();
    }
}

// Edition, type and question text, each matched anywhere in its field.
void enterThreeRows(frmquer& w)
{
    w.Check4->setChecked(true);
    w.TextCX[1]->setText(QStringLiteral("人教"));
    w.TextCX[6]->setText(QStringLiteral("选择题 填空题"));
    w.TextCX[7]->setText(QStringLiteral("函数"));
}

// 查询 to the first page of rows, timed; the row count as a counter.
void runToFirstPage(benchmark::State& state, frmquer& w)
{
    queryLinks().showQuestionList = readFirstPage;
    for (auto _ : state)
        w.Command1_Click();
    queryLinks().showQuestionList = nullptr;
    if (g_boxes->shown > 0)
        state.SkipWithError("a message box was shown");
    state.counters["rows"] = ProgramBank().rsList.recordCount();
}

void BM_ThreeRowFuzzyQueryToFirstPage(benchmark::State& state)
{
    frmquer& w = *g_window;
    enterThreeRows(w);
    runToFirstPage(state, w);
    state.counters["page_rows"] = g_pageRows;
    state.SetLabel(w.Text1->toPlainText().toStdString());
}

// The three-row statement by plain SQL: its count and its first page of rows. Arg 0: with the
// search index (what 查询 runs), 1: without it (the former statement).
void BM_ThreeRowFuzzyPlainSql(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    frmquer& w = *g_window;
    enterThreeRows(w);
    ConditionTable table = w.conditionTable();
    table.searchIndexed = table.searchIndexed && state.range(0) == 0;
    const db::Query list = BuildConditionSql(table, w.conditionRows(), w.conditionOptions()).query;
    const int pageSize = std::max(1, int(SettingNumber(DFTSet[cMeiYeTiShu].value1)));
    qint64 rows = 0;
    for (auto _ : state) {
        QString counted = list.sql;
        counted.replace(QStringLiteral("select *"), QStringLiteral("select count(*)"));
        rows = bank.DBCn.scalar(counted, list.values).toLongLong();
        db::Query page = list;
        page.sql += QStringLiteral(" limit ?");
        page.values << pageSize;
        db::Recordset rs;
        rs.open(bank.DBCn, page);
        for (; !rs.eof(); rs.moveNext())
            for (int c = 0; c < rs.fieldCount(); ++c)
                benchmark::DoNotOptimize(rs.value(c));
    }
    state.counters["rows"] = rows;
    state.SetLabel(state.range(0) ? "former statement (scan), plain SQL" : "with the search index, plain SQL");
}

// A statement typed by hand (looked at before it runs) from 查询 to its first page of rows.
void BM_TypedSelectToFirstPage(benchmark::State& state)
{
    frmquer& w = *g_window;
    for (QLineEdit* row : w.TextCX)
        row->clear();
    w.Text1->setPlainText(QStringLiteral("select * from timu where 题型 = '选择题' and 教材版本 like '人教%' "
                                         "order by 库编号 desc"));
    runToFirstPage(state, w);
}

void BM_RebuildStatement(benchmark::State& state)
{
    frmquer& w = *g_window;
    enterThreeRows(w);
    for (auto _ : state)
        w.sqlCMD();
}

} // namespace

BENCHMARK(BM_ThreeRowFuzzyQueryToFirstPage)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreeRowFuzzyPlainSql)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypedSelectToFirstPage)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildStatement)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    OpenBank& bank = ProgramBank();
    bench::Program program(argc, argv, {bench::ProgramNeeds::Office::No, true});
    PrintedBoxes boxes;
    g_boxes = &boxes;
    if (!bench::ensureBank())
        return 1;
    bench::printSearchIndex(bench::bankPath(), false); // bench_browse times its build
    if (!bench::openBank())
        return 1;
    DftSetInit();
    std::printf("page size: %g questions\n", SettingNumber(DFTSet[cMeiYeTiShu].value1));
    {
        auto w = std::make_unique<frmquer>(ProgramBank());
        g_window = w.get();
        program.run();
        g_window = nullptr;
    }
    CloseRS(bank.rsList);
    bank.DBCn.close();
    return 0;
}
