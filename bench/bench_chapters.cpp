// Figures of the bank settings window on the 100,000-question bank of makebank (a copy of its database;
// the bank itself is never changed): the chapter workbooks through the office, each beside the office's
// bare block write or read of the same cells, and deleting and counting the use of 10,000 questions,
// beside a bare delete of the same ids. Medians of the repetitions; the table at the end puts each
// figure beside its baseline.
#include "BenchBank.h"
#include "BenchProgram.h"
#include "bench/ProgramBank.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlTiMu.h"
#include "maintenance/ChapterWorkbooks.h"
#include "maintenance/QuestionRemoval.h"
#include "platform/db/Database.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/SheetDoc.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace quor {
namespace {

using bench::ProgramBank;

// Shared size of the added chapters, the workbooks and the id list. The SQL in prepare() has 10000
// written out and the labels in printFigures() are fixed text, so a change here has to be made
// there too.
constexpr int kRows = 10000;

// The fixture that prepare() fills once and the benchmarks read through S. Its folder holds both
// bank copies and the workbooks, and QTemporaryDir removes that folder on destruction, so main()
// closes the database and quits the office before it deletes S.
struct Setup {
    QTemporaryDir dir;
    QString bank;     // the working copy, opened as DBCn
    QString pristine; // the prepared copy the delete runs start from
    QList<QVariantList> exportRows;
    QString addBook;    // 10,000 rows A..C
    QString changeBook; // 10,000 rows old → new
    QString backBook;   // and back
    QList<qint64> ids;  // 10,000 scattered question numbers
};
Setup* S = nullptr;
// Filled by record() and read by median(). One iteration and three repetitions leave three values
// under a key; "usage" gets five. Nothing checks the keys, so a benchmark and printFigures() must
// spell them alike.
std::map<std::string, std::vector<double>> samples; // milliseconds per run

void record(const char* key, double ms)
{
    samples[key].push_back(ms);
}

// Sorts a copy, so the samples keep their run order. 5, 9, 7 become 5, 7, 9 and index 3 / 2 = 1
// gives 7; an even count gives the upper of the two middle values. A key without samples gives 0,
// which printFigures() treats as no baseline.
double median(const char* key)
{
    std::vector<double> v = samples[key];
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// This thread's processor time: the database half's own work, whatever else the machine runs.
double threadCpuMs()
{
    // 2 s and 500,000,000 ns give 2500 ms. A reading has meaning only as the difference from an
    // earlier one on the same thread.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Goes through the office, so main() has to start the office before it calls prepare(). Needs S
// and its folder to exist.
QString writeBook(const QString& name, const QList<QVariantList>& rows)
{
    const QString path = S->dir.filePath(name);
    office::SheetDoc book = office::SheetDoc::create(false);
    book.setCells(1, 1, 1, rows);
    book.saveAs(path);
    book.close();
    return path;
}

bool prepare()
{
    OpenBank& bank = ProgramBank();
    S = new Setup;
    const QString source = bench::bankPath();
    if (!QFileInfo::exists(source)) {
        std::fprintf(stderr, "no bench bank at %s: make it with makebank first\n", qPrintable(source));
        return false;
    }
    S->bank = S->dir.filePath(QStringLiteral("bank.TDB"));
    S->pristine = S->dir.filePath(QStringLiteral("pristine.TDB"));
    QFile::copy(source, S->bank);
    bank.DBCn.open(S->bank);
    // 10,000 more chapters, half of the questions filed under them (5 each), and paper and slide rows.
    {
        // One transaction holds the 35,000 inserts and the update; a commit for each statement
        // would make the preparation far slower.
        db::Transaction t(bank.DBCn);
        for (int i = 0; i < kRows; ++i)
            bank.DBCn.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节) values ('批量版', ?, '节')"),
                              {QStringLiteral("批量章%1").arg(i)});
        // Question 12346 goes to chapter 批量章2346. Even ids leave even remainders, so only the
        // even-numbered chapters of the 10,000 receive questions.
        bank.DBCn.execute(QStringLiteral("update timu set 教材版本='批量版', 章='批量章' || (库编号 % 10000), 节='节' "
                                         "where 库编号 % 2 = 0"));
        // The fixed seed gives the same draws on each run over a bank with the same highest id.
        // bounded(max) yields 0 to max - 1, hence the added 1.
        QRandomGenerator rng(19);
        const qint64 max = bank.DBCn.scalar(QStringLiteral("select max(库编号) from timu")).toLongLong();
        for (int i = 0; i < 20000; ++i)
            bank.DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号) values ('卷', ?)"),
                              {1 + qint64(rng.bounded(max))});
        for (int i = 0; i < 5000; ++i)
            bank.DBCn.execute(QStringLiteral("insert into 投影片 (幻灯片名, 库编号) values ('片', ?)"),
                              {1 + qint64(rng.bounded(max))});
        // Repeated draws are dropped, so S->ids ends with 10,000 distinct numbers in random order.
        // They come from the range 1 to max and are not looked up in timu. The loop can end only
        // if max is at least kRows.
        QSet<qint64> taken;
        while (S->ids.size() < kRows) {
            const qint64 id = 1 + qint64(rng.bounded(max));
            if (!taken.contains(id)) {
                taken.insert(id);
                S->ids << id;
            }
        }
        t.commit();
    }
    // The connection is closed while the file is copied, so pristine holds the committed
    // preparation and no benchmark's changes.
    bank.DBCn.close();
    QFile::copy(S->bank, S->pristine);
    bank.DBCn.open(S->bank);
    // Read after the new chapters went in, so the bare write gets the same cells as the export.
    S->exportRows = ChapterExportRows(ProgramBank());
    QList<QVariantList> add, change, back;
    for (int i = 0; i < kRows; ++i) {
        const QString c = QStringLiteral("批量章%1").arg(i);
        add.append({QStringLiteral("新增版"), c, QStringLiteral("节")});
        // Columns A..C name the old place and D..F the new one. The back workbook swaps the
        // halves, so applying it after this one restores the names.
        change.append({QStringLiteral("批量版"), c, QStringLiteral("节"), QStringLiteral("改后版"), c, QStringLiteral("节")});
        back.append({QStringLiteral("改后版"), c, QStringLiteral("节"), QStringLiteral("批量版"), c, QStringLiteral("节")});
    }
    S->addBook = writeBook(QStringLiteral("add.xlsx"), add);
    S->changeBook = writeBook(QStringLiteral("change.xlsx"), change);
    S->backBook = writeBook(QStringLiteral("back.xlsx"), back);
    return true;
}

