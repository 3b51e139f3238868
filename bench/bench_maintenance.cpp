// Bank maintenance on the generated bank (100,000 questions by default): compaction beside cp + sync
// of the same files, its check pass, deleting 10,000 scattered questions beside a bare delete, the
// usage count of 10,000 ids, and duplicate detection to the first page of a grid (in a process of its
// own, which prints its figures and peak memory; alone: bench_maintenance --duplicates). Everything runs on
// copies in a work folder (QUOR_BENCH_WORK, default the temporary folder); the kept bank is only read.
// Run by hand: QUOR_BENCH_BANKS=<folder> QT_QPA_PLATFORM=offscreen bench_maintenance; with QUOR_BENCH_OFFICE=1
// (under X) also a new bank from a large workbook through the office.
#include "BenchBank.h"
#include "BenchProgram.h"
#include "ProcessMemory.h"
#include "bench/ProgramBank.h"
#include "core/bank/BankReplace.h"
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlTiMu.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/links/MaintenanceLinks.h"
#include "maintenance/Compaction.h"
#include "maintenance/NewBank.h"
#include "maintenance/QuestionRemoval.h"
#include "maintenance/frmJCCT.h"
#include "platform/db/Database.h"
#include "platform/db/EachRow.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/SheetDoc.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/os/TestPoints.h"
#include "platform/ui/FlexGrid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace quor;
using bench::ProgramBank;

namespace {

// Samples in milliseconds, one list per figure. Each round appends to its list and printFigures
// takes the median, so a key misspelt at either end silently makes a new, empty list.
std::map<std::string, std::vector<double>> g_ms;
// Figures kept as one number; a later round overwrites the earlier value.
std::map<std::string, double> g_value;

using bench::median;
using bench::msSince;

QString workRoot()
{
    // A variable that is set but empty counts as unset, so the work folder then falls back to the
    // temporary folder.
    return qEnvironmentVariableIsEmpty("QUOR_BENCH_WORK") ? QDir::tempPath() : qEnvironmentVariable("QUOR_BENCH_WORK");
}

const QStringList& bankFiles()
{
    // Listed once, on the first call, and names without folders: the copies, the baseline and the
    // syncs then work on the same set of files, joined to whichever folder is at hand.
    static const QStringList files = [] {
        QStringList out;
        for (const QString& n : QDir(QFileInfo(bench::bankPath()).path()).entryList(QDir::Files))
            if (!n.startsWith(u'.') && !n.endsWith(QLatin1String(".bak")))
                out << n;
        return out;
    }();
    return files;
}

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    // The wait has no time limit, since copying a large bank can outlast the default of 30
    // seconds. A program that cannot be started gives false, as does a non-zero exit code.
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

// cp of the bank's files into dir (made here), then sync of those files.
bool copyBank(const QString& dir)
{
    QDir().mkpath(dir);
    QStringList args;
    for (const QString& n : bankFiles())
        args << QFileInfo(bench::bankPath()).dir().filePath(n);
    // The slash at the end makes cp take the target as a folder, even when the bank is a single
    // file.
    args << dir + u'/';
    if (!run(QStringLiteral("cp"), args))
        return false;
    QStringList copies;
    for (const QString& n : bankFiles())
        copies << dir + u'/' + n;
    // Given file names, sync flushes those files and not the whole system, so other writes on the
    // machine weigh less on the measured time.
    return run(QStringLiteral("sync"), copies);
}

// Adds up the files under the same name rules as bankFiles(), but reads the folder anew on each
// call, because a compaction changes the files and their sizes.
qint64 bytesOf(const QString& dir)
{
    qint64 total = 0;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files))
        if (!f.fileName().startsWith(u'.') && !f.fileName().endsWith(QLatin1String(".bak")))
            total += f.size();
    return total;
}

// Closes the list's recordset before the connection it reads from. It is also handed to
// CompactBank as a callback, so it has to work without arguments and leave the bank closed.
void release()
{
    CloseRS(ProgramBank().rsList);
    CloseDB(ProgramBank());
}

