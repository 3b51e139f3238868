#include "projection/MediaPlay.h"

#include "platform/os/Error.h"
#include "platform/os/Launch.h"
#include "platform/os/PrivateTemp.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/FrmSWF.h"
#include "projection/store/Document.h"
#include "projection/store/MediaType.h"

#include <QFile>
#include <QPointer>

#include <memory>

namespace quor::show {

using qvty::MediaKind;

bool MediaWinOpen = false;

namespace {

// Held as a QWidget: its destroyed signal comes from ~QWidget, when the object is a FrmSWF no more, and a
// QPointer<FrmSWF> would cast to the type it has left.
QPointer<QWidget> g_window;

FrmSWF* window()
{
    return static_cast<FrmSWF*>(g_window.data());
}

FrmSWF& loadMediaWindow()
{
    if (!g_window) {
        auto* made = new FrmSWF;
        g_window = made;
        made->setAttribute(Qt::WA_DeleteOnClose);
        // A closed window deletes itself; it is gone for every caller at once.
        QObject::connect(made, &FrmSWF::closing, [] {
            MediaWinOpen = false;
            g_window.clear();
        });
        // Deleted without a close (the program ends first): the window is gone all the same. A window
        // deleted after its close may find a newer one open, which keeps the flag.
        QObject::connect(made, &QObject::destroyed, [gone = static_cast<QWidget*>(made)] {
            if (!g_window || g_window.data() == gone)
                MediaWinOpen = false;
        });
        // Told from the event loop: the player reports from inside its own calls, and the box must not run
        // there. The player may report one file twice (its error and its status): told once. A window
        // showing another file by then holds no longer the file that failed.
        auto told = std::make_shared<QString>();
        QObject::connect(made, &FrmSWF::failed, made, [made, told] {
            QMetaObject::invokeMethod(
                made,
                [made, told, file = made->mediaFile()] {
                    if (file.isEmpty() || made->mediaFile() != file || *told == file)
                        return;
                    *told = file;
                    ui::MsgBox(kMediaUnplayable);
                    made->close();
                },
                Qt::QueuedConnection);
        });
    }
    return *window();
}

void refuse(const QString& type)
{
    ui::MsgBox(kNoAssociatedProgram + QStringLiteral("\n\n") + type);
}

} // namespace

void chooseMediaBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

FrmSWF* mediaWindow()
{
    return window();
}

QString mediaCaption(const QString& prefix, int xh)
{
    const bool answer = prefix.compare(QLatin1String("da"), Qt::CaseInsensitive) == 0;
    return QStringLiteral("第 ") + QString::number(xh)
        + (answer ? QStringLiteral(" 题  答案中的媒体文件") : QStringLiteral(" 题  题目中的媒体文件"));
}

void PlayMedia(qvty::Document& doc, const QString& prefix, int xh)
{
    ui::ErrorScope::run(kPlayMediaProc, [&] {
        const bool answer = prefix.compare(QLatin1String("da"), Qt::CaseInsensitive) == 0;
        const qint64 id = doc.idOfXh(xh);
        if (id == 0)
            return;
        const qvty::MediaInfo info = doc.media(id);
        const QString stored = answer ? info.answerType : info.questionType;
        const MediaKind kind = qvty::mediaKind(stored);
        if (kind == MediaKind::None)
            return;
        const QString type = qvty::normalizedMediaType(stored);
        if (kind == MediaKind::Refused) {
            refuse(type);
            return;
        }
        const QString path = os::tempFilePath(type);
        // No bytes stored: nothing to play.
        if (!doc.blobToFile(id, answer ? qvty::Blob::AnswerMedia : qvty::Blob::QuestionMedia, path))
            return;
        if (kind == MediaKind::Document) {
            // The viewer gets a copy it cannot change; the private folder goes at exit.
            QFile::setPermissions(path, QFile::ReadOwner);
            if (!os::openDocument(path)) {
                QFile::remove(path);
                refuse(type);
            }
            return;
        }

        FrmSWF& w = loadMediaWindow();
        w.setWindowTitle(mediaCaption(prefix, xh));
        w.setTag(QString::number(xh));
        MediaWinOpen = true;
        if (kind == MediaKind::Picture)
            w.showPicture(path);
        else
            w.playMedia(path);
        w.show();
        w.raise();
    });
}

void ClosePlayWindow(int xh)
{
    ui::ErrorScope::run(kClosePlayWindowProc, [&] {
        if (MediaWinOpen && g_window && window()->tag() != QString::number(xh))
            g_window->close();
    });
}

} // namespace quor::show
