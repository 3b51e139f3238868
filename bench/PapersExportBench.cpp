// Joins bench_papers: the export of questions to Word (100 questions of the assembled paper in both
// layouts, 500 questions of the bank) beside plain paper generation of 50 questions, and the
// electronic paper of the 100 questions beside a plain loop of the same fetches. Its own table is
// printed when the program ends, each figure beside its baseline of the same run.
#include "bench/ProgramBank.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/ProgramState.h"
#include "papers/ElectronicPaper.h"
#include "papers/PaperLoad.h"
#include "papers/WordExport.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/office/WordDoc.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Paths.h"
#include "platform/ui/FlexGrid.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

using namespace quor;
using bench::ProgramBank;
using bench::ProgramPaper;
using office::WordDoc;

namespace {

const QString kPaper = QStringLiteral("基准试卷（100题）");

// Samples in milliseconds by figure. The makepaper50 and export keys hold time per question, the
// fetch and epaper keys time for the whole paper, so a table row must pair keys of the same kind.
std::map<std::string, std::vector<double>>& samples()
{
    static std::map<std::string, std::vector<double>> s;
    return s;
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Takes a copy, because sorting would otherwise reorder the stored samples. An even count averages
// the middle two, so 1, 2, 3, 4 gives 2.5; no samples give 0, which the table shows for a figure
// that was not measured.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// No box may stop a timed run: each is answered at once.
struct QuietBoxes : ui::MessageBoxes {
    // install returns the handler it replaces, and the destructor puts that one back. Objects of
    // this type must therefore end in the reverse order of their making, as locals do.
    QuietBoxes() : previous(install(this)) {}
    ~QuietBoxes() override { install(previous); }
    ui::Answer show(const ui::MessageBox& box) override
    {
        // A plain notice is confirmed; a box that offers a choice gets Cancel.
        return box.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Cancel;
    }
    ui::MessageBoxes* previous;
};

// The assembled paper's rows as the grid holds them: timu fields 0 to 28.
std::vector<QStringList> paperRows()
{
    // Kept for the whole run, so later callers do not load the paper again. If loading fails the
    // list stays empty, and the next call tries once more.
    static std::vector<QStringList> rows;
    if (rows.empty()) {
        // Whichever benchmark runs first reads the paper; its near-duplicate notice is answered here.
        QuietBoxes boxes;
        ui::FlexGrid grid;
        grid.setCols(papers::kPaperGridCols);
        if (papers::ShowShiJuan(ProgramBank(), ProgramPaper(), grid, kPaper)) {
            // Starts at 1 because grid row 0 is the heading.
            for (int r = 1; r < grid.rows(); ++r) {
                QStringList f;
                // Dropping the columns before kFirstTimuCol puts timu field 0, the question's
                // number, at index 0 of the row, where the benchmarks below read it.
                for (int c = papers::kFirstTimuCol; c < papers::kPaperGridCols; ++c)
                    f << grid.textMatrix(r, c);
                rows.push_back(f);
            }
        }
    }
    return rows;
}

std::vector<QStringList> bankRows(int n)
{
    OpenBank& bank = ProgramBank();
    // The rows come from the bank's own rsList, so it is opened before QuestionListRows and closed
    // after. The fixed order makes the first 100 rows of a 500-row list the same questions as a
    // list of 100, which the comparison of the two exports depends on.
    bank.rsList.open(bank.DBCn, QStringLiteral("select * from timu order by 库编号 limit ?"), {n});
    std::vector<QStringList> rows = papers::QuestionListRows(ProgramBank(), n);
    bank.rsList.close();
    return rows;
}

void BM_ExportBaselineMakePaper50(benchmark::State& state)
{
    QuietBoxes boxes;
    const std::vector<QStringList> rows = paperRows();
    const int n = 50;
    // Item 0 is the paper's head: it carries the format, the name and, in bigNo, the number of
    // questions. The questions follow from item 1.
    Paper p(1);
    SJGSFromCode(DefaultPaperFormat, p[0]);
    p[0].name = QStringLiteral("基准");
    p[0].bigNo = qint16(n);
    // r walks the rows while i counts the questions taken, so a skipped row does not use up one of
    // the 50 places.
    for (int i = 1, r = 0; i <= n && r < int(rows.size()); ++r) {
        if (db::val(rows[size_t(r)].value(0)) < 1)
            continue; // the deleted question
        PaperItem e;
        // Ten questions to a big question: 1 to 10 give 1, 11 gives 2 and 50 gives 5.
        e.bigNo = qint16((i - 1) / 10 + 1);
        e.seqText = ChineseNumerals[size_t(e.bigNo)];
        e.name = QStringLiteral("选择题");
        e.values[0] = rows[size_t(r)].value(0).toLongLong();
        p.push_back(e);
        ++i;
    }
    for (auto _ : state) {
        PaperResult r;
        QElapsedTimer t;
        t.start();
        MakePaper(p, r, RunStep, QuietFetcher(ProgramBank()));
        // Divided by the number of questions, to compare with exports of 100 and 500. The document
        // is closed after the sample is taken, so closing it does not count.
        samples()["makepaper50"].push_back(ms(t) / n);
        r.doc.close();
    }
}
BENCHMARK(BM_ExportBaselineMakePaper50)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Times one export layout and stores the time per question under key. The callers build rows as an
// argument, so reading the paper or the bank is over before the timer starts.
void exportRun(benchmark::State& state, const std::vector<QStringList>& rows, int layout, const char* key)
{
    papers::ExportChoices c;
    c.layout = layout;
    c.chapters = true;
    for (auto _ : state) {
        papers::WordExportResult out;
        QElapsedTimer t;
        t.start();
        papers::BuildWordExport(rows, c, out, RunStep, QuietFetcher(ProgramBank()));
        // Divides by all rows, including the paper's deleted question, so a paper's figure is the
        // average over its rows rather than over the questions found.
        samples()[key].push_back(ms(t) / double(rows.size()));
        if (out.failures.size() > 1) // the paper's deleted question is the one expected
            state.SkipWithError(out.failures.first().toUtf8().constData());
        // An export yields two documents, and both are closed in each pass, after the sample, so
        // that none stay open for the next one.
        out.questions.close();
        out.answers.close();
    }
}

void BM_Export100Mixed(benchmark::State& state) { exportRun(state, paperRows(), 1, "export100_mixed"); }
void BM_Export100Separate(benchmark::State& state) { exportRun(state, paperRows(), 2, "export100_separate"); }
// The baseline of the 500-question export: same bank, same layout, so the ratio shows whether the
// time per question grows with the length.
void BM_Export100BankMixed(benchmark::State& state) { exportRun(state, bankRows(100), 1, "export100_bank"); }
void BM_Export500Mixed(benchmark::State& state) { exportRun(state, bankRows(500), 1, "export500_mixed"); }
BENCHMARK(BM_Export100Mixed)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Export100Separate)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Export100BankMixed)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Export500Mixed)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<papers::EPaperRow> ePaperRows()
{
    std::vector<papers::EPaperRow> rows;
    for (const QStringList& f : paperRows()) {
        // EPaperRowFromCells expects a complete grid row, while paperRows() has cut off the
        // leading columns. Empty cells take their place, so field 0 is at kFirstTimuCol again.
        QStringList cells(papers::kFirstTimuCol);
        cells << f;
        rows.push_back(papers::EPaperRowFromCells(cells));
    }
    return rows;
}

