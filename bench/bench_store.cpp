// The content store: opening a bank of 100,000 questions, fetching a 50 KB question document into a
// temporary file and storing one. Fetch and store are each shown next to a plain copy of the same
// bytes (counter "plain_us") and their ratio to it; the store, which syncs, beside a copy that syncs
// too (a new file written and fdatasync'ed: what `cp` and `sync` of the bytes cost), and a store
// inside a batch of 100 beside it; a saved edit (row and document) beside the same without its note.
#include "bench/ProgramBank.h"
#include "core/bank/BankOpening.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/ContentStore.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TypeKeys.h"
#include "core/windows/BankBoxes.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace quor;
using bench::ProgramBank;

namespace {

constexpr int kQuestions = 100'000;
constexpr int kDocBytes = 50 * 1024;

// A bank of kQuestions rows, each with a small question document in dat1.bin and its record in
// dat.cdx, written in bulk as question entry would leave them; made once per run.
class BigBank {
public:
    BigBank()
    {
        fresh = std::make_unique<test::FreshBank>();
        OpenBank& bank = fresh->bank;
        if (!fresh->open())
            qFatal("bench bank does not open");
        {
            db::Transaction t(bank.DBCn);
            for (int i = 0; i < kQuestions; ++i)
                bank.DBCn.execute(QStringLiteral("insert into timu (题型, 题目文本, 答案文本) values (?, ?, ?)"),
                                  {QStringLiteral("选择题"), QStringLiteral("第%1题").arg(i + 1),
                                   QStringLiteral("答案")});
            KeepTypeKeys(bank.DBCn, db::Query(QStringLiteral("1")));
            t.commit();
        }
        // 300-byte documents, one per question.
        QFile bin(BinPath(ProgramBank(), StoreKind::Dat, 1)), cdx(CdxPath(ProgramBank(), StoreKind::Dat));
        bin.open(QIODevice::Append);
        cdx.open(QIODevice::Append);
        qint64 pos = bin.size() + 1;
        QByteArray bins, recs;
        for (int i = 0; i < kQuestions; ++i) {
            DocIndexRecord r;
            r.binNo = 1;
            r.seed = quint8(i);
            r.tiPos = double(pos + bank.DatPosShift);
            r.tiLen = 300;
            const QByteArray stored = ScrambleDoc(test::docBytes(300, char(i)), r.seed);
            bins += stored;
            pos += stored.size();
            recs += r.toBytes();
        }
        bin.write(bins);
        cdx.write(recs);
    }
    std::unique_ptr<test::FreshBank> fresh;
};

BigBank& bigBank()
{
    static BigBank b;
    return b;
}

// Mean time of a plain copy: read the bytes at an offset of a file and write them to a new file in
// folder, removing the previous one, as a fetch does.
double plainCopyUs(const QString& source, qint64 offset, const QString& folder)
{
    QElapsedTimer t;
    t.start();
    constexpr int rounds = 200;
    for (int i = 0; i < rounds; ++i) {
        QFile::remove(folder + QStringLiteral("plain%1.doc").arg(i - 1));
        QFile in(source);
        in.open(QIODevice::ReadOnly);
        in.seek(offset);
        const QByteArray bytes = in.read(kDocBytes + 1);
        QFile out(folder + QStringLiteral("plain%1.doc").arg(i));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.flush();
    }
    return t.nsecsElapsed() / 1000.0 / rounds;
}

// Mean time of copying the bytes to the disk: a new file in folder written whole and synced, as
// `cp` followed by `sync` of that one file.
double plainSyncedCopyUs(const QString& folder)
{
    const QByteArray bytes = test::docBytes(kDocBytes, 5);
    QElapsedTimer t;
    t.start();
    constexpr int rounds = 100;
    for (int i = 0; i < rounds; ++i) {
        QFile out(folder + QStringLiteral("copy%1.doc").arg(i));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        out.flush();
        if (::fdatasync(out.handle()) != 0)
            qFatal("fdatasync failed");
        out.close();
    }
    const double us = t.nsecsElapsed() / 1000.0 / rounds;
    for (int i = 0; i < rounds; ++i)
        QFile::remove(folder + QStringLiteral("copy%1.doc").arg(i));
    return us;
}

// The loop's mean time next to the plain copy's.
void report(benchmark::State& state, qint64 loopNs, double plainUs)
{
    const double us = double(loopNs) / 1000.0 / double(state.iterations());
    state.counters["plain_us"] = plainUs;
    state.counters["ratio"] = us / plainUs;
}

void BM_TestTk(benchmark::State& state)
{
    BigBank& b = bigBank();
    for (auto _ : state) {
        if (!b.fresh->open())
            state.SkipWithError("TestTk refused the bank");
    }
    state.counters["questions"] = kQuestions;
    state.counters["cdx_MB"] = double(QFileInfo(CdxPath(ProgramBank(), StoreKind::Dat)).size()) / 1e6;
}
BENCHMARK(BM_TestTk)->Unit(benchmark::kMillisecond);

void BM_GetDoc50KB(benchmark::State& state)
{
    bigBank();
    // Two questions of the bank get a 50 KB question document; the fetch alternates between them.
    const qint64 ids[2] = {kQuestions / 2, kQuestions / 2 + 1};
    for (qint64 id : ids)
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), test::docBytes(kDocBytes, char(id)));
    DocFetch rec;
    int n = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        if (!GetDocInBox(ProgramBank(), rec, ids[n++ & 1], QStringLiteral("tmp")))
            state.SkipWithError("fetch failed");
    }
    const qint64 loopNs = timer.nsecsElapsed();
    const DocIndexRecord r = ReadIdxRec(ProgramBank(), StoreKind::Dat, ids[0]);
    report(state, loopNs,
           plainCopyUs(BinPath(ProgramBank(), StoreKind::Dat, 1), qint64(r.tiPos) - ProgramBank().DatPosShift - 1,
                       WorkDir(QStringLiteral("test"))));
}
BENCHMARK(BM_GetDoc50KB)->Unit(benchmark::kMicrosecond);

