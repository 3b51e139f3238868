/*
 * Turns the condition cells of one slot, with the usage filter, into SQL on timu. ParseSlotCells
 * splits the cells into terms, BuildSlotCondition writes the terms as a where text, and the
 * Slot…Statement functions put a select or count around it. Each stage carries two forms side by
 * side: a query with bound values to run and a readable text to show. Any change to one form has
 * to be made in the other as well.
 */
#include "assembly/AutoCondition.h"

#include "core/bank/ConditionWriter.h"
#include "core/bank/KnowledgePoints.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace quor {

namespace {

// Holds the replacement clock for AssemblyToday; while it is empty, the system date is used.
std::function<QDate()>& clock()
{
    static std::function<QDate()> today;
    return today;
}

// Builds one condition: the bound text and the readable text side by side.
struct Builder : ConditionWriter {
    using ConditionWriter::value;
    // An empty part compares with the empty text, never with Null.
    void value(const QString& v) { text(v.isNull() ? QStringLiteral("") : v); }
    // field=value, without regard to case as a tree node compares
    void equals(const QString& field, const QString& v)
    {
        // A null QString is replaced by an empty one, so that the comparison is with '' as in
        // value().
        textEquals(field, field, QStringLiteral("="), v.isNull() ? QStringLiteral("") : v);
    }
};

// (field=a or field=b …).
void valuesPart(Builder& b, const QString& field, const QStringList& pieces)
{
    // The brackets keep the or-list together when BuildSlotCondition joins it to other parts with
    // and.
    b.fixed(QStringLiteral("("));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            b.fixed(QStringLiteral(" or "));
        b.equals(field, pieces[i]);
    }
    b.fixed(QStringLiteral(")"));
}

// Each value is one of the question's knowledge points; an empty value compares with the empty text.
void pointsPart(Builder& b, const QStringList& pieces)
{
    b.fixed(QStringLiteral("("));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            b.fixed(QStringLiteral(" or "));
        // An empty piece comes from a cell such as "a+". It is matched by plain equality, since
        // there is no point name to look for.
        if (pieces[i].isEmpty()) {
            b.equals(QStringLiteral("知识点"), pieces[i]);
            continue;
        }
        // A question's 知识点 may hold several points, so the piece is sought among its parts rather
        // than compared with the whole field.
        b.fixed(QStringLiteral("has_part(知识点, "));
        b.value(pieces[i]);
        b.fixed(QStringLiteral(", "));
        b.value(kPointSeparators);
        b.fixed(QStringLiteral(")"));
    }
    b.fixed(QStringLiteral(")"));
}

// (教材版本=a and 章=b or 教材版本=c …): items joined with or, an item's parts with and.
void rangePart(Builder& b, const QList<QStringList>& items)
{
    // Indexed by a part's depth in the path, so an item may have at most three parts;
    // ParseSlotCells enforces this.
    static const QString fields[] = {QStringLiteral("教材版本"), QStringLiteral("章"), QStringLiteral("节")};
    b.fixed(QStringLiteral("("));
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            b.fixed(QStringLiteral(" or "));
        for (qsizetype k = 0; k < items[i].size(); ++k) {
            // No inner brackets are needed, as and binds tighter than or. The items A\B and C give
            // (教材版本=A and 章=B or 教材版本=C).
            if (k > 0)
                b.fixed(QStringLiteral(" and "));
            b.equals(fields[k], items[i][k]);
        }
    }
    b.fixed(QStringLiteral(")"));
}

// The "+"-joined values of a cell; none for an empty cell.
QStringList pieces(const QString& cell)
{
    // split would turn an empty cell into one empty value, and the condition would then demand an
    // empty field instead of leaving the field open.
    return cell.isEmpty() ? QStringList() : cell.split(QLatin1Char('+'));
}

int fixedDays(int entry)
{
    switch (entry) {
    case UsageDays30:
        return 30;
    case UsageDays180:
        return 180;
    case UsageDays360:
        return 360;
    case UsageDays720:
        return 720;
    default:
        // Reached for UsageNotToday: zero days back puts the cut-off at the start of today.
        return 0;
    }
}

} // namespace

const QStringList& UsageEntryTexts()
{
    static const QStringList texts = {
        QStringLiteral("未使用过的题目"),     QStringLiteral("当天未使用过的题目"),  QStringLiteral("30天未使用过的题目"),
        QStringLiteral("180天未使用过的题目"), QStringLiteral("360天未使用过的题目"), QStringLiteral("720天未使用过的题目"),
        QStringLiteral("(?)天未使用过的题目"), QStringLiteral("所有题目"),
    };
    return texts;
}

QDate AssemblyToday()
{
    return clock() ? clock()() : QDate::currentDate();
}

void SetAssemblyClock(std::function<QDate()> today)
{
    clock() = std::move(today);
}

