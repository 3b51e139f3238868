#pragma once
// The play window "播放投影": a top-level window holding an editable Writer pane of the program's
// office, page boundaries hidden. Full screen is frameless with the pane's bars off; otherwise the
// window is maximised, framed and shows the bars.
#include "projection/PlayPane.h"

#include <QWidget>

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

private:
    office::DocPane* m_pane;
    bool m_fullScreen = false;
};

} // namespace quor::show
