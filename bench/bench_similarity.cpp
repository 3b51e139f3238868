// Duplicate detection as the window runs it (ScanDuplicates: every question's number and text read,
// normalised, sorted and each scored against the next) on the generated bank (BenchBank.h), beside a
// plain read of the same rows. The kept bank is opened read-only. The scan runs first, so that its
// peak memory is its own: it reads the bank through read(), none of the bank's pages are mapped.
#include "BenchBank.h"
#include "BenchProgram.h"
#include "ProcessMemory.h"
#include "maintenance/DupScan.h"
#include "platform/db/Database.h"
#include "platform/db/EachRow.h"

#include <benchmark/benchmark.h>

namespace {

quor::db::Database g_bank;

void BM_ScanDuplicates(benchmark::State& state)
{
    quor::DupScanResult r;
    const long before = quor::bench::statusKb("VmRSS");
    const bool peak = quor::bench::resetPeak();
    for (auto _ : state) {
        r = quor::ScanDuplicates(g_bank, 80);
        benchmark::DoNotOptimize(r.list.data());
    }
    if (peak)
        state.counters["peak_MB"] = (quor::bench::statusKb("VmHWM") - before) / 1024.0;
    state.counters["questions"] = quor::bench::questionCount();
    state.counters["listed"] = double(r.list.size());
    state.counters["marked"] = r.marked;
}
BENCHMARK(BM_ScanDuplicates)->Unit(benchmark::kMillisecond)->MinTime(3);

// The baseline: the same query, every row's number and text taken out of the engine.
void BM_PlainReadOfTheRows(benchmark::State& state)
{
    qint64 chars = 0;
    for (auto _ : state) {
        chars = 0;
        quor::db::eachRow(g_bank, QStringLiteral("select 库编号, 题目文本 from timu order by 库编号"), {},
                          [&chars](const QVariantList& r) { chars += r[0].toLongLong() + r[1].toString().size(); });
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_PlainReadOfTheRows)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    quor::bench::Program program(argc, argv, {quor::bench::ProgramNeeds::Office::No, true});
    if (!quor::bench::ensureBank())
        return 1;
    g_bank.openReadOnly(quor::bench::bankPath());
    std::printf("bank: %d questions, %s\n", quor::bench::questionCount(), qPrintable(quor::bench::bankPath()));
    return program.run();
}