QDateTime UsageCutOff(const UsageFilter& filter, const QDate& today)
{
    // Relies on the day-based entries standing together in the enum. Entries outside them give an
    // invalid QDateTime, which ParseSlotCells takes as no cut-off.
    if (filter.entry < UsageNotToday || filter.entry > UsageDaysTyped)
        return {};
    double days = filter.entry == UsageDaysTyped ? db::val(filter.daysText) : fixedDays(filter.entry);
    // Counted on the calendar (a day is a day whatever the clock change), kept inside the years
    // the stored date form can write.
    static const QDateTime earliest(QDate(100, 1, 1), QTime(0, 0));
    static const QDateTime latest(QDate(9999, 12, 31), QTime(23, 59, 59));
    // These limits come before the rounding and the calendar step, which could not hold a huge
    // typed number. Three million days are over 8000 years, so the result would be clamped anyway.
    if (!std::isfinite(days) || days > 3.0e6)
        return earliest;
    // A negative number of days puts the cut-off in the future.
    if (days < -3.0e6)
        return latest;
    const qint64 seconds = std::llround(-days * 86400.0);
    // Rounds down rather than towards zero, so the seconds left over are never negative. For 1.5
    // days, seconds is -129600 and wholeDays -2, leaving 43200: noon two days before today.
    const qint64 wholeDays = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const QDateTime cut(today.addDays(wholeDays), QTime(0, 0).addSecs(int(seconds - wholeDays * 86400)));
    return std::clamp(cut, earliest, latest);
}

SlotTerms ParseSlotCells(const SlotCells& cells, const UsageFilter& filter, const QDate& today)
{
    SlotTerms t;
    t.types = pieces(cells.type.trimmed());
    for (const QString& item : pieces(cells.range)) {
        // Empty parts are kept, so a part's position still tells its level.
        QStringList parts = item.split(QLatin1Char('\\'));
        // A fourth part would have no field in rangePart, so the whole condition is refused with
        // an Error naming the item.
        if (parts.size() > 3)
            throw Error(QStringLiteral("出题范围“%1”多于三级（教材版本\\章\\节）！").arg(item));
        t.range << std::move(parts);
    }
    t.examTypes = pieces(cells.examType.trimmed());
    t.difficulties = pieces(cells.difficulty.trimmed());
    t.points = pieces(cells.points.trimmed());
    // Handled apart from the cut-off, because UsageCutOff has no date for a question never used.
    if (filter.entry == UsageNeverUsed) {
        t.usage = SlotTerms::Usage::NeverUsed;
    } else if (const QDateTime cut = UsageCutOff(filter, today); cut.isValid()) {
        t.usage = SlotTerms::Usage::Before;
        t.cutOff = db::dateTimeText(cut);
    }
    return t;
}

SlotCondition BuildSlotCondition(const SlotCells& cells, const UsageFilter& filter, const QDate& today)
{
    const SlotTerms t = ParseSlotCells(cells, filter, today);
    Builder b;
    // Called before each part that is written. It adds " and " only once something stands before
    // it, so skipped cells leave no stray joiner.
    auto next = [&] {
        if (!b.sql.isEmpty())
            b.fixed(QStringLiteral(" and "));
    };
    if (!t.types.isEmpty()) {
        next();
        valuesPart(b, QStringLiteral("题型"), t.types);
    }
    if (!t.range.isEmpty()) {
        next();
        rangePart(b, t.range);
    }
    if (!t.examTypes.isEmpty()) {
        next();
        valuesPart(b, QStringLiteral("考试类型"), t.examTypes);
    }
    if (!t.difficulties.isEmpty()) {
        next();
        valuesPart(b, QStringLiteral("难度"), t.difficulties);
    }
    if (!t.points.isEmpty()) {
        next();
        pointsPart(b, t.points);
    }
    if (t.usage == SlotTerms::Usage::NeverUsed) {
        next();
        b.fixed(QStringLiteral("最后引用 is null"));
    } else if (t.usage == SlotTerms::Usage::Before) {
        next();
        // A comparison with Null is not true in SQL, so questions never used need the second test
        // to be included. The brackets keep this or apart from the and-joined parts.
        b.fixed(QStringLiteral("(最后引用 < "));
        // The first argument is bound in the query, the second is the literal for the readable
        // text.
        b.value(t.cutOff, SqlLiteral(t.cutOff));
        b.fixed(QStringLiteral(" or 最后引用 is null)"));
    }
    return {db::Query(b.sql, b.values), b.shown};
}

namespace {

SlotStatement statement(const QString& head, const SlotCondition& c)
{
    // Without a condition the head stands alone, with no where, and covers every question.
    if (c.isEmpty())
        return {db::Query(head), head};
    const QString where = QStringLiteral(" where ");
    return {db::Query(head + where + c.where.sql, c.where.values), head + where + c.text};
}

} // namespace

SlotStatement SlotSelectStatement(const SlotCondition& condition)
{
    return statement(QStringLiteral("select * from timu"), condition);
}

SlotStatement SlotFirstUnchosenStatement(const SlotCondition& condition, const QList<qint64>& chosen)
{
    SlotStatement s = SlotSelectStatement(condition);
    if (!chosen.isEmpty()) {
        QStringList marks;
        QStringList shown;
        for (qint64 id : chosen) {
            marks << QStringLiteral("?");
            // The ids are appended after the condition's values, matching the place of their marks
            // at the end of the where text.
            s.query.values << id;
            shown << QString::number(id);
        }
        // The exclusion opens the where clause itself if the condition is empty. With ids 4 and 9
        // chosen and a condition present, the text gains " and 库编号 not in (4,9)".
        const QString glue = condition.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ");
        s.query.sql += glue + QStringLiteral("库编号 not in (") + marks.join(u',') + QLatin1Char(')');
        s.text += glue + QStringLiteral("库编号 not in (") + shown.join(u',') + QLatin1Char(')');
    }
    // Added last, after any exclusion, so the one row returned is the lowest 库编号 still free.
    const QString order = QStringLiteral(" order by 库编号 limit 1");
    s.query.sql += order;
    s.text += order;
    return s;
}

SlotStatement SlotCountStatement(const SlotCondition& condition)
{
    return statement(QStringLiteral("select count(*) from timu"), condition);
}

} // namespace quor
