/*
 * Opens a resource package, keeps its header and subject name, and judges whether its contents can
 * be imported. open() comes first, since check(), blockBytes() and roomShortage() query the
 * connection it leaves open. A file that cannot be opened or has no usable header ends in an Error
 * and a closed package, while check() gathers its findings as lines of text. check() goes from the
 * pages to the tables to the rows, and stops early when a later stage would query what an earlier
 * one found broken. The block sizes are summed from the m1 and m2 columns, so they mean something
 * only once check() has returned no problems.
 */
#include "exchange/Package.h"

#include "core/bank/ContentStore.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"

#include <QVariant>

#include <cmath>
#include <cstdio>

namespace quor::exchange {

namespace {

// The order matters as much as the names: check() compares them position by position, and the
// importer takes a package's columns by position too.
const QStringList kBankColumns{
    QStringLiteral("库编号"),   QStringLiteral("教材版本"), QStringLiteral("章"),       QStringLiteral("节"),
    QStringLiteral("题号"),     QStringLiteral("题数"),     QStringLiteral("题型"),     QStringLiteral("题目文本"),
    QStringLiteral("答案文本"), QStringLiteral("知识点"),   QStringLiteral("题号字母"), QStringLiteral("难度"),
    QStringLiteral("时间"),     QStringLiteral("地区"),     QStringLiteral("考试类型"), QStringLiteral("年级"),
    QStringLiteral("科类"),     QStringLiteral("最后引用"), QStringLiteral("引用次数"), QStringLiteral("试题来源"),
    QStringLiteral("自定义1"),  QStringLiteral("自定义2"),  QStringLiteral("录入时间"), QStringLiteral("更新时间"),
    QStringLiteral("升级包"),   QStringLiteral("试题属性"), QStringLiteral("自定义3"),  QStringLiteral("升级包序号"),
    QStringLiteral("自定义4")};

// More lines than this would only repeat the same damage.
constexpr int kMaxProblems = 10;

// Builds the message in three lines: the fixed text, the path, then the reason.
Error damaged(const QString& path, const QString& what)
{
    return Error(kPackageDamaged + QLatin1Char('\n') + path + QLatin1Char('\n') + what);
}

bool sameNames(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    // Equal sizes were made sure of above, so the index stays inside both lists. A swapped pair of
    // columns fails here, a difference in case does not.
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).compare(b.at(i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// A stored length as the content store accepts it, from a value that may be of any type.
bool lengthValue(const QVariant& v, double& len)
{
    const int type = v.typeId();
    if (type != QMetaType::LongLong && type != QMetaType::Double)
        return false;
    len = v.toDouble();
    return IsStoredLen(len);
}

// What is wrong with one block column of a row; empty when it is fine.
QString blockProblem(const QString& name, double len, const QVariant& type, const QVariant& size)
{
    // Without a length the block column is not looked at, whatever it holds.
    if (len <= 0)
        return QString();
    // A block is one byte longer than its length field: m1 = 100 needs a blob of 101 bytes. The
    // type is tested separately because the size query gives a byte count for text too.
    if (type.toString() != QLatin1String("blob") || size.toLongLong() != qint64(len) + 1)
        return QStringLiteral("%1 应有 %2 字节，实有 %3 字节").arg(name).arg(qint64(len) + 1).arg(size.toLongLong());
    return QString();
}

// What a package holds besides tables, in words: "视图 v、触发器 t".
QString unplainText(const QList<QPair<QString, QString>>& objects)
{
    QStringList parts;
    for (const auto& [kind, name] : objects) {
        // Any kind other than view or trigger is worded as a virtual table; the name prefix only
        // picks out the search index.
        QString what = kind == QLatin1String("view")        ? QStringLiteral("视图")
            : kind == QLatin1String("trigger")              ? QStringLiteral("触发器")
            : name.startsWith(QLatin1String("timu_search")) ? QStringLiteral("检索索引（虚拟表）")
                                                            : QStringLiteral("虚拟表");
        parts << what + QLatin1Char(' ') + name;
    }
    return parts.join(QStringLiteral("、"));
}

} // namespace

void Package::open(const QString& path)
{
    close();
    try {
        m_db.openReadOnly(path, true);
    } catch (const Error& e) {
        throw damaged(path, e.text());
    }
    try {
        // This comes before the first SELECT, so that sjbbz below is a plain table and not a view
        // of that name.
        if (const auto extras = m_db.unplainObjects(); !extras.isEmpty())
            throw Error(QStringLiteral("含有") + unplainText(extras));
        if (!m_db.hasTable(QStringLiteral("sjbbz")) || !m_db.hasColumn(QStringLiteral("sjbbz"), QStringLiteral("info"))
            || !m_db.hasColumn(QStringLiteral("sjbbz"), QStringLiteral("科目")))
            throw Error(QStringLiteral("没有资源包头（表 sjbbz）"));
        const QList<QVariantList> rows =
            m_db.rows(QStringLiteral("SELECT info, 科目 FROM sjbbz ORDER BY rowid LIMIT 1"));
        if (rows.isEmpty())
            throw Error(QStringLiteral("资源包头（表 sjbbz）是空的"));
        const QVariant info = rows.first().value(0);
        // A value of another type becomes an empty array, which UDBinfo::fromBytes refuses for its
        // size.
        const QByteArray bytes = info.typeId() == QMetaType::QByteArray ? info.toByteArray() : QByteArray();
        m_header = UDBinfo::fromBytes(bytes);
        m_subjectName = rows.first().value(1).toString();
        m_path = path;
    } catch (const Error& e) {
        // Puts every member back to the closed state, so no half-read header stays behind the
        // error.
        m_db.close();
        m_header = UDBinfo();
        m_subjectName.clear();
        throw damaged(path, e.text());
    }
}

void Package::close()
{
    m_db.close();
    m_path.clear();
    m_header = UDBinfo();
    m_subjectName.clear();
}

QStringList Package::check()
{
    QStringList problems;
    // Keeps the first ten lines, turns the eleventh into an ellipsis and drops the rest, so the
    // list never exceeds eleven entries.
    auto add = [&](const QString& what) {
        if (problems.size() < kMaxProblems)
            problems << what;
        else if (problems.size() == kMaxProblems)
            problems << QStringLiteral("……");
    };
    // SQLite answers with the single row "ok" for sound pages and otherwise with a row for each
    // finding. Damaged pages end the check, because queries over them could fail or mislead.
    const QVariantList quick = m_db.column(QStringLiteral("PRAGMA quick_check"));
    if (quick.size() != 1 || quick.first().toString() != QLatin1String("ok")) {
        // The engine's English lines are for whoever mends the program, not for the box.
        for (const QVariant& line : quick)
            std::fprintf(stderr, "quick_check %s: %s\n", qPrintable(m_path), qPrintable(line.toString()));
        add(kPackagePagesDamaged);
        return problems;
    }
    QStringList expected = kBankColumns;
    expected += kPackageBlockColumns;
    // Both tables are looked at before giving up, so one run names the faults of both. The row
    // queries below name these columns and cannot run without them.
    bool tablesOk = true;
    for (const QString& table : kPackageRowTables) {
        if (!m_db.hasTable(table)) {
            add(QStringLiteral("没有表 %1").arg(table));
            tablesOk = false;
        } else if (!sameNames(m_db.columns(table), expected)) {
            add(QStringLiteral("表 %1 的列不对").arg(table));
            tablesOk = false;
        }
    }
    if (!tablesOk)
        return problems;

    // The cast to BLOB makes length() count bytes, where for text it would count characters, while
    // typeof still sees the value as stored. Only sizes are fetched, so large blocks do not fill
    // the result.
    for (const QString& table : kPackageRowTables) {
        // The table name is one of the two fixed names checked above.
        const QList<QVariantList> rows = m_db.rows(
            QStringLiteral("SELECT 库编号, m0, m1, m2, typeof(t2), length(CAST(t2 AS BLOB)), typeof(t3), "
                           "length(CAST(t3 AS BLOB)) FROM %1 ORDER BY 库编号")
                .arg(db::Database::quoteIdentifier(table)));
        for (const QVariantList& r : rows) {
            const QString where = QStringLiteral("%1 第 %2 行：").arg(table, r.value(0).toString());
            const QVariant m0 = r.value(1);
            // A bad m0 is reported without leaving the row, since the block checks do not depend
            // on it.
            if (m0.typeId() != QMetaType::LongLong || m0.toLongLong() < 0 || m0.toLongLong() > 255)
                add(where + QStringLiteral("m0 不在 0 到 255 之间"));
            double m1 = 0, m2 = 0;
            if (!lengthValue(r.value(2), m1)) {
                add(where + QStringLiteral("m1 不是有效的长度"));
                // Without a valid length there is no expected block size to compare with, so the
                // rest of the row is skipped.
                continue;
            }
            if (!lengthValue(r.value(3), m2)) {
                add(where + QStringLiteral("m2 不是有效的长度"));
                continue;
            }
            const QString p2 = blockProblem(QStringLiteral("t2"), m1, r.value(4), r.value(5));
            const QString p3 = blockProblem(QStringLiteral("t3"), m2, r.value(6), r.value(7));
            if (!p2.isEmpty())
                add(where + p2);
            if (!p3.isEmpty())
                add(where + p3);
        }
    }
    return problems;
}

QString Package::roomShortage(const QString& bankDir)
{
    const qint64 needed = blockBytes();
    const qint64 free = FreeBytes(bankDir);
    // A negative figure says nothing about the room left, so it does not hold up the import; the
    // importer compares the space again before it writes.
    if (free < 0 || free >= needed)
        return QString();
    return kNoRoomForPackage.arg(needed).arg(free);
}

qint64 Package::blockBytes()
{
    qint64 total = 0;
    // A row with m1 = 100 and m2 = 0 adds 101 bytes. sum() over an empty table gives NULL, which
    // coalesce turns into 0.
    for (const QString& table : kPackageRowTables)
        total += m_db.scalar(QStringLiteral("SELECT coalesce(sum(CASE WHEN m1 > 0 THEN m1 + 1 ELSE 0 END) + "
                                            "sum(CASE WHEN m2 > 0 THEN m2 + 1 ELSE 0 END), 0) FROM %1")
                                 .arg(db::Database::quoteIdentifier(table)))
                     .toLongLong();
    return total;
}

} // namespace quor::exchange
