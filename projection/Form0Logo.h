#pragma once
// The start-up window of quorshow: shows the picture and the version, prepares the program (folders,
// stale temporary folders, the ".QVTY" file type) and dispatches on the command line to the editor or
// the player.
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace quor::show {

// What the command line asks for: the arguments joined by one blank.
struct StartRequest {
    enum Kind { Editor, Play } kind = Editor;
    QString path; // Editor: the path after "MAKE" (leading blanks dropped), possibly empty; Play: the document
};
StartRequest ParseCommandLine(const QString& line);

class Form0Logo : public QWidget {
    Q_OBJECT
public:
    // line: the arguments joined by one blank.
    explicit Form0Logo(const QString& line, QWidget* parent = nullptr);

    // What the start-up asks of the system; tests replace them.
    QString programFile;   // registered as the opener of ".QVTY" documents
    QString tempRoot;      // where earlier instances' private folders lie (empty: os::userTempRoot())
    // Opens the document to play with its passwords and the user-list test; false when it is not to be
    // played (the reason already shown). Default: OpenForPlay of wptPKG.
    std::function<bool(const QString&)> openForPlay;

    QLabel* Label1;

    // Folders, stale temporary folders, the file type. Never reports.
    void Form_Load();
    // Dispatches once; ends the program when no window follows.
    void Form_Activate();

    static constexpr int Width = 480;
    static constexpr int Height = 300;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void queueActivate();

    QString m_line;
    QPixmap m_picture;
    bool m_activateQueued = false;
    bool m_activated = false;
};

inline const QString kShowVersion = QStringLiteral("quorshow V1.0");
inline const QString kQVTYTypeName = QStringLiteral("QVTYFile");
inline const QString kQVTYDescription = QStringLiteral("quorshow文件");

} // namespace quor::show
