// Opening the question list of a large bank and showing one grid page of it.
// The bank (100,000 questions shaped like the question table, 29 columns, long plain texts) is made
// once in a child process and kept in the temporary folder, so the peak memory printed at the end is
// that of the recordset work alone.
#include "ProcessMemory.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

using namespace quor::db;
using quor::bench::statusKb;

namespace {

constexpr int questionCount = 100000;
constexpr int pageSize = 500; // the grid's page

QString bankPath()
{
    return QDir::temp().filePath(QStringLiteral("quor-bench-recordset-%1.tdb").arg(questionCount));
}

// Text of n Chinese characters drawn from a fixed pool (deterministic per seed).
QString chineseText(QRandomGenerator& rng, int n)
{
    static const QString pool = QStringLiteral("已知函数的定义域为集合求实数取值范围下列说法正确的是设等差数列前项和"
                                               "如图所示在三角形中点分别是边上的中点证明平面直线与圆相交于两点");
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += pool[int(rng.bounded(int(pool.size())))];
    return s;
}

void makeBank(const QString& path)
{
    Database db;
    db.open(path, true);
    db.execute(QStringLiteral(
        "CREATE TABLE timu (库编号 INTEGER PRIMARY KEY AUTOINCREMENT, 教材版本 TEXT COLLATE NOCASE, "
        "章 TEXT COLLATE NOCASE, 节 TEXT COLLATE NOCASE, 题号 REAL, 小题数 REAL, 题型 TEXT COLLATE NOCASE, "
        "题目文本 TEXT COLLATE NOCASE, 答案文本 TEXT COLLATE NOCASE, 知识点 TEXT COLLATE NOCASE, "
        "录入标记 TEXT COLLATE NOCASE, 难度 TEXT COLLATE NOCASE, 时间 TEXT COLLATE NOCASE, 地区 TEXT COLLATE NOCASE, "
        "考试类型 TEXT COLLATE NOCASE, 年级 TEXT COLLATE NOCASE, 科类 TEXT COLLATE NOCASE, 最后引用 TEXT, "
        "引用次数 REAL, 试题来源 TEXT COLLATE NOCASE, 备用1 TEXT COLLATE NOCASE, 备用2 TEXT COLLATE NOCASE, "
        "录入时间 TEXT, 修改时间 TEXT, 升级包 TEXT COLLATE NOCASE, 试题属性 TEXT COLLATE NOCASE, "
        "备用3 TEXT COLLATE NOCASE, 升级包序号 REAL, 备用数 REAL)"));
    QRandomGenerator rng(42);
    const QStringList types{QStringLiteral("选择题"), QStringLiteral("填空题"), QStringLiteral("解答题"),
                            QStringLiteral("判断题")};
    QVariantList row;
    Transaction t(db);
    QString insert = QStringLiteral("INSERT INTO timu VALUES (NULL") + QStringLiteral(",?").repeated(28) + QLatin1Char(')');
    const QString now = nowText();
    for (int i = 1; i <= questionCount; ++i) {
        row = {QStringLiteral("人教版"),
               QStringLiteral("第%1章").arg(i % 12 + 1),
               QStringLiteral("第%1节").arg(i % 5 + 1),
               i % 25 + 1,
               1,
               types[i % types.size()],
               chineseText(rng, 300),
               chineseText(rng, 200),
               chineseText(rng, 12),
               QString(),
               QStringLiteral("中等"),
               QStringLiteral("2026"),
               QStringLiteral("北京"),
               QStringLiteral("期中考试"),
               QStringLiteral("高一"),
               QStringLiteral("理科"),
               QVariant(),
               QVariant(),
               QStringLiteral("2026年北京市某中学高一期中考试数学试卷%1").arg(i / 20),
               QString(),
               QString(),
               now,
               now,
               QString(),
               QStringLiteral("常考题"),
               QString(),
               QVariant(),
               QVariant()};
        db.execute(insert, row);
    }
    t.commit();
}

// The private memory (heap) is what the recordset costs; the mapped pages of the bank file count
// in the resident size too but belong to the page cache.
long peakAnonKb = 0;
void sampleMemory()
{
    peakAnonKb = std::max(peakAnonKb, statusKb("RssAnon"));
}

Database& bank()
{
    static Database db;
    if (!db.isOpen())
        db.open(bankPath());
    return db;
}

const char* const listQueries[] = {
    "select *  from timu order by 库编号 desc",
    "select *  from timu order by 题型,题号,库编号",
    "select *  from timu where 章=? order by 题号,库编号",
    "select *  from timu order by 知识点 COLLATE zh,库编号",
};

// Opening a list up to its first row; arg 1: the baseline, the list's every key read by plain SQL
// (what opening cost before the keys were read in chunks).
// A list whose count no index answers (list 2, a condition no index serves) reads every key in the
// one statement that sorts it, as the baseline does: counting it apart would scan the table again.
// The others, the whole table, are opened in chunks (the table's count is the connection's, kept
// while the bank does not change): reading every key sorts every matching row in full where the
// first chunk keeps only the first 1,000 of the sort (list 3: several times slower), and makes the
// first row of a large list wait for its last key (lists 0 and 1).
void BM_OpenList(benchmark::State& state)
{
    const QString sql = QString::fromUtf8(listQueries[state.range(0)]);
    const QVariantList values = sql.contains(QLatin1Char('?')) ? QVariantList{QStringLiteral("第3章")} : QVariantList{};
    const bool plain = state.range(1) != 0;
    int count = 0;
    for (auto _ : state) {
        if (plain) {
            QString keys = sql;
            keys.replace(QStringLiteral("select * "), QStringLiteral("select rowid "));
            count = int(bank().column(keys, values).size());
            continue;
        }
        Recordset rs;
        rs.open(bank(), sql, values);
        count = rs.recordCount();
        benchmark::DoNotOptimize(rs.value(0));
        state.PauseTiming();
        sampleMemory();
        state.ResumeTiming();
    }
    state.SetLabel(QStringLiteral("%1 rows: %2%3").arg(count).arg(sql, plain ? QStringLiteral(" (plain SQL, every key)") : QString()).toStdString());
}
BENCHMARK(BM_OpenList)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(2);

// One grid page at an arbitrary place: one Move from the first row, then 500 rows of 28 fields.
// Arg: 0 read row by row (as before), 1 the page read ahead in one statement (as the grid reads
// it), 2 the baseline: the same rows by plain SQL (LIMIT/OFFSET of the same statement).
// Every mode reads the bank's pages once before it is timed and runs for two seconds: with a few
// runs on pages not yet in memory, the first mode paid for reading the file and the order of the
// modes decided which way looked faster (read ahead printed slower than row by row for that).
void BM_ShowPage(benchmark::State& state)
{
    const int mode = int(state.range(0));
    Recordset rs;
    rs.open(bank(), QString::fromUtf8(listQueries[1]));
    const int pages = rs.recordCount() / pageSize;
    QRandomGenerator rng(7);
    qint64 chars = 0;
    // Every key read first: the figure is the page's rows alone.
    rs.moveLast();
    // The bank's pages in memory for every mode alike.
    benchmark::DoNotOptimize(bank().scalar(QStringLiteral("select sum(length(题目文本) + length(答案文本)) from timu")));
    for (auto _ : state) {
        const int page = int(rng.bounded(pages));
        if (mode == 2) {
            Recordset plain; // a statement with LIMIT reads as one plain pass
            plain.open(bank(), QString::fromUtf8(listQueries[1]) + QStringLiteral(" limit ? offset ?"),
                       {pageSize, page * pageSize});
            for (; !plain.eof(); plain.moveNext())
                for (int c = 0; c < 28; ++c)
                    chars += plain.value(c).toString().size();
            continue;
        }
        rs.moveFirst();
        rs.move(page * pageSize);
        if (mode == 1)
            rs.readAhead(pageSize);
        for (int r = 0; r < pageSize && !rs.eof(); ++r, rs.moveNext())
            for (int c = 0; c < 28; ++c)
                chars += rs.value(c).toString().size();
    }
    sampleMemory();
    benchmark::DoNotOptimize(chars);
    const char* modes[] = {"row by row", "read ahead in one statement", "plain SQL, limit/offset"};
    state.SetLabel(QStringLiteral("%1 rows per page of %2, %3").arg(pageSize).arg(rs.recordCount()).arg(QString::fromUtf8(modes[mode])).toStdString());
}
BENCHMARK(BM_ShowPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    const QString path = bankPath();
    if (!QFile::exists(path)) {
        std::printf("making %d questions in %s\n", questionCount, qPrintable(path));
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            try {
                makeBank(path + QStringLiteral(".part"));
            } catch (const quor::Error& e) {
                std::fprintf(stderr, "%s\n", qPrintable(e.text()));
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !QFile::rename(path + QStringLiteral(".part"), path))
            return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sampleMemory();
    std::printf("bank file: %.0f MB; peak private memory (RssAnon, sampled): %.1f MB; "
                "peak RSS incl. mapped bank pages (VmHWM): %.1f MB\n",
                QFileInfo(path).size() / 1048576.0, peakAnonKb / 1024.0, statusKb("VmHWM") / 1024.0);
    return 0;
}