// The data file and the index lie in the bank's folder: the synced copy is measured there too.
QString bankFolder()
{
    return ProgramBank().DBDir + QLatin1Char('/');
}

void BM_StoreDoc50KB(benchmark::State& state)
{
    bigBank();
    // A question with a 300-byte answer that each store carries over, as after question entry.
    const qint64 id = kQuestions / 3;
    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("da"), test::docBytes(300, 9));
    const QByteArray doc = test::docBytes(kDocBytes, 3);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), doc);
    const qint64 loopNs = timer.nsecsElapsed();
    report(state, loopNs, plainSyncedCopyUs(bankFolder()));
    state.counters["target_us"] = 15000;
}
// Each store appends 50 KB to the data file and syncs: a fixed count keeps the file small.
BENCHMARK(BM_StoreDoc50KB)->Unit(benchmark::kMicrosecond)->Iterations(300);

// A saved edit as the windows store it: the row's text and the 50 KB document committed as one
// (StoreDocWithRow: data synced, row and note committed, record written), beside the same row update
// and document without the note (the record written before the commit), in turns; "note_us" is what
// the note adds to a save, from the medians. Arg 1: each save changes the text. Arg 0: the text stays
// (a change of the layout only): the row's update then writes no page, and the save without the
// note commits nothing to the bank.
void BM_SaveDocWithRow50KB(benchmark::State& state)
{
    bigBank();
    const qint64 id = kQuestions / 5;
    const QByteArray doc = test::docBytes(kDocBytes, 6);
    const bool textChanges = state.range(0) != 0;
    int round = 0;
    const auto text = [&] {
        return textChanges ? QStringLiteral("已修改的题目%1").arg(++round) : QStringLiteral("已修改的题目");
    };
    std::vector<double> withNote, withoutNote;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        {
            // The row written as the save writes it, through a keyset recordset.
            db::Transaction t(ProgramBank().DBCn);
            db::Recordset rs;
            rs.open(ProgramBank().DBCn, QStringLiteral("select * from timu where 库编号=?"), {id});
            rs.setValue(7, text());
            rs.update();
            rs.close();
            StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), doc);
            t.commit();
        }
        withoutNote.push_back(double(timer.nsecsElapsed()) / 1000.0);
        timer.restart();
        StoreDocWithRow(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), doc, text(), true);
        withNote.push_back(double(timer.nsecsElapsed()) / 1000.0);
        state.SetIterationTime(withNote.back() / 1e6);
    }
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double with = median(withNote), without = median(withoutNote);
    state.counters["median_us"] = with;
    state.counters["without_note_us"] = without;
    state.counters["note_us"] = with - without;
    state.counters["ratio"] = with / without;
}
BENCHMARK(BM_SaveDocWithRow50KB)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(100);

// An import's stores: 100 questions per batch, one sync per file for the batch; the time is per store.
void BM_StoreDoc50KBInBatchOf100(benchmark::State& state)
{
    bigBank();
    const QByteArray doc = test::docBytes(kDocBytes, 4);
    constexpr int perBatch = 100;
    qint64 id = kQuestions / 4;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        StoreBatch batch(ProgramBank());
        for (int k = 0; k < perBatch; ++k)
            StoreDocBytes(ProgramBank(), StoreKind::Dat, ++id, QStringLiteral("ti"), doc);
        batch.commit();
    }
    const qint64 loopNs = timer.nsecsElapsed();
    const double us = double(loopNs) / 1000.0 / double(state.iterations() * perBatch);
    const double plain = plainSyncedCopyUs(bankFolder());
    state.counters["per_store_us"] = us;
    state.counters["plain_us"] = plain;
    state.counters["ratio"] = us / plain;
}
BENCHMARK(BM_StoreDoc50KBInBatchOf100)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // opening a bank may show the index build's progress window
    // A box here is a failure: none may wait for a click.
    ui::ScriptedMessageBoxes noBoxes;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
