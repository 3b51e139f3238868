// The splitting engine alone on generated paragraph lists: numbered questions with body lines,
// fenced groups, one answer section. Pairing must stay linear: the time per paragraph at 100,000
// paragraphs is printed beside the time at 10,000.
// Then the paper import window in the office, on a generated 60-question paper (about 20 pages):
// "打开文档" until the grid is filled, "分析文档" again, and "生成试卷".
// Run by hand under X: xvfb-run -a -s "-screen 0 1600x1000x24" bench_split --benchmark_counters_tabular=true
#include "bench/BenchProgram.h"
#include "bench/ProgramBank.h"
#include "bench/SamplePapers.h"
#include "entry/FormDRSJ.h"
#include "entry/ShiJuanFromImport.h"
#include "entry/import/ImportAnalysis.h"
#include "entry/split/FenXiDOC.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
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
        benchmark::Counter(double(paras.size() - 1),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FenXiDOC)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- The import window in the office ----

using namespace quor;
using bench::ProgramBank;

constexpr int kPaperQuestions = 60;
const int kPaperItems = bench::samplePaperItems(kPaperQuestions, bench::AnswerLayout::AnswerSection);
const QTemporaryDir* g_dir = nullptr;
bool g_office = false;

// Collects every message box: a benchmark never waits on a dialog, and any box means the run failed.
class Boxes : public ui::MessageBoxes {
public:
    Boxes() { m_previous = install(this); }
    ~Boxes() override { install(m_previous); }
    ui::Answer show(const ui::MessageBox& box) override
    {
        shown << box.text;
        return box.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Cancel;
    }
    QStringList shown;

private:
    ui::MessageBoxes* m_previous = nullptr;
};

struct OpenFigures {
    double totalMs = 0, insertMs = 0, textMs = 0, engineMs = 0, gridMs = 0, textAloneMs = 0, analyseMs = 0,
           shiJuanMs = 0, wholeCopyMs = 0;
    int items = 0, paragraphs = 0;
} g_fig;

// Why an analysis run failed, for the benchmark's error line.
QByteArray failure(bool ok, const Boxes& boxes)
{
    return QStringLiteral("analysis %1, %2 items of %3; boxes: %4")
        .arg(ok ? QStringLiteral("ran") : QStringLiteral("stopped"))
        .arg(entry::TiMuFX().TiMuFXCount())
        .arg(kPaperItems)
        .arg(boxes.shown.join(QLatin1Char('|')))
        .toUtf8();
}

const QString& samplePaper()
{
    static const QString path = [] {
        const QString p = g_dir->filePath(QStringLiteral("paper60.doc"));
        bench::writeSamplePaper(p, kPaperQuestions, bench::AnswerLayout::AnswerSection);
        return p;
    }();
    return path;
}

entry::FormDRSJ& importWindow()
{
    static entry::FormDRSJ* w = [] {
        auto* f = new entry::FormDRSJ(ProgramBank());
        f->show();
        QApplication::processEvents();
        return f;
    }();
    return *w;
}

split::SplitOptions options()
{
    split::SplitOptions o;
    o.fileTitle = QStringLiteral("paper60");
    return o;
}

