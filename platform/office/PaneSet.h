#pragma once
// The panes of one window, as every window with panes keeps them: whether the teacher edited them, what
// the window says at an office's end (through HeldEdits), and the panes made again after it. A pane holds
// the keyboard from a click into it until a click on a widget of its window (DocPane): what the set's
// window does with its keyboard needs nothing of the set.
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace quor::office {

class DocPane;

class PaneSet : public QObject {
public:
    // What a window that is closed at an office's end does about it.
    enum class Closed {
        Quiet,         // nothing: its own opening makes its panes again
        ToldWhenShown, // once shown again: its sentence in a box over it, then its panes made again
    };
    struct End {
        // The window's sentence when its panes lost an edit of the teacher's, empty when they lost none;
        // asked with the office gone (from what it counted and noted), before any window acts on the end.
        std::function<QString()> said;
        // Makes the panes again in the new office and shows in them what they showed; from the event
        // loop, while the window is shown.
        std::function<void()> showAgain;
        Closed closed = Closed::Quiet;
    };

    // panes gives the window's panes as they are now (made again, they replace those before). The set ends
    // with window.
    PaneSet(QWidget* window, std::function<QList<DocPane*>()> panes, End end);

    QList<DocPane*> panes() const;
    // Whether a pane holds an edit of the teacher's since the program last marked it unchanged
    // (DocPane::edited): in one call while the office answers, from what it counted once it is gone.
    bool edited() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString said() const;
    void ended();
    void showAgain();

    QWidget* m_window;
    std::function<QList<DocPane*>()> m_panes;
    End m_end;
    bool m_again = false; // closed at an end: the panes come back when it shows
    QString m_toTell;     // what it lost then, said as they do
};

} // namespace quor::office