// One compaction and its baseline on fresh copies; false when something failed.
bool compactionRound(int round)
{
    // The folder and everything in it goes when this object leaves scope, on the early returns
    // too, so a round leaves no bank copy behind.
    QTemporaryDir root(workRoot() + QStringLiteral("/quor-maint-XXXXXX"));
    const QString bankDir = root.filePath(QStringLiteral("bank"));
    if (!copyBank(bankDir))
        return false;
    const QString bank = bankDir + u'/' + QFileInfo(bench::bankPath()).fileName();
    // Taken before the compaction: both throughput figures divide this one size by their times, so
    // they stay comparable.
    const qint64 bytes = bytesOf(bankDir);
    g_value["bank_bytes"] = double(bytes);
    // Baseline: the same files copied and synced.
    {
        // The baseline reads from the fresh copy, as the compaction will, and counts both the cp
        // and the sync, because the compaction's result has to be durable as well.
        QElapsedTimer t;
        t.start();
        const QString copyDir = root.filePath(QStringLiteral("cp"));
        QStringList args;
        for (const QString& n : bankFiles())
            args << bankDir + u'/' + n;
        args << copyDir + u'/';
        QDir().mkpath(copyDir);
        QStringList copies;
        for (const QString& n : bankFiles())
            copies << copyDir + u'/' + n;
        if (!run(QStringLiteral("cp"), args) || !run(QStringLiteral("sync"), copies))
            return false;
        g_ms["cp_sync"].push_back(msSince(t));
        // Removed after the sample is taken, so the deletion is not timed and the second copy does
        // not take up disk space during the compaction.
        QDir(copyDir).removeRecursively();
    }
    if (!bench::openBankAt(bank))
        return false;
    // This timer runs on through the check and the compaction without a restart, so
    // "compaction_done" and "compaction" both include the check pass, while "check_pass" is the
    // first stretch alone.
    QElapsedTimer t;
    t.start();
    // Where the time goes, printed for the first round.
    if (round == 0) {
        // The handler holds a reference to the timer above and prints the time since the start of
        // the check, not the length of the single step.
        InstallTestPointHandler([&t](TestPoint p, const QString& step, int) {
            if (p == TestPoint::Compaction || p == TestPoint::BankReplace)
                std::printf("  %8.0f ms  %s\n", msSince(t), qPrintable(step));
        });
    }
    const CompactionCheck check = CheckCompaction(ProgramBank());
    g_ms["check_pass"].push_back(msSince(t));
    // An empty text means that the compaction may go ahead; any other text is the reason for
    // refusing and ends the round as failed.
    if (!CompactionRefusal(ProgramBank(), check).isEmpty()) {
        std::fprintf(stderr, "refused: %s\n", qPrintable(CompactionRefusal(ProgramBank(), check)));
        return false;
    }
    CompactionResult r;
    try {
        // The last callback takes the time at which the compaction reports that it is done. The
        // time after the call returns is stored separately below, so the difference between the
        // two is the work that follows the report.
        r = CompactBank(ProgramBank(), check, release, {}, [&] {
            g_ms["compaction_done"].push_back(msSince(t));
            if (round == 0)
                std::printf("  %8.0f ms  done shown\n", g_ms["compaction_done"].back());
        });
    } catch (const Error& e) {
        std::fprintf(stderr, "compaction failed: %s\n", qPrintable(e.text()));
        return false;
    }
    g_ms["compaction"].push_back(msSince(t));
    // Taken out here because the handler refers to this round's timer; the second compaction below
    // therefore prints no steps.
    InstallTestPointHandler(nullptr);
    std::printf("round %d: compaction %.0f ms to done, %.0f ms in all, cp+sync %.0f ms, %lld -> %lld bytes\n", round,
                g_ms["compaction_done"].back(), g_ms["compaction"].back(), g_ms["cp_sync"].back(), r.bytesBefore,
                r.bytesAfter);

    // Once: the bank after re-saving 30% of its questions, compacted.
    if (round == 0 && qEnvironmentVariableIntValue("QUOR_BENCH_RESAVE") != 0) {
        // The connection is opened again because the compaction was given release() to close it.
        if (!bench::openBankAt(bank))
            return false;
        const QVariantList ids = ProgramBank().DBCn.column(QStringLiteral("select 库编号 from timu order by 库编号"));
        // Takes the first three of every ten ids, which gives the 30% spread over the whole bank.
        // With 25 ids these are the indexes 0-2, 10-12 and 20-22; the inner bound stops a last
        // group that is shorter than three.
        for (int i = 0; i < ids.size(); i += 10) {
            for (int k = 0; k < 3 && i + k < ids.size(); ++k) {
                DocFetch f;
                const qint64 id = ids[i + k].toLongLong();
                // The question's bytes are stored back without their last one, so the new content
                // differs from what was fetched.
                if (GetDoc(ProgramBank(), f, id, QStringLiteral("test")))
                    StoreDocBytes(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), ReadWholeFile(f.tiFile).chopped(1));
                // Both fetched files are deleted at once; otherwise two files for nearly a third
                // of the bank's questions would pile up.
                QFile::remove(f.tiFile);
                QFile::remove(f.daFile);
            }
        }
        const qint64 before = bytesOf(bankDir);
        const CompactionCheck again = CheckCompaction(ProgramBank());
        // Started after the check, so unlike the main figure this time leaves the check pass out.
        QElapsedTimer t2;
        t2.start();
        const CompactionResult r2 = CompactBank(ProgramBank(), again, release);
        const double ms = msSince(t2);
        g_value["resaved_before"] = double(before);
        g_value["resaved_after"] = double(r2.bytesAfter);
        g_value["resaved_ms"] = ms;
    }
    // The bank is closed before the temporary folder under it is removed on return.
    release();
    return true;
}

