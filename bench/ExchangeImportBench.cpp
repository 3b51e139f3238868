// Package import on a bank made by makebank --count 1000 (QUOR_BENCH_IMPORT_QUESTIONS to change it):
// its questions exported once as a package, then, five rounds on fresh copies of the bank's files,
// the import of that package (check included) and its re-import (replace), each printed as a median
// beside what unpacks the same bytes: tar xf of the package (an import is the inverse of packing),
// with and without fsync of what it wrote, and cp + fsync of the bank's files, in the same run; the
// processor time of each import beside it.
#include "BenchBank.h"
#include "BenchProgram.h"
#include "SchemaCheck.h"
#include "bench/ProgramBank.h"
#include "core/bank/OpenBank.h"
#include "core/bank/BankReplace.h"
#include "core/bank/ContentStore.h"
#include "core/bank/Module1.h"
#include "core/bank/ProgramState.h"
#include "exchange/Package.h"
#include "exchange/PackageExport.h"
#include "exchange/UDBinfo.h"
#include "exchange/UpdateTK.h"
#include "platform/db/Recordset.h"
#include "platform/os/Error.h"
#include "support/FreshProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

using namespace quor;
using bench::ProgramBank;

namespace {

using bench::median;
using bench::msSince;

int importQuestions()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QUOR_BENCH_IMPORT_QUESTIONS", &ok);
    return ok && n > 0 ? n : 1000;
}

bool run(const QString& program, const QStringList& args, const QString& dir = QString())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList bankFiles(const QString& dir)
{
    QStringList out;
    for (const QString& n : QDir(dir).entryList(QDir::Files))
        if (!n.startsWith(u'.') && !n.endsWith(QLatin1String(".bak")))
            out << n;
    return out;
}

qint64 bytesOf(const QString& dir)
{
    qint64 total = 0;
    for (const QString& n : bankFiles(dir))
        total += QFileInfo(dir + u'/' + n).size();
    return total;
}

// cp of the bank's files into to, then fsync of the copies.
bool copySynced(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QStringList args, copies;
    for (const QString& n : bankFiles(from)) {
        args << from + u'/' + n;
        copies << to + u'/' + n;
    }
    args << to + u'/';
    return run(QStringLiteral("cp"), args) && run(QStringLiteral("sync"), copies);
}

void release()
{
    test::closeBank(ProgramBank());
}

// Makes the bank, opens it, exports its questions and papers as the package; false with the reason printed.
bool makePackage(const QTemporaryDir& root, const QString& file, const QString& package)
{
    if (!run(QCoreApplication::applicationDirPath() + QStringLiteral("/makebank"),
             {QStringLiteral("--count"), QString::number(importQuestions()), file})) {
        std::fprintf(stderr, "makebank failed\n");
        return false;
    }
    (void)root;
    if (!bench::openBankAt(file)) {
        std::fprintf(stderr, "bank refused\n");
        return false;
    }
    OpenBank& bank = ProgramBank();
    try {
        bank.rsList.open(bank.DBCn, QStringLiteral("select * from timu order by 库编号"));
        bank.rsSjk.open(bank.DBCn, QStringLiteral("select * from sjk order by 库编号"));
        exchange::UDBinfo info;
        info.KMID = qint16(bank.DatCdxHead.subjectId);
        info.KMCode = exchange::kmCodeOf(QStringLiteral("GZWL"));
        info.WeiYiBZ = exchange::newWeiYiBZ(info.KMCode);
        const auto r =
            exchange::ExportPackage(ProgramBank(), package, QDir(AppDir).filePath(exchange::kPackageTemplate), info,
                                    QStringLiteral("高中物理"), &bank.rsList, &bank.rsSjk);
        std::printf("package: %d questions, %d papers, %.1f MB\n", r.questions, r.papers,
                    QFileInfo(package).size() / 1e6);
    } catch (const Error& e) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(e.text()));
        release();
        return false;
    }
    release();
    return true;
}

std::vector<double> g_check; // the package check alone, inside each import's time
std::vector<double> g_cpu;   // each import's processor time (user and system), in the order run

// The process's processor time so far, in ms.
double cpuMs()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// One import of the package into the bank at path; the time in ms, or a negative number on failure.
double importOnce(const QString& path, const QString& package)
{
    if (!bench::openBankAt(path))
        return -1;
    // What the user waits for after 导入资源: the open package checked, then imported.
    exchange::Package pkg;
    pkg.open(package);
    QElapsedTimer t;
    t.start();
    const double cpuAtStart = cpuMs();
    const exchange::UDBinfo info = pkg.header();
    bool done = false;
    try {
        if (!pkg.check().isEmpty() || !pkg.roomShortage(ProgramBank().DBDir).isEmpty()) {
            std::fprintf(stderr, "package refused\n");
            return -1;
        }
        g_check.push_back(msSince(t));
        done = exchange::UpdateTK(ProgramBank(), pkg, info, true, false);
    } catch (const Error& e) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(e.text()));
    }
    const double ms = msSince(t);
    g_cpu.push_back(cpuMs() - cpuAtStart);
    pkg.close();
    release();
    return done ? ms : -1;
}

