// A light reading of SQL text: enough to tell a plain single-table SELECT from the rest.
#include "platform/db/Internal.h"

#include <QSet>

namespace quor::db {

namespace {

// Splits SQL text into tokens and answers questions about a statement from them, without a grammar
// and without asking the engine. tokenize() feeds every reader here, and tokens carry offsets into
// the text, so pieces are cut out of the statement in their original spelling. analyseSelect()
// turns down whatever is not a plain single-table SELECT, then hands its tokens to readClauses(),
// which splits the rest for chunked reading. The other functions stand alone: they compare
// statements, list tokens or CTE names, and reword a statement before it is prepared. No state is
// kept between calls.
struct Token {
    enum Kind { Word, Quoted, Number, String, Punct } kind;
    int begin;
    int end;
    // Both brackets of a pair carry the depth outside them, so in "f(a)" the tokens have depths 0,
    // 0, 1, 0. Code that looks for a matching bracket compares depths and relies on this.
    int depth;    // parentheses around it
    QString text; // words upper-case, quoted names without their quotes
};

bool wordChar(QChar c)
{
    // The test on 0x80 also takes in the halves of surrogate pairs, which are not letters to
    // QChar, so a name with such characters stays one word.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() >= 0x80;
}

std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    int depth = 0;
    const int n = int(s.size());
    int i = 0;
    auto closeQuote = [&](QChar close, int from) {
        // Returns the index after the closing quote; a doubled quote is part of the text.
        int j = from;
        while (j < n) {
            if (s[j] == close) {
                // Square brackets have no doubled form: the first ] ends the name.
                if (close != QLatin1Char(']') && j + 1 < n && s[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int e = int(s.indexOf(QLatin1String("*/"), i + 2));
            i = e < 0 ? n : e + 2;
        } else if (c == QLatin1Char('\'')) {
            const int e = closeQuote(c, i + 1);
            out.push_back({Token::String, i, e, depth, {}});
            i = e;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int e = closeQuote(close, i + 1);
            QString inner = s.mid(i + 1, e - i - 2);
            if (close != QLatin1Char(']'))
                inner.replace(QString(2, close), QString(close));
            out.push_back({Token::Quoted, i, e, depth, inner});
            i = e;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int e = i;
            while (e < n && (wordChar(s[e]) || s[e] == QLatin1Char('.')))
                ++e;
            out.push_back({Token::Number, i, e, depth, s.mid(i, e - i)});
            i = e;
        } else if (wordChar(c)) {
            int e = i;
            while (e < n && wordChar(s[e]))
                ++e;
            // The text is folded for comparing with keywords. Whoever needs the name as written
            // must cut it from the statement by begin and end.
            out.push_back({Token::Word, i, e, depth, s.mid(i, e - i).toUpper()});
            i = e;
        } else {
            if (c == QLatin1Char(')'))
                --depth;
            // Punctuation comes one character at a time: "<=" gives two tokens. Parameters have no
            // kind of their own either: "?1" is a '?' followed by a number, ":a" a ':' followed by
            // a word, and "$a" a single word.
            out.push_back({Token::Punct, i, i + 1, depth, QString(c)});
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    return out;
}

bool isWord(const std::vector<Token>& t, size_t i, const char* word)
{
    return i < t.size() && t[i].kind == Token::Word && t[i].text == QLatin1String(word);
}

bool isPunct(const std::vector<Token>& t, size_t i, char c)
{
    return i < t.size() && t[i].kind == Token::Punct && t[i].text == QLatin1Char(c);
}

// The clauses after "FROM table [alias]" (tokens from `at` on), for a keyset read in chunks.
void readClauses(const QString& sql, const std::vector<Token>& t, size_t at, SelectShape& shape)
{
    // chunkable is set only on the last line, so each early return leaves the statement unfit for
    // chunks even though source, where or some order terms may already be filled in. Test
    // chunkable before using them.
    for (size_t x = 0; x < t.size(); ++x) {
        // Only plain '?' placeholders: the chunk reads append their own after the statement's.
        if (t[x].kind == Token::Punct && (t[x].text == QLatin1String(":") || t[x].text == QLatin1String("@")))
            return;
        if (isPunct(t, x, '?') && x + 1 < t.size() && t[x + 1].begin == t[x].end && t[x + 1].kind == Token::Number)
            return;
        if (t[x].kind == Token::Word && t[x].text.startsWith(QLatin1Char('$')))
            return;
    }
    // From here n stands for the end of the statement without its closing semicolon, and also
    // means "not found" for whereAt and orderAt.
    const size_t n = isPunct(t, t.size() - 1, ';') ? t.size() - 1 : t.size();
    const int sourceEnd = at < n ? t[at].begin : (n ? t[n - 1].end : 0);
    size_t whereAt = n, orderAt = n;
    for (size_t x = at; x < n; ++x) {
        // Clauses of a subquery lie deeper and are not those of the statement: a LIMIT inside
        // brackets does not stop the reading, one outside does.
        if (t[x].depth != 0)
            continue;
        if (isWord(t, x, "WHERE") && whereAt == n && orderAt == n)
            whereAt = x;
        else if (isWord(t, x, "ORDER") && isWord(t, x + 1, "BY") && orderAt == n)
            orderAt = x;
        else if (isWord(t, x, "LIMIT"))
            return;
    }
    if (whereAt != n && orderAt != n && orderAt < whereAt)
        return;
    // "table [alias]": from the word after FROM to the first clause.
    size_t fromTok = at;
    // The alias has already been stepped over, so this walks back to the table name. For "SELECT a
    // FROM t AS x WHERE b = 1" the source becomes "t AS x".
    while (fromTok > 0 && !isWord(t, fromTok - 1, "FROM"))
        --fromTok;
    shape.source = sql.mid(t[fromTok].begin, sourceEnd - t[fromTok].begin).trimmed();
    if (whereAt != n) {
        const size_t endTok = orderAt != n ? orderAt : n;
        if (endTok == whereAt + 1)
            return;
        // The condition is kept without the word WHERE and ends before ORDER, with its
        // placeholders still in it.
        shape.where = sql.mid(t[whereAt + 1].begin, t[endTok - 1].end - t[whereAt + 1].begin);
    }
    if (orderAt != n) {
        size_t x = orderAt + 2;
        while (x < n) {
            size_t e = x;
            // Only a comma outside brackets ends a term: "ifnull(a, b), c" is two terms, not
            // three.
            while (e < n && !(t[e].depth == 0 && isPunct(t, e, ',')))
                ++e;
            if (e == x)
                return;
            // Only a trailing ASC or DESC and a COLLATE are taken off a term below. Without this
            // test "a DESC NULLS LAST" would land whole in expr, its direction unread.
            for (size_t y = x; y < e; ++y)
                if (isPunct(t, y, '?') || (t[y].depth == 0 && isWord(t, y, "NULLS")))
                    return;
            SelectShape::OrderTerm term;
            // Taken apart from the right, as the direction follows the collation. "name COLLATE
            // NOCASE DESC" has four tokens: DESC sets desc and leaves three, "COLLATE NOCASE" goes
            // to collation with its keyword and leaves one, and expr is "name".
            size_t last = e; // one past the expression
            if (last > x && t[last - 1].depth == 0 && (isWord(t, last - 1, "ASC") || isWord(t, last - 1, "DESC"))) {
                term.desc = isWord(t, last - 1, "DESC");
                --last;
            }
            if (last >= x + 2 && t[last - 2].depth == 0 && isWord(t, last - 2, "COLLATE")) {
                term.collation = sql.mid(t[last - 2].begin, t[last - 1].end - t[last - 2].begin);
                last -= 2;
            }
            if (last == x)
                return;
            term.expr = sql.mid(t[x].begin, t[last - 1].end - t[x].begin);
            shape.order.push_back(term);
            x = e + 1;
        }
    }
    shape.chunkable = true;
}

} // namespace

// Every refusal returns before singleTable is set, so the caller gets a shape with nothing filled
// in. A shape that passes may still not be chunkable, for instance when it has a LIMIT.
SelectShape analyseSelect(const QString& sql)
{
    static const QSet<QString> aggregates{QStringLiteral("COUNT"), QStringLiteral("MAX"),   QStringLiteral("MIN"),
                                          QStringLiteral("SUM"),   QStringLiteral("AVG"),   QStringLiteral("TOTAL"),
                                          QStringLiteral("GROUP_CONCAT")};
    static const QSet<QString> notPlain{QStringLiteral("GROUP"),   QStringLiteral("HAVING"),    QStringLiteral("UNION"),
                                        QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),  QStringLiteral("WINDOW"),
                                        QStringLiteral("JOIN"),    QStringLiteral("NATURAL"),   QStringLiteral("CROSS"),
                                        QStringLiteral("OVER")};
    SelectShape shape;
    const auto t = tokenize(sql);
    if (!isWord(t, 0, "SELECT"))
        return shape;
    size_t i = 1;
    if (isWord(t, i, "DISTINCT"))
        return shape;
    if (isWord(t, i, "ALL"))
        ++i;
    size_t from = i;
    // A FROM inside brackets belongs to a subquery in the column list and is passed over.
    while (from < t.size() && !(t[from].depth == 0 && isWord(t, from, "FROM")))
        ++from;
    if (from >= t.size() || from == i)
        return shape;
    for (size_t k = 0; k < t.size(); ++k) {
        if (t[k].depth != 0 || t[k].kind != Token::Word)
            continue;
        // An aggregate's name counts only with a bracket after it, so a column called count does
        // not rule the statement out. Quoted names were skipped above, so a column "group" does
        // not either.
        if (notPlain.contains(t[k].text) || (aggregates.contains(t[k].text) && isPunct(t, k + 1, '(')))
            return shape;
    }
    // FROM table [[AS] alias] then the end, WHERE, ORDER BY or LIMIT.
    size_t k = from + 1;
    if (k >= t.size() || (t[k].kind != Token::Word && t[k].kind != Token::Quoted))
        return shape;
    const QString table = t[k].kind == Token::Word ? sql.mid(t[k].begin, t[k].end - t[k].begin) : t[k].text;
    ++k;
    auto clauseStart = [&](size_t x) {
        return x >= t.size() || isPunct(t, x, ';') || isWord(t, x, "WHERE") || isWord(t, x, "ORDER") ||
               isWord(t, x, "LIMIT");
    };
    if (!clauseStart(k)) {
        if (isWord(t, k, "AS"))
            ++k;
        // One word or quoted name may stand as the alias. In "FROM t a, u" the comma is then left
        // over, and in "FROM main.t" the dot is, so both are refused below.
        if (k < t.size() && (t[k].kind == Token::Word || t[k].kind == Token::Quoted) && !clauseStart(k))
            ++k;
        if (!clauseStart(k))
            return shape; // a join, a list of tables, a schema-qualified name, a table function...
    }
    shape.singleTable = true;
    shape.table = table;
    shape.list = sql.mid(t[i].begin, t[from].begin - t[i].begin);
    shape.fromOn = sql.mid(t[from].begin);
    // ORDER BY 2: a term that names a column by its place in the list.
    for (size_t o = 0; o + 1 < t.size(); ++o) {
        if (t[o].depth != 0 || !isWord(t, o, "ORDER") || !isWord(t, o + 1, "BY"))
            continue;
        for (size_t x = o + 2; x < t.size(); ++x) {
            if (t[x].depth != 0 || t[x].kind != Token::Number)
                continue;
            // The number must be the whole term: "ORDER BY 2 DESC" counts, while in "ORDER BY a +
            // 2" the plus sign before it rules it out.
            const bool termStart = isWord(t, x - 1, "BY") || isPunct(t, x - 1, ',');
            const bool termEnd = x + 1 >= t.size() || isPunct(t, x + 1, ',') || isPunct(t, x + 1, ';') ||
                                 isWord(t, x + 1, "ASC") || isWord(t, x + 1, "DESC") ||
                                 isWord(t, x + 1, "COLLATE") || isWord(t, x + 1, "NULLS") ||
                                 isWord(t, x + 1, "LIMIT");
            if (termStart && termEnd)
                shape.orderByPosition = true;
        }
    }
    readClauses(sql, t, k, shape);
    return shape;
}

namespace {
// ASCII letters folded, as the engine compares names.
QString asciiUpper(const QString& s)
{
    QString out = s;
    // QString::toUpper() would fold letters beyond ASCII too, and make one name of two that the
    // engine keeps apart, such as é and É.
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}
} // namespace

QString statementMeaning(const QString& sql)
{
    // The engine respells what it rewrites (a renamed table comes back quoted), and another
    // writer may lay the same statement out otherwise: names compare unquoted and folded, and
    // blanks and comments do not count. Each token stands on its own line.
    QString out;
    for (const Token& t : tokenize(sql)) {
        switch (t.kind) {
        case Token::Word:
            out += asciiUpper(sql.mid(t.begin, t.end - t.begin));
            break;
        case Token::Quoted:
            out += asciiUpper(t.text);
            break;
        default:
            // Strings and numbers stay as written, quotes included, so 'a' and 'A' remain
            // different.
            out += sql.mid(t.begin, t.end - t.begin);
            break;
        }
        // Without a separator the tokens "ab", "c" and "a", "bc" would give the same text.
        out += QLatin1Char('\n');
    }
    return out;
}

// Words come back in upper case, quoted names and strings in their own case without quotes. The
// kind of a token is lost: the word INTO and the string 'INTO' look the same in the list.
QStringList statementTokens(const QString& sql)
{
    QStringList out;
    for (const Token& t : tokenize(sql)) {
        switch (t.kind) {
        case Token::Word:
        case Token::Quoted:
            out << t.text;
            break;
        case Token::String: {
            // Where a name stands, the engine takes a string for the name.
            QString inner = sql.mid(t.begin + 1, t.end - t.begin - 2);
            // 'it''s' comes out as it's.
            out << inner.replace(QLatin1String("''"), QLatin1String("'"));
            break;
        }
        default:
            out << sql.mid(t.begin, t.end - t.begin);
            break;
        }
    }
    return out;
}

QStringList cteNames(const QString& sql)
{
    // WITH [RECURSIVE] name [(columns)] AS [NOT] [MATERIALIZED] (, and the same after a comma.
    const auto t = tokenize(sql);
    QStringList out;
    // Each WITH and each comma, at any depth, is tried as the start of a definition, so the CTEs
    // of subqueries are found too. What follows must have the full form up to the bracket after
    // AS, which drops ordinary commas.
    for (size_t i = 0; i < t.size(); ++i) {
        size_t x = i;
        if (isWord(t, x, "WITH")) {
            ++x;
            if (isWord(t, x, "RECURSIVE"))
                ++x;
        } else if (isPunct(t, x, ',')) {
            ++x;
        } else {
            continue;
        }
        if (x >= t.size() || (t[x].kind != Token::Word && t[x].kind != Token::Quoted))
            continue;
        const size_t name = x++;
        if (isPunct(t, x, '(')) {
            const int depth = t[x].depth;
            ++x;
            // Skips the column list to its own closing bracket. If there is none, x runs past the
            // last token, and the bounds check in isWord() turns the candidate down.
            while (x < t.size() && !(isPunct(t, x, ')') && t[x].depth == depth))
                ++x;
            ++x;
        }
        if (!isWord(t, x, "AS"))
            continue;
        ++x;
        if (isWord(t, x, "NOT"))
            ++x;
        if (isWord(t, x, "MATERIALIZED"))
            ++x;
        if (!isPunct(t, x, '('))
            continue;
        const QString text =
            t[name].kind == Token::Quoted ? t[name].text : sql.mid(t[name].begin, t[name].end - t[name].begin);
        // In lower case because isStatementCte() lowers the name it looks for.
        out << text.toLower();
    }
    return out;
}

QString engineSql(const QString& sql)
{
    // Cheap test first: most statements need nothing.
    if (!sql.contains(QLatin1Char('*')) && !sql.contains(QLatin1String("isnull"), Qt::CaseInsensitive))
        return sql;
    const auto t = tokenize(sql);
    QString out = sql;
    // From the end, so earlier offsets stay valid.
    for (size_t i = t.size(); i-- > 0;) {
        // isnull(x) as a function: the engine reads ISNULL as the postfix operator, so the call
        // goes to the registered function of another name.
        if (isWord(t, i, "ISNULL") && isPunct(t, i + 1, '('))
            out.replace(t[i].begin, t[i].end - t[i].begin, QLatin1String(isnullFunction));
    }
    // "DELETE * FROM t" becomes "DELETE FROM t". The offsets still hold after the replacements
    // above, since those can only lie after the third token.
    if (isWord(t, 0, "DELETE") && isPunct(t, 1, '*') && isWord(t, 2, "FROM"))
        out.remove(t[1].begin, t[2].begin - t[1].begin);
    return out;
}

} // namespace quor::db