// A copy of the bank's database alone (no content files are needed), opened as DBCn.
struct DbCopy {
    // The members are initialised in the order they are declared: the path needs the folder and
    // the opening needs the path, so they must not be reordered.
    QTemporaryDir dir{workRoot() + QStringLiteral("/quor-maint-XXXXXX")};
    QString path = dir.filePath(QStringLiteral("bench.TDB"));
    // A failed copy short-circuits the opening, and ok is then false; callers check it before they
    // use the connection.
    bool ok = QFile::copy(bench::bankPath(), path) && [this] {
        ProgramBank().DBPath = path;
        ProgramBank().BankOpen = true;
        return OpenDB(ProgramBank()).opened;
    }();
    // The body runs before the members are destroyed, so the connection is closed while its file
    // still exists, and the folder goes after it.
    ~DbCopy() { CloseDB(ProgramBank()); }
};

// Picks n ids at random without repeats. The seed comes from the caller, so two equal copies of
// the bank give the same ids for the same seed.
QList<qint64> scatteredIds(int n, int seed)
{
    const QVariantList all = ProgramBank().DBCn.column(QStringLiteral("select 库编号 from timu"));
    std::vector<qint64> ids;
    for (const QVariant& v : all)
        ids.push_back(v.toLongLong());
    std::mt19937 gen(seed);
    std::shuffle(ids.begin(), ids.end(), gen);
    // Asking for more ids than there are questions returns all of them, shuffled; usageRounds
    // relies on this.
    ids.resize(std::min<size_t>(size_t(n), ids.size()));
    return QList<qint64>(ids.begin(), ids.end());
}

// The routine and the bare delete each get their own fresh copy, because the first run removes the
// rows. Both pass the round as seed and so delete the same questions.
void deleteRound(int round)
{
    OpenBank& bank = ProgramBank();
    {
        DbCopy c;
        if (!c.ok)
            return;
        const QList<qint64> ids = scatteredIds(10000, round);
        QElapsedTimer t;
        t.start();
        // The condition is built inside the timed call, so turning 10,000 ids into it counts
        // towards the routine.
        DeleteQuestionSet(ProgramBank(), QuestionIdsCondition(ids));
        g_ms["delete_routine"].push_back(msSince(t));
    }
    {
        DbCopy c;
        if (!c.ok)
            return;
        const QList<qint64> ids = scatteredIds(10000, round);
        // One placeholder per id, with a comma before each but the first: three ids give
        // "(?,?,?)". The text is built before the timer starts, so the baseline is the delete and
        // its commit alone.
        QString sql = QStringLiteral("delete from timu where 库编号 in (");
        QVariantList values;
        for (qint64 id : ids) {
            sql += values.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
            values << id;
        }
        sql += u')';
        QElapsedTimer t;
        t.start();
        db::Transaction tr(bank.DBCn);
        bank.DBCn.execute(sql, values);
        tr.commit();
        g_ms["delete_bare"].push_back(msSince(t));
    }
}

