// quorbank: the question bank. The splash prepares the program and hands over to the main window.
#include "apps/quorbank/PaperWiring.h"
#include "assembly/AssemblyEntry.h"
#include "browse/Formmain.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/ProgramState.h"
#include "core/links/AssemblyLinks.h"
#include "core/links/EntryLinks.h"
#include "core/links/ExchangeLinks.h"
#include "core/links/PaperLibraryLinks.h"
#include "core/windows/AFormLOGO.h"
#include "core/windows/WindowPlacement.h"
#include "entry/FormDRSJ.h"
#include "entry/FormLRTK.h"
#include "entry/FormLuRuShiJuan.h"
#include "exchange/FormDaoChu.h"
#include "exchange/FormDaoRu.h"
#include "exchange/FormOpenWPT.h"
#include "exchange/FormWPT.h"
#include "papers/FormSJK.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/QuitSignals.h"
#include "platform/ui/DisplaySession.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Translations.h"

#include <QApplication>

namespace {

// The main window on the program's bank: the arguments joined by one space name the bank to open.
QWidget* showMainWindow(quor::OpenBank& bank, quor::OpenPaper& paper)
{
    auto* window = new quor::Formmain(bank, paper);
    quor::wireMainWindow(window);
    window->show();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    window->Form_Load(args.join(QLatin1Char(' ')));
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    // The program's open bank and the paper under assembly on it, declared first so that they go last,
    // after the windows, the office and the application.
    quor::OpenBank bank;
    quor::OpenPaper paper(bank);
    if (!quor::ui::chooseX11Platform(argc, argv, quor::AppTitle))
        return 1;
    QApplication app(argc, argv);
    quor::ui::installQtTranslations(app);
    QApplication::setApplicationName(quor::AppTitle);
    quor::ui::MessageBoxes::setDefaultTitle(quor::AppTitle);
    quor::os::quitOnSignals();
    // Windows sized for larger screens stay inside this one.
    quor::keepWindowsOnScreen();
    // A busy office holds one click of the teacher's for the busy limit at most, however many calls it makes.
    quor::office::OfficeApp::instance().limitEachAction();

    quor::ShowMainWindow = [&bank, &paper] { return showMainWindow(bank, paper); };
    quor::entryLinks().ShowFormDRSJ = [&bank] { quor::entry::FormDRSJ::showNew(bank); };
    quor::entryLinks().ShowFormLuRuShiJuan = [&bank] { quor::entry::FormLuRuShiJuan::showNew(bank); };
    quor::entryLinks().ShowFormLRTK = [&bank] { quor::entry::FormLRTK::showWindow(bank); };
    quor::wirePaperLinks(bank, paper);
    quor::paperLibraryLinks().show = [&bank] { quor::FormSJK::instance(bank).showLibrary(); };
    {
        quor::AssemblyLinks& links = quor::assemblyLinks();
        links.ShowManualAssembly = [&bank, &paper] { quor::OpenPaperSetup(bank, paper, QStringLiteral("手动组卷")); };
        links.ShowAutoAssembly = [&bank, &paper] { quor::OpenPaperSetup(bank, paper, QStringLiteral("自动组卷")); };
        links.SelDaTi = [&bank, &paper] { return quor::StructureSelDaTi(bank, paper); };
        links.ShowSJXX = [&bank, &paper] { quor::StructureShowSJXX(bank, paper); };
        links.ShowStructureWindow = [&bank, &paper] { quor::ShowStructureWindow(bank, paper); };
        links.ShowOpenWPT = [&bank, &paper] { quor::exchange::FormOpenWPT::showModal(bank, paper); };
    }
    quor::exchangeLinks().ShowWPT = [&bank, &paper] { quor::exchange::FormWPT::showWindow(bank, paper); };
    quor::exchangeLinks().ShowDaoChu = [&bank] { quor::exchange::ShowDaoChu(bank); };
    quor::exchangeLinks().ShowDaoRu = [&bank] { quor::exchange::ShowDaoRu(bank); };
    quor::AFormLOGO splash;
    if (!splash.Form_Load())
        return 0;
    splash.show();
    const int sig = quor::os::quitSignal();
    const int rc = sig ? 128 + sig : app.exec();
    // The office belongs to this program's private profile: it must not outlive it.
    quor::office::OfficeApp::instance().quit();
    return rc;
}
