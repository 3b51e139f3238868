#include "exchange/PackageImport.h"

#include "core/bank/ContentStore.h"
#include "core/bank/OpenBank.h"
#include "core/bank/RowDocs.h"
#include "core/bank/TimuColumns.h"
#include "core/bank/TypeKeys.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>
#include <QVariant>

#include <cmath>
#include <fcntl.h>
#include <optional>
#include <tuple>
#include <unistd.h>

namespace quor::exchange {

namespace {

const QString kDamaged = QStringLiteral("资源包已损坏，不能导入！");

// The file name without folder and extension; a name without a dot stays whole.
QString packageFileName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString key(const QString& name)
{
    // The bank's text columns compare without regard to case.
    return name.toCaseFolded();
}

// One package row without its blocks.
struct PkgRow {
    QVariantList cols; // positions 0 to 28
    int seed = 0;
    double tiLen = 0;
    double daLen = 0;
    qint64 t2Size = 0;
    qint64 t3Size = 0;
    QString source() const { return cols.value(colSource).toString(); }
};

struct PkgTable {
    QString table;     // "timu" or "sjk"
    QStringList names; // the package's column names, positions 0 to 28
    QList<PkgRow> rows;
};

[[noreturn]] void damaged(const QString& table, const QVariant& id, const QString& what)
{
    throw Error(kDamaged + QLatin1Char('\n') + table + QStringLiteral(" ") + id.toString() + QStringLiteral("：") + what);
}

PkgTable readPackageTable(db::Database& pkg, const QString& table)
{
    PkgTable t;
    t.table = table;
    const QStringList cols = pkg.columns(table);
    if (cols.size() < TimuColumnCount)
        throw Error(kDamaged + QStringLiteral("\n") + table);
    t.names = cols.mid(0, TimuColumnCount);
    QString list;
    for (const QString& c : std::as_const(t.names))
        list += db::Database::quoteIdentifier(c) + QLatin1Char(',');
    const QString sql = QStringLiteral("select %1 %2, %3, %4, length(%5), length(%6) from %7 order by %8 collate nocase, %9")
                            .arg(list, pkg.checkedColumn(table, QStringLiteral("m0")),
                                 pkg.checkedColumn(table, QStringLiteral("m1")),
                                 pkg.checkedColumn(table, QStringLiteral("m2")),
                                 pkg.checkedColumn(table, QStringLiteral("t2")),
                                 pkg.checkedColumn(table, QStringLiteral("t3")), pkg.checkedTable(table),
                                 db::Database::quoteIdentifier(t.names.at(colSource)),
                                 db::Database::quoteIdentifier(t.names.at(colId)));
    const QList<QVariantList> rows = pkg.rows(sql);
    t.rows.reserve(rows.size());
    for (const QVariantList& r : rows) {
        PkgRow row;
        row.cols = r.mid(0, TimuColumnCount);
        const QVariant id = row.cols.at(colId);
        bool ok = false;
        row.seed = r.at(TimuColumnCount).toInt(&ok);
        if (!ok || row.seed < 0 || row.seed > 255)
            damaged(table, id, QStringLiteral("m0"));
        row.tiLen = r.at(TimuColumnCount + 1).toDouble();
        row.daLen = r.at(TimuColumnCount + 2).toDouble();
        if (!IsStoredLen(row.tiLen) || !IsStoredLen(row.daLen))
            damaged(table, id, QStringLiteral("m1/m2"));
        row.t2Size = r.at(TimuColumnCount + 3).toLongLong();
        row.t3Size = r.at(TimuColumnCount + 4).toLongLong();
        if ((row.tiLen > 0 && row.t2Size != qint64(row.tiLen) + 1) || (row.daLen > 0 && row.t3Size != qint64(row.daLen) + 1))
            damaged(table, id, QStringLiteral("t2/t3"));
        t.rows.append(std::move(row));
    }
    return t;
}

// Where a name counts as taken: a column of a bank table, leaving out the rows of the import that a
// repeated package replaces.
struct NameColumn {
    QString table;  // checked
    QString column; // checked
    QString packageColumn; // checked 升级包 column, or empty
};

class NameSettler {
public:
    NameSettler(db::Database& bank, QString replaced, QString stamp)
        : m_bank(bank), m_replaced(std::move(replaced)), m_stamp(std::move(stamp))
    {
    }

