// The paper menu's assembly commands. The windows belong to the paper-assembly part of the program
// and are reached through the hooks of AssemblyLinks.h.
#include "browse/Formmain.h"
#include "core/links/AssemblyLinks.h"

#include "core/bank/MdlShiJuan.h"
#include "core/windows/BankBoxes.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>

namespace quor {

using ui::ErrorScope;

namespace {

const QString kUnit = QStringLiteral("/Formmain");

// A paper of one header element in the default format "12112".
Paper defaultPaper()
{
    // Becomes element 0 of the paper. pickedSmallNo accepts picks only from 1 on, so the header is
    // never taken for a question.
    PaperItem header;
    SJGSFromCode(QStringLiteral("12112"), header);
    return Paper{header};
}

} // namespace

void Formmain::WireAssembly()
{
    WireActions({
        {mzShouDongZhuJuan, &Formmain::mzShouDongZhuJuan_Click},
        {mzZiDongZhuJuan, &Formmain::mzZiDongZhuJuan_Click},
        {mzXSSJXX, &Formmain::mzXSSJXX_Click},
    });
}

// Also called by mtJiaRuShiJuan_Click when no paper is open; that caller tests CurSJName again
// afterwards to learn whether one was chosen.
void Formmain::mzShouDongZhuJuan_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub mzShouDongZhuJuan_Click()") + kUnit, [&](ErrorScope& s) {
        m_paper.ZJMode = QStringLiteral("SDZJ");
        // Replaces the whole element list, so the manual window starts from the header alone;
        // CurSJName is left as it was.
        m_paper.SDZJPaper = defaultPaper();
        const AssemblyLinks& links = assemblyLinks();
        if (links.ShowManualAssembly)
            s.step([&] { links.ShowManualAssembly(); });
        // Tested after the manual window's step, so a name set during that step counts. The step's
        // result is ignored: a failure there does not keep the structure window from being tried.
        if (!m_paper.CurSJName.isEmpty() && links.ShowStructureWindow)
            s.step([&] { links.ShowStructureWindow(); });
    });
}

void Formmain::mzZiDongZhuJuan_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub mzZiDongZhuJuan_Click()") + kUnit, [&] {
        m_paper.ZJMode = QStringLiteral("ZDZJ");
        // Manual assembly has its own list, SDZJPaper, which stays untouched here.
        m_paper.ZDZJPaper = defaultPaper();
        // With no hook set, the command still changes the mode and resets the list.
        if (const auto& show = assemblyLinks().ShowAutoAssembly)
            show();
    });
}

void Formmain::mzXSSJXX_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub mzXSSJXX_Click()") + kUnit, [&](ErrorScope& s) {
        if (m_paper.CurSJName.isEmpty()) {
            ui::MsgBox(QStringLiteral("当前没有打开的试卷！"));
            return;
        }
        const AssemblyLinks& links = assemblyLinks();
        // Reads the paper again before either window is shown, so that both follow the reload.
        s.step([&] { DuQuShiJuanInBox(m_bank, m_paper, m_paper.CurSJName); });
        if (links.ShowSJXX)
            s.step([&] { links.ShowSJXX(); });
        if (links.ShowStructureWindow)
            s.step([&] { links.ShowStructureWindow(); });
    });
}

} // namespace quor
