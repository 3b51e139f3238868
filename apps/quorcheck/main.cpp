// quorcheck: tells whether the document engine and the database work on this machine.
#include "envcheck/Form1.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/QuitSignals.h"
#include "platform/ui/DisplaySession.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Translations.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char** argv)
{
    if (!quor::ui::chooseX11Platform(argc, argv, QStringLiteral("quorcheck")))
        return 1;
    QApplication app(argc, argv);
    quor::ui::installQtTranslations(app);
    QApplication::setApplicationName(QStringLiteral("quorcheck"));
    quor::ui::MessageBoxes::setDefaultTitle(QStringLiteral("quorcheck"));
    quor::os::quitOnSignals();

    quor::Form1 form;
    form.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, form.size(),
                                         form.screen()->availableGeometry()));
    form.show();
    const int rc = app.exec();
    // The office belongs to this program's private profile: it must not outlive it.
    quor::office::OfficeApp::instance().quit();
    return rc;
}
