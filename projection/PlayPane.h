#pragma once
// The player's document: what the bar window needs of the play window. The office-backed play window
// (DocPlay) is the program's; tests give the bar a pane that keeps its text in memory.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace quor::office {
class DocPane;
}

namespace quor::show {

class PlayPane {
public:
    virtual ~PlayPane() = default;

    // A new document from templateFile (a Word file, any format the office reads), or new and empty when
    // templateFile is empty; what was open before is discarded unsaved.
    virtual void open(const QString& templateFile) = 0;
    // After the office's end: a new document from templateFile as open() makes it, in the window on screen
    // with its view (full screen, zoom) as it was; open() when there is no window.
    virtual void reopen(const QString& templateFile) { open(templateFile); }
    // Discards the document unsaved and hides the window.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // The body becomes the content of file (an empty page when file is empty); the template's page
    // header and footer stay.
    virtual void showQuestion(const QString& file) = 0;
    // After a new empty paragraph at the end: "【答案】" and the content of file, or of text when file is
    // empty, all in red. The question above stays whole.
    virtual void appendAnswer(const QString& file, const QString& text) = 0;
    // The whole document as Word 97 bytes and its plain text by Word's rules.
    virtual QByteArray save(QString& text) = 0;
    // Whether the teacher changed the page since the program showed or stored it; known also once the
    // office is gone. A page in memory holds no edit.
    virtual bool edited() const { return false; }
    // The page as it is now was stored: no edit of the teacher's is left on it.
    virtual void markStored() {}
    // The office pane that shows the page; none for a page in memory, or while there is no window.
    virtual office::DocPane* docPane() const { return nullptr; }

    // Full screen: frameless, bars off; otherwise maximised, framed, titled "播放投影", bars on.
    virtual void setFullScreen(bool on) = 0;
    virtual bool fullScreen() const = 0;
    virtual void setZoom(int percent) = 0;
    virtual int zoom() const = 0;

    // Raises the play window (the bar raises itself above it afterwards).
    virtual void activate() = 0;
    // The top-level play window; null while none exists.
    virtual QWidget* window() const = 0;

    // Run when Esc is pressed in the play window while it shows the full-screen view, and when the teacher
    // closes the play window: the play ends.
    std::function<void()> escape;
};

struct PlayPaneHooks {
    // Makes the player's document; apps and tests may replace it. Default: the office play window.
    std::function<std::unique_ptr<PlayPane>()> MakePlayPane;
};

inline PlayPaneHooks& playPaneHooks()
{
    static PlayPaneHooks hooks;
    return hooks;
}
std::unique_ptr<PlayPane> makeOfficePlayPane();

} // namespace quor::show
