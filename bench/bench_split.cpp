// The splitting engine alone on generated paragraph lists: numbered questions with body lines,
// fenced groups, one answer section. Pairing must stay linear: the time per paragraph at 100,000
// paragraphs is printed beside the time at 10,000.
#include "entry/split/FenXiDOC.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

// A mode 1 paper of about `paragraphs` paragraphs: three questions in four stand alone (number, two
// body lines), every fourth block is a fenced group of three; then "参考答案" and one line per number.
QStringList paperParagraphs(int paragraphs)
{
    QStringList out;
    out.reserve(paragraphs + 1);
    const int questions = paragraphs / 4;
    out << QStringLiteral("2024学年第一学期期末考试");
    int q = 1;
    for (int block = 0; q <= questions; ++block) {
        if (block % 4 == 3 && q + 2 <= questions) {
            out << QStringLiteral("\\\\\\");
            out << QStringLiteral("阅读下面的短文，回答问题。The quick brown fox jumps over the lazy dog.");
            for (int k = 0; k < 3; ++k)
                out << QStringLiteral("%1．根据短文，下列说法正确的是（ ）").arg(q + k);
            out << QStringLiteral("\\\\\\=%1-%2").arg(q).arg(q + 2);
            q += 3;
        } else {
            out << QStringLiteral("%1．已知函数f(x)=2x+1，求f(%1)的值。").arg(q);
            out << QStringLiteral("A．1　　B．2　　C．3　　D．4");
            out << QStringLiteral(" （本题 5 分）");
            ++q;
        }
    }
    out << QStringLiteral("参考答案");
    for (int a = 1; a < q && out.size() < paragraphs; ++a)
        out << QStringLiteral("%1．%2").arg(a).arg(QChar(u'A' + a % 4));
    while (out.size() < paragraphs)
        out << QStringLiteral("解析：略。");
    out << QString(); // the piece behind the last paragraph mark
    return out;
}

std::map<int, double> meanNsPerParagraph;

void BM_FenXiDOC(benchmark::State& state)
{
    const int size = int(state.range(0));
    const QStringList paras = paperParagraphs(size);
    quor::split::SplitOptions options;
    options.mode = 1;
    qsizetype items = 0;
    double total = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        // Timed with the result's release: a new analysis drops the previous list.
        const auto t0 = std::chrono::steady_clock::now();
        {
            const quor::split::SplitResult r = quor::split::FenXiDOC(paras, options);
            items = r.items.size();
            benchmark::DoNotOptimize(items);
        }
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
    }
    meanNsPerParagraph[size] = total / double(runs) / double(paras.size() - 1);
    state.counters["paragraphs"] = double(paras.size() - 1);
    state.counters["items"] = double(items);
    state.counters["ns_per_paragraph"] =
        benchmark::Counter(double(paras.size() - 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FenXiDOC)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (meanNsPerParagraph.count(10000) && meanNsPerParagraph.count(100000)) {
        const double small = meanNsPerParagraph[10000], large = meanNsPerParagraph[100000];
        std::printf("\nFenXiDOC, mean run     10,000 paragraphs: %7.2f ms (%6.1f ns/paragraph)"
                    "   |   100,000 paragraphs: %7.2f ms (%6.1f ns/paragraph; target < 100 ms)\n"
                    "per-paragraph ratio 100k / 10k: %.2f (target <= 1.5)\n",
                    small * 10000 / 1e6, small, large * 100000 / 1e6, large, large / small);
    }
    return 0;
}
