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
// The index holds no copy of the texts (an FTS5 table without content): only what finding needs.
// It is kept by triggers on timu, so that every writer with FTS5 (the stock sqlite3 shell, a
// script, this program) keeps it in the same transaction as the rows; a writer without FTS5 fails
// instead. The bank's schema check accepts exactly these statements, word for word. An opening
// makes the index anew when it is missing, of another format, without its triggers, or found
// damaged (its row count, a lookup of the last row); a search that meets a damaged index reads
// the rows instead, and the index is made anew at the next opening.
#include "platform/db/Query.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace quor {

namespace db {
class Database;
}

inline const QString kSearchIndex = QStringLiteral("timu_search");
inline const QString kSearchIndexState = QStringLiteral("timu_search_state");

// The statement that makes the index table.
QString SearchIndexSchema();
// What a bank's schema may hold besides plain tables: the index (of this or an earlier format)
// and its triggers, word for word.
QStringList SearchIndexStatements(const db::Database& db);

// True when db holds the index in this program's format with its triggers, its row count is
// timu's and it finds the last row. Reads only.
bool SearchIndexFresh(db::Database& db);

// Makes the index anew from timu, in one transaction; progress (optional) gets 0 to 100.
void BuildSearchIndex(db::Database& db, const std::function<void(int percent)>& progress = {});

// Lets the index's triggers run on db, a bank's connection, when its schema is plain but for the
// statements of SearchIndexStatements: before the opening's first write.
bool TrustSearchIndex(db::Database& db);

// After a bank was opened on db: lets the index's triggers run on db, builds the index when it is
// missing, stale or damaged. A bank that cannot be written (or whose index could not be built) is
// searched without the index. Returns whether searches of db use it.
bool OpenSearchIndex(db::Database& db, const std::function<void(int percent)>& progress = {});

// What FTS5's own integrity check finds of an index: it reads all of it and sees damage that
// reading a term's rows does not report (a leaf zeroed, its page map short).
enum class SearchIndexCheck { Sound, Damaged, NotChecked };
// The check on db (it holds the file's write lock while it reads, writing nothing). NotChecked when
// db holds no index or the check did not finish (the file busy, the check stopped).
SearchIndexCheck CheckSearchIndex(db::Database& db);
// Records that db's index was found damaged: searches of db read the rows from now on, and the
// next opening makes it anew.
void SearchIndexFoundDamaged(db::Database& db);

// The check of an open bank's index on a connection and thread of its own, which give way to
// every write of the program (the check is tried again later). done gets a finished check's
// finding on the thread that made the object, through its event loop, unless the object is
// gone first.
class SearchIndexCheckRun {
public:
    SearchIndexCheckRun(const QString& bankPath, std::function<void(SearchIndexCheck)> done);
    ~SearchIndexCheckRun(); // stops the check and waits for its thread
    SearchIndexCheckRun(const SearchIndexCheckRun&) = delete;
    SearchIndexCheckRun& operator=(const SearchIndexCheckRun&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// True when searches on db may use its index (opened by OpenSearchIndex, never found damaged since).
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
