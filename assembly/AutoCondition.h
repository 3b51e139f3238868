#pragma once
// The condition of one slot of automatic assembly: its five condition cells and the usage filter
// become one statement over timu, with every value bound, and the same statement as the user reads
// it (values as quoted literals, as the query window's statement box shows them). The selection
// and the available-question counts are built from the same condition, so a count above 0 means
// the selection finds a question for that slot.
//
// Cell grammar (kept by stored schemes): values joined by "+"; the range cell holds items joined by
// "+", each of up to three parts joined by "\" (教材版本, 章, 节). 题型, 考试类型, 难度 and 知识点
// are trimmed, the range cell is taken as it is; an empty part compares with the empty text. A
// 知识点 value matches a question when it is one of the question's knowledge points (the cell split
// as KnowledgePointParts splits it), without regard to case; no character of a value is a wildcard.
#include "platform/db/Query.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace quor {

// Grid columns 3 to 7 of a slot row.
struct SlotCells {
    QString type;       // 题型
    QString range;      // 出题范围
    QString examType;   // 考试类型
    QString difficulty; // 难度
    QString points;     // 知识点

    bool operator==(const SlotCells&) const = default;
};

// Entries of the usage filter box, by index.
enum UsageEntry {
    UsageNeverUsed = 0,  // 未使用过的题目
    UsageNotToday = 1,   // 当天未使用过的题目
    UsageDays30 = 2,
    UsageDays180 = 3,
    UsageDays360 = 4,
    UsageDays720 = 5,
    UsageDaysTyped = 6,  // (?)天未使用过的题目: the days come from the text box
    UsageAll = 7,        // 所有题目
};
const QStringList& UsageEntryTexts(); // the eight texts in index order

struct UsageFilter {
    int entry = -1;   // UsageEntry; -1 when none is selected (no filter)
    QString daysText; // the typed number of days, read for UsageDaysTyped only (empty or no number: 0)
};

// Today as the usage filter counts it: the system's date unless a test set a clock.
QDate AssemblyToday();
// Replaces the clock; an empty function restores the system's.
void SetAssemblyClock(std::function<QDate()> today);

// The cut-off of the filter: a question last used before it passes (so does one never used).
// Today 00:00 minus n days, a fractional n keeping its time of day; "当天未使用过的题目" is n = 0.
// Null for "未使用过的题目", "所有题目" and no entry.
QDateTime UsageCutOff(const UsageFilter& filter, const QDate& today);

// The cells read by the grammar above, before they become SQL: the statement and the counts' own
// evaluation of the rows (AutoCounts.h) take these same terms. An empty list restricts nothing.
struct SlotTerms {
    QStringList types;
    QList<QStringList> range; // items of one to three parts (教材版本, 章, 节)
    QStringList examTypes;
    QStringList difficulties;
    QStringList points;       // an empty point compares 知识点 with the empty text
    enum class Usage { Any, NeverUsed, Before } usage = Usage::Any;
    QString cutOff;           // for Before: UsageCutOff in its stored form
};
// Throws quor::Error for a range item of more than three parts.
SlotTerms ParseSlotCells(const SlotCells& cells, const UsageFilter& filter, const QDate& today);

// A condition: the WHERE text with placeholders and its values, and the same text for reading.
// Both are empty when nothing restricts the slot.
struct SlotCondition {
    db::Query where;
    QString text;

    bool isEmpty() const { return where.sql.isEmpty(); }
};

// The slot's condition: type, range, exam type, difficulty, knowledge point and usage, joined with
// " and " in that order. Throws quor::Error for a range item of more than three parts.
SlotCondition BuildSlotCondition(const SlotCells& cells, const UsageFilter& filter, const QDate& today);

// A whole statement over timu and its text for reading.
struct SlotStatement {
    db::Query query;
    QString text;
};

// "select * from timu where …" as the user reads it in the no-question warning.
SlotStatement SlotSelectStatement(const SlotCondition& condition);
// The first question in 库编号 order meeting the condition whose 库编号 is not in chosen.
SlotStatement SlotFirstUnchosenStatement(const SlotCondition& condition, const QList<qint64>& chosen);
// "select count(*) from timu where …".
SlotStatement SlotCountStatement(const SlotCondition& condition);

} // namespace quor
