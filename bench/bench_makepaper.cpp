// Generating a paper in the office: 50 questions with their answers collected at the end, drawn
// from a bank of 400 questions whose documents are real Word files, printed beside the bare cost of
// appending the same files to one document; and a paper of one question, the wait until the user
// sees a first question.
// Run by hand under X: xvfb-run -a bench_makepaper --benchmark_counters_tabular=true
#include "BenchProgram.h"
#include "MakePaperBank.h"
#include "bench/ProgramBank.h"
#include "core/bank/ContentDocs.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quor;
using bench::ProgramBank;
using office::WordDoc;

namespace {

const QTemporaryDir* g_dir = nullptr;

bench::MakePaperBank& paperBank()
{
    static bench::MakePaperBank b(g_dir->path());
    return b;
}

using bench::makePaperOf;
constexpr int kQuestions = bench::kMakePaperQuestions;

void runPaper(benchmark::State& state, int n)
{
    const bench::MakePaperBank& bank = paperBank();
    const Paper p = makePaperOf(n);
    double ms = 0;
    quint64 messages = 0;
    for (auto _ : state) {
        const bench::PaperRun r = bench::makePaperTimed(state, p);
        ms += r.ms;
        messages += r.messages;
        if (!r.done())
            state.SkipWithError(r.message.toUtf8().constData());
    }
    state.counters["questions"] = n;
    state.counters["bank_questions"] = kQuestions;
    state.counters["ti_doc_bytes"] = double(bank.tiBytes);
    state.counters["ms_per_question"] = ms / double(state.iterations()) / n;
    state.counters["office_messages_per_question"] = double(messages) / double(state.iterations()) / n;
}

void BM_MakePaper50AnswersAtEnd(benchmark::State& state) { runPaper(state, 50); }
BENCHMARK(BM_MakePaper50AnswersAtEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bare cost beside it: the same questions' files (question, then answer document where there is one)
// appended to one hidden document, nothing else.
void BM_InsertSameFilesBare(benchmark::State& state)
{
    paperBank();
    const int n = 50;
    const Paper p = makePaperOf(n);
    QStringList files;
    const QString folder = g_dir->filePath(QStringLiteral("bare"));
    QDir().mkpath(folder);
    for (int i = 1; i <= n; ++i) {
        DocFetch f;
        if (!GetDocInBox(ProgramBank(), f, p[size_t(i)].values[0].toLongLong(), QStringLiteral("tmp")))
            state.SkipWithError("fetch failed");
        for (const QString& from : {f.tiFile, f.daFile}) {
            if (from.isEmpty())
                continue;
            const QString to = folder + QStringLiteral("/%1.doc").arg(files.size());
            QFile::remove(to);
            QFile::copy(from, to);
            files << to;
        }
    }
    qint64 ns = 0;
    quint64 messages = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const quint64 before = office::OfficeApp::messagesSent();
        WordDoc doc = WordDoc::createHidden();
        for (const QString& f : files)
            doc.appendFile(f);
        ns += t.nsecsElapsed();
        messages += office::OfficeApp::messagesSent() - before;
        state.PauseTiming();
        doc.close();
        state.ResumeTiming();
    }
    state.counters["questions"] = n;
    state.counters["files"] = double(files.size());
    state.counters["ms_per_question"] = double(ns) / 1e6 / double(state.iterations()) / n;
    state.counters["office_messages_per_question"] = double(messages) / double(state.iterations()) / n;
}
BENCHMARK(BM_InsertSameFilesBare)->Unit(benchmark::kMillisecond)->Iterations(3);

// Everything a paper costs before the user sees its first question.
void BM_MakePaperFirstQuestion(benchmark::State& state) { runPaper(state, 1); }
BENCHMARK(BM_MakePaperFirstQuestion)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    bench::Program program(argc, argv, {bench::ProgramNeeds::Office::Yes});
    if (!program.office())
        return 1;
    g_dir = &program.dir();
    return program.run();
}
