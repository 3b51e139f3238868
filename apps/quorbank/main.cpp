// quorbank: the question bank. The splash prepares the program and hands over to the main window.
#include "core/AFormLOGO.h"
#include "core/ProgramState.h"
#include "core/WindowDecoration.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/QuitSignals.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Stands where the bank's main window will be: this build has none yet, and says so.
QWidget* showBankWindowMissing()
{
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(quor::AppTitle);
    QString iconPath;
    quor::SetWindowIcon(window, iconPath, 0);

    auto* text = new QLabel(QStringLiteral("题库主窗口尚未提供：此版本只完成了程序的启动准备"
                                           "（程序文件夹、题库文件关联和文档服务），还不能打开题库。"),
                            window);
    text->setWordWrap(true);
    auto* close = new QPushButton(QStringLiteral("退出"), window);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(text);
    layout->addWidget(close, 0, Qt::AlignRight);
    window->resize(420, 140);
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(quor::AppTitle);
    quor::ui::MessageBoxes::setDefaultTitle(quor::AppTitle);
    quor::os::quitOnSignals();

    quor::ShowMainWindow = &showBankWindowMissing;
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
