// Deleting questions shown in the grid and clearing the usage history of the whole bank: the
// confirmations and the grid here, the statements in core (MdlTiMu). A deleted question loses its
// timu row only: its documents and the paper and slide-set rows naming it stay. The list is not
// read again; the counts, the current row and the preview follow the rows the grid keeps.
#include "browse/Formmain.h"

#include "core/bank/MdlTiMu.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SettingsStore.h"
#include "core/bank/TimuColumns.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QLineEdit>
#include <QStringList>
#include <algorithm>

namespace quor {

using ui::Answer;
using ui::Buttons;
using ui::ErrorScope;
using ui::MsgBox;

namespace {

const QString kNoUndo = QStringLiteral("删除后不可恢复！！！");

} // namespace

// A failed delete leaves the count at 0 and ends the handler there, so the grid loses its row only
// after the bank has lost the question.
void Formmain::mtDelSti_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub mtDelSti_Click()") + kUnit, [&](ErrorScope& s) {
        // The header row or an empty page names no question: nothing is asked or deleted.
        const int row = SelGridRow;
        const qint64 id = GridQuestionId(row);
        if (id == 0)
            return;
        // Read before the row is removed, since the closing message still names this number when
        // the row is gone.
        const QString idText = MSFlexGrid1->textMatrix(row, colId);
        if (MsgBox(QStringLiteral("当前要删除的题目库编号为： ") + idText + QStringLiteral("\n\n确实要删除吗？  ")
                       + kNoUndo,
                   Buttons::OkCancel, ui::Icon::None, QStringLiteral("删除题目"))
            != Answer::Ok)
            return;
        int deleted = 0;
        s.step([&] { deleted = DeleteQuestions(m_bank, {id}); });
        if (deleted == 0)
            return;
        s.step([&] {
            {
                // While this object lives, MSFlexGrid1_RowColChange returns at once, so removing
                // the row neither moves the current row nor asks for a preview.
                const QuietGrid quiet(this);
                MSFlexGrid1->removeItem(row);
            }
            // The same row number now holds the next question. If the last of 10 rows was deleted,
            // row 10 is cut back to 9.
            FollowGridAfterDelete(row, deleted);
        });
        MsgBox(QStringLiteral("成功删除 库编号为 ") + idText + QStringLiteral(" 的题目"));
    });
}

void Formmain::mtDelAll_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub mtDelAll_Click()") + kUnit, [&](ErrorScope& s) {
        if (MsgBox(QStringLiteral("确实要删除当前页的所有题目？ \n\n") + kNoUndo, Buttons::OkCancel, ui::Icon::None,
                   QStringLiteral("删除当前页题目"))
            != Answer::Ok)
            return;
        // The page's questions go in one statement, all or none.
        QList<qint64> ids;
        // Row 0 is the header, and a row without a question number gives 0 and is left out.
        for (int r = 1; r < MSFlexGrid1->rows(); ++r) {
            if (const qint64 id = GridQuestionId(r))
                ids << id;
        }
        int deleted = 0;
        // After a failed delete the page stays as it is.
        if (!s.step([&] { deleted = DeleteQuestions(m_bank, ids); }))
            return;
        MsgBox(QStringLiteral("共删除 ") + QString::number(deleted) + QStringLiteral("道题目。"));
        s.step([&] {
            {
                const QuietGrid quiet(this);
                MSFlexGrid1->setRows(1);
            }
            // With only the header left, row 1 is cut back to 0, which clears the preview.
            FollowGridAfterDelete(1, deleted);
        });
    });
}

// Expects the deleted rows to be gone from the grid already: the page count is read from the rows
// that remain, while the list count is lowered by the number passed in, which may include
// questions on other pages.
void Formmain::FollowGridAfterDelete(int row, int deleted)
{
    ListQuestionCount = std::max(0, ListQuestionCount - deleted);
    PageQuestionCount = std::max(0, MSFlexGrid1->rows() - 1);
    // With 20 questions a page, a list falling from 41 to 40 goes from 3 pages to 2.
    PageCount = PagesFor(ListQuestionCount, int(SettingNumber(DFTSet[cMeiYeTiShu].value1)));
    PageLabel = QStringLiteral("  共") + QString::number(PageCount) + QStringLiteral("页，")
        + QString::number(ListQuestionCount) + QStringLiteral(" 题");
    Text2->setText(QString::number(PageQuestionCount) + QStringLiteral(" 题"));
    SelGridRow = std::min(row, PageQuestionCount);
    SetPageLabel(SelGridRow);
    // An empty page has no row to select, so this ends before the grid's current row is set.
    if (SelGridRow == 0) {
        ClearPreview();
        return;
    }
    {
        const QuietGrid quiet(this);
        MSFlexGrid1->setRow(SelGridRow);
        int last = SelGridRow;
        SelRowS(*MSFlexGrid1, SelGridRow, last);
    }
    RequestPreview();
}

