/*
 * Runs the program's start behind a splash window. Form_Load sets the shared folders that later
 * windows rely on, so it belongs before Form_Activate. The first paint, or a one-second timer,
 * queues Form_Activate, which parses the command line, gets the editor or the player through the
 * hooks and closes the splash. Two flags keep the queueing and the dispatch to one run each.
 */
#include "projection/Form0Logo.h"

#include "core/bank/MdlSYS.h"
#include "projection/ShowHooks.h"
#include "projection/ShowState.h"
#include "projection/wptPKG.h"
#include "platform/os/Paths.h"
#include "platform/os/PrivateTemp.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace quor::show {

void InitShowPaths()
{
    AppDir = os::appDir();
    SetDir = os::setDir();
}

// "MAKE" is matched by case: "MAKE  a.qvty" gives Editor with "a.qvty", but "make a.qvty" gives
// Play with the whole line as path. An empty line gives Editor without a path.
StartRequest ParseCommandLine(const QString& line)
{
    StartRequest r;
    if (line.isEmpty())
        return r;
    if (line.startsWith(QStringLiteral("MAKE"))) {
        QString path = line.mid(4);
        qsizetype i = 0;
        while (i < path.size() && path.at(i) == QLatin1Char(' '))
            ++i;
        r.path = path.mid(i);
        return r;
    }
    r.kind = StartRequest::Play;
    r.path = line;
    return r;
}

Form0Logo::Form0Logo(const QString& line, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      programFile(QCoreApplication::applicationFilePath()),
      openForPlay(&OpenForPlay),
      m_line(line)
{
    setObjectName(QStringLiteral("Form0Logo"));
    setWindowTitle(ShowTitle);
    setFixedSize(Width, Height);
    Label1 = new QLabel(kShowVersion, this);
    QFont f = Label1->font();
    f.setPointSize(16);
    f.setBold(true);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Sized after the font is set, because the next line places the label by its own width and
    // height.
    Label1->adjustSize();
    Label1->move(Width - Label1->width() - 24, Height - Label1->height() - 20);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void Form0Logo::Form_Load()
{
    // The folder steps swallow their failures separately, so one that fails does not stop those
    // after it.
    try {
        InitShowPaths();
    } catch (...) {
    }
    m_picture.load(os::resolveNoCase(AppDir, QStringLiteral("Form0Logo.jpg")));
    // Private folders of ended instances may still hold documents; a running instance's stay.
    try {
        if (tempRoot.isEmpty())
            os::cleanStaleTempDirs();
        else
            os::cleanStaleTempDirs(tempRoot);
    } catch (...) {
    }
    // The quotes keep a program path with blanks in one piece; the shell puts the document's path
    // in place of %1.
    const QString command = u'"' + programFile + QStringLiteral("\" %1");
    MkRegFile(QStringLiteral(".QVTY"), kQVTYTypeName, kQVTYDescription,
              os::resolveNoCase(AppDir, QStringLiteral("QVTY.ico")), command);
}

void Form0Logo::Form_Activate()
{
    if (m_activated)
        return;
    // Set before the dispatch, so a call that arrives while a dialog runs its own event loop
    // returns at once.
    m_activated = true;
    QWidget* next = nullptr;
    const StartRequest r = ParseCommandLine(m_line);
    if (r.kind == StartRequest::Editor) {
        // Has to be set before the hook runs, since the editor reads DocPath when it starts.
        DocPath = r.path;
        if (showHooks().ShowEditor)
            next = showHooks().ShowEditor();
    } else if (openForPlay && openForPlay(r.path)) {
        if (showHooks().ShowPlayer)
            next = showHooks().ShowPlayer();
    }
    // The next window is fetched before the splash closes, so Qt does not see the last window
    // close in between. next stays null when the document was refused or the hook is unset.
    close();
    if (!next)
        QCoreApplication::quit();
}

void Form0Logo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fallback for when no paint arrives; after a paint, queueActivate ignores this call.
    QTimer::singleShot(1000, this, &Form0Logo::queueActivate);
}

void Form0Logo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawPixmap(rect(), m_picture);
    else
        painter.fillRect(rect(), QColor(0x1f, 0x4e, 0x79));
    // A hidden widget can be painted too, for instance by grab(), and that must not start the
    // dispatch.
    if (isVisible())
        queueActivate();
}

void Form0Logo::queueActivate()
{
    if (m_activateQueued)
        return;
    m_activateQueued = true;
    // The zero timer lets paintEvent return first: Form_Activate may open dialogs and closes this
    // window.
    QTimer::singleShot(0, this, &Form0Logo::Form_Activate);
}

} // namespace quor::show
