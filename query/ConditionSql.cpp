#include "query/ConditionSql.h"

#include "core/bank/ConditionWriter.h"
#include "core/bank/SearchIndex.h"
#include "platform/db/Database.h"
#include "platform/db/Like.h"

#include <algorithm>
#include <cmath>

namespace quor {

namespace {

const QString kOperatorChars = QStringLiteral("<>=!");

bool startsWithOperator(const QString& word)
{
    return !word.isEmpty() && kOperatorChars.contains(word.front());
}

// The comparison a word carries in front of its value, as the statement writes it; empty when the
// characters form no comparison.
QString ownOperator(const QString& chars)
{
    static const QStringList same = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                                     QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
    if (same.contains(chars))
        return chars;
    if (chars == QLatin1String("!") || chars == QLatin1String("!="))
        return QStringLiteral("<>");
    return {};
}

// A numeric word's value: whole numbers stay whole. False when the text is no finite number.
bool numberValue(const QString& text, QVariant& value)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong whole = t.toLongLong(&ok);
    if (ok) {
        value = whole;
        return true;
    }
    const double real = t.toDouble(&ok);
    if (ok && std::isfinite(real)) {
        value = real;
        return true;
    }
    return false;
}

// One word of row `row` as a condition; a word that cannot be compared sets error.
void writeCondition(ConditionWriter& w, int row, const QString& word, const ConditionTable& table,
                    const ConditionOptions& options, QString& error)
{
    const QString name = table.columns.value(row);
    const QString sqlName = table.sqlColumns.value(row);
    auto fail = [&](const QString& text) {
        if (error.isEmpty())
            error = text;
    };
    if (sqlName.isEmpty())
        fail(QStringLiteral("表 %1 中没有这个字段：%2").arg(table.name, name));

    QString op;
    QString rest = word;
    const bool own = startsWithOperator(word);
    if (own) {
        int n = 0;
        while (n < word.size() && kOperatorChars.contains(word.at(n)))
            ++n;
        op = ownOperator(word.left(n));
        rest = word.mid(n);
        if (op.isEmpty()) {
            fail(QStringLiteral("条件中的比较符不正确：%1").arg(word));
            w.column(sqlName, name);
            w.fixed(word);
            return;
        }
    }

    if (IsNumericConditionRow(row)) {
        if (!own)
            op = QStringLiteral("=");
        QVariant number;
        if (!numberValue(rest, number)) {
            fail(QStringLiteral("“%1”不是数字，无法与字段 %2 比较").arg(rest, name));
            number = rest;
        }
        w.column(sqlName, name);
        w.fixed(op);
        w.value(number, rest);
        return;
    }

    // Text compares without regard to case as a tree node's value does: = on the column's index,
    // the other comparisons by the same fold.
    if (own && op == QLatin1String("=")) {
        w.textEquals(sqlName, name, QStringLiteral(" = "), rest);
        return;
    }
    if (!own && !options.fuzzy) {
        w.textEquals(sqlName, name, QStringLiteral(" = "), word);
        return;
    }
    if (own) {
        w.column(sqlName, name);
        w.fixed(QLatin1Char(' ') + op + QLatin1Char(' '));
        w.sql += QStringLiteral("? collate UNOCASE");
        w.values << rest;
        w.shown += SqlLiteral(rest);
    } else {
        // The reader sees the like it stands for; it runs as contains_text, which folds every
        // letter as = does (the engine's like folds ASCII letters only).
        const db::Query contains = db::textContains(sqlName, word);
        w.sql += contains.sql;
        w.values += contains.values;
        const QString escaped = db::likeEscaped(word); // its own % and _ are no wildcards
        w.shown += name + QStringLiteral(" like ") + SqlLiteral(QLatin1Char('%') + escaped + QLatin1Char('%'));
        if (escaped.size() != word.size()) // the escape clause only where something was escaped
            w.shown += QStringLiteral(" escape '\\'");
    }
}

// The word's query of the bank's search index: a fuzzy word of an indexed text row.
std::optional<db::Query> indexTerm(int row, const QString& word, const ConditionTable& table,
                                   const ConditionOptions& options)
{
    if (!table.searchIndexed || !options.fuzzy || startsWithOperator(word) || IsNumericConditionRow(row))
        return std::nullopt;
    return SearchTerm(row, word);
}

} // namespace

