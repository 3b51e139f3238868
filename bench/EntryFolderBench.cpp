// "全部导入" of the paper-folder import window: a folder of 50 generated papers of about 4 pages, each
// with its answer file, stored into a new bank; beside it, in the same run, the office's insertFile and
// text of the same 100 files alone (what the store cannot do without), and the listing of the folder.
// Linked into bench_entry; run by hand under X with the office:
//   xvfb-run -a -s "-screen 0 1600x1000x24" bench_entry --benchmark_filter=Folder
#include "bench/ProgramBank.h"
#include "bench/SamplePapers.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TypeKeys.h"
#include "entry/FormLuRuShiJuan.h"
#include "entry/FormLuRuShiJuanGrid.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kFolderPapers = 50;
constexpr int kPaperQuestions = 12; // about 4 pages
constexpr int kAnswerQuestions = 3;

// The folder, made once: one generated paper and one answer file, copied under 50 titles.
struct PaperFolder {
    QTemporaryDir dir;
    QStringList files;
    bool ok = false;
    PaperFolder()
    {
        using quor::bench::AnswerLayout;
        const QString paper = dir.filePath(QStringLiteral("source.paper"));
        const QString answer = dir.filePath(QStringLiteral("source.answer"));
        try {
            quor::bench::writeSamplePaper(paper, kPaperQuestions, AnswerLayout::AfterEachQuestion);
            quor::bench::writeSamplePaper(answer, kAnswerQuestions, AnswerLayout::AnswerSection);
        } catch (const std::exception& e) {
            std::printf("sample papers not made: %s\n", e.what());
            return;
        }
        const QString folder = dir.filePath(QStringLiteral("papers"));
        QDir().mkpath(folder);
        for (int i = 1; i <= kFolderPapers; ++i) {
            const QString title = QStringLiteral("%1/2023年北京海淀区高三第一学期期末考试%2").arg(folder).arg(i, 2, 10, QLatin1Char('0'));
            QFile::copy(paper, title + QStringLiteral(".doc"));
            QFile::copy(answer, title + QStringLiteral("答案.doc"));
            files << title + QStringLiteral(".doc") << title + QStringLiteral("答案.doc");
        }
        ok = true;
    }
    QString folder() const { return dir.filePath(QStringLiteral("papers")); }
};

PaperFolder& paperFolder()
{
    static PaperFolder f;
    return f;
}

void BM_FolderImportAll(benchmark::State& state)
{
    using namespace quor;
    PaperFolder& f = paperFolder();
    if (!f.ok) {
        state.SkipWithError("no sample papers (is the office running?)");
        return;
    }
    double importMs = 0, aloneMs = 0, listMs = 0;
    int runs = 0;
    for (auto _ : state) {
        test::FreshBank fresh;
        OpenBank& bank = fresh.bank;
        if (!fresh.open()) {
            state.SkipWithError("bank not opened");
            return;
        }
        bank.FieldNames = TimuFields(bank.DBCn);
        entry::FormLuRuShiJuan window(bench::ProgramBank());

        QElapsedTimer t;
        t.start();
        window.listF(f.folder());
        listMs += double(t.nsecsElapsed()) / 1e6;

        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        t.restart();
        window.Command4_Click();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        importMs += ms;
        state.SetIterationTime(ms / 1000);
        const qint64 stored = bank.DBCn.scalar(QStringLiteral("select count(*) from sjk")).toLongLong();
        if (stored != kFolderPapers || boxes.shown().size() != 1) {
            state.SkipWithError("not every paper was stored");
            return;
        }

        // The same 100 files through the office alone, into the same work document.
        t.restart();
        for (const QString& file : std::as_const(f.files)) {
            window.DocLRSJ.insertFile(file);
            benchmark::DoNotOptimize(window.DocLRSJ.text());
        }
        aloneMs += double(t.nsecsElapsed()) / 1e6;
        window.DocLRSJ.close();
        ++runs;
    }
    importMs /= runs;
    aloneMs /= runs;
    listMs /= runs;
    state.counters["per_paper_ms"] = importMs / kFolderPapers;
    state.counters["alone_ms"] = aloneMs;
    state.counters["ratio"] = importMs / aloneMs;
    state.counters["listing_ms"] = listMs;
    std::printf("\n全部导入, %d papers of %d questions with answers: %.0f ms (target < 20000 ms), %.1f ms per paper\n"
                "  insertFile + text of the same %d files alone: %.0f ms; import / alone = %.2f\n"
                "  listing the folder: %.1f ms (target < 100 ms)\n",
                kFolderPapers, kPaperQuestions, importMs, importMs / kFolderPapers, int(f.files.size()), aloneMs,
                importMs / aloneMs, listMs);
}
BENCHMARK(BM_FolderImportAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
