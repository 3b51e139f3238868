// The reordering in Word on the 100-question assembled paper of makebank, linked into bench_papers:
// the reorder document built from the grid beside plain paper generation of 50 questions, one
// monitor pass over the shown document beside one read of its text, a pass after a block moved,
// and writing an order to 组卷, and the monitor's closing with its final pass beside one tick's pass.
// Medians; the table is printed when the program ends.
#include "ClosingMessage.h"
#include "bench/ProgramBank.h"
#include "core/bank/OpenBank.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/ProgramState.h"
#include "core/windows/PaperInWindow.h"
#include "papers/FormSJZX_TZSX.h"
#include "papers/OrderDoc.h"
#include "papers/PaperLoad.h"
#include "papers/PaperOrder.h"
#include "platform/db/Database.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

using namespace quor;
using bench::ProgramBank;
using bench::ProgramPaper;
using office::WordDoc;

namespace {

const QString kOrderPaper = QStringLiteral("基准试卷（100题）");

std::map<std::string, std::vector<double>>& samples()
{
    static std::map<std::string, std::vector<double>> s;
    return s;
}

double medianOf(const char* key)
{
    std::vector<double> v = samples()[key];
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The paper as the grid shows it after a click, and its rows as Word排序 takes them.
struct OrderFixture {
    ui::FlexGrid grid;
    std::vector<papers::OrderRow> rows;
    WordDoc doc;

    OrderFixture()
    {
        bench::ClosingMessage boxes;
        grid.setCols(papers::kPaperGridCols);
        papers::ShowShiJuan(ProgramBank(), ProgramPaper(), grid, kOrderPaper);
        rows = papers::OrderRowsFromGrid(ProgramBank(), grid, kOrderPaper);
    }
    // The document built once and shown, as the monitor watches it.
    WordDoc& shownDoc()
    {
        if (doc.isNull()) {
            doc = WordDoc::createHidden();
            DocFetch rec;
            papers::BuildOrderDoc(doc, rows, rec, QuietFetcher(ProgramBank()));
            doc.show();
            QApplication::processEvents();
        }
        return doc;
    }
    // A change the office reports, so the next read walks the document afresh (as after the
    // user's typing); paragraph 1 is the document's own empty first paragraph.
    void touch() { doc.replaceParagraphTexts({{1, QString()}}); }
};

OrderFixture& fixture()
{
    static OrderFixture* f = new OrderFixture; // the office keeps the document to the end
    return *f;
}

void BM_Order_MakePaper50Baseline(benchmark::State& state)
{
    OrderFixture& f = fixture();
    bench::ClosingMessage boxes;
    const int n = 50;
    Paper p{ProgramPaper().SJZXPaper[0]};
    p[0].bigNo = qint16(n);
    for (int i = 1, taken = 0; taken < n && i < f.grid.rows(); ++i) {
        if (f.grid.textMatrix(i, papers::kFirstTimuCol) == papers::kDeletedMark)
            continue;
        PaperItem e;
        e.bigNo = qint16(taken / 10 + 1);
        e.seqText = ChineseNumerals[size_t(e.bigNo)];
        e.name = QStringLiteral("选择题");
        e.values[0] = f.grid.textMatrix(i, papers::kFirstTimuCol).toLongLong();
        p.push_back(e);
        ++taken;
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        WordDoc doc = MakePaperInWindow(ProgramBank(), p);
        samples()["makepaper50"].push_back(ms(t) / n);
        if (!boxes.last.startsWith(QStringLiteral("导出完毕!")))
            state.SkipWithError(boxes.last.toUtf8().constData());
        doc.close();
    }
}
BENCHMARK(BM_Order_MakePaper50Baseline)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Word排序's build of the 100 questions into one document (the deleted one holds its note).
void BM_Order_Build100(benchmark::State& state)
{
    OrderFixture& f = fixture();
    WordDoc doc = WordDoc::createHidden();
    for (auto _ : state) {
        DocFetch rec;
        QElapsedTimer t;
        t.start();
        const QStringList failures = papers::BuildOrderDoc(doc, f.rows, rec, QuietFetcher(ProgramBank()));
        samples()["build100"].push_back(ms(t) / double(f.rows.size()));
        if (!failures.isEmpty())
            state.SkipWithError(failures.first().toUtf8().constData());
    }
    doc.close();
}
BENCHMARK(BM_Order_Build100)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Order_TextOfShownDoc(benchmark::State& state)
{
    OrderFixture& f = fixture();
    WordDoc& doc = f.shownDoc();
    for (auto _ : state) {
        f.touch();
        QElapsedTimer t;
        t.start();
        const QString text = doc.text();
        samples()["text"].push_back(ms(t));
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_Order_TextOfShownDoc)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Order_PassUnchanged(benchmark::State& state)
{
    OrderFixture& f = fixture();
    WordDoc& doc = f.shownDoc();
    for (auto _ : state) {
        f.touch();
        QElapsedTimer t;
        t.start();
        const papers::OrderPass pass = papers::PassOverDoc(doc, f.rows);
        samples()["pass"].push_back(ms(t));
        if (!pass.complete() || !pass.rewrites.empty() || pass.entries.size() != f.rows.size())
            state.SkipWithError("the built document does not read back as built");
    }
}
BENCHMARK(BM_Order_PassUnchanged)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The last block cut and pasted above the first: every information line is renumbered.
void BM_Order_PassAfterMove(benchmark::State& state)
{
    OrderFixture& f = fixture();
    WordDoc& doc = f.shownDoc();
    for (auto _ : state) {
        const QStringList lines = papers::OrderLines(doc.text());
        int first = 0, last = 0;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(papers::kInfoTag)) {
                if (!first)
                    first = i + 1;
                last = i + 1;
            }
        }
        const int end = doc.paragraphCount();
        doc.copyParagraphs(last, end, doc, first);
        const int moved = end - last + 1;
        doc.remove({doc.paragraphRange(last + moved).start, doc.paragraphRange(end + moved).end});
        f.touch();
        QElapsedTimer t;
        t.start();
        const papers::OrderPass pass = papers::PassOverDoc(doc, f.rows);
        samples()["pass_moved"].push_back(ms(t));
        if (!pass.complete() || pass.rewrites.empty())
            state.SkipWithError("the moved block was not read");
    }
}
BENCHMARK(BM_Order_PassAfterMove)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing the order (the paper reversed) to 组卷; rolled back afterwards, so the bank keeps its paper.
void BM_Order_Apply(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    OrderFixture& f = fixture();
    std::vector<papers::OrderEntry> entries;
    for (auto r = f.rows.rbegin(); r != f.rows.rend(); ++r)
        entries.push_back({r->bigNo, r->id.storedId, r->type});
    for (auto _ : state) {
        bank.DBCn.begin();
        QElapsedTimer t;
        t.start();
        papers::ApplyOrder(ProgramBank(), f.rows, entries);
        samples()["apply"].push_back(ms(t));
        bank.DBCn.rollback();
    }
}
BENCHMARK(BM_Order_Apply)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The monitor's pass on a tick and its closing right after a change no tick saw: the final pass, the
// check and writing the order (rolled back), side by side on the same document.
void BM_Order_CloseWithFinalPass(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    OrderFixture& f = fixture();
    WordDoc& doc = f.shownDoc();
    for (auto _ : state) {
        papers::FormSJZX_TZSX monitor(doc, f.rows, kOrderPaper);
        bool written = false;
        monitor.onClose = [&](papers::FormSJZX_TZSX& m) { written = papers::DelTiMuFromDoc(ProgramBank(), m); };
        f.touch();
        QElapsedTimer t;
        t.start();
        monitor.ShowTiXX();
        const double tick = ms(t);
        f.touch();
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        bank.DBCn.begin();
        t.restart();
        monitor.close();
        const double close = ms(t);
        bank.DBCn.rollback();
        samples()["tick"].push_back(tick);
        samples()["close"].push_back(close);
        samples()["close_beyond"].push_back(close - tick);
        if (!written || boxes.shown().size() != 1)
            state.SkipWithError("the order was not written at closing");
    }
}
BENCHMARK(BM_Order_CloseWithFinalPass)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void printOrderFigures()
{
    if (samples().empty())
        return;
    const double base = medianOf("makepaper50"), text = medianOf("text");
    std::printf("\n%-44s %10s %12s %8s  %s\n", "reordering in Word (medians, ms)", "value", "baseline", "ratio",
                "limit");
    const auto row = [](const char* name, double v, double b, const char* limit) {
        if (b > 0)
            std::printf("%-44s %10.1f %12.1f %8.2f  %s\n", name, v, b, v / b, limit);
        else
            std::printf("%-44s %10.1f %12s %8s  %s\n", name, v, "-", "-", limit);
    };
    row("reorder document of 100, per question", medianOf("build100"), base, "< 1.25x MakePaper of 50, per question");
    row("monitor pass, unchanged document", medianOf("pass"), text, "< 300 ms and < 1.3x one text()");
    row("monitor pass after a block moved", medianOf("pass_moved"), text + 100, "< one text() + 100 ms");
    row("applying the order (before the reload)", medianOf("apply"), 0, "< 50 ms");
    row("monitor close with its final pass", medianOf("close"), medianOf("tick"), "baseline: one tick's pass");
    row("  the same beyond its run's tick", medianOf("close_beyond"), 0, "< 300 ms beyond one pass");
    std::fflush(stdout);
}

// Printed after bench_papers' own table, when its main() returns.
const bool kRegistered = [] {
    samples(); // made first, so it is gone only after the table is printed
    std::atexit(printOrderFigures);
    return true;
}();

} // namespace