bool IsNumericConditionRow(int row)
{
    return IsQueriedAsNumber(row);
}

QStringList ConditionWords(const QString& text, const ConditionOptions& options)
{
    const QString separator = options.useSeparator ? options.separator : QStringLiteral(" ");
    if (separator.isEmpty())
        return text.isEmpty() ? QStringList() : QStringList{text};
    return text.split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive);
}

ConditionTable CheckedConditionTable(const db::Database& db, const QString& table, const QStringList& names)
{
    ConditionTable t;
    t.name = table;
    const QStringList schema = db.columns(table);
    if (!schema.isEmpty())
        t.sqlName = db.checkedTable(table);
    for (const QString& name : names) {
        t.columns << name;
        const auto found = std::find_if(schema.begin(), schema.end(), [&](const QString& column) {
            return column.compare(name, Qt::CaseInsensitive) == 0;
        });
        t.sqlColumns << (found != schema.end() ? db::Database::quoteIdentifier(*found) : QString());
    }
    // The index keeps timu's columns by position: row k must search column k.
    t.searchIndexed = table.compare(QLatin1String("timu"), Qt::CaseInsensitive) == 0 && SearchIndexInUse(db);
    for (int k = 0; k < t.sqlColumns.size() && t.searchIndexed; ++k)
        t.searchIndexed = t.sqlColumns[k].isEmpty() || t.sqlColumns[k] == db::Database::quoteIdentifier(schema.value(k));
    return t;
}

ConditionSql BuildConditionSql(const ConditionTable& table, const QList<ConditionRow>& rows,
                               const ConditionOptions& options)
{
    ConditionSql out;
    const QString rowJoiner = options.anyRow ? QStringLiteral(" or ") : QStringLiteral(" and ");
    ConditionWriter w;
    bool anyRowTakesPart = false;
    // What the search index can find of the rows: a row joins it when each of its words has a term;
    // rows joined with or join it only all together.
    QList<db::Query> indexRows;
    bool indexAll = true;
    const int last = std::min<int>(ConditionRowsUsed, int(rows.size()));
    for (int k = 0; k < last; ++k) {
        const QStringList words = ConditionWords(rows[k].text, options);
        if (words.isEmpty())
            continue; // an empty row, or one of separators only, adds nothing
        if (anyRowTakesPart)
            w.fixed(rowJoiner);
        anyRowTakesPart = true;
        const QString wordJoiner = rows[k].allWords ? QStringLiteral(" and ") : QStringLiteral(" or ");
        QList<db::Query> terms;
        for (const QString& word : words)
            if (const std::optional<db::Query> term = indexTerm(k, word, table, options))
                terms << *term;
        if (terms.size() == words.size())
            indexRows << JoinSearchTerms(terms, rows[k].allWords);
        else
            indexAll = false;
        w.fixed(QStringLiteral("("));
        for (int i = 0; i < words.size(); ++i) {
            if (i > 0)
                w.fixed(wordJoiner);
            writeCondition(w, k, words[i], table, options, out.error);
        }
        w.fixed(QStringLiteral(")"));
    }
    if (!anyRowTakesPart)
        return out;
    if (table.sqlName.isEmpty() && out.error.isEmpty())
        out.error = QStringLiteral("没有这个表：") + table.name;
    out.text = QStringLiteral("select *  from ") + table.name + QStringLiteral(" where") + w.shown;
    out.query = db::Query(QStringLiteral("select * from ") + table.sqlName + QStringLiteral(" where") + w.sql, w.values);
    // The rows the index finds, each still judged by the whole condition (the box shows that alone).
    if (!indexRows.isEmpty() && (indexAll || !options.anyRow)) {
        const db::Query found = SearchRows(JoinSearchTerms(indexRows, !options.anyRow));
        out.query = db::Query(QStringLiteral("select * from ") + table.sqlName + QStringLiteral(" where ") + found.sql
                                  + QStringLiteral(" and (") + w.sql + QLatin1Char(')'),
                              found.values + w.values);
    }
    return out;
}

} // namespace quor
