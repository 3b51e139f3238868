#pragma once
// Playing the media file attached to a question or to its answer, and the one media window.
#include <QString>

namespace quor::qvty {
class Document;
}

namespace quor::show {

class FrmSWF;

// True while the media window shows a file that PlayMedia opened; the window clears it when it closes.
extern bool MediaWinOpen;

// The media window while it is loaded; nullptr otherwise.
FrmSWF* mediaWindow();

inline const QString kPlayMediaProc = QStringLiteral("Public Sub PlayMedia/wptPKG");
inline const QString kClosePlayWindowProc = QStringLiteral("Public Sub ClosePlayWindow/wptPKG");
inline const QString kNoAssociatedProgram = QStringLiteral("没有相关联的应用程序 打开文件，打开媒体文件失败！");
inline const QString kMediaUnplayable =
    QStringLiteral("无法播放这个媒体文件：文件已损坏或格式不受支持。可以删除它，再插入一个能播放的文件。");

// Plays the media of question xh of the document doc: prefix "tm" for the question's file, "da" for the
// answer's (either case). Sound, video and pictures go to the media window, documents read-only to the
// desktop's viewer; any other type writes no file and shows kNoAssociatedProgram with the type. A file the
// media window cannot play or show says kMediaUnplayable once the window has found out, and the window
// closes; the stored bytes stay as they are. Nothing attached, or no such question: nothing happens.
// Failures show the common error box.
void PlayMedia(qvty::Document& doc, const QString& prefix, int xh);

// Closes the media window when it shows the media of a question other than xh.
void ClosePlayWindow(int xh);

// Chooses the FFmpeg media backend unless QT_MEDIA_BACKEND names one; before the first media object
// (Debian's gstreamer backend lacks its plugins and crashes).
void chooseMediaBackend();

// The media window's caption for question xh.
QString mediaCaption(const QString& prefix, int xh);

} // namespace quor::show
