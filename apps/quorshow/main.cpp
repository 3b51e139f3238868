// quorshow: projection documents. The start-up window prepares the program and hands over to the
// editor or the player.
#include "core/windows/WindowPlacement.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/QuitSignals.h"
#include "platform/ui/DisplaySession.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Translations.h"
#include "projection/Drawing.h"
#include "projection/EditorImport.h"
#include "projection/Form0Logo.h"
#include "projection/Form1ZhiZuoShiJuan.h"
#include "projection/FormQVTY.h"
#include "projection/FrmHT_Tool.h"
#include "projection/ShowHooks.h"
#include "projection/ShowState.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Qt 6.4's gstreamer backend lacks its plugins here and crashes; ffmpeg is the one that works.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    if (!quor::ui::chooseX11Platform(argc, argv, quor::show::ShowTitle))
        return 1;
    QApplication app(argc, argv);
    quor::ui::installQtTranslations(app);
    QApplication::setApplicationName(quor::show::ShowTitle);
    quor::ui::MessageBoxes::setDefaultTitle(quor::show::ShowTitle);
    quor::os::quitOnSignals();
    // Windows sized for larger screens stay inside this one.
    quor::keepWindowsOnScreen();
    // A busy office holds one click of the teacher's for the busy limit at most, however many calls it makes.
    quor::office::OfficeApp::instance().limitEachAction();
    // The drawing tools' palette, made at their first opening.
    quor::show::drawingHooks().DrawingPalette = [] { return quor::show::FrmHT_Tool::Default(); };
    // The player: its bar window is made once and opens the document again at each later play.
    quor::show::showHooks().ShowPlayer = []() -> QWidget* { return quor::show::FormQVTY::Load(); };
    quor::show::showHooks().ShowEditor = [] { return quor::show::ShowEditorWindow(); };
    quor::show::showHooks().ReturnToEditor = [] {
        if (quor::show::Form1ZhiZuoShiJuan::hasInstance())
            quor::show::Form1ZhiZuoShiJuan::instance().ReturnFromPlayer();
    };
    quor::show::editorImportHooks().ImportPaper = quor::show::ShowImportPaper;

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    quor::show::Form0Logo logo(args.join(QLatin1Char(' ')));
    logo.Form_Load();
    logo.show();
    const int sig = quor::os::quitSignal();
    const int rc = sig ? 128 + sig : app.exec();
    // The office belongs to this program's private profile: it must not outlive it.
    quor::office::OfficeApp::instance().quit();
    return rc;
}