void usageRounds()
{
    OpenBank& bank = ProgramBank();
    DbCopy c;
    if (!c.ok)
        return;
    // The count is set high to get the ids of the whole bank, up to a million, as the pool for the
    // rows below.
    const QList<qint64> all = scatteredIds(1'000'000, 99);
    std::mt19937 gen(5);
    {
        // One transaction around the 25,000 inserts; without it each insert would be committed by
        // itself. The same question may be drawn more than once, so there can be fewer used
        // questions than rows.
        db::Transaction tr(bank.DBCn);
        for (int i = 0; i < 20000; ++i)
            bank.DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号) values ('基准', ?)"),
                              {all[int(gen() % all.size())]});
        for (int i = 0; i < 5000; ++i)
            bank.DBCn.execute(QStringLiteral("insert into 投影片 (幻灯片名, 库编号) values ('基准', ?)"),
                              {all[int(gen() % all.size())]});
        tr.commit();
    }
    for (int round = 0; round < 5; ++round) {
        // The seeds 100 to 104 give each round a different set of ids, picked before the timer
        // starts.
        const QList<qint64> ids = scatteredIds(10000, 100 + round);
        QElapsedTimer t;
        t.start();
        const qint64 used = QuestionsInUse(ProgramBank(), QuestionIdsCondition(ids));
        g_ms["usage_count"].push_back(msSince(t));
        g_value["usage_found"] = double(used);
    }
}

