#include "assembly/AutoCounts.h"

#include "core/bank/OpenBank.h"
#include "core/bank/KnowledgePoints.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/db/RawRows.h"
#include "platform/db/TextParts.h"
#include "platform/os/Error.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

namespace quor {

namespace {

using db::RawRow;
using db::StorageClass;

// The columns read, in the condition index's order.
enum Column { cType, cEdition, cChapter, cSection, cDifficulty, cExam, cPoints, kEqualityColumns = 6, kColumns = 7 };
const char* const kColumnNames[] = {"题型", "教材版本", "章", "节", "难度", "考试类型", "知识点"};

// Whether SQLite gives a column of this declared type the text affinity.
bool hasTextAffinity(const QString& declared)
{
    const QString t = declared.toUpper();
    return !t.contains(QLatin1String("INT")) &&
           (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")));
}

// The evaluation below takes the comparisons of the bank's own schema: 题型…考试类型 and 知识点 text
// under NOCASE (a bound text then equals a stored text or number by its text; db::textEquals
// widens it to every letter's case, as UNOCASE compares), read as UTF-8.
bool columnsCompareAsExpected(OpenBank& bank)
{
    if (bank.DBCn.scalar(QStringLiteral("pragma encoding"))
            .toString()
            .compare(QLatin1String("UTF-8"), Qt::CaseInsensitive))
        return false;
    for (const char* name : kColumnNames) {
        const db::ColumnDeclaration d =
            db::columnDeclaration(bank.DBCn, QStringLiteral("timu"), QString::fromUtf8(name));
        if (!hasTextAffinity(d.type) || d.collation.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// A stored value as the comparisons see it.
struct Value {
    StorageClass storage = StorageClass::Null;
    QByteArray text;
};

// column = value of a text column: a blob or Null never equals a text.
bool equalsText(const Value& v, const QByteArray& wanted)
{
    return v.storage != StorageClass::Null && v.storage != StorageClass::Blob
        && db::unocaseCompare(v.text, wanted) == 0;
}

bool equalsAny(const Value& v, const std::vector<QByteArray>& wanted)
{
    for (const QByteArray& w : wanted)
        if (equalsText(v, w))
            return true;
    return false;
}

std::vector<QByteArray> bound(const QStringList& values)
{
    std::vector<QByteArray> out;
    for (const QString& v : values)
        out.push_back(v.toUtf8()); // as the statement binds it
    return out;
}

// One distinct condition, its values as the statement binds them.
struct Matcher {
    std::vector<QByteArray> types, examTypes, difficulties;
    std::vector<std::vector<QByteArray>> range;
    bool emptyPoint = false;   // 知识点=''
    QStringList points;        // has_part(知识点, point, separators), each as the function reads it
    bool anyPoint = false;     // a 知识点 term at all

    explicit Matcher(const SlotTerms& t)
        : types(bound(t.types)), examTypes(bound(t.examTypes)), difficulties(bound(t.difficulties))
    {
        for (const QStringList& item : t.range)
            range.push_back(bound(item));
        anyPoint = !t.points.isEmpty();
        for (const QString& p : t.points) {
            if (p.isEmpty())
                emptyPoint = true;
            else
                points << QString::fromUtf8(p.toUtf8());
        }
    }

    // v: 教材版本, 章, 节.
    bool matchesRange(const Value* v) const
    {
        if (range.empty())
            return true;
        for (const std::vector<QByteArray>& item : range) {
            bool all = true;
            for (size_t k = 0; k < item.size() && all; ++k)
                all = equalsText(v[k], item[k]);
            if (all)
                return true;
        }
        return false;
    }

    bool matchesPoints(const Value& v, const QString& text, const QString& separators) const
    {
        if (emptyPoint && equalsText(v, QByteArray()))
            return true;
        if (v.storage == StorageClass::Null)
            return false;
        for (const QString& p : points)
            if (db::hasTextPart(text, p, separators))
                return true;
        return false;
    }
};

// A set of matchers, one bit each.
using Bits = std::vector<quint64>;

// The matchers a value (or a group of values) admits, worked out once per distinct value: admits(m)
// is asked for m = 0, 1, … in turn about the value being looked up.
class Admitted {
public:
    Admitted(size_t matchers, std::function<bool(size_t)> admits) : m_size(matchers), m_admits(std::move(admits)) {}

    const Bits& of(const QByteArray& key)
    {
        auto it = m_known.constFind(key);
        if (it == m_known.constEnd()) {
            Bits bits((m_size + 63) / 64, 0);
            for (size_t m = 0; m < m_size; ++m)
                if (m_admits(m))
                    bits[m / 64] |= quint64(1) << (m % 64);
            it = m_known.insert(key, std::move(bits));
        }
        return *it;
    }

private:
    size_t m_size;
    std::function<bool(size_t)> m_admits; // of the value(s) being looked up
    QHash<QByteArray, Bits> m_known;
};

bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}

// The values' storage classes and bytes as one key, unambiguous.
void appendKey(QByteArray& key, const Value& v)
{
    const qint32 n = qint32(v.text.size());
    key += char(v.storage);
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    key += v.text;
}

} // namespace

std::optional<QHash<QString, int>> CountSlotsInOnePass(OpenBank& bank, const std::vector<SlotCells>& slotCells,
                                                       const UsageFilter& filter, const QDate& today)
{
    if (!columnsCompareAsExpected(bank))
        return std::nullopt;

    // One matcher per distinct condition.
    std::vector<Matcher> matchers;
    QHash<QString, size_t> matcherOf;
    bool everyOneTyped = true;
    QStringList types;
    for (const SlotCells& cells : slotCells) {
        SlotTerms terms;
        QString text;
        try {
            terms = ParseSlotCells(cells, filter, today);
            text = BuildSlotCondition(cells, filter, today).text;
        } catch (const Error&) {
            continue; // its own count reports it
        }
        if (matcherOf.contains(text))
            continue;
        everyOneTyped = everyOneTyped && !terms.types.isEmpty();
        for (const QString& t : terms.types)
            if (!types.contains(t))
                types << t;
        matcherOf.insert(text, matchers.size());
        matchers.emplace_back(terms);
    }
    if (matchers.empty())
        return QHash<QString, int>();

    // The columns some condition tests, in the index's order: the rest are left unread (their
    // values stay Null, which every condition that does not test them admits).
    bool used[kColumns] = {};
    used[cType] = true; // always: the index's first column, cheap to read, and the list is never empty
    for (const Matcher& m : matchers) {
        for (const std::vector<QByteArray>& item : m.range)
            for (size_t k = 0; k < item.size(); ++k)
                used[cEdition + int(k)] = true;
        used[cDifficulty] = used[cDifficulty] || !m.difficulties.empty();
        used[cExam] = used[cExam] || !m.examTypes.empty();
        used[cPoints] = used[cPoints] || m.anyPoint;
    }
    QStringList columns;
    int position[kColumns]; // in the row read; -1 when not read
    for (int c = 0; c < kColumns; ++c) {
        position[c] = used[c] ? int(columns.size()) : -1;
        if (used[c])
            columns << QString::fromUtf8(kColumnNames[c]);
    }

    // Rows of no named type meet no typed condition: read only the named types when every slot names
    // one. The usage term is the same for every slot (one filter): the statements' own.
    QStringList where;
    QVariantList values;
    if (everyOneTyped) {
        QStringList anyType;
        for (const QString& t : types) {
            const db::Query is = db::textEquals(QStringLiteral("题型"), t.isNull() ? QStringLiteral("") : t);
            anyType << is.sql;
            values += is.values;
        }
        where << QLatin1Char('(') + anyType.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    if (const SlotCondition usage = BuildSlotCondition({}, filter, today); !usage.isEmpty()) {
        where << usage.where.sql;
        values += usage.where.values;
    }
    QString from = QStringLiteral("from timu");
    if (!where.isEmpty())
        from += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));

    const QString separators = QString::fromUtf8(kPointSeparators.toUtf8());
    const size_t n = matchers.size();
    Value current[kEqualityColumns];
    QByteArray pointsKey; // the last 知识点 looked up: its storage class, then its bytes
    Admitted byType(n, [&](size_t m) {
        return matchers[m].types.empty() || equalsAny(current[cType], matchers[m].types);
    });
    Admitted byRange(n, [&](size_t m) { return matchers[m].matchesRange(&current[cEdition]); });
    Admitted byDifficulty(n, [&](size_t m) {
        return matchers[m].difficulties.empty() || equalsAny(current[cDifficulty], matchers[m].difficulties);
    });
    Admitted byExam(n, [&](size_t m) {
        return matchers[m].examTypes.empty() || equalsAny(current[cExam], matchers[m].examTypes);
    });
    Value points;
    QString pointsText;
    Admitted byPoints(n, [&](size_t m) {
        if (m == 0) { // the first matcher asked about a new value
            points.storage = StorageClass(pointsKey.at(0));
            points.text = pointsKey.mid(1);
            pointsText = QString::fromUtf8(points.text);
        }
        return !matchers[m].anyPoint || matchers[m].matchesPoints(points, pointsText, separators);
    });
    const size_t words = (n + 63) / 64;
    Bits withPoints(words, 0);
    for (size_t m = 0; m < n; ++m)
        if (matchers[m].anyPoint)
            withPoints[m / 64] |= quint64(1) << (m % 64);

    std::vector<int> counts(n, 0);
    // The matchers the current rows' values admit, per group of columns, and all together.
    Bits typeBits(words), rangeBits(words), difficultyBits(words), examBits(words), candidates(words);
    bool none = true, pointsAsked = false;
    const Bits* admitted = nullptr; // byPoints' bits of pointsKey: valid until byPoints learns another value
    // Rows alike since the last flush: the same candidates and, where asked, the same 知识点.
    int alike = 0;
    auto flush = [&] {
        if (alike == 0)
            return;
        for (size_t w = 0; w < words; ++w)
            for (quint64 bits = candidates[w] & (pointsAsked ? (*admitted)[w] : ~withPoints[w]); bits; bits &= bits - 1)
                counts[w * 64 + size_t(std::countr_zero(bits))] += alike;
        alike = 0;
    };
    QByteArray key;
    bool first = true;
    db::forEachRawRow(bank.DBCn, columns.join(QStringLiteral(", ")), from, values, [&](const RawRow& row) {
        // The index keeps equal leading values together: the candidates change only with them.
        bool changed[kEqualityColumns] = {};
        bool any = first;
        for (int c = 0; c < kEqualityColumns; ++c) {
            if (position[c] < 0)
                continue;
            const db::RawValue r = row.value(position[c]);
            Value& v = current[c];
            if (first || v.storage != r.storage || !sameBytes(v.text, r.text)) {
                changed[c] = any = true;
                v.storage = r.storage;
                v.text.resize(r.text.size()); // keeps its room
                std::copy(r.text.begin(), r.text.end(), v.text.begin());
            }
        }
        if (any) {
            flush();
            auto lookUp = [&](Admitted& group, int low, int high, Bits& out) {
                key.resize(0);
                for (int c = low; c <= high; ++c)
                    appendKey(key, current[c]);
                out = group.of(key);
            };
            if (first || changed[cType])
                lookUp(byType, cType, cType, typeBits);
            if (first || changed[cEdition] || changed[cChapter] || changed[cSection])
                lookUp(byRange, cEdition, cSection, rangeBits);
            if (first || changed[cDifficulty])
                lookUp(byDifficulty, cDifficulty, cDifficulty, difficultyBits);
            if (first || changed[cExam])
                lookUp(byExam, cExam, cExam, examBits);
            none = true;
            pointsAsked = false;
            for (size_t w = 0; w < words; ++w) {
                candidates[w] = typeBits[w] & rangeBits[w] & difficultyBits[w] & examBits[w];
                none = none && candidates[w] == 0;
                pointsAsked = pointsAsked || (candidates[w] & withPoints[w]);
            }
        }
        first = false;
        if (none)
            return;
        if (pointsAsked) {
            const db::RawValue r = row.value(position[cPoints]);
            if (!admitted || pointsKey.at(0) != char(r.storage)
                || !sameBytes(QByteArrayView(pointsKey).sliced(1), r.text)) {
                flush();
                pointsKey.resize(0); // keeps its room
                pointsKey += char(r.storage);
                pointsKey += r.text;
                admitted = &byPoints.of(pointsKey);
            }
        }
        ++alike;
    });
    flush();

    QHash<QString, int> result;
    for (auto it = matcherOf.cbegin(); it != matcherOf.cend(); ++it)
        result.insert(it.key(), counts[*it]);
    return result;
}

} // namespace quor
