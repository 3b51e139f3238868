#pragma once
// The condition rows of a query window turned into one SELECT over its table: the statement that
// runs (placeholders and their values) and the same statement as the user reads it in the
// statement box (values written as quoted literals, so a hand edit of it is still valid SQL).
//
// Rows are the fields of the question table in column order. A row's text is split into words;
// rows 0, 4 and 5 compare numbers, rows 1 to 26 text (exactly, or with like and "%" on both sides
// when fuzzy); rows 27 and 28 never take part. A word that starts with one of > < = ! carries its own
// comparison: = < > <= >= <> and != or ! (both "not equal"); in a text row it compares the rest of
// the word exactly (教材版本 <> '人教版'). Words inside a row are joined with or (with and when its
// "与" box is ticked), rows with and (with or when anyRow).
//
//     ConditionTable t = CheckedConditionTable(DBCn, "timu", FieldNames);
//     ConditionSql s = BuildConditionSql(t, rows, options);
//     if (!s.isEmpty() && s.error.isEmpty()) rs.open(DBCn, s.query);
#include "core/bank/TimuColumns.h"
#include "platform/db/Query.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quor {

namespace db {
class Database;
}

// One row per field of the question table; rows from ConditionRowsUsed on never enter a statement.
inline constexpr int ConditionRowCount = TimuColumnCount;
inline constexpr int ConditionRowsUsed = TimuUserColumns;

struct ConditionRow {
    QString text;          // the row's words, as typed or picked
    bool allWords = false; // "与": the words are joined with and instead of or
};

struct ConditionOptions {
    bool fuzzy = true;         // "模糊搜索": text rows hold the word anywhere, case folded as = folds it
    bool anyRow = false;       // rows joined with or: "各项条件同时满足" unticked
    bool useSeparator = false; // "使用关键字分隔符": words are split at separator, else at a blank
    QString separator = QStringLiteral(",");
};

// The searched table and, by row, the column's name as the user reads it and as the statement
// names it (checked against the schema; empty when the table has no such column).
struct ConditionTable {
    QString name;
    QString sqlName;
    QStringList columns;
    QStringList sqlColumns;
    bool searchIndexed = false; // the bank's search index narrows 模糊搜索 in its columns
};

// table and names (by row) checked against db's schema. A name the table lacks gets no column; a
// missing table gives no sqlName; timu is searchIndexed when db keeps its search index. Only reads
// the schema.
ConditionTable CheckedConditionTable(const db::Database& db, const QString& table, const QStringList& names);

struct ConditionSql {
    db::Query query; // what runs
    QString text;    // what the statement box shows; empty when no row takes part
    QString error;   // set when a word cannot be compared (unknown operator, no number): do not run

    bool isEmpty() const { return text.isEmpty(); }
};

ConditionSql BuildConditionSql(const ConditionTable& table, const QList<ConditionRow>& rows,
                               const ConditionOptions& options);

// Rows whose words are numbers (库编号, 题号 and 题数: IsQueriedAsNumber).
bool IsNumericConditionRow(int row);

// The non-empty words of a row's text: split at every occurrence of the separator (a blank unless
// useSeparator; an empty separator leaves the text one word).
QStringList ConditionWords(const QString& text, const ConditionOptions& options);

} // namespace quor
