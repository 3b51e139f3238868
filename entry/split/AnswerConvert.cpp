/*
 * Turns compact answer keys, given as running text or as tables, into one numbered line per
 * question. The two text converters strip blanks, walk the characters once, collect lines by
 * number in Answers and pass the joined output to finish, which may ask about gaps. The two table
 * converters pair each number cell with its answer cell and keep the table's order. A Conversion
 * carries either text or a message; both are empty when the user chose to check the key first.
 */
#include "entry/split/AnswerConvert.h"

#include "entry/split/Detectors.h"
#include "entry/split/SplitItem.h"

#include <cmath>
#include <vector>

namespace quor::split {

namespace {

const QString Crlf = QStringLiteral("\r\n");

// ASCII digits only, since fromDigits subtracts u'0' from the character; QChar::isDigit would also
// let in digits of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A question number read from digits or counted on. Values beyond the table stay exact as text
// (for the message) and saturate as a number, so no digit run overflows.
struct Number {
    qint64 value = 0;
    QString digits; // set when value went past the table

    static Number fromDigits(const QString& d)
    {
        Number n;
        for (QChar c : d) {
            // Tested before each multiplication, so value never grows beyond ten times the limit
            // plus 9. The whole digit run is then kept as text without leading zeros.
            if (n.value > MaxQuestionNumber) {
                n.digits = d;
                while (n.digits.size() > 1 && n.digits.startsWith(u'0'))
                    n.digits.remove(0, 1);
                break;
            }
            n.value = n.value * 10 + (c.unicode() - u'0');
        }
        return n;
    }
    void next()
    {
        if (digits.isEmpty())
            ++value;
    }
    QString text() const { return digits.isEmpty() ? QString::number(value) : digits; }
};

// The answer table from 1 to the highest number stored; an entry above MaxQuestionNumber fails.
class Answers {
public:
    bool store(const Number& n, QString line)
    {
        // Refused before the resize below, so an absurd number cannot make the table huge.
        if (n.value > MaxQuestionNumber) {
            m_tooLarge = NumberTooLargeText + n.text();
            return false;
        }
        // This counts as success but leaves m_any false, so a key of letters without any number
        // ends in NoKeyText.
        if (n.value < 1)
            return true; // no question 0: text before the first number has nowhere to go
        if (size_t(n.value) >= m_lines.size())
            m_lines.resize(size_t(n.value) + 1);
        // A number stored twice keeps the later line. Numbers skipped on the way stay empty
        // strings, which the callers report as missing.
        m_lines[size_t(n.value)] = std::move(line);
        m_any = true;
        return true;
    }
    const QString& line(qint64 i) const
    {
        static const QString none;
        return size_t(i) < m_lines.size() ? m_lines[size_t(i)] : none;
    }
    bool any() const { return m_any; }
    const QString& tooLarge() const { return m_tooLarge; }

private:
    std::vector<QString> m_lines;
    QString m_tooLarge;
    bool m_any = false;
};

Conversion finish(const QString& output, QString missing, const AskIncomplete& ask)
{
    if (missing.isEmpty())
        return {output, {}};
    // Drops the last separator: "3、5、" is shown as "3、5".
    missing.chop(1);
    missing += u' ';
    const QString prompt = QStringLiteral("第 ") + missing + QStringLiteral(" 题没有答案！是否检查后重新分离答案？");
    // OK returns an empty Conversion, so the caller writes nothing. Otherwise, or without a
    // callback, the output goes out with its gaps.
    if (ask && ask(IncompleteTitle, prompt))
        return {};
    return {output, {}};
}

QString stripKeyBlanks(QString text)
{
    text.remove(u' ');
    text.remove(Crlf);
    text.remove(u'\t');
    return text;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

// Letters are numbered by counting on from the start of their range. In "1-5ABBCD" the 1 goes to
// d1, the dash makes it n, the 5 goes to d2, and the letters become 1.A, 2.B, 3.B, 4.C and 5.D.
Conversion GetABCD(const QString& selection, const AskIncomplete& ask)
{
    const QString text = stripKeyBlanks(selection);
    Answers table;
    Number n, first;
    qint64 highest = 0;
    int mode = 0;
    QString d1, d2;
    for (QChar c : text) {
        if (isDigit(c)) {
            if (mode == 0)
                mode = 1;
            (mode == 1 ? d1 : d2) += c;
        } else if (isAsciiLetter(c)) {
            // Covers a key without a separator, such as "1ABC". Once a number is known, the
            // running count goes on instead.
            if (n.value == 0 && n.digits.isEmpty())
                n = Number::fromDigits(d1);
            mode = 0;
            d1.clear();
            d2.clear();
            if (!table.store(n, n.text() + u'.' + c))
                return {{}, table.tooLarge()};
            // Kept apart from n, which already stands one past the last letter stored.
            highest = std::max(highest, n.value);
            // Letters before any number stay unnumbered (and are dropped) instead of counting from 0.
            if (n.value > 0)
                n.next();
        } else {
            // A separator with no digits before it, such as the second dash in "1--5", leaves the
            // number as it was.
            if (!d1.isEmpty())
                n = Number::fromDigits(d1);
            if (first.value == 0)
                first = n;
            d1.clear();
            mode = 2;
        }
    }
    if (!table.any())
        return {{}, NoKeyText};
    // Lines run without gaps from the key's first number (1 when none was read) to the highest.
    QString output, missing;
    for (qint64 i = std::max<qint64>(first.value, 1); i <= highest; ++i) {
        const QString& line = table.line(i);
        if (line.isEmpty()) {
            // A gap keeps its place as a bare number: "1-2AB5-6CD" yields "3、" and "4、" between
            // the answers.
            const QString gap = QString::number(i) + u'、';
            missing += gap;
            output += gap;
        } else {
            output += line;
        }
        output += Crlf;
    }
    // Happens when the first number read is higher than every number stored, so the loop never
    // ran.
    if (output.isEmpty())
        return {{}, NoKeyText};
    return finish(output, missing, ask);
}

// Each answer is the text between two numbers, and the next number's first digit stores it.
// "1.A2.B" is reduced to "1A2B"; the 2 stores 1.A, and the end of the text stores 2.B.
Conversion GetHunHeDaAn(const QString& selection, const AskIncomplete& ask)
{
    QString text = stripKeyBlanks(selection);
    for (QChar c : {u'.', u'、', u'。', u'．'})
        text.remove(c);
    Answers table;
    Number n;
    QString number, answer;
    for (QChar c : text) {
        if (isDigit(c)) {
            // An empty number marks the first digit of a run, so the 2 in "12" does not store
            // again.
            if (number.isEmpty() && n.value > 0) {
                if (!table.store(n, n.text() + u'.' + answer))
                    return {{}, table.tooLarge()};
                answer.clear();
            }
            number += c;
        } else {
            if (!number.isEmpty()) {
                n = Number::fromDigits(number);
                number.clear();
            }
            answer += c;
        }
    }
    if (n.value > 0 && !table.store(n, n.text() + u'.' + answer))
        return {{}, table.tooLarge()};
    if (!table.any())
        return {{}, NoKeyText};
    QString output, missing;
    // Starts at 1 whatever the key's first number is, so a key beginning at 3 reports 1 and 2 as
    // missing. Here a gap leaves an empty line without its number.
    for (qint64 i = 1; i <= n.value; ++i) {
        const QString& line = table.line(i);
        if (line.isEmpty())
            missing += QString::number(i) + u'、';
        output += line + Crlf;
    }
    return finish(output, missing, ask);
}

namespace {

const QString* cell(const TextGrid& grid, qsizetype r, qsizetype c)
{
    // Rows may differ in length, so a cell outside the grid is null and pairLine skips the pair.
    if (r >= grid.size() || c >= grid[r].size())
        return nullptr;
    return &grid[r][c];
}

// One pair's line when its number cell begins with a positive number.
void pairLine(QString& out, const QString* number, const QString* answer)
{
    if (!number || !answer)
        return;
    const double value = leadingNumber(*number);
    // Written as a negation so that NaN is dropped too; isfinite then drops infinity.
    if (!(value > 0) || !std::isfinite(value))
        return;
    out += numText(value) + u'．' + *answer + u'\r';
}

Conversion tableResult(const QString& out)
{
    // An empty result becomes a message, which keeps tableCommand from replacing the table with
    // nothing.
    return out.isEmpty() ? Conversion{{}, NoKeyText} : Conversion{out, {}};
}

} // namespace

Conversion tableUpDown(const TextGrid& grid)
{
    QString out;
    // Rows go in pairs, 0 with 1 and 2 with 3; a last row without a partner adds nothing.
    for (qsizetype r = 0; r < grid.size(); r += 2)
        for (qsizetype c = 0; c < grid[r].size(); ++c)
            pairLine(out, cell(grid, r, c), cell(grid, r + 1, c));
    return tableResult(out);
}

Conversion tableLeftRight(const TextGrid& grid)
{
    QString out;
    // Lines come out row by row: with 1 and 3 in the first row and 2 and 4 in the second, the
    // order is 1, 3, 2, 4.
    for (qsizetype r = 0; r < grid.size(); ++r)
        for (qsizetype c = 0; c < grid[r].size(); c += 2)
            pairLine(out, cell(grid, r, c), cell(grid, r, c + 1));
    return tableResult(out);
}

} // namespace quor::split
