// Joins bench_exchange: a resource package of 1,000 questions with their documents written from a bank
// made by makebank --count 1000, beside the floors of the same run: the bank's files copied with
// cp + fsync, and tar cf of the same files. The password hash is timed apart. Its own table is printed
// when the program ends.
#include "BenchProgram.h"
#include "bench/ProgramBank.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ContentStore.h"
#include "core/bank/Module1.h"
#include "core/windows/BankBoxes.h"
#include "exchange/PackageExport.h"
#include "platform/db/Recordset.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Paths.h"
#include "support/FreshProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace quor;
using bench::ProgramBank;

namespace {

constexpr int kQuestions = 1000;

// Milliseconds by figure, collected here because the closing table needs its own medians. Being a
// local static, the map is made at the first call, which Table's constructor relies on.
std::map<std::string, std::vector<double>>& samples()
{
    static std::map<std::string, std::vector<double>> s;
    return s;
}

const QStringList kBankFiles{QStringLiteral("export.TDB"), QStringLiteral("dat.cdx"), QStringLiteral("dat1.bin"),
                             QStringLiteral("sjk.cdx"), QStringLiteral("sjk1.bin")};

// A bank made by the makebank program in a temporary folder that is removed with the object. The
// constructor does not report a failure itself: it leaves made false, and open() then refuses.
struct ExportBank {
    ExportBank()
    {
        // The bank has a subfolder of its own, so that the package, the archive and the copies
        // written to dir do not land among its files.
        path = dir.filePath(QStringLiteral("bank/export.TDB"));
        QDir().mkpath(QFileInfo(path).path());
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/makebank"),
                {QStringLiteral("--count"), QString::number(kQuestions), path});
        // Waits without a time limit, since making the bank can outlast QProcess's default of 30
        // seconds. A program that does not start also ends up as false here.
        made = p.waitForFinished(-1) && p.exitCode() == 0 && QFileInfo::exists(path);
    }
    ~ExportBank()
    {
        // The bank goes with the folder: closed first, its lock released.
        if (ProgramBank().DBPath == path)
            test::closeBank();
    }
    // Opens the bank as the program's (other benchmarks of the run may have opened theirs) with
    // rsList on all its questions; false when it cannot be used.
    bool open()
    {
        OpenBank& bank = ProgramBank();
        if (!made)
            return false;
        // The open bank is kept when it is still this one, so later repetitions do not open it
        // again. Both the path and the connection are checked, as either may have changed in
        // between.
        if (bank.DBPath != path || !bank.DBCn.isOpen()) {
            bank.DBPath = path;
            bank.BankOpen = true;
            if (!OpenBankInBoxes(ProgramBank()))
                return false;
        }
        // rsList belongs to the bank object and may be closed, tied to another database or hold
        // another selection. Any of these makes it open again on the full list, in order of
        // number.
        if (!bank.rsList.isOpen() || bank.rsList.database() != &bank.DBCn || bank.rsList.recordCount() != kQuestions)
            bank.rsList.open(bank.DBCn, QStringLiteral("select * from timu order by 库编号"));
        return bank.rsList.recordCount() == kQuestions;
    }
    qint64 blockBytes() const
    {
        qint64 n = 0;
        for (const QString& f : kBankFiles)
            if (f.endsWith(QLatin1String(".bin")))
                n += QFileInfo(QFileInfo(path).dir().filePath(f)).size();
        return n;
    }

    QTemporaryDir dir;
    QString path;
    bool made = false;
};

// Sizes for the closing table, which is printed after the bank has gone.
double g_packageMB = 0, g_blockMB = 0;

// Made at the first call and then shared, so a run filtered to the password hash alone does not
// wait for makebank.
ExportBank& exportBank()
{
    static ExportBank b;
    return b;
}

// Call it after open(), because the subject id is read from the head of the bank that is open at
// the time.
exchange::UDBinfo header()
{
    exchange::UDBinfo info;
    info.KMID = qint16(ProgramBank().DatCdxHead.subjectId);
    info.KMCode = "GZWL";
    info.TMXX = QStringLiteral("基准测试");
    info.TMS = kQuestions;
    // Takes KMCode, so that field has to be filled in first.
    info.WeiYiBZ = exchange::newWeiYiBZ(info.KMCode);
    exchange::setPassword(info, QString());
    return info;
}