// Counts by wrapping the list's own statement, with the same bound values, so conditions such as
// the type filter apply. No list or a closed database counts as 0.
int Formmain::ListedQuestions()
{
    if (ListSQL.isEmpty() || !m_bank.DBCn.isOpen())
        return 0;
    return m_bank.DBCn.scalar(QStringLiteral("select count(*) from (") + ListSQL.sql + QLatin1Char(')'), ListSQL.values)
        .toInt();
}

// Must run before the category is deleted, as its result is what FollowGridAfterCategoryDelete
// compares against. A failed count gives 0, the later difference is then held at 0, and the grid
// stays untouched.
int Formmain::ListedBeforeDelete()
{
    int listed = 0;
    ErrorScope::run(QStringLiteral("Public Function ListedQuestions()") + kUnit, [&] { listed = ListedQuestions(); });
    return listed;
}

// Gives the stored timu rows of the questions on the page, keyed by number. A question on the page
// that is missing from the result is no longer in the bank.
QHash<qint64, QVariantList> Formmain::GridRowsInBank()
{
    QVariantList ids;
    QStringList marks;
    for (int r = 1; r < MSFlexGrid1->rows(); ++r) {
        if (const qint64 id = GridQuestionId(r)) {
            ids << id;
            marks << QStringLiteral("?");
        }
    }
    QHash<qint64, QVariantList> rows;
    // An empty "in ()" is not a valid condition, so no statement is run.
    if (ids.isEmpty())
        return rows;
    const QString sql = QStringLiteral("select * from timu where 库编号 in (%1)").arg(marks.join(QLatin1Char(',')));
    for (const QVariantList& row : m_bank.DBCn.rows(sql, ids))
        rows.insert(row.value(colId).toLongLong(), row);
    return rows;
}

// The number deleted is the fall in the list's count: 120 before and 113 now means 7, however many
// of them are on this page.
void Formmain::FollowGridAfterCategoryDelete(int listedBefore)
{
    ErrorScope::run(QStringLiteral("Public Sub FollowGridAfterCategoryDelete()") + kUnit, [&](ErrorScope& s) {
        int deleted = 0;
        QHash<qint64, QVariantList> stored;
        // Both reads must succeed before the grid is touched. An empty result from a failed read
        // would look as if the whole page had been deleted.
        if (!s.step([&] {
                deleted = std::max(0, listedBefore - ListedQuestions());
                stored = GridRowsInBank();
            }))
            return;
        if (deleted == 0)
            return;
        s.step([&] {
            // The current row stays on its question, or on the row that takes the place of its own.
            int row = SelGridRow;
            {
                const QuietGrid quiet(this);
                // From the bottom up, so a removal does not shift the rows still to be checked.
                for (int r = MSFlexGrid1->rows() - 1; r >= 1; --r) {
                    const qint64 id = GridQuestionId(r);
                    if (id == 0 || stored.contains(id))
                        continue;
                    MSFlexGrid1->removeItem(r);
                    // With row 5 current and rows 2 and 5 removed, only row 2 lowers it: row 4 now
                    // holds the question that was in row 6.
                    if (r < row)
                        --row;
                }
            }
            // At least row 1 is passed on; if the page is empty, it is cut back to 0 there.
            FollowGridAfterDelete(std::max(1, row), deleted);
        });
    });
}

void Formmain::mzQCXX_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub mzQCXX_Click()") + kUnit, [&](ErrorScope& s) {
        if (MsgBox(QStringLiteral("确实要清除试题的使用信息吗？\n\n清除后不能恢复。"), Buttons::OkCancel, ui::Icon::None,
                   QStringLiteral("清除信息"))
            != Answer::Ok)
            return;
        // The success message is shown only when the clearing went through.
        if (!s.step([&] { ClearUsage(m_bank); }))
            return;
        MsgBox(QStringLiteral("清除信息成功！"));
    });
}

} // namespace quor
