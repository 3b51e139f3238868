#pragma once
// The selection run and the available-question counts of automatic assembly, apart from the
// window: one question per slot by the slot's condition (AutoCondition.h), then the use records of
// every chosen question and the paper's question rows in one transaction.
#include "assembly/AutoCondition.h"
#include "core/bank/MdlShiJuan.h"

#include <QHash>
#include <QString>
#include <vector>

namespace quor {

struct OpenBank;

inline const QString kNoQuestionWarning = QStringLiteral("没有符合当前条件的题目，请修改条件！");
inline const QString kSelectionDone = QStringLiteral("自动选题完成！");
// 生成试卷 before a selection run of the paper has completed.
inline const QString kSelectionIncomplete =
    QStringLiteral("选题尚未完成，不能生成试卷！\n\n只有每个小题都选到题目、试卷保存之后才能生成试卷。"
                   "请修改条件后点击“开始选题”。");
inline const QString kCommand2Proc = QStringLiteral("Private Sub Command2_Click/FormZDZJ");
inline const QString kFindKeYongTishuProc = QStringLiteral("Sub FindKeYongTishu/FormZDZJ");

struct SelectionOutcome {
    int filled = 0;          // slots 1..filled were given a question in this run
    int shortSlot = 0;       // the slot that found no question; 0 when every slot got one
    QString shortStatement;  // that slot's statement as the user reads it
    bool stored = false;     // the uses and the paper's rows were written

    // The text of the no-question warning: kNoQuestionWarning, two line breaks, the statement.
    QString warningText() const;
};

// Fills slots 1..N of paper (N = paper[0].bigNo; slotCells[i-1] are slot i's cells) in order: each
// slot takes the first question in 库编号 order that meets its condition and was not given to an
// earlier slot of this run; its timu row goes into the slot's values. When a slot finds none the
// run stops there (earlier slots keep their questions) and nothing is written. Otherwise every
// chosen question's use is recorded (UseRec) and the paper's rows are replaced (SaveShiJuanTiMu),
// all in one transaction: a failure throws and leaves the bank as it was. Sets ItemCount = N.
// Throws for too few cells, a range item of more than three parts or a failing statement.
SelectionOutcome SelectQuestions(OpenBank& bank, Paper& paper, const std::vector<SlotCells>& slotCells,
                                 const UsageFilter& filter, const QDate& today);

// How many questions of timu meet the slot's condition (usage filter included): what the selection
// can choose from for that slot, before other slots take theirs.
int CountSlotQuestions(OpenBank& bank, const SlotCells& cells, const UsageFilter& filter, const QDate& today);

// The counts of one press of "可用题数": slots of one big question often share their conditions,
// and each distinct condition is counted once per press (nothing is kept between presses). Given
// the press's slots, their counts come from one read of the rows at the first count
// (CountSlotsInOnePass); a condition it did not count is counted by its statement.
class SlotCounter {
public:
    explicit SlotCounter(OpenBank& bank);
    SlotCounter(OpenBank& bank, std::vector<SlotCells> slotCells, const UsageFilter& filter, const QDate& today);
    int count(const SlotCells& cells, const UsageFilter& filter, const QDate& today);

private:
    OpenBank& m_bank;
    std::vector<SlotCells> m_slots; // not yet counted
    UsageFilter m_filter;
    QDate m_today;
    QHash<QString, int> m_counts; // condition text (values written in) -> count
};

// Adds the index of timu over the condition columns when the bank lacks it (a bank made before it
// existed). A bank that cannot be written keeps working without it.
void EnsureConditionIndex(OpenBank& bank);

} // namespace quor
