// Deleting questions shown in the grid and clearing the usage history of the whole bank: the
// confirmations and the grid here, the statements in core (MdlTiMu). A deleted question loses its
// timu row only: its documents and the paper and slide-set rows naming it stay.
#include "browse/Formmain.h"

#include "core/bank/MdlTiMu.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TimuColumns.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

namespace quor {

using ui::Answer;
using ui::Buttons;
using ui::ErrorScope;
using ui::MsgBox;

namespace {

const QString kNoUndo = QStringLiteral("删除后不可恢复！！！");

} // namespace

void Formmain::mtDelSti_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub mtDelSti_Click()") + kUnit, [&](ErrorScope& s) {
        // The header row or an empty page names no question: nothing is asked or deleted.
        const int row = SelGridRow;
        const qint64 id = GridQuestionId(row);
        if (id == 0)
            return;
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
            // The preview keeps what it shows: the rows moving up are not a new choice.
            const QuietGrid quiet(this);
            MSFlexGrid1->removeItem(row);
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
        for (int r = 1; r < MSFlexGrid1->rows(); ++r) {
            if (const qint64 id = GridQuestionId(r))
                ids << id;
        }
        int deleted = 0;
        if (!s.step([&] { deleted = DeleteQuestions(m_bank, ids); }))
            return;
        MsgBox(QStringLiteral("共删除 ") + QString::number(deleted) + QStringLiteral("道题目。"));
        s.step([&] {
            const QuietGrid quiet(this);
            MSFlexGrid1->setRows(1);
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
        if (!s.step([&] { ClearUsage(m_bank); }))
            return;
        MsgBox(QStringLiteral("清除信息成功！"));
    });
}

} // namespace quor
