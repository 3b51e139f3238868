// Adding the question of the current grid row to the paper under manual assembly or to the current
// Word slide set: the checks and messages here, the rows written by core (MdlShiJuan).
#include "browse/Formmain.h"
#include "core/links/AssemblyLinks.h"

#include "core/bank/MdlShiJuan.h"
#include "core/bank/MdlTiMu.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TextSimilarity.h"
#include "core/bank/TimuColumns.h"
#include "core/windows/BankBoxes.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>

#include <cmath>
#include <optional>

namespace quor {

using ui::ErrorScope;
using ui::MsgBox;

namespace {

// The big question that receives the question: CurBigQuestion as an index of BigQuestions.
int currentBigQuestion(const OpenPaper& paper)
{
    bool ok = false;
    const double d = paper.CurBigQuestion.toDouble(&ok);
    const std::optional<qint32> k = ok ? db::clng(d) : std::nullopt;
    if (!k)
        throw Error(QStringLiteral("类型不匹配"));
    if (*k < 1 || *k >= int(paper.BigQuestions.size()))
        throw Error(QStringLiteral("下标越界"));
    return *k;
}

// The small number of the question picked in the paper-structure window, when it belongs to big
// question `big`; none when a big-question node is picked (or the pick lies in another one).
std::optional<int> pickedSmallNo(const OpenPaper& paper, int big)
{
    const AssemblyLinks& links = assemblyLinks();
    const int picked = links.SelDaTi ? links.SelDaTi() : -1;
    if (picked < 1 || picked >= int(paper.SDZJPaper.size()) || paper.SDZJPaper[size_t(picked)].bigNo != big)
        return std::nullopt;
    return paper.SDZJPaper[size_t(picked)].smallNo;
}

// The grid row's 题型, 教材版本, 章, 节, 知识点, 考试类型 and 难度, in that order: the attributes a paper
// or slide-set row copies from its question.
QVariantList classification(const ui::FlexGrid& grid, int row)
{
    QVariantList cells;
    for (int col : {colType, colEdition, colChapter, colSection, colPoints, colExamType, colDifficulty})
        cells << grid.textMatrix(row, col);
    return cells;
}

} // namespace

void Formmain::WireAddDelete()
{
    WireActions({
        {mtJiaRuShiJuan, &Formmain::mtJiaRuShiJuan_Click}, {mzJiaRuShiJuan, &Formmain::mzJiaRuShiJuan_Click},
        {mtJiaRuTouYing, &Formmain::mtJiaRuTouYing_Click}, {mwJiaRu, &Formmain::mwJiaRu_Click},
        {mtDelSti, &Formmain::mtDelSti_Click},             {mtDelAll, &Formmain::mtDelAll_Click},
        {mzQCXX, &Formmain::mzQCXX_Click},
    });
}

qint64 Formmain::GridQuestionId(int row) const
{
    if (row < 1 || row >= MSFlexGrid1->rows() || MSFlexGrid1->cols() < 1)
        return 0;
    const double id = db::val(MSFlexGrid1->textMatrix(row, colId));
    if (id < 1 || id != std::floor(id) || id > 9.0e15)
        return 0;
    return qint64(id);
}

void Formmain::AddToPaper(qint64 id)
{
    const int big = currentBigQuestion(m_paper);
    const BigQuestion& bq = m_paper.BigQuestions[size_t(big)];
    InsertPaperQuestion(m_bank, m_paper.CurSJName, big, bq, pickedSmallNo(m_paper, big), id,
                        classification(*MSFlexGrid1, SelGridRow));
}

void Formmain::mtJiaRuShiJuan_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub mtJiaRuShiJuan_Click()") + kUnit, [&](ErrorScope& s) {
        if (m_paper.CurSJName.isEmpty()) {
            MsgBox(QStringLiteral("当前没有打开的试卷！"));
            s.step([&] { mzShouDongZhuJuan_Click(); });
            if (m_paper.CurSJName.isEmpty())
                return;
        }
        const qint64 id = GridQuestionId(SelGridRow);
        if (id == 0)
            return;
        bool repeat = false;
        ErrorScope::run(kTestRepeatProc,
                        [&] { repeat = TestRepeat(m_bank, id, QStringLiteral("sj"), m_paper.CurSJName); });
        if (repeat) {
            MsgBox(QStringLiteral("此题已经加入到当前试卷中，不能再加入！"));
            return;
        }
        if (!s.step([&] { AddToPaper(id); }))
            return;
        s.step([&] { DuQuShiJuanInBox(m_bank, m_paper, m_paper.CurSJName); });
        s.step([&] {
            ErrorScope::run(kJCzjTMxsdProc, [&] {
                const QString similar = JCzjTMxsd(m_paper.SDZJPaper);
                if (!similar.isEmpty())
                    ui::textBox(similar);
            });
        });
        if (const auto& show = assemblyLinks().ShowSJXX)
            s.step([&] { show(); });
    });
}

void Formmain::mzJiaRuShiJuan_Click() { mtJiaRuShiJuan_Click(); }

void Formmain::mtJiaRuTouYing_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub mtJiaRuTouYing_Click()") + kUnit, [&](ErrorScope& s) {
        if (m_paper.CurWPTName.isEmpty()) {
            // The question goes in only with the next use, whatever the dialog made current.
            MsgBox(QStringLiteral("当前没有打开的幻灯片！"));
            if (const auto& show = assemblyLinks().ShowOpenWPT)
                s.step([&] { show(); });
            return;
        }
        const qint64 id = GridQuestionId(SelGridRow);
        if (id == 0)
            return;
        bool repeat = false;
        ErrorScope::run(kTestRepeatProc,
                        [&] { repeat = TestRepeat(m_bank, id, QStringLiteral("hd"), m_paper.CurWPTName); });
        if (repeat) {
            MsgBox(QStringLiteral("此题已经加入到当前幻灯片中，不能再加入！"));
            return;
        }
        if (!s.step(
                [&] { InsertSlideQuestion(m_bank, m_paper.CurWPTName, id, classification(*MSFlexGrid1, SelGridRow)); }))
            return;
        if (Notice)
            s.step([&] { Notice(QStringLiteral("题目 ") + QString::number(id) + QStringLiteral(" 已加入到投影")); });
    });
}

void Formmain::mwJiaRu_Click() { mtJiaRuTouYing_Click(); }

} // namespace quor