// "打开文档": the file into a new document shown in the pane, then the whole analysis until the grid is
// filled, as the window's command does it.
void BM_OpenDocument(benchmark::State& state)
{
    if (!g_office) {
        state.SkipWithError("no office");
        return;
    }
    const QString path = samplePaper();
    entry::FormDRSJ& w = importWindow();
    Boxes boxes;
    qint64 total = 0, insert = 0, text = 0, engine = 0, grid = 0, textAlone = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        office::WordDoc doc = office::WordDoc::createHidden();
        doc.insertFile(path);
        doc.setTitle(QStringLiteral("导入试卷"));
        w.pane().setDocument(doc);
        insert += t.nsecsElapsed();
        entry::AnalysisTimes at;
        const bool ok = entry::analyseImport(w.pane(), entry::TiMuFX(), *w.MSFlexGrid1, &w, options(), &at);
        QApplication::processEvents();
        total += t.nsecsElapsed();
        text += at.textNs;
        engine += at.engineNs;
        grid += at.gridNs;
        if (!ok || entry::TiMuFX().TiMuFXCount() != kPaperItems || !boxes.shown.isEmpty()) {
            state.SkipWithError(failure(ok, boxes).constData());
            return;
        }

        // The Word-rule text alone, on a second copy of the file that nothing has read yet.
        state.PauseTiming();
        office::WordDoc bare = office::WordDoc::createHidden();
        bare.insertFile(path);
        QElapsedTimer tt;
        tt.start();
        const QString all = bare.text();
        textAlone += tt.nsecsElapsed();
        benchmark::DoNotOptimize(all.size());
        g_fig.paragraphs = bare.paragraphCount();
        bare.close();
        state.ResumeTiming();
    }
    const double n = double(state.iterations()) * 1e6;
    g_fig.totalMs = double(total) / n;
    g_fig.insertMs = double(insert) / n;
    g_fig.textMs = double(text) / n;
    g_fig.engineMs = double(engine) / n;
    g_fig.gridMs = double(grid) / n;
    g_fig.textAloneMs = double(textAlone) / n;
    g_fig.items = entry::TiMuFX().TiMuFXCount();
    state.counters["questions"] = kPaperQuestions;
    state.counters["items"] = kPaperItems;
    state.counters["paragraphs"] = g_fig.paragraphs;
    state.counters["insert_ms"] = g_fig.insertMs;
    state.counters["text_ms"] = g_fig.textMs;
    state.counters["engine_ms"] = g_fig.engineMs;
    state.counters["grid_ms"] = g_fig.gridMs;
    state.counters["text_alone_ms"] = g_fig.textAloneMs;
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// "分析文档" again on the document the pane shows, unchanged since it was opened.
void BM_AnalyseAgain(benchmark::State& state)
{
    if (!g_office) {
        state.SkipWithError("no office");
        return;
    }
    entry::FormDRSJ& w = importWindow();
    if (!w.pane().hasDocument() || entry::TiMuFX().isEmpty()) {
        Boxes boxes;
        office::WordDoc doc = office::WordDoc::createHidden();
        doc.insertFile(samplePaper());
        w.pane().setDocument(doc);
    }
    Boxes boxes;
    qint64 total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const bool ok = entry::analyseImport(w.pane(), entry::TiMuFX(), *w.MSFlexGrid1, &w, options());
        QApplication::processEvents();
        total += t.nsecsElapsed();
        if (!ok || entry::TiMuFX().TiMuFXCount() != kPaperItems) {
            state.SkipWithError(failure(ok, boxes).constData());
            return;
        }
    }
    g_fig.analyseMs = double(total) / double(state.iterations()) / 1e6;
    state.counters["questions"] = kPaperQuestions;
}
BENCHMARK(BM_AnalyseAgain)->Unit(benchmark::kMillisecond)->Iterations(5);