// The highest anonymous memory seen while it lives, sampled every millisecond.
class AnonPeak {
public:
    AnonPeak() : m_thread([this] {
        while (!m_stop) {
            // Reading and then storing is enough here, because this thread is the sole writer of
            // the peak.
            m_peak = std::max(m_peak.load(), bench::statusKb("RssAnon"));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }) {}
    ~AnonPeak() { stop(); }
    // Ends the sampling and returns the peak. The join comes before the read, so no sample is
    // still under way, and the joinable test lets the destructor call this again after an explicit
    // stop.
    long stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_peak;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peak{0};
    // Declared last so that the flag and the peak are initialised before the thread starts to use
    // them.
    std::thread m_thread;
};

// Duplicate detection to the first page of a grid, beside plain reads of the same rows, round by
// round, and the peak memory of the process: run as a process of its own (--duplicates, also by
// hand on another bank size) so that the peak is the detection's and not the other figures'.
int duplicatesOnly()
{
    DbCopy c;
    if (!c.ok)
        return 1;
    ui::FlexGrid grid;
    grid.setCols(29);
    grid.setRows(1);
    // The form reaches its grid and mark through these links. They refer to locals of this
    // function, so they are reset before it returns.
    maintenanceLinks().mainGrid = [&] { return &grid; };
    maintenanceLinks().setJCCTBusy = [](bool) {};
    QPixmap mark(16, 16);
    mark.fill(Qt::red);
    maintenanceLinks().markPixmap = [&] { return mark; };
    const auto plainRead = [](const QString& sql) {
        QElapsedTimer t;
        t.start();
        // Every value is turned into text and its length added up, so the plain read also pays for
        // fetching the contents; DoNotOptimize keeps the sum from being dropped as unused.
        qint64 chars = 0;
        db::eachRow(ProgramBank().DBCn, sql, {}, [&chars](const QVariantList& r) {
            for (const QVariant& v : r)
                chars += v.toString().size();
        });
        benchmark::DoNotOptimize(chars);
        return msSince(t);
    };
    // VmHWM is a high-water mark kept by the system and does not fall by itself. RssAnon is just
    // the present amount, which is why its peak has to be sampled by a thread.
    const long before = bench::statusKb("VmHWM"), anonBefore = bench::statusKb("RssAnon");
    AnonPeak anon;
    double listed = 0;
    for (int round = 0; round < 3; ++round) {
        g_ms["dup_read"].push_back(plainRead(QStringLiteral("select 库编号, 题目文本 from timu order by 库编号")));
        g_ms["dup_read_all"].push_back(plainRead(QStringLiteral("select * from timu order by 库编号")));
        // A new form each round, made before the timer starts, so no round finds the results of
        // the one before. Events are processed inside the time, so work the click leaves queued is
        // counted.
        frmJCCT w(ProgramBank());
        QElapsedTimer t;
        t.start();
        w.Command1_Click();
        QApplication::processEvents();
        g_ms["dup_first_page"].push_back(msSince(t));
        listed = double(w.Dup.list.size());
    }
    maintenanceLinks() = {};
    const long anonPeak = anon.stop();
    const double ms = median(g_ms["dup_first_page"]), read = median(g_ms["dup_read"]), all = median(g_ms["dup_read_all"]);
    std::printf("\nduplicate detection, %d questions, %.0f listed (medians of 3, ms)\n", bench::questionCount(), listed);
    std::printf("%-46s %12.1f %12.1f %8.2f  %s\n", "to the first page / read of 库编号, 题目文本", ms, read, ms / read,
                "< 1500 ms, < 4x the read");
    std::printf("%-46s %12.1f %12.1f %8.2f  %s\n", "to the first page / read of all columns", ms, all, ms / all, "-");
    std::printf("%-46s %12.1f %12.1f %8s  %s\n", "peak resident memory (MB) / before the runs", bench::statusKb("VmHWM") / 1024.0,
                before / 1024.0, "-", "< 150 MB at 100,000; 1 GB at 1,000,000");
    std::printf("%-46s %12.1f %12.1f %8s  %s\n", "  of it heap (MB, bank pages mapped left out)", anonPeak / 1024.0,
                anonBefore / 1024.0, "-", "-");
    return 0;
}

// A new bank from a workbook of 10,000 chapters, 10,000 knowledge points and six lists, beside
// opening the same workbook and reading the same cells in bare blocks. Needs the office (under X).
void newBankRounds()
{
    QTemporaryDir dir(workRoot() + QStringLiteral("/quor-maint-XXXXXX"));
    const QString book = dir.filePath(QStringLiteral("info.xlsx"));
    {
        office::SheetDoc d = office::SheetDoc::create(false);
        // How many sheets a new workbook starts with is not taken for granted; three are needed
        // below.
        while (d.sheetCount() < 3)
            d.addSheet();
        QList<QVariantList> chapters{{QStringLiteral("教材版本"), QStringLiteral("章"), QStringLiteral("节")}};
        QList<QVariantList> points{{QStringLiteral("知识点")}};
        for (int i = 0; i < 10000; ++i) {
            // Integer division spreads the rows over 5 versions and 100 chapters, each row with
            // its own section: i = 4321 gives 版本2, 第43章 and 第4321节.
            chapters.append({QStringLiteral("版本%1").arg(i / 2000), QStringLiteral("第%1章").arg(i / 100),
                             QStringLiteral("第%1节").arg(i)});
            points.append({QStringLiteral("知识点%1").arg(i)});
        }
        QList<QVariantList> lists;
        QVariantList head;
        for (const QString& t : LookupTables())
            head << t;
        // The heading row and the 20 rows after it make the 21 rows of 6 columns that the bare
        // read fetches.
        lists << head;
        for (int r = 0; r < 20; ++r) {
            QVariantList row;
            for (int c = 0; c < 6; ++c)
                row << QStringLiteral("项%1-%2").arg(c).arg(r);
            lists << row;
        }
        d.setSheetName(1, QStringLiteral("章节"));
        d.setSheetName(2, QStringLiteral("知识点"));
        d.setSheetName(3, QStringLiteral("其它"));
        d.setCells(1, 1, 1, chapters);
        d.setCells(2, 1, 1, points);
        d.setCells(3, 1, 1, lists);
        d.saveAs(book);
        d.close();
    }
    const QString templatePath = QDir(AppDir).filePath(QStringLiteral("MYTK.dll"));
    for (int round = 0; round < 3; ++round) {
        {
            QElapsedTimer t;
            t.start();
            office::SheetDoc d = office::SheetDoc::open(book, false);
            // The first two sheets are read from row 2, past their headings; the third from row 1,
            // headings included.
            d.cells(1, 2, 1, 10000, 3);
            d.cells(2, 2, 1, 10000, 1);
            d.cells(3, 1, 1, 21, 6);
            d.close();
            g_ms["newbank_bare"].push_back(msSince(t));
        }
        QElapsedTimer t;
        t.start();
        NewBankRequest request;
        // Each round builds in a folder of its own, so it never meets the bank of an earlier
        // round.
        request.path = dir.filePath(QStringLiteral("bank%1/新题库.TDB").arg(round));
        QDir().mkpath(QFileInfo(request.path).path());
        request.name = QStringLiteral("基准");
        request.subjectId = 22;
        // Reading the workbook falls inside the time, as it does in the bare figure this is
        // compared with.
        request.workbook = ReadBankWorkbook(book);
        BuildNewBank(ProgramBank(), request, templatePath, {});
        g_ms["newbank"].push_back(msSince(t));
    }
}

void printFigures()
{
    const auto m = [](const char* key) { return median(g_ms[key]); };
    std::printf("\n%-46s %12s %12s %8s  %s\n", "figure (medians, ms)", "value", "baseline", "ratio", "limit");
    const auto row = [](const char* name, double v, double b, const char* limit) {
        // A baseline of 0 stands for none: dashes are printed and the division is skipped.
        if (b > 0)
            std::printf("%-46s %12.1f %12.1f %8.2f  %s\n", name, v, b, v / b, limit);
        else
            std::printf("%-46s %12.1f %12s %8s  %s\n", name, v, "-", "-", limit);
    };
    const double bytes = g_value["bank_bytes"];
    // What the user waits for: the check pass and the compaction until it says it is done (the new
    // bank in place and durable); the old files are removed after.
    const double mbps = m("compaction_done") > 0 ? bytes / 1e6 / (m("compaction_done") / 1e3) : 0;
    // Bytes to megabytes over milliseconds to seconds: 500,000,000 bytes in 2,000 ms give 250
    // MB/s. With no time recorded the speed is 0 instead of a division by zero.
    const double cpMbps = m("cp_sync") > 0 ? bytes / 1e6 / (m("cp_sync") / 1e3) : 0;
    row("compaction until it says done (ms)", m("compaction_done"), m("cp_sync"), "-");
    row("compaction, old files removed too (ms)", m("compaction"), m("cp_sync"), "-");
    // This ratio compares speeds, not times, so here a higher figure is better, unlike in the rows
    // above.
    std::printf("%-46s %12.1f %12.1f %8.2f  %s\n", "compaction throughput (MB/s of the bank)", mbps, cpMbps,
                cpMbps > 0 ? mbps / cpMbps : 0, ">= 0.8x cp + sync");
    row("check pass alone (ms)", m("check_pass"), 0, "< 1000 ms");
    // Asked with count() because indexing would insert the key; the two lines appear just when the
    // re-saving round has run.
    if (g_value.count("resaved_before")) {
        const double before = g_value["resaved_before"], after = g_value["resaved_after"];
        std::printf("%-46s %12.0f %12.0f %8.2f  %s\n", "30% re-saved: bytes before / after", before, after, after / before, "-");
        std::printf("%-46s %12.1f %12s %8s  %s\n", "30% re-saved: throughput (MB/s of the bank)",
                    before / 1e6 / (g_value["resaved_ms"] / 1e3), "-", "-", "-");
    }
    row("delete 10,000 scattered questions (ms)", m("delete_routine"), m("delete_bare"), "< 1500 ms, < 1.3x bare");
    row("usage count of 10,000 ids (ms)", m("usage_count"), 0, "< 100 ms");
    if (!g_ms["newbank"].empty())
        row("new bank from a 10,000 + 10,000 + lists workbook", m("newbank"), m("newbank_bare"), "< 3000 ms, < 1.5x bare read");
    std::printf("bank %.0f bytes; used ids found %.0f\n", bytes, g_value["usage_found"]);
}

} // namespace

