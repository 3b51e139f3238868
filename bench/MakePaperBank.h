#pragma once
// The paper that bench_makepaper generates, shared with the benchmarks that compare against it: a bank
// of 400 choice questions whose documents are real Word files (8 different ones), and a paper of n of
// them in big questions of ten; and the timing of "生成试卷" that they all use. Making the bank needs
// the office running.
#include "BenchProgram.h"
#include "ClosingMessage.h"
#include "bench/ProgramBank.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TypeKeys.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/ProgramState.h"
#include "core/windows/BankBoxes.h"
#include "core/windows/PaperInWindow.h"
#include "platform/db/Database.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "support/FixtureStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace quor::bench {

constexpr int kMakePaperQuestions = 400;
constexpr int kMakePaperVariants = 8;

// A choice question as teachers enter them: stem, four choices; its answer with an explanation.
inline QString makePaperQuestionText(int v)
{
    QStringList p;
    p << QStringLiteral("已知函数 f(x) = x² − %1x + 3，下列关于该函数的说法中，正确的是（　　）").arg(v + 2);
    for (const char* c : {"A", "B", "C", "D"})
        p << QStringLiteral("%1. 函数在区间 (%2, +∞) 上单调递增，最小值为 %3").arg(QLatin1String(c)).arg(v).arg(v + 1);
    return p.join(QLatin1Char('\r'));
}

inline QString makePaperAnswerText(int v)
{
    return QStringLiteral("B\r解析：配方得 f(x) = (x − %1)² + 2，对称轴为 x = %1，开口向上，所以在对称轴右侧单调递增。")
        .arg(v + 1);
}

// kMakePaperQuestions rows, each with a question and an answer document (kMakePaperVariants different
// Word files); every tenth answer is a plain text without a document. The bank is opened as the
// program's bank on construction and closed when the object goes.
class MakePaperBank {
public:
    // folder takes the Word files made on the way; it must exist.
    explicit MakePaperBank(const QString& folder)
    {
        file = std::make_unique<test::FixtureStoreBank>();
        if (!file->open())
            qFatal("bench bank does not open");
        OpenBank& bank = ProgramBank();
        QList<QByteArray> ti, da;
        for (int v = 0; v < kMakePaperVariants; ++v) {
            ti << wordFile(folder, makePaperQuestionText(v), QStringLiteral("ti%1.doc").arg(v));
            da << wordFile(folder, makePaperAnswerText(v), QStringLiteral("da%1.doc").arg(v));
        }
        {
            db::Transaction t(bank.DBCn);
            for (int i = 0; i < kMakePaperQuestions; ++i)
                bank.DBCn.execute(QStringLiteral("insert into timu (题型, 题目文本, 答案文本) values (?, ?, ?)"),
                                  {QStringLiteral("选择题"), makePaperQuestionText(i % kMakePaperVariants),
                                   i % 10 == 9 ? QStringLiteral("答案：B") : QString()});
            KeepTypeKeys(bank.DBCn, db::Query(QStringLiteral("1")));
            t.commit();
        }
        for (int i = 0; i < kMakePaperQuestions; ++i) {
            StoreDocBytes(ProgramBank(), StoreKind::Dat, i + 1, QStringLiteral("ti"), ti[i % kMakePaperVariants]);
            if (i % 10 != 9)
                StoreDocBytes(ProgramBank(), StoreKind::Dat, i + 1, QStringLiteral("da"), da[i % kMakePaperVariants]);
        }
        tiBytes = ti.first().size();
    }

    std::unique_ptr<test::FixtureStoreBank> file;
    qsizetype tiBytes = 0;

private:
    static QByteArray wordFile(const QString& folder, const QString& text, const QString& name)
    {
        office::WordDoc d = office::WordDoc::createHidden();
        d.setText(text);
        const QString path = QDir(folder).filePath(name);
        d.saveAsWord97(path);
        d.close();
        return test::fileBytes(path);
    }
};

