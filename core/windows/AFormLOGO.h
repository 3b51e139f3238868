#pragma once
// The start-up window of quorbank: a borderless splash that shows the program's picture while the
// program prepares itself (folders, file types, the office), then hands over to the main window.
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

namespace quor {

// Shows the bank's main window modeless and returns it; nullptr when the program has none. The program's
// entry fills it: the main window lives above this folder.
inline std::function<QWidget*()> ShowMainWindow;

class AFormLOGO : public QWidget {
    Q_OBJECT
public:
    explicit AFormLOGO(QWidget* parent = nullptr);

    // What the start-up asks of the system; tests replace them.
    // The running program: its folder is the one refused on a CD, and the file types open with it.
    QString programFile;
    // Whether a folder lies on a CD (default: os::isOnOpticalMedia).
    std::function<bool(const QString&)> isOnCD;
    // Starts the shared services (default: none; every failure is ignored). Not the office: the
    // main window starts it in the background once its first page is on screen, where waiting for it
    // here kept every window away until it answered (1.5-6 s).
    std::function<void()> InitApp;

    // Sets the program's folders, refuses a CD, makes the sys folders and registers the bank file
    // types. False when the program must end at once (started from a CD; nothing was made then).
    bool Form_Load();
    // Starts the shared services, shows the main window and closes the splash; ends the program when
    // there is no main window. Runs once, after the splash has first been painted.
    void Form_Activate();

    static constexpr int Width = 598;
    static constexpr int Height = 360;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void queueActivate();

    QPixmap m_picture;
    bool m_activateQueued = false;
    bool m_activated = false;
};

} // namespace quor