    bool taken(const QString& name, const QList<NameColumn>& where) const
    {
        if (m_claimed.contains(key(name)))
            return true;
        for (const NameColumn& w : where) {
            QString sql = QStringLiteral("select 1 from %1 where %2=?").arg(w.table, w.column);
            QVariantList values{name};
            if (!w.packageColumn.isEmpty() && !m_replaced.isEmpty()) {
                sql += QStringLiteral(" and (%1 is null or %1<>?)").arg(w.packageColumn);
                values << m_replaced;
            }
            if (!m_bank.scalar(sql + QStringLiteral(" limit 1"), values).isNull())
                return true;
        }
        return false;
    }

    // The name a value takes in the bank; preferred (an earlier import's name of it) when free.
    QString settle(const QString& value, const QList<NameColumn>& where, const QString& preferred = QString())
    {
        QString name;
        if (!taken(value, where))
            name = value;
        else if (!preferred.isEmpty() && !taken(preferred, where))
            name = preferred;
        else {
            const QString dated = value + QStringLiteral("（") + m_stamp + QStringLiteral("）");
            name = dated;
            for (int n = 2; taken(name, where); ++n)
                name = dated + QStringLiteral("（%1）").arg(n);
        }
        m_claimed.insert(key(name));
        return name;
    }

private:
    db::Database& m_bank;
    QString m_replaced;
    QString m_stamp;
    QSet<QString> m_claimed; // names given to other sources of this import
};

struct Settled {
    QString source; // as the package has it
    QString name;
    bool import = true;
};

// A source's rows: the first package row of it, for 整卷.
using SourceMap = QHash<QString, Settled>; // by key(source)

// How the row's source was settled; a row without a source is always imported.
Settled settledOf(const PkgRow& row, const SourceMap& map)
{
    const QString src = row.source();
    return src.isEmpty() ? Settled{} : map.value(key(src));
}

// The names an earlier import of the package gave its sources, by the package row number.
QHash<QString, QString> earlierNames(db::Database& bank, const QString& table, const QStringList& cols,
                                     const QString& replaced)
{
    QHash<QString, QString> out;
    if (replaced.isEmpty())
        return out;
    const QString sql = QStringLiteral("select %1, %2 from %3 where %4=?")
                            .arg(db::Database::quoteIdentifier(cols.at(colPackageNo)),
                                 db::Database::quoteIdentifier(cols.at(colSource)), db::Database::quoteIdentifier(table),
                                 db::Database::quoteIdentifier(cols.at(colPackage)));
    for (const QVariantList& r : bank.rows(sql, {replaced}))
        out.insert(r.at(0).toString(), r.at(1).toString());
    return out;
}

// Settles the name of every source of the rows; earlier holds the names of an earlier import.
void settleSources(const PkgTable& t, NameSettler& names, const QList<NameColumn>& where, PaperClash clash,
                   const QHash<QString, QString>& earlier, SourceMap& map)
{
    for (const PkgRow& row : t.rows) {
        const QString src = row.source();
        if (src.isEmpty() || map.contains(key(src)))
            continue;
        const QString preferred = earlier.value(row.cols.at(colId).toString());
        Settled s;
        s.source = src;
        s.name = names.settle(src, where, key(preferred) == key(src) ? QString() : preferred);
        s.import = s.name == src || clash == PaperClash::Rename;
        map.insert(key(src), s);
    }
}

// One kind's current container and what it was before the import.
struct Container {
    OpenBank& m_bank;
    StoreKind kind;
    int oldNo = 0;
    QString oldPath;
    qint64 oldSize = 0;
    QStringList started; // containers made by a roll-over
    QFile file;
    qint64 pos = 0; // 1-based append position
    bool opened = false;
    bool dirty = false;

    Container(OpenBank& bank, StoreKind k) : m_bank(bank), kind(k) {}