// n questions spread over the bank, in big questions of ten, answers collected at the end (the
// default format).
inline Paper makePaperOf(int n)
{
    PaperItem e0;
    e0.name = QStringLiteral("期末测试卷");
    SJGSFromCode(DefaultPaperFormat, e0);
    e0.bigNo = qint16(n);
    Paper p{e0};
    for (int i = 0; i < n; ++i) {
        PaperItem e;
        const int big = i / 10 + 1;
        e.bigNo = qint16(big);
        e.seqText = ChineseNumerals[size_t(big)];
        e.name = QStringLiteral("选择题");
        e.note = QStringLiteral("（第%1组，每题5分）").arg(big);
        e.values[0] = qint64(i * 7 % kMakePaperQuestions + 1);
        p.push_back(e);
    }
    return p;
}

// One "生成试卷" of p as the windows run it: the milliseconds up to the closing message and the
// office messages on the way; the document is closed outside the benchmark's timing.
struct PaperRun {
    double ms = 0;
    quint64 messages = 0;
    QString message; // the closing message
    bool done() const { return message.startsWith(QStringLiteral("导出完毕!")); }
};

inline PaperRun makePaperTimed(benchmark::State& state, Paper p)
{
    ClosingMessage boxes;
    PaperRun r;
    const quint64 before = office::OfficeApp::messagesSent();
    QElapsedTimer t;
    t.start();
    office::WordDoc doc = MakePaperInWindow(ProgramBank(), p);
    r.ms = double(t.nsecsElapsed()) / 1e6;
    r.messages = office::OfficeApp::messagesSent() - before;
    r.message = boxes.last;
    state.PauseTiming();
    doc.close();
    state.ResumeTiming();
    return r;
}

// paper generated once an iteration; counters: questions, median_ms, ms_per_question (of the median).
inline void benchMakePaper(benchmark::State& state, const Paper& paper, bool office)
{
    if (!office) {
        state.SkipWithError("no office (it needs an X display: run under xvfb-run)");
        return;
    }
    if (paper.size() < 2) {
        state.SkipWithError("no paper to generate");
        return;
    }
    const int n = int(paper.size()) - 1;
    std::vector<double> ms;
    for (auto _ : state) {
        const PaperRun r = makePaperTimed(state, paper);
        ms.push_back(r.ms);
        if (!r.done()) {
            state.SkipWithError(r.message.toUtf8().constData());
            break;
        }
    }
    state.counters["questions"] = n;
    state.counters["median_ms"] = median(ms);
    state.counters["ms_per_question"] = median(ms) / n;
}

// Runs f with bench_makepaper's bank as the program's bank, for a benchmark that works on another
// bank: the bank at reopen is closed for the while and opened again after. False when it does not
// open again.
template <class F>
bool withMakePaperBank(const QString& reopen, F f)
{
    {
        QTemporaryDir files;
        MakePaperBank made(files.path());
        f();
    } // closes that bank
    OpenBank& bank = ProgramBank();
    bank.DBPath = reopen;
    bank.BankOpen = true;
    return OpenBankInBoxes(ProgramBank());
}

// The baseline row of a paper measured earlier in the run: bench_makepaper's own 50-question paper
// on its own bank, generated in this run, beside the per question time of that paper (`name`, 0 when
// it was not measured) and its ratio to this one's.
inline void benchMakePaperBaseline50(benchmark::State& state, bool office, const QString& reopen,
                                     const std::string& name, double perQuestion)
{
    if (!office) {
        state.SkipWithError("no office (it needs an X display: run under xvfb-run)");
        return;
    }
    if (!withMakePaperBank(reopen, [&] { benchMakePaper(state, makePaperOf(50), office); })) {
        state.SkipWithError("the benchmark's bank does not open again");
        return;
    }
    const double baseline = state.counters["ms_per_question"];
    if (baseline > 0 && perQuestion > 0) {
        state.counters[name + "_ms_per_question"] = perQuestion;
        state.counters[name + "_over_baseline"] = perQuestion / baseline;
        state.counters["target_ratio"] = 1.10;
    }
}

} // namespace quor::bench
