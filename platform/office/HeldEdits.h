#pragma once
// Whether a window's panes held an edit of the teacher's when their office ended. Typing reaches a pane
// only while its window is in reach (active and not minimised): as the window leaves reach, its panes are
// asked while the office still answers, and at the office's end that reading stands. Nothing tells what
// was typed into a window in reach until its office went: there the answer is yes.
#include <QObject>

#include <functional>

class QWidget;

namespace quor::office {

class HeldEdits : public QObject {
public:
    // edited says whether the panes hold an edit now: false while they show nothing of the teacher's, else
    // it asks the panes, and a failure (an office gone) counts as an edit. The watch ends with window.
    HeldEdits(QWidget* window, std::function<bool()> edited);

    // At the office's end: the window in reach, or its panes held an edit as it left reach. The reading
    // is forgotten: the panes of the next office hold none.
    bool lostAtEnd();
    // The panes hold what the program showed or stored: no edit until the next reading.
    void forget() { m_held = false; }
    bool inReach() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void note();

    QWidget* m_window;
    std::function<bool()> m_edited;
    bool m_out;
    bool m_held = false;
};

} // namespace quor::office