int main(int argc, char** argv)
{
    const bool duplicates = argc > 1 && std::strcmp(argv[1], "--duplicates") == 0;
    bench::Program program(argc, argv);
    bench::PrintedBoxes boxes;
    if (!bench::ensureBank())
        return 1;
    std::printf("bank: %d questions, %s\n", bench::questionCount(), qPrintable(bench::bankPath()));
    // The run comes first and the boxes are looked at after it, so a message box shown during the
    // detection also gives exit code 1.
    if (duplicates)
        return duplicatesOnly() || boxes.shown ? 1 : 0;
    // A value that is set but is 0 or not a number skips the compaction rounds.
    const int rounds = qEnvironmentVariableIsSet("QUOR_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("QUOR_BENCH_ROUNDS") : 3;
    for (int i = 0; i < 3; ++i)
        deleteRound(i);
    usageRounds();
    // The program starts itself again and waits, so the child's peak memory holds nothing of the
    // rounds before. A failure is printed and the other figures go on.
    if (!run(QCoreApplication::applicationFilePath(), {QStringLiteral("--duplicates")}))
        std::fprintf(stderr, "duplicate detection failed\n");
    if (qEnvironmentVariableIntValue("QUOR_BENCH_OFFICE") != 0) {
        // Started before the rounds, so the office's own start is not part of any sample.
        office::OfficeApp::instance().ensureRunning();
        try {
            newBankRounds();
        } catch (const Error& e) {
            std::fprintf(stderr, "new bank failed: %s\n", qPrintable(e.text()));
        }
        // Reached after an Error as well, because the catch above ends before it, so the office is
        // not left running.
        office::OfficeApp::instance().quit();
    }
    for (int i = 0; i < rounds; ++i) {
        if (!compactionRound(i)) {
            std::fprintf(stderr, "compaction round %d failed\n", i);
            // The first failed round ends the compactions; the samples gathered so far are still
            // printed.
            break;
        }
    }
    printFigures();
    // Any message box during the run gives exit code 1, so a run that was interrupted by one does
    // not pass as a good one.
    return boxes.shown ? 1 : 0;
}
