#pragma once
// The one office process of the program: LibreOffice started with its own profile and a private pipe,
// reached over UNO. Documents, panes and visible frames all live in it. Its profile makes Word 97 the
// format a new text document is saved in (the office's 保存 of a paper the programs made). When it
// dies, the next use starts a new one; nothing outside this folder sees UNO types.
#include "platform/office/OfficeParts.h"
#include "platform/os/Error.h"

#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace quor::office {

// How the program words an office that went away, whatever ended it.
inline const QString kOfficeGoneText = QStringLiteral("办公软件已不再响应");

// A call that failed because its office went away (a crash, a kill, the second line below ending it). A
// window that listens to OfficeApp::onEnded says so there: its command need not say it again. Not
// retryable: a retry would start a new office and work on documents that went with the old one.
class OfficeGone : public Error {
public:
    explicit OfficeGone(const QString& text) : Error(text, Retry::Pointless) {}
};

class OfficeApp {
public:
    static OfficeApp& instance();

    OfficeApp(const OfficeApp&) = delete;
    OfficeApp& operator=(const OfficeApp&) = delete;
    ~OfficeApp();

    // Headless offices have no frames on screen (no panes, no visible documents). Default: not headless,
    // unless there is no X display. Takes effect at the next start.
    void setHeadless(bool headless);
    bool headless() const;

    // Starts the office when it is not running or no longer answers; throws quor::Error when it cannot.
    // A start waits as long as the office keeps using the processor (a busy computer makes it slow),
    // and gives up once it has used none for 30 s.
    void ensureRunning();
    // For tests: the program a start runs in place of the office's own (empty: the office's own), and
    // how long the start waits while it uses no processor time (0: the usual 30 s).
    void setStartProgram(const QString& program, int stallMs = 0);
    // The office's own program, which a test's start program may run in its turn.
    static QString officeProgram();
    // The office's installation folder: QUOR_OFFICE_HOME when set (tests point it at a copy), else the one
    // the program was built against. A start refuses, with OfficeLacks, an installation lacking a part a
    // pane needs, and an office whose Python cannot run our counts' module (it remembers that office
    // program, and starts it no more).
    static QString officeHome();
    // Starts the office on a thread of its own when it is not running, and returns at once; whenDone then
    // runs on the program's main thread once the start has ended (well or not), unless receiver is gone
    // by then. Until then answers() is false, and any use of the office waits for the start; a start
    // that failed throws its error at that first use, the next use tries again.
    void startInBackground(QObject* receiver, std::function<void()> whenDone);
    // True while a start runs in the background.
    bool starting() const;
    // fn runs on the program's main thread, from its event loop, once for each office that ends by itself
    // (a crash, a kill, the second line below) rather than by quit(), unless receiver is gone by then. It
    // runs as soon as the office's end is seen: its process ended, or a call or use found it gone. The
    // documents of that office are gone with it; the next use starts a new office.
    void onEnded(QObject* receiver, std::function<void()> fn);

    // The second line against an office that stopped: while the main thread waits in a call, this program's
    // other threads use no processor time and the office's process group does nothing at all for this long
    // (no thread of it running, waiting for a processor or for the disk, none gaining run time or moving a
    // byte), and the office then does not answer a call from another thread either (an office showing the
    // teacher a dialog does) before it, the threads of ours that carry the call and the display server have
    // done nothing for 3 s (the display server's work counts for three times this limit, at least 20 s),
    // the office's group is killed, unless the waiting call has returned by then: it fails as one to an
    // office that no longer answers, and the next use starts a new office. 0: the usual 20 s (tests shorten
    // it).
    void setCallStallMs(int ms);
    // The deadline against an office that spins: once the main thread has waited in one call for this long
    // and the office's group used at least a quarter of one processor over the last this long of it, however
    // the program's other threads work, the group is killed as above. 0: the usual 120 s (tests shorten it).
    void setCallBusyMs(int ms);
    // From now on (or no longer) that deadline counts for one action of the teacher, all its calls together,
    // once one of them was held a twelfth of it: an action is what the main thread does between two turns
    // of its event loop (or beginAction). For the programs the teacher works in. Call on the main thread.
    void limitEachAction(bool on = true);
    // A new action begins here, though the event loop has not turned: a batch that never turns it (a row
    // stored after row) makes each item an action, so that a call held in one counts against no other.
    // Call on the main thread.
    void beginAction();
    // How many offices that second line has ended so far (stopped or spinning).
    int stalledOfficesEnded() const;
    // How often it found such a wait but the office answered its call (a dialog on screen), and let it be.
    int stalledOfficesSpared() const;
    // A cheap remote call; false when no office was started, or it died or was quit.
    bool answers() const;
    // Terminates the office and kills what is left of its process group: at once once it has ended, or
    // after it did nothing for 5 s (it is waited for while it works, two minutes at most). Safe to call
    // twice.
    void quit();
    // How the last office that ended did: its exit status (0 a clean end, what the office's program returns
    // otherwise); -1 while it runs, before any ended, or when it was killed.
    int exitStatus() const;

    // Counts the starts: a document made under an older generation belongs to an office that is gone.
    quint64 generation() const;
    // The process group (and session) the office runs in, 0 when none runs; killing it ends the office.
    qint64 processId() const;
    QString profileDir() const;
    QString pipeName() const;
    // Messages this program has sent to its offices so far (calls, and releases of the office's
    // objects): each call that waits for an answer is one round trip. For benchmarks that count what
    // an operation costs over many runs; read it before and after. The bridge writes releases and its
    // answers to the office's own calls on a thread of its own, whenever it gets to them: a count
    // taken right after a call may hold messages of earlier calls or miss some of this one.
    static quint64 messagesSent();
    // Calls the offices made into this program (on objects of ours it was handed, their releases
    // included), the bridge's own setup not counted. An office that calls us may wait for our answer
    // while it holds its global lock: the program hands it no object, and this stays 0.
    static quint64 callsFromOffice();
    // The language the running office shows its dialogs and messages in ("zh-CN" with the program's
    // Chinese language pack installed); empty when no office answers.
    QString uiLocale() const;
    // The folder the running office keeps its temporary files in; empty when no office answers.
    QString tempDir() const;

    // Opaque outside this folder; the UNO bridge of this folder works on it.
    struct Impl;
    Impl& impl() const { return *d; }

private:
    OfficeApp();
    std::unique_ptr<Impl> d;
};

} // namespace quor::office
