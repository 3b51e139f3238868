#pragma once
// What the windows with panes say at their office's end: one box at most for each end. A pane's document
// is counted inside the office as it changes, and the first change after each read is noted beside the
// program (DocState_p.h), so once the office is gone a window still knows, in reach or not, whether its
// panes held an edit of the teacher's. At each end every window is asked, before any of them makes its
// panes again, and the sentences of those that lost something come together in one box.
#include <QObject>

#include <functional>

class QWidget;

namespace quor::office {

class HeldEdits : public QObject {
public:
    // said gives the window's sentence at an end, empty for none (nothing of the teacher's was lost there);
    // it is asked with the office gone, from the office's end as the windows hear it. It ends with window.
    // A null window: what lives apart from our windows (a document in a window of its own, which the
    // program made); it lives as long as the caller keeps it, and the box goes over another speaker.
    HeldEdits(QWidget* window, std::function<QString()> said);
    ~HeldEdits() override;

private:
    // Before the windows hear of an end: the one box, over the active window among those speaking.
    static void tellEnd();

    QWidget* m_window;
    std::function<QString()> m_said;
};

} // namespace quor::office
