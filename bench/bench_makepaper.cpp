// Generating a paper in the office: 50 questions with their answers collected at the end, drawn
// from a bank of 400 questions whose documents are real Word files, printed beside the bare cost of
// appending the same files to one document; and a paper of one question, the wait until the user
// sees a first question.
// Run by hand under X: xvfb-run -a bench_makepaper --benchmark_counters_tabular=true
#include "ClosingMessage.h"
#include "core/bank/BankState.h"
#include "core/windows/BankBoxes.h"
#include "core/bank/ContentDocs.h"
#include "core/windows/PaperInWindow.h"
#include "core/bank/ProgramState.h"
#include "platform/db/Database.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace quor;
using office::WordDoc;

namespace {

constexpr int kQuestions = 400;
constexpr int kVariants = 8;

QTemporaryDir* g_dir = nullptr;

// A choice question as teachers enter them: stem, four choices; its answer with an explanation.
QString questionText(int v)
{
    QStringList p;
    p << QStringLiteral("已知函数 f(x) = x² − %1x + 3，下列关于该函数的说法中，正确的是（　　）").arg(v + 2);
    for (const char* c : {"A", "B", "C", "D"})
        p << QStringLiteral("%1. 函数在区间 (%2, +∞) 上单调递增，最小值为 %3").arg(QLatin1String(c)).arg(v).arg(v + 1);
    return p.join(QLatin1Char('\r'));
}

QString answerText(int v)
{
    return QStringLiteral("B\r解析：配方得 f(x) = (x − %1)² + 2，对称轴为 x = %1，开口向上，所以在对称轴右侧单调递增。")
        .arg(v + 1);
}

QByteArray wordFile(const QString& text, const QString& name)
{
    WordDoc d = WordDoc::createHidden();
    d.setText(text);
    const QString path = g_dir->filePath(name);
    d.saveAsWord97(path);
    d.close();
    return test::fileBytes(path);
}

// kQuestions rows, each with a question and an answer document (kVariants different Word files);
// every tenth answer is a plain text without a document.
class PaperBank {
public:
    PaperBank()
    {
        bank = std::make_unique<test::FixtureStoreBank>();
        if (!bank->open())
            qFatal("bench bank does not open");
        QList<QByteArray> ti, da;
        for (int v = 0; v < kVariants; ++v) {
            ti << wordFile(questionText(v), QStringLiteral("ti%1.doc").arg(v));
            da << wordFile(answerText(v), QStringLiteral("da%1.doc").arg(v));
        }
        {
            db::Transaction t(DBCn);
            for (int i = 0; i < kQuestions; ++i)
                DBCn.execute(QStringLiteral("insert into timu (题型, 题目文本, 答案文本) values (?, ?, ?)"),
                             {QStringLiteral("选择题"), questionText(i % kVariants),
                              i % 10 == 9 ? QStringLiteral("答案：B") : QString()});
            t.commit();
        }
        for (int i = 0; i < kQuestions; ++i) {
            StoreDocBytes(StoreKind::Dat, i + 1, QStringLiteral("ti"), ti[i % kVariants]);
            if (i % 10 != 9)
                StoreDocBytes(StoreKind::Dat, i + 1, QStringLiteral("da"), da[i % kVariants]);
        }
        tiBytes = ti.first().size();
    }
    std::unique_ptr<test::FixtureStoreBank> bank;
    qsizetype tiBytes = 0;
};

PaperBank& paperBank()
{
    static PaperBank b;
    return b;
}

// n questions spread over the bank, in big questions of ten.
Paper paperOf(int n)
{
    PaperItem e0;
    e0.name = QStringLiteral("期末测试卷");
    SJGSFromCode(DefaultPaperFormat, e0);
    e0.bigNo = qint16(n);
    Paper p{e0};
    for (int i = 0; i < n; ++i) {
        PaperItem e;
        const int big = i / 10 + 1;
        e.seqText = ChineseNumerals[size_t(big)];
        e.name = QStringLiteral("选择题");
        e.note = QStringLiteral("（第%1组，每题5分）").arg(big);
        e.values[0] = qint64(i * 7 % kQuestions + 1);
        p.push_back(e);
    }
    return p;
}

using bench::ClosingMessage;

void runPaper(benchmark::State& state, int n)
{
    const PaperBank& bank = paperBank();
    Paper p = paperOf(n);
    ClosingMessage boxes;
    qint64 ns = 0;
    quint64 messages = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const quint64 before = office::OfficeApp::messagesSent();
        WordDoc doc = MakePaperInWindow(p);
        ns += t.nsecsElapsed();
        messages += office::OfficeApp::messagesSent() - before;
        if (!boxes.last.startsWith(QStringLiteral("导出完毕!")))
            state.SkipWithError(boxes.last.toUtf8().constData());
        state.PauseTiming();
        doc.close();
        state.ResumeTiming();
    }
    state.counters["questions"] = n;
    state.counters["bank_questions"] = kQuestions;
    state.counters["ti_doc_bytes"] = double(bank.tiBytes);
    state.counters["ms_per_question"] = double(ns) / 1e6 / double(state.iterations()) / n;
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
    const Paper p = paperOf(n);
    QStringList files;
    const QString folder = g_dir->filePath(QStringLiteral("bare"));
    QDir().mkpath(folder);
    for (int i = 1; i <= n; ++i) {
        DocFetch f;
        if (!GetDocInBox(f, p[size_t(i)].values[0].toLongLong(), QStringLiteral("tmp")))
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
    QTemporaryDir dir;
    g_dir = &dir;
    qputenv("QUOR_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    QApplication app(argc, argv);
    InitProgramPaths();
    office::OfficeApp::instance().ensureRunning();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    office::OfficeApp::instance().quit();
    return 0;
}