// Reading the chapters from the bank is inside the timed span, while the bare write starts from
// rows already in memory. The ratio therefore shows the cost of the query together with that of
// ExportChapters().
void BM_Export(benchmark::State& state, const char* ext)
{
    const QString path = S->dir.filePath(QStringLiteral("export.") + QLatin1String(ext));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ExportChapters(path, ChapterExportRows(ProgramBank()));
        // Index 3 is the second x in "xlsx" but the closing zero of "xls", so it tells the two
        // formats apart.
        record(ext[3] ? "export_xlsx" : "export_xls", t.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = double(S->exportRows.size());
}
BENCHMARK_CAPTURE(BM_Export, xlsx, "xlsx")->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, xls, "xls")->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_BareSheetWrite(benchmark::State& state, const char* ext)
{
    const QString path = S->dir.filePath(QStringLiteral("bare.") + QLatin1String(ext));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        office::SheetDoc book = office::SheetDoc::create(false);
        book.setCells(1, 1, 1, S->exportRows);
        book.saveAs(path);
        book.close();
        record(ext[3] ? "bare_write_xlsx" : "bare_write_xls", t.nsecsElapsed() / 1e6);
    }
}
BENCHMARK_CAPTURE(BM_BareSheetWrite, xlsx, "xlsx")->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSheetWrite, xls, "xls")->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The batch add as its button runs it, less the dialog: open hidden, read, close, one transaction.
void BM_BatchAdd(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        office::SheetDoc book = office::SheetDoc::open(S->addBook, false);
        const QList<QStringList> rows = ReadChapterRows(book, 3);
        book.close();
        BatchAddChapters(ProgramBank(), rows);
        record("batch_add", t.nsecsElapsed() / 1e6);
        // The added rows are removed after the sample is recorded and with the benchmark clock
        // paused. The next repetition then adds the same rows to the same table again instead of
        // meeting them there.
        state.PauseTiming();
        ProgramBank().DBCn.execute(QStringLiteral("delete from 章节 where 教材版本='新增版'"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BatchAdd)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The column count also picks the workbook: 3 reads the one for the batch add, 6 the one for the
// batch change, so each ratio compares reads of the same file.
void BM_BareSheetRead(benchmark::State& state, int columns)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        office::SheetDoc book = office::SheetDoc::open(columns == 3 ? S->addBook : S->changeBook, false);
        benchmark::DoNotOptimize(book.cells(1, 1, 1, kRows + 1, columns));
        book.close();
        record(columns == 3 ? "bare_read3" : "bare_read6", t.nsecsElapsed() / 1e6);
    }
}
BENCHMARK_CAPTURE(BM_BareSheetRead, abc, 3)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSheetRead, abcdef, 6)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// 10,000 places changed on the 100,000-question bank (50,000 questions move); runs alternate there and back.
// As the button runs it, less the dialogs: read, check and count, change.
void BM_BatchChange(benchmark::State& state)
{
    // Static, because each repetition calls the function anew. Runs 0 and 2 apply changeBook and
    // run 1 applies backBook, so each run finds the names its workbook expects. An odd number of
    // runs leaves the bank on 改后版.
    static int run = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        office::SheetDoc book = office::SheetDoc::open(run++ % 2 ? S->backBook : S->changeBook, false);
        const QList<QStringList> rows = ReadChapterRows(book, 6);
        book.close();
        // Started once the workbook is closed. "batch_change_plan" is taken midway on this clock,
        // so "batch_change_db" contains it, and "batch_change" contains both as well as the read.
        QElapsedTimer db;
        db.start();
        const double cpu = threadCpuMs();
        const BatchChangePlan plan = PlanBatchChange(ProgramBank(), rows);
        record("batch_change_plan", db.nsecsElapsed() / 1e6);
        state.counters["questions"] = plan.questions;
        BatchChangeChapters(ProgramBank(), rows);
        record("batch_change_db", db.nsecsElapsed() / 1e6);
        record("batch_change_db_cpu", threadCpuMs() - cpu);
        record("batch_change", t.nsecsElapsed() / 1e6);
    }
}
BENCHMARK(BM_BatchChange)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Puts the prepared bank back and leaves DBCn open on it. The old file must go first, since
// QFile::copy() does not overwrite an existing one, and the connection is closed before its file
// is replaced.
void freshBank()
{
    OpenBank& bank = ProgramBank();
    bank.DBCn.close();
    QFile::remove(S->bank);
    QFile::copy(S->pristine, S->bank);
    bank.DBCn.open(S->bank);
}

