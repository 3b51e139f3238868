#pragma once
// The bank's search index: the question text and the knowledge points of timu in a trigram
// full-text index of stock SQLite (FTS5), so that a search for a piece of text reads the rows that
// hold it instead of every question. The index only narrows: each row it names is checked by the
// search's own condition, so a search finds exactly the rows it found without it.
//
// Each value is indexed with two U+0001 after it, so that every character of the value starts a
// trigram: a word of one or two characters is found through the trigrams that start with it. A word
// of three or more is a phrase of the index.
//
// The index is built once when a bank is opened without it (or with one that disagrees with timu:
// another format, another row count or highest number), and from then on kept by the connection's
// own writes in the same transaction (db::Database::watchRows), never by triggers.
#include "platform/db/Query.h"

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

// Whether column of timu (by position) is in the index.
bool IsSearchIndexed(int column);

// "rowid in (...)": a set of timu rows that holds every row whose column (IsSearchIndexed) holds
// text anywhere (ASCII letters without regard to case, as LIKE compares), to be joined with "and"
// to that comparison. Nothing when the index cannot narrow it (an empty text, a word of one or two
// characters with a cased letter outside ASCII).
std::optional<db::Query> SearchCandidates(int column, const QString& text);

} // namespace quor
