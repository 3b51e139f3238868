#pragma once
// The play window "播放投影": a top-level window holding an editable Writer pane of the program's
// office, page boundaries hidden. Full screen is frameless with the pane's bars off, and Esc runs
// escape there; otherwise the window is maximised, framed and shows the bars.
#include "projection/PlayPane.h"

#include <QWidget>

#include <functional>

namespace quor::office {
class DocPane;
}

namespace quor::show {

class DocPlay : public QWidget {
    Q_OBJECT
public:
    explicit DocPlay(QWidget* parent = nullptr);
    office::DocPane& pane() const { return *m_pane; }

    void setFullScreenView(bool on);
    bool fullScreenView() const { return m_fullScreen; }

    // Esc in the full-screen view, in the office's page or in the window itself.
    std::function<void()> escape;
    // The teacher closes the window (its ✕): the window stays until this ends the play and closes it.
    std::function<void()> closing;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool takeEscape();

    office::DocPane* m_pane;
    bool m_fullScreen = false;
};

} // namespace quor::show
