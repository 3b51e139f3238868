#pragma once
// A small modeless progress window (bar 0..100 and a caption) that stays above the other windows
// while the user-interface thread works through a long job.
#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace quor::ui {

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    QProgressBar* ProgressBar1;
    QLabel* Label1;

    // Sets the bar and the caption and refreshes.
    void setProgress(int value, const QString& caption);
    // Paints the window now. The job keeps the thread, so the event loop is also let run, at most
    // every RefreshInterval ms and without user input (no click reaches another window meanwhile),
    // for the window system to show the change.
    void refresh();

    static constexpr int RefreshInterval = 50;

private:
    QElapsedTimer m_lastRound;
};

} // namespace quor::ui