void BM_PackageExport1000(benchmark::State& state)
{
    ExportBank& b = exportBank();
    if (!b.open()) {
        state.SkipWithError("no bank (makebank failed or the bank was refused)");
        return;
    }
    // Built before the timer starts, so the work of newWeiYiBZ and setPassword in header() is not
    // part of the export figure.
    const exchange::UDBinfo info = header();
    const QString target = b.dir.filePath(QStringLiteral("out.udb"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto r = exchange::ExportPackage(ProgramBank(), target, os::appDir() + exchange::kPackageTemplate, info,
                                               QStringLiteral("高中物理"), &ProgramBank().rsList, nullptr);
        samples()["export"].push_back(bench::msSince(t));
        // A package with fewer questions would look faster than it is, so the run is marked as
        // failed.
        if (r.questions != kQuestions) {
            state.SkipWithError("not every question was exported");
            break;
        }
    }
    // Read after the loop, while the package and the bank still exist on disk.
    g_packageMB = double(QFileInfo(target).size()) / 1e6;
    g_blockMB = double(b.blockBytes()) / 1e6;
}
// One iteration in each of five repetitions runs the function five times, which gives the table
// five samples to take a median from.
BENCHMARK(BM_PackageExport1000)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the bank's files copied, each synced.
void BM_PackageExportBaselineCpFsync(benchmark::State& state)
{
    ExportBank& b = exportBank();
    const QDir from = QFileInfo(b.path).dir();
    for (auto _ : state) {
        // A new folder for each pass, because QFile::copy does not overwrite an existing file.
        QTemporaryDir to(b.dir.filePath(QStringLiteral("cp-XXXXXX")));
        QElapsedTimer t;
        t.start();
        for (const QString& f : kBankFiles) {
            QFile::copy(from.filePath(f), to.filePath(f));
            SyncPath(to.filePath(f));
        }
        // Taken before the folder goes out of scope, so the table's figure leaves out the removal
        // of the copies. The benchmark's own time includes it.
        samples()["cp"].push_back(bench::msSince(t));
    }
}
BENCHMARK(BM_PackageExportBaselineCpFsync)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The time covers starting the tar process as well as writing the archive. Unlike the copies, the
// archive is not synced here.
void BM_PackageExportBaselineTar(benchmark::State& state)
{
    ExportBank& b = exportBank();
    const QString tar = b.dir.filePath(QStringLiteral("bank.tar"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        // With -C, tar changes to the bank's folder first, so the plain names in kBankFiles are
        // enough.
        p.start(QStringLiteral("tar"), QStringList{QStringLiteral("cf"), tar, QStringLiteral("-C"),
                                                   QFileInfo(b.path).path()} + kBankFiles);
        p.waitForFinished(-1);
        samples()["tar"].push_back(bench::msSince(t));
        // Removed after the sample is taken, so that the next pass writes a new file.
        QFile::remove(tar);
    }
}
BENCHMARK(BM_PackageExportBaselineTar)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Needs no bank: it hashes a fixed password into an otherwise empty header.
void BM_PackagePasswordHash(benchmark::State& state)
{
    exchange::UDBinfo info;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        exchange::setPassword(info, QStringLiteral("密码abc"));
        samples()["hash"].push_back(bench::msSince(t));
    }
}
BENCHMARK(BM_PackagePasswordHash)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints in its destructor, at the end of the program. Calling samples() in the constructor
// completes the map before g_table, and since statics are destroyed in reverse order, the map
// outlives the table that reads it.
struct Table {
    Table() { samples(); }
    ~Table()
    {
        // A filtered run without the export has nothing to compare, so no table is printed.
        if (samples()["export"].empty())
            return;
        const double v = bench::median(samples()["export"]);
        const double cp = bench::median(samples()["cp"]);
        const double tar = bench::median(samples()["tar"]);
        std::printf("\npackage export: %d questions, %.1f MB of stored blocks, package %.1f MB\n", kQuestions,
                    g_blockMB, g_packageMB);
        std::printf("%-44s %10s %12s %10s %8s  %s\n", "export figures (medians of 5, ms)", "value", "cp + fsync",
                    "tar cf", "ratio", "limit");
        // The ratio is export over copy: 300 ms against 60 ms prints 5.00, and a missing copy
        // figure prints 0.00 instead of dividing by zero. The limit is text for the reader;
        // nothing here compares the figures with it.
        std::printf("%-44s %10.1f %12.1f %10.1f %8.2f  %s\n", "package export of 1,000 questions", v, cp, tar,
                    cp > 0 ? v / cp : 0.0, "< 400 ms and <= 6x cp + fsync");
        if (!samples()["hash"].empty())
            std::printf("%-44s %10.1f %12s %10s %8s  %s\n", "package password hash (apart)",
                        bench::median(samples()["hash"]), "", "", "", "");
        std::fflush(stdout);
    }
} g_table;

} // namespace
