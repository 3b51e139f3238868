#pragma once
// The player's bar window: frameless, on top, without a taskbar entry, at the top right corner of the
// screen. It carries the control bar, the question list and the one-second clock, and plays the open
// document (DocCn, QVSet) one question at a time in the play window.
#include "platform/office/OfficeApp.h"
#include "platform/ui/AtQuit.h"
#include "projection/PlayClock.h"
#include "projection/PlayPane.h"
#include "projection/PlayViewLinks.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QTimer;

namespace quor::show {

class BarMovie;
class WindowDrag;

inline const QString kPlayTitle = QStringLiteral("播放投影");
inline const QString kReadOnlySave = QStringLiteral("以只读方式打开，不能保存！");
// The office went away under the play: the page comes back at the same question.
inline const QString kPlayOfficeGone =
    office::kOfficeGoneText + QStringLiteral("，播放页面上未保存的修改已丢失，题目将重新显示。");

// What "end" runs when the play did not come from the editor: quit the office and end the program.
// Tests replace it.
inline std::function<void()> QuitPlayer;

class FormQVTY : public QWidget {
    Q_OBJECT
public:
    explicit FormQVTY(QWidget* parent = nullptr);
    ~FormQVTY() override;

    // The one bar window of the run; nullptr before the first Load.
    static FormQVTY* instance();
    // The player hook: the first call makes the window (its load opens the document), a later call opens
    // the document again; the bar and play window show when the opening succeeded. Returns the bar, or
    // nullptr when the document could not be played (nothing is shown then).
    static FormQVTY* Load();

    // Set-up: QVLoaded, placement, the bar, an empty clock text; then OpenQV.
    bool Form_Load();
    // Opens the document for play: settings, the play document (from the template when it holds
    // bytes), full screen and zoom, the question list, the first question. False, showing nothing, when
    // no document is open (its open password was refused).
    bool OpenQV();
    // The screen drawing tools over the play window.
    void fTool();
    // Moves by step (+1, -1) through the list; nothing at the ends.
    void PlayTimu(int step);
    // Stores the play document as question xh's content and text (refused when read-only); true when stored.
    bool pSaveTiOnly(int xh);
    // Shows question xh: its limit, its content, the media indicators, its list item selected.
    void ShowTi(int xh);
    // Appends question xh's answer, in red behind "【答案】".
    void ShowDA(int xh);

    // One second of the clock.
    void Timer1_Timer();
    // The bar became active: the clock runs.
    void Form_Activate();
    // A report of the control bar.
    void ShockwaveFlash1_FSCommand(const QString& command, const QString& args);
    void Combo1_Click(int index);

    // What the play-settings and zoom dialogs change while this plays.
    PlayViewLinks viewLinks();

    // The play document; null before the first opening and after "end".
    PlayPane* DocPlay() const { return m_docPlay.get(); }
    // The question on show (its xh) and the xh of each list position.
    int CurXHQV = 0;
    const QList<int>& listXh() const { return m_xhs; }
    PlayClock& clock() { return m_clock; }

    BarMovie* ShockwaveFlash1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    bool event(QEvent* event) override;
    // Esc ends a full-screen play.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeOnScreen();
    // Keeps the bar above the play window, also where a window manager lifts a full-screen window.
    void stayAbove(QWidget* play);
    void endPlay();
    // Whether the page on show held an edit or a drawing of the teacher's: what an office end loses (the
    // one sentence of the end says so: PaneSet).
    bool lostAtEnd() const;
    // After the office's end (PaneSet): the play goes on in a new one where it was.
    void officeEnded();
    // What the program's end names of the play: the page on show edited, with its save.
    QList<ui::Unsaved> unsavedAtQuit();
    // ShowTi; a question shown again keeps its clock.
    void showTi(int xh, bool startClock);
    void playMediaOf(const QString& prefix);
    void showHelp();
    void showZoom();
    void showSettings();

    std::unique_ptr<PlayPane> m_docPlay;
    PlayClock m_clock;
    QList<int> m_xhs;
    bool m_listClick = false;
    // The answer of the question on show was appended.
    bool m_answerShown = false;
    // The media names of the row on show ("tmmtm", "damtm"), read with it.
    QString m_tmmtm, m_damtm;
    WindowDrag* m_drag = nullptr;
};

} // namespace quor::show