void BM_PackageImport(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir root;
        const QString source = root.filePath(QStringLiteral("a"));
        QDir().mkpath(source);
        const QString bankName = QStringLiteral("bench.TDB");
        const QString package = root.filePath(QStringLiteral("资源.udb"));
        if (!makePackage(root, source + u'/' + bankName, package)) {
            state.SkipWithError("no package");
            return;
        }
        // The package's bytes in a tar, unpacked each round like the import unpacks them.
        const QString tarFile = root.filePath(QStringLiteral("p.tar"));
        if (!run(QStringLiteral("tar"), {QStringLiteral("cf"), tarFile, QFileInfo(package).fileName()}, root.path())) {
            state.SkipWithError("tar cf failed");
            return;
        }
        std::vector<double> cp, tar, tarSync, imp, reimp;
        for (int round = 0; round < 5; ++round) {
            const QString copy = root.filePath(QStringLiteral("b%1").arg(round));
            QElapsedTimer t;
            t.start();
            if (!copySynced(source, copy)) {
                state.SkipWithError("cp failed");
                return;
            }
            cp.push_back(msSince(t));
            const QString out = root.filePath(QStringLiteral("x%1").arg(round));
            QDir().mkpath(out);
            t.restart();
            if (!run(QStringLiteral("tar"), {QStringLiteral("xf"), tarFile, QStringLiteral("-C"), out})) {
                state.SkipWithError("tar xf failed");
                return;
            }
            tar.push_back(msSince(t));
            if (!run(QStringLiteral("sync"), {out + u'/' + QFileInfo(package).fileName()})) {
                state.SkipWithError("sync failed");
                return;
            }
            tarSync.push_back(msSince(t));
            QDir(out).removeRecursively();
            const double first = importOnce(copy + u'/' + bankName, package);
            const double again = importOnce(copy + u'/' + bankName, package);
            if (first < 0 || again < 0) {
                state.SkipWithError("import failed");
                return;
            }
            imp.push_back(first);
            reimp.push_back(again);
            QDir(copy).removeRecursively();
        }
        const double cpMs = median(cp);
        std::printf("bank files %.1f MB, package %.1f MB (medians of 5)\n", bytesOf(source) / 1e6,
                    QFileInfo(package).size() / 1e6);
        const double tarMs = median(tar), tarSyncMs = median(tarSync);
        // Speed relative to the baseline: its time over the import's (1 = as fast as it).
        std::printf("  import     %8.1f ms   (%.2f of tar xf's speed, %.2f of tar xf + fsync's; target >= 0.5 "
                    "with fsync)\n",
                    median(imp), tarMs / median(imp), tarSyncMs / median(imp));
        std::printf("  re-import  %8.1f ms\n", median(reimp));
        // On a computer others use the wall time hangs on their disk; the processor time much less.
        std::vector<double> cpuImp, cpuReimp;
        for (size_t i = 0; i + 1 < g_cpu.size(); i += 2) {
            cpuImp.push_back(g_cpu[i]);
            cpuReimp.push_back(g_cpu[i + 1]);
        }
        std::printf("  (processor time: import %.1f ms, re-import %.1f ms)\n", median(cpuImp), median(cpuReimp));
        std::printf("  (check     %8.1f ms of each)\n", median(g_check));
        bench::printSchemaCheck(package, "package");
        std::printf("  tar xf of the package %8.1f ms, + fsync %8.1f ms\n  cp + fsync of the bank %8.1f ms\n", tarMs,
                    tarSyncMs, cpMs);
        state.counters["import_ms"] = median(imp);
        state.counters["reimport_ms"] = median(reimp);
        state.counters["import_cpu_ms"] = median(cpuImp);
        state.counters["reimport_cpu_ms"] = median(cpuReimp);
        state.counters["cp_fsync_ms"] = cpMs;
        state.counters["tar_xf_ms"] = tarMs;
        state.counters["tar_xf_fsync_ms"] = tarSyncMs;
        state.counters["speed_of_tar_xf_fsync"] = tarSyncMs / median(imp);
    }
}
BENCHMARK(BM_PackageImport)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