    // Opened at the first block: a kind without blocks leaves its container alone.
    void open()
    {
        oldNo = CurBinNo(m_bank, kind);
        oldPath = BinPath(m_bank, kind, oldNo);
        file.setFileName(oldPath);
        // A data file is made only by a roll-over: one that went missing stops the import.
        OpenExistingStoreFile(file, QIODevice::ReadWrite);
        opened = true;
        oldSize = file.size();
        pos = oldSize + 1;
    }

    // Appends an item's blocks, both into one container: a roll-over only before the first.
    void appendItem(const QByteArray& t2, const QByteArray& t3, DocIndexRecord& rec)
    {
        if (t2.isEmpty() && t3.isEmpty())
            return;
        if (!opened)
            open();
        if (pos > m_bank.BinRollOverAt) {
            if (dirty)
                SyncFile(file);
            // Named before the call: a roll-over that fails after making the file leaves it behind.
            const QString next = BinPath(m_bank, kind, NextBinNo(m_bank, kind));
            const bool nextExisted = QFileInfo::exists(next);
            try {
                MakeNewBin(m_bank, pos, StoreKindName(kind), file);
            } catch (...) {
                if (!nextExisted && QFileInfo::exists(next))
                    started << next;
                throw;
            }
            if (BinPath(m_bank, kind, CurBinNo(m_bank, kind)) == next)
                started << next;
            dirty = false;
        }
        const double shift = PosShift(m_bank, kind);
        if (!t2.isEmpty()) {
            WriteAt(file, pos - 1, t2);
            rec.tiPos = double(pos) + shift;
            pos += t2.size();
            dirty = true;
        }
        if (!t3.isEmpty()) {
            WriteAt(file, pos - 1, t3);
            rec.daPos = double(pos) + shift;
            pos += t3.size();
            dirty = true;
        }
    }

    void sync()
    {
        if (dirty)
            SyncFile(file);
        dirty = false;
    }

    // Back to the state before the import: appended bytes cut off, started containers removed.
    void restore()
    {
        if (!opened)
            return;
        if (kind == StoreKind::Sjk)
            m_bank.SjkBinNo = oldNo;
        else
            m_bank.DatBinNo = oldNo;
        file.close();
        for (const QString& p : std::as_const(started))
            QFile::remove(p);
        if (::truncate(QFile::encodeName(oldPath).constData(), off_t(oldSize)) == 0) {
            try {
                SyncPath(oldPath);
            } catch (const std::exception&) {
                // The cut is made; the failure that brought us here is the one reported.
            }
        }
    }
};

struct NewItem {
    StoreKind kind;
    qint64 id;
    DocIndexRecord rec;
};

// Bank column names of table by position.
QStringList bankColumns(db::Database& bank, const QString& table)
{
    const QStringList cols = bank.columns(table);
    if (cols.size() < TimuColumnCount)
        throw Error(QStringLiteral("题库表 %1 的列不全！").arg(table));
    return cols;
}

struct Mapping {
    QVariant edition, chapter, section;
    bool found = false;
};

class ChapterMap {
public:
    explicit ChapterMap(db::Database& bank) : m_bank(bank) {}

