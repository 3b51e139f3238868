// The projection document store on makeqvty's 200-question document (40 media files, about 100 MB):
// opening to the filled list (beside the same document without media), the password check (and against a tampered hash), fetching
// one question's two documents, storing one question, deleting 50 of the 200, a new document, and
// save-as beside `cp` plus fsync of the same file. Each figure carries the file's size.
#include "bench/BenchProgram.h"
#include "bench/MakeQvty.h"
#include "bench/SchemaCheck.h"
#include "core/password/Password.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/Paths.h"
#include "platform/os/PrivateTemp.h"
#include "projection/store/Document.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <unistd.h>

using namespace quor;

namespace {

// Times the projection document store and prints a closing summary of mean times beside their
// targets. main puts the program's folder in g_dir, tries to start the office and runs the
// registered benchmarks. They share the documents and the password hash that files() builds on its
// first call and keeps for the whole run, so g_dir and g_office must be set before that call. The
// timed ones hand their nanoseconds to finish(), which stores a mean in g_ms under a figure name.
// main looks the same names up for the summary, so a renamed figure must change in both places.
const QTemporaryDir* g_dir = nullptr;
bool g_office = false;
std::map<std::string, double> g_ms; // figure -> mean ms

struct Files {
    QString full, plain; // with and without media
    // BM_PasswordCheck verifies the same password text that files() hashes here, so the two
    // literals must change together. BM_NewDocument puts the hash in the new document's settings.
    QByteArray openHash;
};

Files& files()
{
    static Files f = [] {
        makeqvty::Docs docs;
        if (g_office) {
            docs = makeqvty::MakeDocs();
        } else {
            // Without the office the documents are plain runs of one letter: ten questions of
            // 30,000 bytes and ten answers of 12,000. For i = 2 the question is all 'c' with the
            // text 第3题, the answer all 'C' with 答案3.
            for (int i = 0; i < 10; ++i) {
                docs.questions.append({QByteArray(30000, char('a' + i)), QStringLiteral("第%1题").arg(i + 1)});
                docs.answers.append({QByteArray(12000, char('A' + i)), QStringLiteral("答案%1").arg(i + 1)});
            }
        }
        Files out;
        out.full = g_dir->filePath(QStringLiteral("full.QVTY"));
        out.plain = g_dir->filePath(QStringLiteral("plain.QVTY"));
        // The question count is left at its default, which has to be 200: openToList checks for
        // 200 rows and the deletion for 150 left.
        makeqvty::Options o;
        makeqvty::MakeDocument(out.full, docs, o);
        // The same options are used again with just the media turned off, so the pair shows what
        // media cost when opening.
        o.media = 0;
        makeqvty::MakeDocument(out.plain, docs, o);
        out.openHash = password::hash(QStringLiteral("密码pw"));
        return out;
    }();
    return f;
}

double fileMB(const QString& path)
{
    return double(QFileInfo(path).size()) / 1e6;
}

void finish(benchmark::State& state, const char* figure, qint64 ns, const QString& file, double targetMs)
{
    // The loop's total becomes mean milliseconds per iteration: 60,000,000 ns over 3 iterations
    // give 20 ms.
    const double ms = double(ns) / 1e6 / double(state.iterations());
    // Without a fixed iteration count the library may call a benchmark several times while it
    // looks for one. Each call overwrites the entry, so the last run's mean is the one main
    // prints.
    g_ms[figure] = ms;
    state.counters["file_MB"] = fileMB(file);
    // Shown for the reader; nothing here fails when it is exceeded. The password and save-as pairs
    // pass 0, and main prints a ratio for them instead.
    state.counters["target_ms"] = targetMs;
}

void openToList(benchmark::State& state, const QString& path, const char* figure)
{
    // The callers evaluate files() for the path before this timer starts, so making the documents
    // is not in the figure. Closing is, because doc is destroyed at the end of each pass.
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        qvty::Document doc;
        doc.openReadOnly(path);
        benchmark::DoNotOptimize(doc.readSettings());
        // The settings are read while the document is read-only and the list after it is writable,
        // so the figure holds both openings.
        doc.reopenWritable();
        const QList<qvty::ListRow> rows = doc.list();
        if (rows.size() != 200)
            state.SkipWithError("list is not 200 rows");
    }
    finish(state, figure, t.nsecsElapsed(), path, 30);
}

void BM_OpenToList(benchmark::State& state)
{
    openToList(state, files().full, "open");
}
BENCHMARK(BM_OpenToList)->Unit(benchmark::kMillisecond);