void BM_DeleteQuestions(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each repetition needs the questions back, or the second one would look for ids already
        // deleted. The file copy stays outside both clocks.
        freshBank();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const int n = DeleteQuestionSet(ProgramBank(), QuestionIdsCondition(S->ids));
        record("delete", t.nsecsElapsed() / 1e6);
        state.counters["deleted"] = n;
    }
}
BENCHMARK(BM_DeleteQuestions)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_BareDelete(benchmark::State& state)
{
    OpenBank& bank = ProgramBank();
    // One placeholder for each id, giving "?,?,?" for three. The statement and its values are
    // built once before the loop, so the baseline times the transaction alone.
    QStringList marks(S->ids.size(), QStringLiteral("?"));
    const QString sql = QStringLiteral("delete from timu where 库编号 in (") + marks.join(u',') + u')';
    QVariantList values;
    for (qint64 id : S->ids)
        values << id;
    for (auto _ : state) {
        state.PauseTiming();
        freshBank();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        db::Transaction tr(bank.DBCn);
        bank.DBCn.execute(sql, values);
        // The commit belongs to the timed span, so the baseline includes the cost of making the
        // delete permanent.
        tr.commit();
        record("bare_delete", t.nsecsElapsed() / 1e6);
    }
}
BENCHMARK(BM_BareDelete)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_UsageCount(benchmark::State& state)
{
    // The delete benchmarks leave S->bank without these questions, so the count starts from the
    // prepared bank. The restore runs before the timer starts.
    freshBank();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(QuestionsInUse(ProgramBank(), QuestionIdsCondition(S->ids)));
        record("usage", t.nsecsElapsed() / 1e6);
    }
}
BENCHMARK(BM_UsageCount)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void printFigures()
{
    std::printf("\n%-46s %10s %12s %8s  %s\n", "figure (median ms)", "value", "baseline", "ratio", "target");
    auto row = [](const char* name, double v, double b, const char* target) {
        // 900 ms over a baseline of 600 ms prints 1.50. A baseline of 0 prints dashes, both for
        // rows without one and for a baseline with no samples, which also avoids dividing by zero.
        // The target is printed only; nothing compares the value with it.
        if (b > 0)
            std::printf("%-46s %10.1f %12.1f %8.2f  %s\n", name, v, b, v / b, target);
        else
            std::printf("%-46s %10.1f %12s %8s  %s\n", name, v, "-", "-", target);
    };
    // The count in the label is fixed text. The number of rows really exported is in the "rows"
    // counter of BM_Export.
    row("export 10,288 chapters .xlsx / bare write", median("export_xlsx"), median("bare_write_xlsx"), "< 3 s, < 1.5x");
    row("export 10,288 chapters .xls / bare write", median("export_xls"), median("bare_write_xls"), "< 3 s, < 1.5x");
    row("batch add 10,000 rows / bare read", median("batch_add"), median("bare_read3"), "< 3 s, < 1.5x");
    row("batch change 10,000 rows, 100k bank / bare read", median("batch_change"), median("bare_read6"), "< 5 s, < 1.5x");
    row("  of which the database half (50,000 questions)", median("batch_change_db"), 0, "-");
    row("  of which the check and count", median("batch_change_plan"), 0, "-");
    row("  the database half's processor time", median("batch_change_db_cpu"), 0, "-");
    row("delete 10,000 questions / bare delete", median("delete"), median("bare_delete"), "< 1.5 s, < 1.3x");
    row("usage of 10,000 ids (20,000 + 5,000 rows)", median("usage"), 0, "< 100 ms");
}

} // namespace
} // namespace quor

int main(int argc, char** argv)
{
    quor::bench::Program program(argc, argv);
    // Set before ensureRunning(), so that the mode is known when the office starts. prepare()
    // needs the office for its three workbooks.
    quor::office::OfficeApp::instance().setHeadless(true);
    quor::office::OfficeApp::instance().ensureRunning();
    if (!quor::prepare())
        return 1;
    program.run();
    quor::printFigures();
    quor::bench::ProgramBank().DBCn.close();
    quor::office::OfficeApp::instance().quit();
    delete quor::S;
    return 0;
}
