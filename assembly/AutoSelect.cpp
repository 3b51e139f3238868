/*
 * Fills a paper's slots with questions from timu and counts the questions each slot could have.
 * Selection takes the slots in order, one statement each, and writes to the bank only once every
 * slot has its question. SlotCounter answers from a map keyed by the condition's text, filled by
 * one pass over the rows when it was given slots, and otherwise by one statement per new
 * condition.
 */
#include "assembly/AutoSelect.h"

#include "assembly/AutoCounts.h"
#include "core/bank/OpenBank.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/MdlTiMu.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"

namespace quor {

namespace {

// CREATE INDEX and ANALYZE below spell this name out again; all must agree, or the existence test
// misses the index.
const QString kConditionIndex = QStringLiteral("timu_条件");

} // namespace

QString SelectionOutcome::warningText() const
{
    return kNoQuestionWarning + QStringLiteral("\n\n") + shortStatement;
}

SelectionOutcome SelectQuestions(OpenBank& bank, Paper& paper, const std::vector<SlotCells>& slotCells,
                                 const UsageFilter& filter, const QDate& today)
{
    if (paper.empty())
        throw Error(QStringLiteral("试卷没有表头。"));
    const int n = paper[0].bigNo;
    ItemCount = n;
    // paper[0] is the header, so 3 questions need at least 4 paper entries and 3 rows of cells.
    if (n < 0 || paper.size() < size_t(n) + 1 || slotCells.size() < size_t(n))
        throw Error(QStringLiteral("试卷的小题数与表格的行数不符。"));

    SelectionOutcome outcome;
    QList<qint64> chosen;
    for (int i = 1; i <= n; ++i) {
        // No slot is revisited: if slot 1 accepts questions 5 and 8 and slot 2 only 5, slot 1
        // takes 5 and slot 2 comes up short.
        const SlotCondition condition = BuildSlotCondition(slotCells[size_t(i) - 1], filter, today);
        const SlotStatement first = SlotFirstUnchosenStatement(condition, chosen);
        const QList<QVariantList> rows = bank.DBCn.rows(first.query.sql, first.query.values);
        // Slots before i keep their new questions in paper, but no use is recorded and the paper
        // is not saved.
        if (rows.isEmpty()) {
            outcome.shortSlot = i;
            outcome.shortStatement = SlotSelectStatement(condition).text;
            return outcome;
        }
        const QVariantList& row = rows.front();
        PaperItem& item = paper[size_t(i)];
        for (int k = 0; k < TimuColumnCount && k < row.size(); ++k)
            item.values[size_t(k)] = row[k];
        // The first column serves as 库编号; later statements exclude it, so no question fills two
        // slots.
        chosen << row[0].toLongLong();
        outcome.filled = i;
    }

    // The uses and the paper's rows stand or fall together.
    db::Transaction transaction(bank.DBCn);
    for (int i = 1; i <= n; ++i)
        UseRec(bank, paper[size_t(i)].values[0].toLongLong());
    SaveShiJuanTiMu(bank, paper);
    transaction.commit();
    outcome.stored = true;
    return outcome;
}

int CountSlotQuestions(OpenBank& bank, const SlotCells& cells, const UsageFilter& filter, const QDate& today)
{
    const SlotStatement count = SlotCountStatement(BuildSlotCondition(cells, filter, today));
    return bank.DBCn.scalar(count.query.sql, count.query.values).toInt();
}

SlotCounter::SlotCounter(OpenBank& bank) : m_bank(bank) {}

SlotCounter::SlotCounter(OpenBank& bank, std::vector<SlotCells> slotCells, const UsageFilter& filter,
                         const QDate& today)
    : m_bank(bank), m_slots(std::move(slotCells)), m_filter(filter), m_today(today)
{
}

int SlotCounter::count(const SlotCells& cells, const UsageFilter& filter, const QDate& today)
{
    const SlotCondition condition = BuildSlotCondition(cells, filter, today);
    if (!m_slots.empty()) {
        const std::vector<SlotCells> pending = std::move(m_slots);
        m_slots.clear(); // tried once: a failure is reported by this count and the rest use their statements
        // Nullopt leaves the map empty, and each condition then runs its own statement. So does a
        // call whose filter gives another usage term, since its text is not among the keys.
        if (std::optional<QHash<QString, int>> counts = CountSlotsInOnePass(m_bank, pending, m_filter, m_today))
            m_counts = std::move(*counts);
    }
    // The readable text holds every value, so equal texts are equal conditions.
    if (const auto it = m_counts.constFind(condition.text); it != m_counts.constEnd())
        return *it;
    const SlotStatement statement = SlotCountStatement(condition);
    const int n = m_bank.DBCn.scalar(statement.query.sql, statement.query.values).toInt();
    // Entries are not dropped here, so a repeated condition gets the same count even if timu has
    // changed since.
    m_counts.insert(condition.text, n);
    return n;
}

void EnsureConditionIndex(OpenBank& bank)
{
    // A DbError ends the attempt quietly: counts and selection give the same results without the
    // index, only more slowly.
    try {
        if (bank.DBCn
                .scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and name=?"),
                        {kConditionIndex})
                .toInt()
            > 0)
            return;
        db::Transaction t(bank.DBCn);
        // CountSlotsInOnePass reads its columns in this order and relies on equal leading values
        // arriving together to save lookups.
        bank.DBCn.execute(QStringLiteral(
            "CREATE INDEX timu_条件 ON timu (题型, 教材版本, 章, 节, 难度, 考试类型, 最后引用, 知识点)"));
        // Statistics like the other indexes have, so the planner weighs it as it weighs them.
        if (bank.DBCn.scalar(QStringLiteral("select count(*) from sqlite_master where name='sqlite_stat1'")).toInt()
            > 0)
            bank.DBCn.execute(QStringLiteral("ANALYZE timu_条件"));
        t.commit();
    } catch (const db::DbError&) {
    }
}

} // namespace quor