void BM_OpenToListNoMedia(benchmark::State& state)
{
    openToList(state, files().plain, "open_nomedia");
}
BENCHMARK(BM_OpenToListNoMedia)->Unit(benchmark::kMillisecond);

void BM_SchemaCheck(benchmark::State& state)
{
    for (auto _ : state)
        bench::printSchemaCheck(files().full, "document");
}
// One iteration, so the report is printed once.
BENCHMARK(BM_SchemaCheck)->Iterations(1);

void BM_PasswordCheck(benchmark::State& state)
{
    const QByteArray hash = files().openHash;
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        if (!password::verify(hash, QStringLiteral("密码pw")))
            state.SkipWithError("password not verified");
    finish(state, "password", t.nsecsElapsed(), files().full, 0);
}
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same check against a hash whose file raised its costs (time 100000, memory 1 GiB): refused
// without being computed, so a tampered file cannot freeze the program.
void BM_PasswordCheckTampered(benchmark::State& state)
{
    // A copy of the shared hash: the edit below must not reach files().openHash, which other
    // benchmarks still use.
    QByteArray hash = files().openHash;
    const qsizetype costs = hash.indexOf("$m=");
    // The search starts one past costs because costs itself points at a '$'. In
    // "...$m=65536,t=3,p=1$salt..." the span from costs up to salt is "$m=65536,t=3,p=1"; it is
    // replaced whole and the '$' before the salt stays.
    const qsizetype salt = hash.indexOf("$", costs + 1);
    hash.replace(costs, salt - costs, "$m=1048576,t=100000,p=1");
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        if (password::verify(hash, QStringLiteral("密码pw")))
            state.SkipWithError("tampered hash verified");
    finish(state, "password_tampered", t.nsecsElapsed(), files().full, 0);
}
BENCHMARK(BM_PasswordCheckTampered)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FetchQuestionDocs(benchmark::State& state)
{
    // Opening the document and looking up the id happen once, before the timer, so the figure is
    // about fetching alone.
    qvty::Document doc;
    doc.openReadOnly(files().full);
    doc.reopenWritable();
    const qint64 id = doc.idOfXh(77);
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        const QString q = os::tempFilePath(QStringLiteral("doc")), a = os::tempFilePath(QStringLiteral("doc"));
        if (!doc.blobToFile(id, qvty::Blob::Question, q) || !doc.blobToFile(id, qvty::Blob::Answer, a))
            state.SkipWithError("no document");
        state.PauseTiming();
        // Each pass writes two new temporary files; removing them keeps them from piling up over
        // many iterations.
        QFile::remove(q);
        QFile::remove(a);
        state.ResumeTiming();
    }
    finish(state, "fetch", t.nsecsElapsed(), files().full, 3);
}
BENCHMARK(BM_FetchQuestionDocs)->Unit(benchmark::kMicrosecond);

void BM_StoreQuestion(benchmark::State& state)
{
    // This writes into the shared full.QVTY, which later benchmarks open or copy. It updates a row
    // and adds none, so their checks on the row count still hold.
    qvty::Document doc;
    doc.openReadOnly(files().full);
    doc.reopenWritable();
    const qint64 id = doc.idOfXh(120);
    qvty::QuestionFields f;
    // Question 3's document is read before the timer starts; each pass then writes these same
    // fields to question 120.
    f.tmbin = doc.blob(doc.idOfXh(3), qvty::Blob::Question);
    f.tmwb = QStringLiteral("改过的题目");
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        doc.updateQuestion(id, f);
    finish(state, "store", t.nsecsElapsed(), files().full, 20);
}
BENCHMARK(BM_StoreQuestion)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_Delete50Of200(benchmark::State& state)
{
    const QString work = g_dir->filePath(QStringLiteral("work.QVTY"));
    qint64 ns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a fresh copy with all 200 questions, and QFile::copy does not overwrite
        // an existing file, so the last pass's copy goes first.
        QFile::remove(work);
        QFile::copy(files().full, work);
        qvty::Document doc;
        doc.openReadOnly(work);
        doc.reopenWritable();
        QList<qint64> ids;
        // Takes numbers 1, 5, 9 up to 197, which makes 50 spread over the whole document. The ids
        // are collected before the deletion, while these numbers still point at the intended
        // questions.
        for (int xh = 1; xh <= 200; xh += 4)
            ids << doc.idOfXh(xh);
        QElapsedTimer t;
        t.start();
        state.ResumeTiming();
        doc.deleteQuestions(ids);
        // Added up before the count is checked, so ns holds the deletions alone and not the
        // copying, opening or checking.
        ns += t.nsecsElapsed();
        if (doc.questionCount() != 150)
            state.SkipWithError("not 150 left");
    }
    finish(state, "delete50", ns, files().full, 500);
}
BENCHMARK(BM_Delete50Of200)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NewDocument(benchmark::State& state)
{
    const QString target = g_dir->filePath(QStringLiteral("new.QVTY"));
    qvty::SettingsRecord r;
    r.openHash = files().openHash;
    // The two parts are joined without a separator, so one of them has to bring the slash.
    const QString tpl = os::appDir() + qvty::kTemplateFile;
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        qvty::createDocument(target, qvty::recordForNewDocument(r, true), tpl, [] { return true; });
    finish(state, "new", t.nsecsElapsed(), target, 50);
}
BENCHMARK(BM_NewDocument)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SaveAs(benchmark::State& state)
{
    qvty::Document doc;
    // The source is opened once outside the timer; the figure is the saving alone, to the same
    // target each time.
    doc.openReadOnly(files().full);
    const QString target = g_dir->filePath(QStringLiteral("saved.QVTY"));
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        doc.saveAs(target);
    finish(state, "saveas", t.nsecsElapsed(), files().full, 0);
}
BENCHMARK(BM_SaveAs)->Unit(benchmark::kMillisecond)->Iterations(5);

