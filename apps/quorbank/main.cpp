// quorbank: the question bank. The splash prepares the program and hands over to the main window.
#include "apps/quorbank/PaperWiring.h"
#include "assembly/AssemblyEntry.h"
#include "browse/Formmain.h"
#include "core/links/AssemblyLinks.h"
#include "core/links/EntryLinks.h"
#include "core/links/ExchangeLinks.h"
#include "core/links/PaperLibraryLinks.h"
#include "entry/FormDRSJ.h"
#include "exchange/FormDaoChu.h"
#include "exchange/FormDaoRu.h"
#include "exchange/FormOpenWPT.h"
#include "exchange/FormWPT.h"
#include "entry/FormLuRuShiJuan.h"
#include "entry/FormLRTK.h"
#include "core/windows/AFormLOGO.h"
#include "core/windows/WindowPlacement.h"
#include "papers/FormSJK.h"
#include "core/bank/ProgramState.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/QuitSignals.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Translations.h"

#include <QApplication>

namespace {

// The bank's main window: the arguments joined by one space name the bank to open.
QWidget* showMainWindow()
{
    auto* window = new quor::Formmain(quor::CurrentBank());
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
    QApplication app(argc, argv);
    quor::ui::installQtTranslations(app);
    QApplication::setApplicationName(quor::AppTitle);
    quor::ui::MessageBoxes::setDefaultTitle(quor::AppTitle);
    quor::os::quitOnSignals();
    // Windows sized for larger screens stay inside this one.
    quor::keepWindowsOnScreen();

    quor::ShowMainWindow = &showMainWindow;
    quor::entryLinks().ShowFormDRSJ = [] { quor::entry::FormDRSJ::showNew(quor::CurrentBank()); };
    quor::entryLinks().ShowFormLuRuShiJuan = [] { quor::entry::FormLuRuShiJuan::showNew(quor::CurrentBank()); };
    quor::entryLinks().ShowFormLRTK = [] { quor::entry::FormLRTK::showWindow(quor::CurrentBank()); };
    quor::wirePaperLinks();
    quor::paperLibraryLinks().show = [] { quor::FormSJK::instance(quor::CurrentBank()).showLibrary(); };
    {
        quor::AssemblyLinks& links = quor::assemblyLinks();
        links.ShowManualAssembly = [] { quor::OpenPaperSetup(quor::CurrentBank(), QStringLiteral("手动组卷")); };
        links.ShowAutoAssembly = [] { quor::OpenPaperSetup(quor::CurrentBank(), QStringLiteral("自动组卷")); };
        links.SelDaTi = [] { return quor::StructureSelDaTi(quor::CurrentBank()); };
        links.ShowSJXX = [] { quor::StructureShowSJXX(quor::CurrentBank()); };
        links.ShowStructureWindow = [] { quor::ShowStructureWindow(quor::CurrentBank()); };
        links.ShowOpenWPT = [] { quor::exchange::FormOpenWPT::showModal(quor::CurrentBank()); };
    }
    quor::exchangeLinks().ShowWPT = [] { quor::exchange::FormWPT::showWindow(quor::CurrentBank()); };
    quor::exchangeLinks().ShowDaoChu = [] { quor::exchange::ShowDaoChu(quor::CurrentBank()); };
    quor::exchangeLinks().ShowDaoRu = [] { quor::exchange::ShowDaoRu(quor::CurrentBank()); };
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
