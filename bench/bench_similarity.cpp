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

#include <chrono>

namespace {

quor::db::Database g_bank;

// Milliseconds since start.
double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// first_ms: the process's first scan alone, the one a teacher waits for (its memory is new to the
// process; later scans reuse what the earlier ones gave back). peak_MB: that scan's peak resident
// memory beyond what the process held before it. The library may call a benchmark more than once:
// both are taken once.
void BM_ScanDuplicates(benchmark::State& state)
{
    static double firstMs = -1;
    static double peakMb = -1;
    quor::DupScanResult r;
    for (auto _ : state) {
        const bool first = firstMs < 0;
        const long before = first ? quor::bench::statusKb("VmRSS") : 0;
        const bool peak = first && quor::bench::resetPeak();
        const auto start = std::chrono::steady_clock::now();
        r = quor::ScanDuplicates(g_bank, 80);
        benchmark::DoNotOptimize(r.list.data());
        if (first) {
            firstMs = msSince(start);
            if (peak)
                peakMb = (quor::bench::statusKb("VmHWM") - before) / 1024.0;
        }
    }
    state.counters["first_ms"] = firstMs;
    if (peakMb >= 0)
        state.counters["peak_MB"] = peakMb;
    state.counters["questions"] = quor::bench::questionCount();
    state.counters["listed"] = double(r.list.size());
    state.counters["marked"] = r.marked;
}
BENCHMARK(BM_ScanDuplicates)->Unit(benchmark::kMillisecond)->MinTime(3);

// The baseline: the same query, every row's number and text taken out of the engine.
void BM_PlainReadOfTheRows(benchmark::State& state)
{
    // first_ms: the process's first pass, which faults the bank's pages into the memory map.
    static double firstMs = -1;
    qint64 chars = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        chars = 0;
        quor::db::eachRow(g_bank, QStringLiteral("select 库编号, 题目文本 from timu order by 库编号"), {},
                          [&chars](const QVariantList& r) { chars += r[0].toLongLong() + r[1].toString().size(); });
        benchmark::DoNotOptimize(chars);
        if (firstMs < 0)
            firstMs = msSince(start);
    }
    state.counters["first_ms"] = firstMs;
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