// `cp` of the same file followed by fsync of the copy.
void BM_SaveAsBaselineCpFsync(benchmark::State& state)
{
    const QString target = g_dir->filePath(QStringLiteral("cp.QVTY"));
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        // QFile::copy fails if the target exists, so the previous copy has to go before each pass.
        QFile::remove(target);
        QFile::copy(files().full, target);
        QFile f(target);
        // Opened again only to get a descriptor for fsync, which waits until the copy's data has
        // reached the disk.
        f.open(QIODevice::ReadWrite);
        if (::fsync(f.handle()) != 0)
            state.SkipWithError("fsync failed");
    }
    finish(state, "cp_fsync", t.nsecsElapsed(), files().full, 0);
}
BENCHMARK(BM_SaveAsBaselineCpFsync)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    bench::Program program(argc, argv);
    g_dir = &program.dir();
    try {
        office::OfficeApp::instance().setHeadless(true);
        office::OfficeApp::instance().ensureRunning();
        // Set last, so it stays false if either call above throws, and files() then uses the
        // letter runs.
        g_office = true;
    } catch (const std::exception& e) {
        std::printf("office not available (%s): the documents hold stand-in bytes\n", e.what());
    }
    program.run();
    // Gives 0 for a figure that was not measured, for example when a filter left its benchmark
    // out. The ratios below test their divisor for that 0.
    auto fig = [](const char* k) { return g_ms.count(k) ? g_ms[k] : 0.0; };
    // The whole summary depends on the "open" figure; a run filtered to other benchmarks prints
    // just the library's own report.
    if (fig("open") > 0) {
        std::printf("\nfile %.1f MB (without media %.1f MB)\n", fileMB(files().full), fileMB(files().plain));
        std::printf("open to the filled list: %.2f ms (target < 30)   |   without media: %.2f ms; ratio %.2f (target <= 1.2)\n",
                    fig("open"), fig("open_nomedia"), fig("open_nomedia") > 0 ? fig("open") / fig("open_nomedia") : 0);
        std::printf("password check: %.1f ms   |   tampered hash (t=100000, m=1 GiB): %.4f ms; ratio %.1e (target <= 2)\n",
                    fig("password"), fig("password_tampered"),
                    fig("password") > 0 ? fig("password_tampered") / fig("password") : 0);
        std::printf("one question's two documents to files: %.2f ms (target < 3)\n", fig("fetch"));
        std::printf("storing one question: %.2f ms (target < 20)\n", fig("store"));
        std::printf("deleting 50 of 200 with renumbering: %.1f ms (target < 500)\n", fig("delete50"));
        std::printf("new document: %.1f ms (target < 50)\n", fig("new"));
        std::printf("save-as: %.0f ms   |   cp + fsync: %.0f ms; ratio %.2f (target <= 1.5)\n", fig("saveas"),
                    fig("cp_fsync"), fig("cp_fsync") > 0 ? fig("saveas") / fig("cp_fsync") : 0);
    }
    // quit is called only if the start above succeeded.
    if (g_office)
        office::OfficeApp::instance().quit();
    return 0;
}