    // The bank's edition, chapter and section for a package's, through 章节's 原 columns.
    Mapping lookup(const QString& edition, const QString& chapter, const QString& section)
    {
        const bool bySection = !section.isEmpty();
        const QString k = (bySection ? QStringLiteral("s\x1f") + section : QStringLiteral("c\x1f") + chapter)
                          + QLatin1Char('\x1f') + edition;
        const auto it = m_cache.constFind(k);
        if (it != m_cache.cend())
            return *it;
        const QString sql = bySection
                                ? QStringLiteral("select 教材版本, 章, 节 from 章节 where 原节=? and 原教材=? order by 编号 limit 1")
                                : QStringLiteral("select 教材版本, 章, 节 from 章节 where 原章=? and 原教材=? order by 编号 limit 1");
        const QList<QVariantList> r = m_bank.rows(sql, {bySection ? section : chapter, edition});
        Mapping m;
        if (!r.isEmpty()) {
            m.found = true;
            m.edition = r.first().at(0);
            m.chapter = r.first().at(1);
            if (bySection)
                m.section = r.first().at(2);
        }
        m_cache.insert(k, m);
        return m;
    }

private:
    db::Database& m_bank;
    QHash<QString, Mapping> m_cache;
};

// A row's columns 0 to last: the import gives each row its number.
QString insertSql(const QString& table, const QStringList& cols, int last)
{
    QString names, marks;
    for (int c = 0; c <= last; ++c) {
        names += (c ? QStringLiteral(",") : QString()) + db::Database::quoteIdentifier(cols.at(c));
        marks += c ? QStringLiteral(",?") : QStringLiteral("?");
    }
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(db::Database::quoteIdentifier(table), names, marks);
}

// Whether a table of the bank numbers its rows with AUTOINCREMENT.
bool hasSequence(db::Database& bank)
{
    return !bank.scalar(QStringLiteral("select 1 from sqlite_master where name='sqlite_sequence'")).isNull();
}

// The number the engine would give the next row of table (a fixed name).
qint64 nextNumber(db::Database& bank, const QString& table)
{
    const QString t = db::Database::quoteIdentifier(table);
    if (!hasSequence(bank))
        return bank.scalar(QStringLiteral("select ifnull(max(rowid), 0) from %1").arg(t)).toLongLong() + 1;
    return bank.scalar(QStringLiteral("select max(ifnull((select max(rowid) from %1), 0), "
                                      "ifnull((select seq from sqlite_sequence where name=?), 0))")
                           .arg(t),
                       {table})
               .toLongLong()
        + 1;
}

// The numbers of the import's rows, marked as given before any index record names them: a process
// that dies between the records and the commit leaves records only under numbers the engine never
// gives again, so no later row (another tool's included) reads them as its own.
class ReservedNumbers {
public:
    explicit ReservedNumbers(db::Database& bank) : m_bank(bank) {}

    // Marks first to first + count - 1 of each table (a fixed name) as given, in one transaction.
    void reserve(const QList<std::tuple<QString, qint64, qint64>>& ranges)
    {
        if (!hasSequence(m_bank))
            return; // without AUTOINCREMENT the engine gives freed numbers again anyway
        db::Transaction tx(m_bank);
        for (const auto& [table, first, count] : ranges) {
            if (count == 0)
                continue;
            const qint64 last = first + count - 1;
            const QVariant old = m_bank.scalar(QStringLiteral("select seq from sqlite_sequence where name=?"), {table});
            if (m_bank.execute(QStringLiteral("update sqlite_sequence set seq=? where name=?"), {last, table}) == 0)
                m_bank.execute(QStringLiteral("insert into sqlite_sequence (name, seq) values (?, ?)"), {table, last});
            m_marked.append({table, old, last});
        }
        tx.commit();
    }

    // Gives the numbers back once nothing names them; a number taken since stays taken.
    void release() noexcept
    {
        try {
            db::Transaction tx(m_bank);
            for (const Marked& m : std::as_const(m_marked)) {
                if (m.old.isNull())
                    m_bank.execute(QStringLiteral("delete from sqlite_sequence where name=? and seq=?"),
                                   {m.table, m.last});
                else
                    m_bank.execute(QStringLiteral("update sqlite_sequence set seq=? where name=? and seq=?"),
                                   {m.old, m.table, m.last});
            }
            tx.commit();
        } catch (...) {
            // The numbers stay given: a gap, never a clash.
        }
    }

private:
    struct Marked {
        QString table;
        QVariant old;
        qint64 last;
    };
    db::Database& m_bank;
    QList<Marked> m_marked;
};

// The question rows of an import wait in a table of the connection's own and go into the question
// table with one statement: each statement that writes it runs the search index's triggers, and inside
// a transaction the index writes out what it has gathered at every statement's end, so a statement
// per row wrote the index a row at a time (and journaled its pages again for every row).
class StagedQuestions {
public:
    // Rows take the numbers from first on.
    StagedQuestions(db::Database& bank, const QStringList& cols, int last, qint64 first)
        : m_bank(bank), m_first(first), m_next(first)
    {
        QString names, marks;
        for (int c = 0; c <= last; ++c) {
            names += (c ? QStringLiteral(",") : QString()) + db::Database::quoteIdentifier(cols.at(c));
            marks += c ? QStringLiteral(",?") : QStringLiteral("?");
        }
        // No declared types: a value stays as bound until the question table's columns take it.
        m_bank.execute(QStringLiteral("create temp table %1 (%2)").arg(kTable, names));
        m_stage = QStringLiteral("insert into temp.%1 (%2) values (%3)").arg(kTable, names, marks);
        m_move = QStringLiteral("insert into main.timu (%1) select %1 from temp.%2 order by 1").arg(names, kTable);
    }

