// Duplicate detection over a whole bank: normalise every question text, sort the rows by it and
// score each row against the next, as the duplicate-detection window does.
#include "BenchProgram.h"
#include "core/bank/TextSimilarity.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// count question texts of 20 to 400 characters from a small stock of words, one in ten a near copy
// of an earlier one and one in fifty with an empty text.
QStringList questionTexts(int count)
{
    static const QStringList words = {
        QStringLiteral("已知"), QStringLiteral("函数"), QStringLiteral("的"), QStringLiteral("图像"),
        QStringLiteral("如图所示，"), QStringLiteral("求"), QStringLiteral("物体"), QStringLiteral("速度"),
        QStringLiteral("在光滑水平面上"), QStringLiteral("质量为m的"), QStringLiteral("小球"), QStringLiteral("。"),
        QStringLiteral("下列说法正确的是（ ）"), QStringLiteral("A．"), QStringLiteral("B．"), QStringLiteral("C．"),
        QStringLiteral("D．"), QStringLiteral("x+1"), QStringLiteral("2x²"), QStringLiteral("Read the passage"),
        QStringLiteral("and answer"), QStringLiteral("电阻R"), QStringLiteral("“"), QStringLiteral("”")};
    std::mt19937 gen(20261214);
    std::uniform_int_distribution<int> word(0, int(words.size()) - 1), length(20, 400), pick(0, 99);
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int p = pick(gen);
        if (p < 2) {
            texts << QString();
        } else if (p < 12 && !texts.isEmpty()) {
            QString copy = texts[std::uniform_int_distribution<int>(0, int(texts.size()) - 1)(gen)];
            texts << copy.replace(u'求', u'算');
        } else {
            QString text;
            const int n = length(gen);
            while (text.size() < n)
                text += words[word(gen)];
            texts << text;
        }
    }
    return texts;
}

void BM_DuplicateDetection(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QStringList texts = questionTexts(count);
    int pairs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        quor::DupRows.assign(size_t(count) + 1, quor::DupRow{});
        quor::DupRows[0][0] = QString::number(count);
        for (int i = 0; i < count; ++i) {
            quor::DupRows[i + 1][0] = QString::number(i + 1);
            quor::DupRows[i + 1][7] = texts[i];
        }
        state.ResumeTiming();

        for (int i = 1; i <= count; ++i)
            quor::DupRows[i][7] = quor::CleanText(quor::DupRows[i][7]);
        quor::QuickSort(1, count);
        pairs = 0;
        for (int i = 1; i < count; ++i) {
            if (quor::XiangShiDu(quor::DupRows[i][7], quor::DupRows[i + 1][7]) > 80)
                ++pairs;
        }
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["questions"] = count;
    state.counters["pairs_above_80"] = pairs;
}
BENCHMARK(BM_DuplicateDetection)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    quor::bench::Program program(argc, argv, {quor::bench::ProgramNeeds::Office::No, true});
    return program.run();
}
