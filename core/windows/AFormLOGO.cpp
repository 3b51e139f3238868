#include "core/windows/AFormLOGO.h"

#include "core/bank/MdlSYS.h"
#include "core/bank/ProgramState.h"
#include "platform/os/Error.h"
#include "platform/os/FileAssoc.h"
#include "platform/os/Media.h"
#include "platform/os/PrivateTemp.h"
#include "platform/ui/ErrorScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace quor {

using ui::ErrorScope;

namespace {

void makeFolder(const QString& path)
{
    // A relative path means the program folder is unknown: nothing is made in the current folder.
    if (!QDir::isAbsolutePath(path) || !(QFileInfo(path).isDir() || QDir().mkdir(path)))
        throw Error(QStringLiteral("无法创建文件夹：%1").arg(path));
}

} // namespace

AFormLOGO::AFormLOGO(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), programFile(QCoreApplication::applicationFilePath()),
      isOnCD(&os::isOnOpticalMedia)
{
    setObjectName(QStringLiteral("AFormLOGO"));
    setWindowTitle(AppTitle);
    setFixedSize(Width, Height);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

bool AFormLOGO::Form_Load()
{
    // The program writes its work files next to itself; a CD cannot take them. (An installation in a
    // read-only system folder is normal here: the writable program folder lies elsewhere.)
    if (isOnCD && isOnCD(QFileInfo(programFile).absolutePath())) {
        ui::MsgBox(QStringLiteral("程序需要生成临时文件，在光盘中运行时无法生成临时文件，将导致程序运行失败！"),
                   ui::Buttons::Ok, ui::Icon::Critical, QStringLiteral("程序不能在光盘中运行"));
        return false;
    }

    ErrorScope::run(QStringLiteral("Private Sub Form_Load/AFormLOGO"), [&](ErrorScope& s) {
        s.step([] { InitProgramPaths(); });
        m_picture.load(AppPath(QStringLiteral("AFormLOGO.jpg")));

        // A folder already there under another case is the one the program uses: none is made beside it.
        s.step([] { makeFolder(SysDir); });
        for (const QString& name : {QStringLiteral("Doc"), QStringLiteral("Test"), QStringLiteral("TMP"),
                                    QStringLiteral("WPT"), kTemplateFolder})
            s.step([&] { makeFolder(SysPath(name)); });

        // Banks open from the desktop with this program, whatever folder it was last started from.
        const QString command = u'"' + programFile + QStringLiteral("\" %1");
        const QString icon = AppPath(QStringLiteral("tdb.ico"));
        s.step([&] { MkRegFile(QStringLiteral(".TDB"), QStringLiteral("TDBFile"), AppTitle, icon, command); });
        // ".mdb" belongs to another program's type: only banks are ours. An earlier version
        // registered it; that registration goes.
        s.step([&] { os::unregisterFileType({QStringLiteral(".MDB"), QStringLiteral("MDBFile"), {}, {}, {}, {}}); });
    });

    // Private folders of earlier runs that crashed may still hold unscrambled documents.
    try {
        os::cleanStaleTempDirs();
    } catch (...) {
    }
    return true;
}

void AFormLOGO::Form_Activate()
{
    if (m_activated)
        return;
    m_activated = true;
    QWidget* mainWindow = nullptr;
    ErrorScope::run(QStringLiteral("Private Sub Form_Activate/AFormLOGO"), [&](ErrorScope& s) {
        s.step([&] {
            if (InitApp)
                InitApp();
        });
        s.step([&] {
            if (ShowMainWindow)
                mainWindow = ShowMainWindow();
        });
    });
    close();
    if (!mainWindow)
        QCoreApplication::quit();
}

void AFormLOGO::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Normally the first paint starts the rest; this covers a window system that never exposes the splash.
    QTimer::singleShot(1000, this, &AFormLOGO::queueActivate);
}

void AFormLOGO::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_picture.isNull()) {
        painter.drawPixmap(rect(), m_picture);
    } else {
        painter.fillRect(rect(), palette().window());
        painter.drawText(rect(), Qt::AlignCenter, AppTitle);
    }
    // The splash is on screen now: the slow part of the start may begin.
    if (isVisible())
        queueActivate();
}

void AFormLOGO::queueActivate()
{
    if (m_activateQueued)
        return;
    m_activateQueued = true;
    QTimer::singleShot(0, this, &AFormLOGO::Form_Activate);
}

} // namespace quor
