// "加入试卷" of quorshow on the generated 60-question paper in both answer layouts: the analysed records
// stored as questions of a new projection document, timed from after the analysis. Printed per
// question as copy (into the hidden documents, written as Word 97 with their text) and store, beside the baseline of the same run: the whole paper copied into one
// hidden document and written once as Word 97 (the office's own cost of moving and writing the content).
// Needs the office (run under X: xvfb-run -a -s "-screen 0 1600x1000x24" <program>).
#include "bench/BenchProgram.h"
#include "bench/SamplePapers.h"
#include "entry/import/ImportAnalysis.h"
#include "entry/split/FenXiDOC.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Paths.h"
#include "projection/TianJiaTiMu.h"
#include "projection/store/Document.h"
#include "projection/wptPKG.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace quor;

namespace {

constexpr int kQuestions = 60;

struct Figure {
    double totalMs = 0, copyMs = 0, storeMs = 0, baselineMs = 0;
    int items = 0, stored = 0;
};
std::map<int, Figure>& figures()
{
    static std::map<int, Figure> f;
    return f;
}

QTemporaryDir& dir()
{
    static QTemporaryDir d;
    return d;
}

bench::AnswerLayout layoutOf(int mode)
{
    return mode == 1 ? bench::AnswerLayout::AnswerSection : bench::AnswerLayout::AfterEachQuestion;
}

// The paper of one layout, opened hidden and analysed as the import window does.
struct Analysed {
    office::WordDoc source;
    split::TiMuFX list;
};

Analysed& analysed(int mode)
{
    // Kept to the end: the documents must not be released after the office has quit.
    static auto* papers = new std::map<int, Analysed>;
    Analysed& a = (*papers)[mode];
    if (a.source.isNull()) {
        const QString path = dir().filePath(QStringLiteral("paper%1.doc").arg(mode));
        bench::writeSamplePaper(path, kQuestions, layoutOf(mode));
        a.source = office::WordDoc::open(path);
        const split::SourceStamp stamp = entry::sourceNow(a.source);
        const QString text = a.source.text();
        split::SplitOptions o;
        o.variant = split::SplitVariant::Show;
        o.mode = split::analysisMode(text);
        a.list.assign(split::FenXiDOC(split::paragraphTexts(text), o).items, stamp);
    }
    return a;
}

void BM_JiaRuShiJuan(benchmark::State& state)
{
    if (!office::OfficeApp::instance().answers()) {
        state.SkipWithError("no office");
        return;
    }
    const int mode = int(state.range(0));
    const bool baseline = state.range(1) == 1;
    Analysed& a = analysed(mode);
    Figure& fig = figures()[mode];
    fig.items = a.list.TiMuFXCount();
    show::TianJiaTimes times;
    qint64 total = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = dir().filePath(QStringLiteral("m%1-%2-%3.QVTY").arg(mode).arg(baseline).arg(run++));
        qvty::createDocument(path, {}, os::appDir() + qvty::kTemplateFile);
        qvty::Document doc;
        doc.openReadOnly(path);
        doc.reopenWritable();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (baseline) {
            office::WordDoc whole = office::WordDoc::createHidden();
            a.source.copyParagraphs(1, a.source.paragraphCount(), whole, 1);
            QString text;
            benchmark::DoNotOptimize(show::SaveDoc(whole, text));
            whole.close();
        } else {
            const show::TianJiaResult r = show::TianJiaTiMu(a.list, a.source, doc, nullptr, &times);
            if (!r.refused.isEmpty() || r.added == 0) {
                state.SkipWithError("nothing stored");
                return;
            }
            fig.stored = r.added;
        }
        total += t.nsecsElapsed();
    }
    const double n = double(state.iterations());
    if (baseline) {
        fig.baselineMs = double(total) / n / 1e6;
        state.SetLabel("baseline: whole paper copied and saved once");
    } else {
        fig.totalMs = double(total) / n / 1e6;
        fig.copyMs = double(times.copyNs) / n / 1e6;
        fig.storeMs = double(times.storeNs) / n / 1e6;
        state.counters["items"] = fig.items;
        state.SetLabel(mode == 1 ? "mode 1 (参考答案 section)" : "mode 2 (答案 after each question)");
    }
}
BENCHMARK(BM_JiaRuShiJuan)
    ->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Printed when the program ends; made before the figures, so it goes after them.
struct Table {
    Table() { figures(); }
    ~Table()
    {
        for (const auto& [mode, f] : figures()) {
            if (f.totalMs <= 0 || f.stored == 0)
                continue;
            std::printf("\n加入试卷, mode %d, %d-question paper, %d items stored: %.0f ms (target < 1500 ms)\n"
                        "  per question: copy and save %.1f ms + store %.2f ms   |   baseline, the whole "
                        "paper copied and saved once: %.0f ms; 加入试卷 / baseline: %.1f\n",
                        mode, kQuestions, f.stored, f.totalMs, f.copyMs / f.stored,
                        f.storeMs / f.stored, f.baselineMs, f.baselineMs > 0 ? f.totalMs / f.baselineMs : 0.0);
        }
        std::fflush(stdout);
    }
} g_table;

} // namespace
