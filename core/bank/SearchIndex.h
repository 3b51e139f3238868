#pragma once
// The bank's search index: the text columns of timu in a trigram full-text index of stock SQLite
// (FTS5), so that a search for a piece of text reads the rows that hold it instead of every
// question. The index only narrows: each row it names is checked by the search's own condition, so
// a search finds exactly the rows it found without it.
//
// Each value is indexed with two U+0001 after it, so that every character of the value starts a
// trigram: a word of one or two characters is found through the trigrams that start with it (the
// column's terms in that range, from the index's vocabulary, as one query). A word of three or more
// is found through all its trigrams: the index keeps the column of a trigram but not its place, which
// keeps it small. The words of several columns become one query of the index, which intersects them
// before any question is read.
//
// The index is built once when a bank is opened without it (or with one that disagrees with timu:
// another format, another row count or highest number), and from then on kept by the connection's
// own writes in the same transaction (db::Database::watchRows), never by triggers.
#include "platform/db/Query.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quor {

namespace db {
class Database;
}

inline const QString kSearchIndex = QStringLiteral("timu_search");
inline const QString kSearchIndexState = QStringLiteral("timu_search_state");

// The statement that makes the index table (what a bank's schema may hold besides plain tables).
QString SearchIndexSchema();

// True when db holds the index in this program's format and it agrees with timu (row count and
// highest number). Reads only.
bool SearchIndexFresh(db::Database& db);

// Makes the index anew from timu, in one transaction; progress (optional) gets 0 to 100.
void BuildSearchIndex(db::Database& db, const std::function<void(int percent)>& progress = {});

// After a bank was opened on db: builds the index when it is missing or stale, then keeps it in
// every later write of db. A bank that cannot be written (or whose index could not be built) is
// searched without the index. Returns whether searches of db use it.
bool OpenSearchIndex(db::Database& db, const std::function<void(int percent)>& progress = {});

// True when searches on db may use its index (opened by OpenSearchIndex and kept since).
bool SearchIndexInUse(const db::Database& db);

// The columns of timu (by position) in the index: every column the query window compares as text,
// but the usage columns (最后引用, 引用次数), which every assembly and a usage reset change.
QList<int> SearchIndexedColumns();
bool IsSearchIndexed(int column);

// One word's part of an index query: an SQL expression whose value is a query of the index for the
// rows whose column (by position) holds text anywhere, ASCII letters without regard to case (as LIKE
// compares), and maybe some more. Nothing when the index cannot narrow it (a column not indexed, an
// empty text, a word of one or two characters with a cased letter outside ASCII).
std::optional<db::Query> SearchTerm(int column, const QString& text);
// Terms joined with AND (all) or OR, as one term.
db::Query JoinSearchTerms(const QList<db::Query>& terms, bool all);
// "rowid in (...)": the timu rows the index finds for term, to be joined with "and" to the
// comparisons the term stands for, which decide.
db::Query SearchRows(const db::Query& term);
// SearchRows of one word's SearchTerm.
std::optional<db::Query> SearchCandidates(int column, const QString& text);

} // namespace quor
