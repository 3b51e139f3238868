#pragma once
// Every message box of the suite goes through this service. The default service shows real
// dialogs; tests install a ScriptedMessageBoxes so no test ever blocks on a dialog.
#include <QString>
#include <QList>
#include <deque>
#include <functional>
#include <stdexcept>

namespace quor::ui {

// SaveDiscardCancel shows 保存, 不保存 and 取消, answered Yes, No and Cancel.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel, NoCancel };
enum class Icon { None, Information, Warning, Critical, Question };
enum class Answer { Ok, Cancel, Yes, No };

struct MessageBox {
    Icon icon = Icon::None;
    QString title;
    QString text;
    Buttons buttons = Buttons::Ok;
    // The text in a scrolling read-only field: a list too long for a box (OK only).
    bool scrolling = false;
};

// True when the answer is one of the box's buttons.
bool offers(Buttons buttons, Answer answer);

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box (title already resolved) and returns the button pressed.
    virtual Answer show(const MessageBox& box) = 0;

    // The service in use: the installed one, else the real dialogs.
    static MessageBoxes& current();
    // Installs a service; nullptr restores the real dialogs. Returns the service it replaced.
    static MessageBoxes* install(MessageBoxes* service);

    // Title of boxes that name none: the program's title, set once at start-up.
    static QString defaultTitle();
    static void setDefaultTitle(const QString& title);
};

// Shows a box through the current service. A null title means the program's default title;
// an empty but non-null title ("") stays empty.
Answer MsgBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
              const QString& title = QString());
Answer information(const QString& text, const QString& title = QString(), Buttons buttons = Buttons::Ok);
Answer warning(const QString& text, const QString& title = QString(), Buttons buttons = Buttons::Ok);
Answer critical(const QString& text, const QString& title = QString(), Buttons buttons = Buttons::Ok);
Answer question(const QString& text, const QString& title = QString(), Buttons buttons = Buttons::YesNo);
// A text of any length (hundreds of lines) in a dialog that scrolls it, with the one button 确定.
Answer textBox(const QString& text, const QString& title = QString());

// A box that a scripted service was not told to expect, or an answer that is not one of the
// box's buttons. Not a quor::Error: the error convention never swallows it.
class UnexpectedMessageBox : public std::logic_error {
public:
    explicit UnexpectedMessageBox(const MessageBox& box, const QString& why);
    MessageBox box;
};

// For tests: answers boxes from a queue and records every box shown. Installs itself while it
// lives and restores the previous service when destroyed. A box with no answer left, or whose
// buttons do not include the scripted answer, throws UnexpectedMessageBox, so a test fails
// instead of waiting for a click.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    ScriptedMessageBoxes();
    explicit ScriptedMessageBoxes(std::initializer_list<Answer> answers);
    ~ScriptedMessageBoxes() override;
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    ScriptedMessageBoxes& answer(Answer a);
    // Answers still queued (a test usually expects none at its end).
    int pending() const { return int(m_answers.size()); }
    // Every box shown so far, in order, including the one that threw.
    const QList<MessageBox>& shown() const { return m_shown; }

    Answer show(const MessageBox& box) override;

private:
    std::deque<Answer> m_answers;
    QList<MessageBox> m_shown;
    MessageBoxes* m_previous = nullptr;
};

} // namespace quor::ui