// "生成试卷": the paper and its answers built hidden from the analysed list. Each run starts from a
// freshly opened and analysed paper, as the first click after "打开文档" does. Baseline: the same paper
// copied whole, in one piece, into a new document: the office's own cost of moving its content.
void BM_ShiJuan(benchmark::State& state)
{
    if (!g_office) {
        state.SkipWithError("no office");
        return;
    }
    const bool baseline = state.range(0) == 1;
    entry::FormDRSJ& w = importWindow();
    Boxes boxes;
    qint64 total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        office::WordDoc fresh = office::WordDoc::createHidden();
        fresh.insertFile(samplePaper());
        w.pane().setDocument(fresh);
        if (!entry::analyseImport(w.pane(), entry::TiMuFX(), *w.MSFlexGrid1, &w, options())) {
            state.SkipWithError("the analysis stopped");
            return;
        }
        const office::WordDoc source = w.pane().document();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        entry::ShiJuanDocs docs;
        if (baseline) {
            docs.paper = office::WordDoc::createHidden();
            source.copyParagraphs(1, source.paragraphCount(), docs.paper, 1);
        } else {
            docs = entry::buildShiJuan(source, entry::TiMuFX(), nullptr);
        }
        total += t.nsecsElapsed();
        if (docs.paper.isNull() || (!baseline && docs.answers.isNull()) || !docs.notCopied.isEmpty() ||
            !boxes.shown.isEmpty()) {
            state.SkipWithError(("生成试卷 failed: " + boxes.shown.join(QLatin1Char('|'))).toUtf8().constData());
            return;
        }
        state.PauseTiming();
        docs.paper.close();
        docs.answers.close();
        state.ResumeTiming();
    }
    (baseline ? g_fig.wholeCopyMs : g_fig.shiJuanMs) = double(total) / double(state.iterations()) / 1e6;
    state.SetLabel(baseline ? "baseline: the whole paper copied in one piece" : "paper and answers");
    state.counters["items"] = entry::TiMuFX().TiMuFXCount();
    if (!baseline)
        state.counters["ms_per_item"] = g_fig.shiJuanMs / entry::TiMuFX().TiMuFXCount();
}
BENCHMARK(BM_ShiJuan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    bench::Program program(argc, argv, {bench::ProgramNeeds::Office::Yes});
    g_dir = &program.dir();
    g_office = program.office();
    program.run();
    if (meanNsPerParagraph.count(10000) && meanNsPerParagraph.count(100000)) {
        const double small = meanNsPerParagraph[10000], large = meanNsPerParagraph[100000];
        std::printf("\nFenXiDOC, mean run     10,000 paragraphs: %7.2f ms (%6.1f ns/paragraph)"
                    "   |   100,000 paragraphs: %7.2f ms (%6.1f ns/paragraph; target < 100 ms)\n"
                    "per-paragraph ratio 100k / 10k: %.2f (target <= 1.5)\n",
                    small * 10000 / 1e6, small, large * 100000 / 1e6, large, large / small);
    }
    if (g_fig.totalMs > 0) {
        std::printf("\n打开文档, %d questions (%d paragraphs): %.0f ms (target < 1500 ms) = insert %.0f + text %.0f"
                    " + engine %.1f + grid %.1f ms (+ rest %.0f)\n"
                    "Word-rule text alone: %.0f ms; 打开文档 / text alone: %.2f; text part / text alone: %.2f\n",
                    kPaperQuestions, g_fig.paragraphs, g_fig.totalMs, g_fig.insertMs, g_fig.textMs, g_fig.engineMs,
                    g_fig.gridMs, g_fig.totalMs - g_fig.insertMs - g_fig.textMs - g_fig.engineMs - g_fig.gridMs,
                    g_fig.textAloneMs, g_fig.totalMs / g_fig.textAloneMs, g_fig.textMs / g_fig.textAloneMs);
    }
    if (g_fig.analyseMs > 0)
        std::printf("分析文档 again, %d questions: %.1f ms (target < 300 ms)\n", kPaperQuestions, g_fig.analyseMs);
    if (g_fig.shiJuanMs > 0)
        std::printf("生成试卷, %d questions in %d items: %.0f ms (target < 6000 ms), %.1f ms per item"
                    "   |   the whole paper copied in one piece: %.0f ms; 生成试卷 / whole copy: %.1f\n",
                    kPaperQuestions, kPaperItems, g_fig.shiJuanMs, g_fig.shiJuanMs / kPaperItems, g_fig.wholeCopyMs,
                    g_fig.wholeCopyMs > 0 ? g_fig.shiJuanMs / g_fig.wholeCopyMs : 0.0);
    return 0;
}
