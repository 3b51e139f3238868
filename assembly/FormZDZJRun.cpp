// The selection, the counts and the schemes of the automatic assembly window: the grid's cells go to
// AutoSelect and AutoSchemes, their results come back into the grid and the boxes.
#include "assembly/AutoCells.h"
#include "assembly/AutoSchemes.h"
#include "assembly/AutoSelect.h"
#include "assembly/FormBCSZ.h"
#include "assembly/FormZDZJ.h"
#include "core/bank/TimuColumns.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QComboBox>

namespace quor {

using ui::ErrorScope;
using ui::MsgBox;

namespace {

constexpr int kRowHeight = 315; // twips

} // namespace

void FormZDZJ::Command2_Click()
{
    ErrorScope::run(kCommand2Proc, [&](ErrorScope& s) {
        // Element 0 is the paper's header and the slots count from 1, so the header must exist
        // before the slots are filled.
        if (m_paper.ZDZJPaper.empty())
            m_paper.ZDZJPaper.push_back(PaperItem{});
        // Cleared first, so a selection that fails or comes up short leaves no completed paper
        // from an earlier run.
        m_completedPaper.reset();
        SelectionOutcome outcome;
        if (!s.step([&] {
                outcome =
                    SelectQuestions(m_bank, m_paper.ZDZJPaper, allConditionCells(), usageFilter(), AssemblyToday());
            }))
            return;
        // Slot i belongs to grid row i. The filled slots are shown before the shortage is
        // reported, so the questions found so far stay visible.
        for (int i = 1; i <= outcome.filled; ++i) {
            const PaperItem& slot = m_paper.ZDZJPaper[size_t(i)];
            MSFlexGrid1->setTextMatrix(i, ZdzjId, slot.values[colId].toString());
            MSFlexGrid1->setTextMatrix(i, ZdzjText, slot.values[colQuestionText].toString());
        }
        if (outcome.shortSlot > 0) {
            ui::critical(outcome.warningText(), QStringLiteral("警告"));
            int last = outcome.shortSlot;
            // First and last are the same row, so just the short slot is selected.
            SelRowS(*MSFlexGrid1, outcome.shortSlot, last);
            return;
        }
        if (outcome.stored)
            m_completedPaper = m_paper.ZDZJPaper[0].name;
        MsgBox(kSelectionDone);
    });
}

// Reads the conditions of condRow and writes the count into outRow, which may be another row. With
// m_counter set the count comes from it, otherwise from the bank directly; both get the same
// conditions, usage filter and date.
void FormZDZJ::FindKeYongTishu(int condRow, int outRow)
{
    ErrorScope::run(kFindKeYongTishuProc, [&] {
        const int n = m_counter ? m_counter->count(conditionCells(condRow), usageFilter(), AssemblyToday())
                                : CountSlotQuestions(m_bank, conditionCells(condRow), usageFilter(), AssemblyToday());
        MSFlexGrid1->setTextMatrix(outRow, ZdzjCount, QString::number(n));
    });
}

void FormZDZJ::ShowSaveZJSZ()
{
    ErrorScope::run(kShowSaveZJSZProc, [&](ErrorScope& s) {
        Combo1->clear();
        // Stays the only entry if the read fails, so index 0 below still exists.
        QStringList entries{kSchemePromptEntry};
        s.step([&] { entries = SchemeListEntries(m_bank); });
        Combo1->addItems(entries);
        Combo1->setCurrentIndex(0);
        Combo1_Click();
    });
}

void FormZDZJ::Combo1_Click()
{
    const QString name = Combo1->currentText();
    if (Combo1->currentIndex() < 0 || name == kSchemeBoxText)
        return;
    ErrorScope::run(kCombo1Proc, [&] {
        const std::vector<SlotCells> rows = LoadScheme(m_bank, name);
        // Scheme rows beyond the grid's slots are dropped, and slots beyond the scheme keep their
        // cells: a scheme of 3 rows in a grid of 10 slots leaves rows 4 to 10 as they were.
        const int n = std::min(int(rows.size()), slotRows());
        for (int i = 1; i <= n; ++i) {
            const SlotCells& c = rows[size_t(i - 1)];
            // The order must be that of the five grid columns from ZdzjType on, since j is added
            // to the column number.
            const QString cells[] = {c.type, c.range, c.examType, c.difficulty, c.points};
            for (int j = 0; j < 5; ++j)
                MSFlexGrid1->setTextMatrix(i, ZdzjType + j, cells[j]);
        }
    });
    // Covers the header row as well, and also runs when the scheme has no rows.
    for (int r = 0; r < MSFlexGrid1->rows(); ++r)
        MSFlexGrid1->setRowHeight(r, kRowHeight);
}

void FormZDZJ::Command1_Click()
{
    ErrorScope::run(kCommand1Proc, [&](ErrorScope& s) {
        std::optional<QString> saved;
        const auto prompt = [this]() -> std::optional<QString> {
            // Only a name confirmed in this prompt counts: one left from an earlier prompt is no answer.
            if (AskName(this, kSchemePromptCaption, kSchemePromptLabel))
                return BCSZName;
            return std::nullopt;
        };
        const auto taken = [](const QString& text) { MsgBox(text); };
        // An empty saved means that no scheme was stored, so neither the message nor the reload
        // follows.
        if (!s.step([&] { saved = SaveSchemeByPrompt(m_bank, allConditionCells(), prompt, taken); }) || !saved)
            return;
        MsgBox(SchemeSavedText(*saved));
        // Refills the box from the bank so that the new scheme can be picked.
        ShowSaveZJSZ();
    });
}

} // namespace quor
