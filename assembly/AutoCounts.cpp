#include "assembly/AutoCounts.h"

#include "core/bank/KnowledgePoints.h"
#include "core/bank/BankState.h"
#include "platform/db/Database.h"
#include "platform/db/RawRows.h"
#include "platform/db/TextParts.h"
#include "platform/os/Error.h"

#include <cstring>

namespace quor {

namespace {

using db::RawRow;
using db::StorageClass;

// The columns read, in the condition index's order.
enum Column { cType, cEdition, cChapter, cSection, cDifficulty, cExam, cLastUse, cPoints, kEqualityColumns = 6 };
const char* const kColumnNames[] = {"题型", "教材版本", "章", "节", "难度", "考试类型", "最后引用", "知识点"};

// The affinity SQLite gives a declared type.
enum class Affinity { Text, Numeric, Blob };
Affinity affinityOf(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return Affinity::Numeric;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return Affinity::Blob;
    return Affinity::Numeric;
}

// The evaluation below takes the comparisons of the bank's own schema: 题型…考试类型 and 知识点 text
// under NOCASE (a bound text then equals a stored text or number by its text), 最后引用 numeric under
// the binary order of UTF-8 (a date text is no number, so it sorts after every number).
bool columnsCompareAsExpected()
{
    if (DBCn.scalar(QStringLiteral("pragma encoding")).toString().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive))
        return false;
    for (int c = cType; c <= cPoints; ++c) {
        const db::ColumnDeclaration d =
            db::columnDeclaration(DBCn, QStringLiteral("timu"), QString::fromUtf8(kColumnNames[c]));
        const bool ok = c == cLastUse ? affinityOf(d.type) == Affinity::Numeric &&
                                            d.collation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0
                                      : affinityOf(d.type) == Affinity::Text &&
                                            d.collation.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0;
        if (!ok)
            return false;
    }
    return true;
}

// A stored value as the comparisons see it.
struct Value {
    StorageClass storage = StorageClass::Null;
    QByteArray text;

    bool operator==(const Value&) const = default;
};

// column = value of a text column: a blob or Null never equals a text.
bool equalsText(const Value& v, const QByteArray& wanted)
{
    return v.storage != StorageClass::Null && v.storage != StorageClass::Blob && db::nocaseCompare(v.text, wanted) == 0;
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
    int count = 0;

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

    // The terms of the index's leading columns.
    bool matchesLeading(const Value* v) const
    {
        if (!types.empty() && !equalsAny(v[cType], types))
            return false;
        if (!range.empty()) {
            bool any = false;
            for (const std::vector<QByteArray>& item : range) {
                bool all = true;
                for (size_t k = 0; k < item.size() && all; ++k)
                    all = equalsText(v[cEdition + int(k)], item[k]);
                if ((any = all))
                    break;
            }
            if (!any)
                return false;
        }
        return (examTypes.empty() || equalsAny(v[cExam], examTypes)) &&
               (difficulties.empty() || equalsAny(v[cDifficulty], difficulties));
    }
};

// The knowledge points of the current row, read once and only when a slot asks.
class PointsOfRow {
public:
    explicit PointsOfRow(const RawRow& row) : m_row(row) {}

    bool matches(const Matcher& m, const QString& separators)
    {
        read();
        if (m.emptyPoint && equalsText(m_value, QByteArray()))
            return true;
        if (m_value.storage == StorageClass::Null)
            return false;
        for (const QString& p : m.points)
            if (db::hasTextPart(m_text, p, separators))
                return true;
        return false;
    }

private:
    void read()
    {
        if (m_read)
            return;
        m_read = true;
        m_value.storage = m_row.storage(cPoints);
        if (m_value.storage != StorageClass::Null) {
            const QByteArrayView t = m_row.text(cPoints);
            m_value.text = t.toByteArray();
            m_text = QString::fromUtf8(t);
        }
    }

    const RawRow& m_row;
    bool m_read = false;
    Value m_value;
    QString m_text;
};

// 最后引用 against the usage term, as "最后引用 is null" and "(最后引用 < cut or 最后引用 is null)" take it.
bool passesUsage(const RawRow& row, SlotTerms::Usage usage, const QByteArray& cut)
{
    if (usage == SlotTerms::Usage::Any)
        return true;
    const StorageClass s = row.storage(cLastUse);
    if (s == StorageClass::Null)
        return true;
    if (usage == SlotTerms::Usage::NeverUsed || s == StorageClass::Blob)
        return false;
    if (s != StorageClass::Text)
        return true; // a number sorts before every text
    const QByteArrayView t = row.text(cLastUse);
    const int c = std::memcmp(t.data(), cut.constData(), size_t(std::min(t.size(), cut.size())));
    return c < 0 || (c == 0 && t.size() < cut.size());
}

} // namespace

std::optional<QHash<QString, int>> CountSlotsInOnePass(const std::vector<SlotCells>& slotCells, const UsageFilter& filter,
                                                       const QDate& today)
{
    if (!columnsCompareAsExpected())
        return std::nullopt;

    // One matcher per distinct condition.
    std::vector<Matcher> matchers;
    QHash<QString, size_t> matcherOf;
    SlotTerms::Usage usage = SlotTerms::Usage::Any;
    QByteArray cut;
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
        usage = terms.usage; // the same for every slot: one filter
        cut = terms.cutOff.toUtf8();
        everyOneTyped = everyOneTyped && !terms.types.isEmpty();
        for (const QString& t : terms.types)
            if (!types.contains(t))
                types << t;
        matcherOf.insert(text, matchers.size());
        matchers.emplace_back(terms);
    }
    if (matchers.empty())
        return QHash<QString, int>();

    // Rows of no named type meet no typed condition: read only the named types when every slot names one.
    QString sql = QStringLiteral("select 题型, 教材版本, 章, 节, 难度, 考试类型, 最后引用, 知识点 from timu");
    QVariantList values;
    if (everyOneTyped) {
        QStringList marks;
        for (const QString& t : types) {
            marks << QStringLiteral("?");
            values << (t.isNull() ? QStringLiteral("") : t);
        }
        sql += QStringLiteral(" where 题型 in (") + marks.join(u',') + QLatin1Char(')');
    }

    const QString separators = QString::fromUtf8(kPointSeparators.toUtf8());
    Value leading[kEqualityColumns];
    bool first = true;
    std::vector<Matcher*> candidates; // meeting the leading terms of the current rows
    db::forEachRawRow(DBCn, sql, values, [&](const RawRow& row) {
        // The index keeps equal leading values together: the candidates change only with them.
        bool changed = first;
        first = false;
        for (int c = 0; c < kEqualityColumns; ++c) {
            const StorageClass s = row.storage(c);
            const QByteArrayView t = s == StorageClass::Null ? QByteArrayView() : row.text(c);
            if (leading[c].storage != s || QByteArrayView(leading[c].text) != t) {
                leading[c].storage = s;
                leading[c].text = t.toByteArray();
                changed = true;
            }
        }
        if (changed) {
            candidates.clear();
            for (Matcher& m : matchers)
                if (m.matchesLeading(leading))
                    candidates.push_back(&m);
        }
        if (candidates.empty() || !passesUsage(row, usage, cut))
            return;
        PointsOfRow points(row);
        for (Matcher* m : candidates)
            if (!m->anyPoint || points.matches(*m, separators))
                ++m->count;
    });

    QHash<QString, int> counts;
    for (auto it = matcherOf.cbegin(); it != matcherOf.cend(); ++it)
        counts.insert(it.key(), matchers[*it].count);
    return counts;
}

} // namespace quor