// The baselines: the same fetches alone, into memory as the electronic paper fetches, and into
// temporary files as GetDoc fetches for the windows; then, for the floor of a durable write, each
// fetched in memory followed by the bytes of a finished paper written under a temporary name,
// synced and renamed.
void fetchLoop(benchmark::State& state, const DocFetcher& fetch, const char* key,
               const std::function<void()>& then = {})
{
    // Prepared before the loop, so the first loading of the paper does not count as fetching.
    const std::vector<papers::EPaperRow> rows = ePaperRows();
    for (auto _ : state) {
        DocFetch rec;
        QElapsedTimer t;
        t.start();
        for (const papers::EPaperRow& r : rows) {
            // One record serves all rows, so its id and message are cleared before each fetch and
            // nothing of the previous question remains in them.
            rec.id = 0;
            rec.msg.clear();
            // The deleted question has no positive number and is passed over.
            if (r.id > 0)
                fetch(rec, r.id, QStringLiteral("tmp"));
        }
        // Runs inside the timed part: for the durable floor, the write belongs to the figure.
        if (then)
            then();
        samples()[key].push_back(ms(t));
    }
}
void BM_EPaperBaselineFetches(benchmark::State& state)
{
    fetchLoop(state, QuietBytesFetcher(ProgramBank()), "fetch_loop");
}
void BM_EPaperBaselineFileFetches(benchmark::State& state)
{
    fetchLoop(state, QuietFetcher(ProgramBank()), "file_fetch_loop");
}
void BM_EPaperBaselineFetchesAndWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("made.QVSJ")), copy = dir.filePath(QStringLiteral("copy.QVSJ"));
    // The paper is made once, outside the timing, just to obtain bytes of a realistic size. The
    // timed loop writes those from memory.
    papers::WriteElectronicPaper(made, os::findNoCase(AppDir, papers::kQvsjTemplate), ePaperRows(),
                                 ProgramBank().BankName, QuietBytesFetcher(ProgramBank()));
    const QByteArray bytes = ReadWholeFile(made);
    fetchLoop(state, QuietBytesFetcher(ProgramBank()), "fetch_write_loop", [&] {
        const QString part = PartPathBeside(copy);
        {
            // The inner block closes the file before CommitPartFile is given its path.
            QFile f(part);
            // NewOnly makes opening fail if the name is already taken, so a leftover file is not
            // silently overwritten.
            OpenStoreFile(f, QIODevice::WriteOnly | QIODevice::NewOnly);
            WriteAt(f, 0, bytes);
        }
        CommitPartFile(part, copy);
    });
}
// These figures are for a whole paper and come from nine repetitions, against three for the Word
// exports; the odd count makes the median a measured value.
BENCHMARK(BM_EPaperBaselineFetches)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EPaperBaselineFetchesAndWrite)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EPaperBaselineFileFetches)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EPaper100(benchmark::State& state)
{
    const std::vector<papers::EPaperRow> rows = ePaperRows();
    // The template is looked up once, before the timer, so the search through the folder is not
    // part of the figure.
    const QString templateFile = os::findNoCase(AppDir, papers::kQvsjTemplate);
    QTemporaryDir dir;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        papers::WriteElectronicPaper(dir.filePath(QStringLiteral("基准.QVSJ")), templateFile, rows,
                                     ProgramBank().BankName, QuietBytesFetcher(ProgramBank()));
        samples()["epaper100"].push_back(ms(t));
    }
}
BENCHMARK(BM_EPaper100)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Printed when the program ends, after the other figures of bench_papers.
struct Table {
    // The samples are made first, so that they are still there when the table prints.
    Table() { samples(); }
    // Runs when statics are destroyed. It reads just the samples, so it does not need the bank or
    // the office at that point.
    ~Table()
    {
        auto m = [](const char* k) { return median(samples()[k]); };
        // Tested before m is used, because looking up a key adds an empty entry and the map would
        // no longer be empty.
        if (samples().empty())
            return;
        // Prints value, baseline and their ratio: 12 against 10 gives 1.20, and a baseline that
        // was not measured gives 0.00. The limit is printed as text and not tested.
        const auto row = [](const char* name, double v, double b, const char* limit) {
            std::printf("%-44s %10.1f %12.1f %8.2f  %s\n", name, v, b, b > 0 ? v / b : 0.0, limit);
        };
        std::printf("\n%-44s %10s %12s %8s  %s\n", "export figures (medians, ms)", "value", "baseline", "ratio",
                    "limit");
        const double base = m("makepaper50");
        row("export 100 mixed, per question", m("export100_mixed"), base, "< 1.25x MakePaper of 50, per question");
        row("export 100 separate, per question", m("export100_separate"), base, "< 1.25x MakePaper of 50, per question");
        // Set against the bank's own 100 questions instead of MakePaper, so the row shows the
        // effect of length alone.
        row("export 500 mixed, per question", m("export500_mixed"), m("export100_bank"),
            "< 1.2x export of the bank's first 100");
        // This row and the two after it set the same electronic paper against three baselines:
        // fetches into memory, fetches into files, and fetches into memory with a durable write.
        row("electronic paper of 100", m("epaper100"), m("fetch_loop"), "< 1000 ms and < 1.5x the fetches alone");
        row("electronic paper of 100, GetDoc's file fetches", m("epaper100"), m("file_fetch_loop"),
            "the windows' fetches, for comparison");
        row("electronic paper of 100, floor", m("epaper100"), m("fetch_write_loop"),
            "the fetches + its bytes written, synced, renamed");
        std::fflush(stdout);
    }
} g_table;

} // namespace
