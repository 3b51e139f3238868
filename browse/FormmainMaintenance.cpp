/*
 * Connects the main window to the bank maintenance windows. WireMaintenance fills the shared
 * maintenanceLinks hooks with lambdas bound to this window, through which the bank can be
 * released, reopened and listed again without direct use of Formmain. When reopening fails,
 * ShowNoBank closes the bank and empties what was shown from it. Two of the dialogs run modally,
 * while the frmJCCT window stays open beside the main one.
 */
#include "browse/Formmain.h"

#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/links/MaintenanceLinks.h"
#include "core/windows/WindowPlacement.h"
#include "maintenance/FormPKG.h"
#include "maintenance/frmJCCT.h"
#include "maintenance/frmXinJianTiKu.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTreeWidget>

namespace quor {

using ui::ErrorScope;

namespace {

// A red tick on white: the mark of a duplicate row.
QPixmap duplicateMark()
{
    QPixmap p(16, 16);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::red, 2.5));
    g.drawLine(QPointF(3, 8), QPointF(7, 12));
    g.drawLine(QPointF(7, 12), QPointF(13, 3));
    return p;
}

} // namespace

void Formmain::WireMaintenance()
{
    PictureX = duplicateMark();
    MaintenanceLinks& hooks = maintenanceLinks();
    hooks.mainGrid = [this] { return MSFlexGrid1; };
    hooks.setJCCTBusy = [this](bool on) { JCCTBusy = on; };
    hooks.markPixmap = [this] { return PictureX; };
    // The lock stays: no other program may take the bank while its files are replaced.
    hooks.releaseBank = [this] {
        ErrorScope::run(kCloseRSProc, [this] { CloseRS(m_bank.rsList); });
        CloseDB(m_bank, true);
    };
    hooks.reopenBank = [this](const QString& path) {
        // Forgotten before opening, so that the path loaded earlier does not outlive the release.
        m_loadedPath.clear();
        if (!OpenBank(path, true))
            ShowNoBank();
    };
    hooks.showNoBank = [this] { ShowNoBank(); };
    hooks.showQuestionList = [this] { ShowRS(1, true); };
    WireActions({
        {fNewDB, &Formmain::fNewDB_Click},
        {fPackDB, &Formmain::fPackDB_Click},
        {msJCCT, &Formmain::msJCCT_Click},
    });
}

void Formmain::ShowNoBank()
{
    ErrorScope::run(kCloseRSProc, [this] { CloseRS(m_bank.rsList); });
    CloseDB(m_bank);
    m_bank.BankOpen = false;
    m_loadedPath.clear();
    // No list: the counts, the page selector and the statements a reload would run go with it.
    CurSQL = db::Query();
    ListSQL = db::Query();
    ListQuestionCount = PageQuestionCount = PageCount = 0;
    PageLabel.clear();
    SelGridRow = 0;
    Text2->clear();
    Label1->clear();
    Combo2->clear();
    for (QTreeWidget* tree : {TreeView1, TreeView2, TreeView3, TreeView4})
        tree->clear();
    {
        // The preview does not follow the grid while this flag is set, so shrinking the grid
        // starts no fetch. The earlier value is put back, since the flag may already have been on.
        const bool busy = std::exchange(JCCTBusy, true);
        MSFlexGrid1->setRows(1);
        JCCTBusy = busy;
    }
    // A new load number makes PreviewFromOpenBank refuse whatever the preview fetched before.
    ++BankLoads;
    ClearPreview();
    setWindowTitle(AppTitle);
}

void Formmain::fNewDB_Click()
{
    frmXinJianTiKu dialog(m_bank, this);
    dialog.exec();
}

void Formmain::fPackDB_Click()
{
    FormPKG dialog(m_bank, this);
    dialog.exec();
}

void Formmain::msJCCT_Click()
{
    // The pointer becomes null when the window is destroyed, and the next click then makes a new
    // one. A hidden window is reused and centred again; a visible one keeps its place.
    static QPointer<frmJCCT> window;
    if (!window)
        window = new frmJCCT(m_bank, this);
    if (!window->isVisible())
        centreOn(window, this);
    window->show();
    window->raise();
}

} // namespace quor
