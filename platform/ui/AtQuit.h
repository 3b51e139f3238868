#pragma once
// What the windows do with their unsaved edits when the program ends. Every way a program ends (quorbank's
// 退出 and its main window's ✕, the ends of quorshow's editor and player) calls AtQuit::settle first, which
// asks about every unsaved edit of every window that registered, shown or hidden: the things of the windows
// without a question of their own in one list (保存/不保存/取消), then each window's own question. A window
// holding nothing unsaved asks nothing; 取消, or a save that fails or is cancelled, keeps the program running.
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace quor::ui {

inline const QString kUnsavedDocuments = QStringLiteral("下列文档尚未保存，是否保存？");
inline const QString kUnsavedTitle = QStringLiteral("文件未保存");

// One thing the list names, and its save: false when it did not save (cancelled, or failed and said why).
struct Unsaved {
    QString name;
    std::function<bool()> save;
};

// The list's name of a part of a question shown in a window: "预览中的题目（库编号 2）".
QString unsavedPart(const QString& where, const QString& part, qint64 id);
// A window's question and answer panes showing question id: each one edited, named so, with its store
// (save(false) stores the question's pane, save(true) the answer's).
QList<Unsaved> unsavedPanes(const QString& where, qint64 id, bool questionEdited, bool answerEdited,
                            const std::function<bool(bool answer)>& save);

class AtQuit : public QObject {
public:
    // listed: the window's unsaved things for the one list, none when it holds none. asked: the window's own
    // question, asked after the list, false to keep the program running. Either may be empty. It ends with
    // owner.
    AtQuit(QObject* owner, std::function<QList<Unsaved>()> listed, std::function<bool()> asked = {});
    ~AtQuit() override;

    // Asks every window, under procedure's error box (取消 there keeps the program too). True when the
    // program may end: nothing was cancelled and every save asked for was made.
    static bool settle(const QString& procedure);

private:
    std::function<QList<Unsaved>()> m_listed;
    std::function<bool()> m_asked;
};

} // namespace quor::ui