    // The number of the first row staged: every row of the import has it or a higher one.
    qint64 first() const { return m_first; }

    // Stages a row (values of columns 1 to last); its number in the question table.
    qint64 add(QVariantList values)
    {
        values.prepend(m_next);
        m_bank.execute(m_stage, values);
        return m_next++;
    }

    void store()
    {
        m_bank.execute(m_move);
        m_bank.execute(QStringLiteral("drop table temp.") + kTable);
    }

private:
    const QString kTable = QStringLiteral("quor_import_questions");
    db::Database& m_bank;
    qint64 m_first;
    qint64 m_next;
    QString m_stage, m_move;
};

} // namespace

QString GetDBWeiYiName(db::Database& bank, const QString& table, const QString& column, const QString& value)
{
    if (value.isEmpty())
        return QString();
    NameSettler names(bank, QString(), db::nowText());
    return names.settle(value, {{bank.checkedTable(table), bank.checkedColumn(table, column), QString()}});
}

void Set_SJB_ZT(db::Database& bank, const QString& id, const QString& packageName, const QString& state)
{
    if (id.isEmpty())
        return;
    db::Transaction tx(bank);
    if (bank.execute(QStringLiteral("update 升级 set sjbmc=?, sjzt=? where sjbbz=?"), {packageName, state, id}) == 0)
        bank.execute(QStringLiteral("insert into 升级 (sjbbz, sjbmc, sjzt) values (?,?,?)"), {id, packageName, state});
    tx.commit();
}

ImportOutcome ImportPackage(OpenBank& bank, const ImportRequest& req)
{
    ImportOutcome out;
    db::Database& conn = bank.DBCn;
    db::Database& pkg = *req.package;

    if (req.kmid != qint16(bank.DatCdxHead.subjectId)) {
        out.status = ImportStatus::OtherSubject;
        out.message = QStringLiteral("资源包的科目与当前题库的科目不一致，停止导入！\n") + req.packagePath;
        return out;
    }
    for (StoreKind k : {StoreKind::Dat, StoreKind::Sjk}) {
        const QString first = BinPath(bank, k, 1);
        if (!QFileInfo::exists(first)) {
            out.status = ImportStatus::MissingContainer;
            out.message = StoreKindName(k) + QStringLiteral("1.bin文件丢失！") + first;
            return out;
        }
    }

    try {
        // The earlier import of this package, if any: its recorded name stays the package's name.
        const QList<QVariantList> earlier =
            conn.rows(QStringLiteral("select sjbmc from 升级 where sjbbz=? limit 1"), {req.weiYiBZ});
        QString replaced;
        if (!earlier.isEmpty()) {
            if (req.confirmReplace && !req.confirmReplace()) {
                out.status = ImportStatus::Declined;
                return out;
            }
            replaced = earlier.first().at(0).toString();
            out.packageName = replaced;
        }
        // A record without a name marks no rows: nothing to replace, a name of its own.
        if (replaced.isEmpty()) {
            out.packageName =
                GetDBWeiYiName(conn, QStringLiteral("升级"), QStringLiteral("sjbmc"), packageFileName(req.packagePath));
        }

        const PkgTable questions = readPackageTable(pkg, QStringLiteral("timu"));
        const PkgTable papers = readPackageTable(pkg, QStringLiteral("sjk"));
        const QStringList timuCols = bankColumns(conn, QStringLiteral("timu"));
        const QStringList sjkCols = bankColumns(conn, QStringLiteral("sjk"));

        // Room for every block, before anything is written.
        qint64 need = 0;
        for (const PkgTable* t : {&questions, &papers})
            for (const PkgRow& r : t->rows)
                need += r.t2Size + r.t3Size;
        const QStorageInfo disk(bank.DBDir);
        if (disk.isValid() && disk.bytesAvailable() >= 0 && need > disk.bytesAvailable())
            throw Error(kDiskFull + QLatin1Char('\n') + bank.DBDir);

        // Names, by queries only, against the bank without the rows a repeated import replaces.
        NameSettler names(conn, replaced, db::nowText());
        const auto col = [&](const QString& table, const QStringList& cols, int c) {
            return NameColumn{db::Database::quoteIdentifier(table), db::Database::quoteIdentifier(cols.at(c)),
                              db::Database::quoteIdentifier(cols.at(colPackage))};
        };
        SourceMap questionSources;
        settleSources(questions, names, {col(QStringLiteral("timu"), timuCols, colSource)}, req.clash,
                      earlierNames(conn, QStringLiteral("timu"), timuCols, replaced), questionSources);
        // A paper of a source settled for the questions shares that name and decision.
        SourceMap paperSources = questionSources;
        settleSources(papers, names,
                      {col(QStringLiteral("timu"), timuCols, colSource),
                       col(QStringLiteral("sjk"), sjkCols, colSource)},
                      req.clash, earlierNames(conn, QStringLiteral("sjk"), sjkCols, replaced), paperSources);
        for (const SourceMap* m : {&questionSources, &paperSources})
            for (auto it = m->cbegin(); it != m->cend(); ++it)
                if (!it->import && !out.skippedSources.contains(it->source))
                    out.skippedSources << it->source;

        // The numbers the rows take, fixed here so that each row's documents know theirs.
        const auto importedRows = [](const PkgTable& t, const SourceMap& map) {
            qint64 n = 0;
            for (const PkgRow& row : t.rows)
                n += settledOf(row, map).import;
            return n;
        };
        // Past the numbers the store keeps documents under, whoever lowered the count.
        {
            db::Transaction t(conn);
            KeepNumbersPastStore(bank);
            t.commit();
        }
        const qint64 firstQuestion = nextNumber(conn, QStringLiteral("timu"));
        qint64 nextPaper = nextNumber(conn, QStringLiteral("sjk"));
        ReservedNumbers numbers(conn);
        numbers.reserve({{QStringLiteral("timu"), firstQuestion, importedRows(questions, questionSources)},
                         {QStringLiteral("sjk"), nextPaper, importedRows(papers, paperSources)}});

        Container dat(bank, StoreKind::Dat);
        Container sjk(bank, StoreKind::Sjk);
        QList<NewItem> items;
        const int total = int(questions.rows.size() + papers.rows.size());
        int done = 0;
        bool committed = false;
        try {
            RowDocsWrite write(bank, NewRows::Added);
            if (!replaced.isEmpty()) {
                conn.execute(QStringLiteral("delete from %1 where %2=?")
                                 .arg(db::Database::quoteIdentifier(QStringLiteral("timu")),
                                      db::Database::quoteIdentifier(timuCols.at(colPackage))),
                             {replaced});
                conn.execute(QStringLiteral("delete from %1 where %2=?")
                                 .arg(db::Database::quoteIdentifier(QStringLiteral("sjk")),
                                      db::Database::quoteIdentifier(sjkCols.at(colPackage))),
                             {replaced});
            }
            StagedQuestions staged(conn, timuCols, colPackageNo, firstQuestion);
            ChapterMap chapters(conn);
            QSet<QString> listed; // sources given an 整卷 row here

            for (const PkgTable* t : {&questions, &papers}) {
                const bool isPaper = t == &papers;
                const SourceMap& map = isPaper ? paperSources : questionSources;
                const QStringList& cols = isPaper ? sjkCols : timuCols;
                Container& store = isPaper ? sjk : dat;
                const int lastCol = isPaper ? TimuColumnCount - 1 : colPackageNo;
                const QString insert = insertSql(t->table, cols, lastCol);
                const QString blocks = QStringLiteral("select %1, %2 from %3 where %4=?")
                                           .arg(pkg.checkedColumn(t->table, QStringLiteral("t2")),
                                                pkg.checkedColumn(t->table, QStringLiteral("t3")),
                                                pkg.checkedTable(t->table),
                                                db::Database::quoteIdentifier(t->names.at(colId)));
                for (const PkgRow& row : t->rows) {
                    if (req.progress)
                        req.progress(done, total);
                    ++done;
                    const QString src = row.source();
                    const Settled s = settledOf(row, map);
                    if (!s.import)
                        continue;
                    if (!isPaper && !src.isEmpty() && !listed.contains(key(s.name))) {
                        listed.insert(key(s.name));
                        if (conn.scalar(QStringLiteral("select 1 from 整卷 where 试题来源=? limit 1"), {s.name})
                                .isNull())
                            conn.execute(QStringLiteral(
                                             "insert into 整卷 (考试类型, 试题来源, 考试时间) values (?,?,?)"),
                                         {row.cols.at(colExamType), s.name, row.cols.at(colTime)});
                    }

                    QVariantList values = row.cols.mid(1, lastCol);
                    auto at = [&](int c) -> QVariant& { return values[c - 1]; };
                    at(colSource) = src.isEmpty() ? QVariant() : QVariant(s.name);
                    at(colPackage) = out.packageName;
                    at(colPackageNo) = row.cols.at(colId);
                    if (!isPaper) {
                        const QString section = row.cols.at(colSection).toString();
                        const Mapping m = chapters.lookup(row.cols.at(colEdition).toString(),
                                                          row.cols.at(colChapter).toString(), section);
                        if (m.found) {
                            at(colEdition) = m.edition;
                            at(colChapter) = m.chapter;
                            if (!section.isEmpty())
                                at(colSection) = m.section;
                        }
                    }

                    DocIndexRecord rec;
                    rec.seed = quint8(row.seed);
                    rec.tiLen = row.tiLen;
                    rec.daLen = row.daLen;
                    if (row.tiLen > 0 || row.daLen > 0) {
                        const QList<QVariantList> b = pkg.rows(blocks, {row.cols.at(colId)});
                        if (b.size() != 1)
                            damaged(t->table, row.cols.at(colId), QStringLiteral("t2/t3"));
                        const QByteArray t2 = row.tiLen > 0 ? b.first().at(0).toByteArray() : QByteArray();
                        const QByteArray t3 = row.daLen > 0 ? b.first().at(1).toByteArray() : QByteArray();
                        if (t2.size() != row.t2Size * (row.tiLen > 0) || t3.size() != row.t3Size * (row.daLen > 0))
                            damaged(t->table, row.cols.at(colId), QStringLiteral("t2/t3"));
                        store.appendItem(t2, t3, rec);
                    }
                    rec.binNo = qint16(CurBinNo(bank, store.kind));
                    qint64 id = 0;
                    if (isPaper) {
                        id = nextPaper++;
                        values.prepend(id);
                        conn.execute(insert, values);
                    } else {
                        id = staged.add(std::move(values));
                    }
                    items.append({store.kind, id, rec});
                    ++(isPaper ? out.papers : out.questions);
                }
            }
            staged.store();
            KeepTypeKeys(conn, db::Query(QStringLiteral("rowid>=?"), {staged.first()}));
            // The documents are durable before the rows that point at them are committed; the index
            // records follow the commit (RowDocsWrite).
            dat.sync();
            sjk.sync();
            for (const NewItem& it : std::as_const(items))
                WriteIdxRec(bank, it.kind, it.id, it.rec);
            Set_SJB_ZT(conn, req.weiYiBZ, out.packageName, db::nowText());
            write.commit();
            committed = true;
        } catch (...) {
            if (!committed) {
                dat.restore();
                sjk.restore();
                numbers.release();
            }
            throw;
        }
        if (req.progress)
            req.progress(total, total);
        dat.file.close();
        sjk.file.close();
        out.status = ImportStatus::Done;
    } catch (const std::exception& e) {
        out.status = ImportStatus::Failed;
        out.message = QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace quor::exchange
