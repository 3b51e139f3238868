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
// instead. The bank's schema check accepts exactly these statements, word for word. Damage the
// engine does not report (a leaf overwritten, a short page map, texts indexed while a trigger was
// away) cannot be told from a whole index by any quick look, so the index is believed only as
// far as this program saw every write: an opening makes it anew unless the stamp beside the bank
// says this program closed the bank last, and a commit of another program while the bank is open
// sends searches to the rows until then. A search that meets damage the engine reports reads the
// rows instead too.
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

// The index's tables (the engine's shadow tables of it too, and the name of its temporary
// vocabulary) and the program's tables and triggers that keep it: the program's own, never a
// teacher's.
QStringList SearchIndexTables();
QStringList SearchIndexTriggers();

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

// True when the bank file at bankPath is as this program left it at its last close, its index
// believed to the end (the stamp CloseSearchIndex leaves beside it): no other program wrote it
// since. Reads the file's header and the stamp (never through a link), nothing else.
bool SearchIndexKnown(const QString& bankPath);
// The same for the bank db was just opened on, asked before the opening writes anything: db keeps
// the count of other programs' commits it was known at, so that OpenSearchIndex sees any commit
// since. A stale stamp is removed; when it can be neither removed nor written (every opening then
// builds the index), stuck gets a sentence for the user that says so.
bool SearchIndexKnown(db::Database& db, QString* stuck = nullptr);

// After a bank was opened on db: lets the index's triggers run on db and builds the index anew
// unless the bank is known (SearchIndexKnown of db) and its index looks whole, with no commit of
// another program since it was known. A bank that cannot be written (or whose index could not be
// built) is searched without the index. Returns whether searches of db use it. After another
// program's commit, searches of db read the rows until the next opening.
bool OpenSearchIndex(db::Database& db, bool known, const std::function<void(int percent)>& progress = {});

// Closes db (a bank's connection): when its index was believed to the end and nothing but db wrote
// the file since its opening, the file's state is stamped beside it, so that the next opening
// trusts the index after its quick check; otherwise the stamp goes and the next opening makes the
// index anew.
void CloseSearchIndex(db::Database& db);
// Stamps the bank file at bankPath as it is now: for a bank this program has just made whole
// with a new index (a compaction's copy in place).
void StampSearchIndex(const QString& bankPath);

// True when searches on db may use its index (opened by OpenSearchIndex, never found damaged since).
bool SearchIndexInUse(const db::Database& db);

// The columns of timu (by position) in the index: every column the query window compares as text,
// but the usage columns (最后引用, 引用次数), which every assembly and a usage reset change.
QList<int> SearchIndexedColumns();
bool IsSearchIndexed(int column);

// One word's part of an index query: an SQL expression whose value is a query of the index for the
// rows whose column (by position) holds text anywhere, every letter without regard to case by
// caseKey's rule (as contains_text compares), and maybe some more. The index holds each letter as
// FTS5's trigram tokenizer folds it, whose table of cases is older than caseKey's; a spelling it
// keeps apart is asked for too. Nothing when the index cannot narrow it (a column not indexed, an
// empty text, a word with too many such spellings).
std::optional<db::Query> SearchTerm(int column, const QString& text);
// Terms joined with AND (all) or OR, as one term.
db::Query JoinSearchTerms(const QList<db::Query>& terms, bool all);
// "rowid in (...)": the timu rows the index finds for term, to be joined with "and" to the
// comparisons the term stands for, which decide.
db::Query SearchRows(const db::Query& term);
// SearchRows of one word's SearchTerm.
std::optional<db::Query> SearchCandidates(int column, const QString& text);

} // namespace quor
