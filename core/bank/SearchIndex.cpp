#include "core/bank/SearchIndex.h"

#include "core/bank/TimuColumns.h"
#include "platform/db/Database.h"

#include <QStringList>
#include <limits>

namespace quor {

namespace {

// Bumped when what the index holds changes: a bank with another format gets it anew.
constexpr int kFormat = 4;
// Rows per statement while building, so the progress window moves.
constexpr int kBuildChunk = 20000;

const QString kTerms = QStringLiteral("temp.timu_search_terms");

QString indexColumn(int column)
{
    return QStringLiteral("c%1").arg(column);
}

// "rowid, a || pad, b || pad FROM timu": the index's row of each question (NULL stays NULL).
QString indexedSelect(db::Database& db)
{
    const QStringList names = db.columns(QStringLiteral("timu"));
    QString sql = QStringLiteral("SELECT rowid");
    for (const int c : SearchIndexedColumns())
        sql += QStringLiteral(", ") + db::Database::quoteIdentifier(names.value(c)) + QStringLiteral(" || char(1, 1)");
    return sql + QStringLiteral(" FROM timu");
}

QString insertInto()
{
    QString sql = QStringLiteral("INSERT INTO ") + kSearchIndex + QStringLiteral("(rowid");
    for (const int c : SearchIndexedColumns())
        sql += QStringLiteral(", ") + indexColumn(c);
    return sql + QStringLiteral(") ");
}

QString idList(const QList<qint64>& rowids)
{
    QStringList parts;
    parts.reserve(rowids.size());
    for (const qint64 id : rowids)
        parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QVariant highestRow(db::Database& db)
{
    return db.scalar(QStringLiteral("SELECT max(rowid) FROM timu"));
}

// The rows of rowids in the index made again from timu, and the state brought along.
void reindex(db::Database& db, const QList<qint64>& rowids)
{
    const QString ids = idList(rowids);
    const QString in = QStringLiteral(" WHERE rowid IN (SELECT value FROM json_each(?))");
    const int removed = db.execute(QStringLiteral("DELETE FROM ") + kSearchIndex + in, {ids});
    const int added = db.execute(insertInto() + indexedSelect(db) + in, {ids});
    db.execute(QStringLiteral("UPDATE ") + kSearchIndexState + QStringLiteral(" SET rows = rows + ?, top = ?"),
               {added - removed, highestRow(db)});
}

// The text as the trigram tokenizer folds it (ASCII letters to lower case); nothing when a letter
// outside ASCII has a case, whose folding here might differ from the tokenizer's.
std::optional<QList<uint>> foldedCodePoints(const QString& text)
{
    QList<uint> out = text.toUcs4();
    for (uint& c : out) {
        if (c < 128) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        } else if (QChar::toLower(c) != c || QChar::toUpper(c) != c || QChar::toCaseFolded(c) != c) {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

QString SearchIndexSchema()
{
    QStringList columns;
    for (const int c : SearchIndexedColumns())
        columns << indexColumn(c);
    return QStringLiteral("CREATE VIRTUAL TABLE ") + kSearchIndex + QStringLiteral(" USING fts5(")
        + columns.join(QStringLiteral(", ")) + QStringLiteral(", tokenize='trigram', detail='column')");
}

bool SearchIndexFresh(db::Database& db)
{
    if (!db.hasTable(kSearchIndex) || !db.hasTable(kSearchIndexState))
        return false;
    const QList<QVariantList> state =
        db.rows(QStringLiteral("SELECT format, rows, top FROM ") + kSearchIndexState);
    if (state.size() != 1 || state[0].value(0).toInt() != kFormat)
        return false;
    const qint64 rows = db.rowCount(QStringLiteral("timu"));
    const QVariant top = highestRow(db);
    return state[0].value(1).toLongLong() == rows && state[0].value(2).toLongLong() == top.toLongLong()
        && state[0].value(2).isNull() == top.isNull();
}

void BuildSearchIndex(db::Database& db, const std::function<void(int percent)>& progress)
{
    db::Transaction t(db);
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kSearchIndex);
    db.execute(QStringLiteral("DROP TABLE IF EXISTS ") + kSearchIndexState);
    db.execute(SearchIndexSchema());
    db.execute(QStringLiteral("CREATE TABLE ") + kSearchIndexState
               + QStringLiteral(" (format INTEGER, rows INTEGER, top INTEGER)"));
    const qint64 total = db.scalar(QStringLiteral("SELECT count(*) FROM timu")).toLongLong();
    const QString insert = insertInto() + indexedSelect(db) + QStringLiteral(" WHERE rowid > ? AND rowid <= ?");
    qint64 done = 0;
    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        if (progress)
            progress(total > 0 ? int(done * 100 / total) : 0);
        const QVariant end = db.scalar(
            QStringLiteral("SELECT max(rowid) FROM (SELECT rowid FROM timu WHERE rowid > ? ORDER BY rowid LIMIT ?)"),
            {last, kBuildChunk});
        if (end.isNull())
            break;
        done += db.execute(insert, {last, end});
        last = end.toLongLong();
    }
    // One segment per term: a query then reads each term's rows in one run and can skip ahead.
    db.execute(QStringLiteral("INSERT INTO ") + kSearchIndex + QLatin1Char('(') + kSearchIndex + QStringLiteral(") VALUES (?)"),
               {QStringLiteral("optimize")});
    db.execute(QStringLiteral("INSERT INTO ") + kSearchIndexState + QStringLiteral(" VALUES (?, ?, ?)"),
               {kFormat, done, highestRow(db)});
    t.commit();
    if (progress)
        progress(100);
}

bool OpenSearchIndex(db::Database& db, const std::function<void(int percent)>& progress)
{
    db.unwatchRows();
    if (db.isReadOnly())
        return false;
    try {
        if (!SearchIndexFresh(db))
            BuildSearchIndex(db, progress);
        db.execute(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS ") + kTerms + QStringLiteral(" USING fts5vocab(main, ")
                   + kSearchIndex + QStringLiteral(", 'col')"));
    } catch (const db::DbError&) {
        return false; // searched as before, by reading every row
    }
    db.watchRows(QStringLiteral("timu"), SearchIndexedColumns(), reindex);
    return true;
}

bool SearchIndexInUse(const db::Database& db)
{
    return db.watchesRows(QStringLiteral("timu"));
}

QList<int> SearchIndexedColumns()
{
    QList<int> out;
    for (int c = colEdition; c < TimuUserColumns; ++c)
        if (!IsQueriedAsNumber(c) && c != colLastUse && c != colUseCount)
            out << c;
    return out;
}

bool IsSearchIndexed(int column)
{
    return SearchIndexedColumns().contains(column);
}

std::optional<db::Query> SearchTerm(int column, const QString& text)
{
    if (!IsSearchIndexed(column) || text.isEmpty())
        return std::nullopt;
    const QString name = indexColumn(column);
    const QList<uint> chars = text.toUcs4();
    if (chars.size() >= 3) {
        // Each of the word's trigrams (the index keeps no positions: a row holding them all may
        // hold them apart, which the comparison then refuses).
        QStringList trigrams;
        for (qsizetype i = 0; i + 3 <= chars.size(); ++i) {
            QString t = QString::fromUcs4(chars.constData() + i, 3);
            t.replace(QLatin1Char('"'), QLatin1String("\"\""));
            trigrams << QLatin1Char('"') + t + QLatin1Char('"');
        }
        trigrams.removeDuplicates();
        return db::Query(QStringLiteral("?"), {name + QStringLiteral(" : (") + trigrams.join(QStringLiteral(" AND "))
                                                   + QLatin1Char(')')});
    }
    // One or two characters: the rows with a trigram of the column that starts with them, each such
    // term of the index's vocabulary a phrase of its own ('""', no phrase, when there is none).
    std::optional<QList<uint>> folded = foldedCodePoints(text);
    if (!folded)
        return std::nullopt;
    QList<uint> next = *folded;
    uint& lastChar = next.back();
    ++lastChar;
    if (lastChar >= 0xD800 && lastChar <= 0xDFFF)
        lastChar = 0xE000;
    const QString quote = QStringLiteral("\"");
    return db::Query(QStringLiteral("(? || coalesce((select group_concat(? || replace(term, ?, ?) || ?, ?) from ") + kTerms
                         + QStringLiteral(" where term >= ? and term < ? and col = ?), ?) || ?)"),
                     {name + QStringLiteral(" : ("), quote, quote, quote + quote, quote, QStringLiteral(" OR "),
                      QString::fromUcs4(folded->constData(), folded->size()),
                      QString::fromUcs4(next.constData(), next.size()), name, quote + quote, QStringLiteral(")")});
}

db::Query JoinSearchTerms(const QList<db::Query>& terms, bool all)
{
    db::Query out(QStringLiteral("(?"), {QStringLiteral("(")});
    for (int i = 0; i < terms.size(); ++i) {
        if (i > 0) {
            out.sql += QStringLiteral(" || ?");
            out.values << (all ? QStringLiteral(") AND (") : QStringLiteral(") OR ("));
        }
        out.sql += QStringLiteral(" || ") + terms[i].sql;
        out.values += terms[i].values;
    }
    out.sql += QStringLiteral(" || ?)");
    out.values << QStringLiteral(")");
    return out;
}

db::Query SearchRows(const db::Query& term)
{
    return db::Query(QStringLiteral("rowid in (select rowid from ") + kSearchIndex + QStringLiteral(" where ")
                         + kSearchIndex + QStringLiteral(" match ") + term.sql + QLatin1Char(')'),
                     term.values);
}

std::optional<db::Query> SearchCandidates(int column, const QString& text)
{
    const std::optional<db::Query> term = SearchTerm(column, text);
    if (!term)
        return std::nullopt;
    return SearchRows(*term);
}

} // namespace quor
