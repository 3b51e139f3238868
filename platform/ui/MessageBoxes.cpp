/*
 * Turns each request for a message box into a MessageBox value and hands it to the service in use:
 * the installed one, or else the Qt dialogs built here. The helper functions meet in showBox,
 * which settles the title before the service sees the box. The dialogs take their parent from the
 * innermost BoxesOver alive, else from the active window. The installed service, the default title
 * and the BoxesOver window are globals, and BoxesOver and ScriptedMessageBoxes put back on
 * destruction what they found, so nested ones must end in reverse order.
 */
#include "platform/ui/MessageBoxes.h"

#include "platform/ui/BoxesOver.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quor::ui {

namespace {

// What a window manager's title bar takes beside the title: the window's icon, three buttons, their margins.
constexpr int kTitleBarRoom = 160;

// A long text: a box as tall as the text would run off the screen, and its button with it.
Answer showScrolling(const MessageBox& box, QWidget* parent)
{
    QDialog dlg(parent);
    dlg.setWindowTitle(box.title);
    auto* text = new QPlainTextEdit(box.text, &dlg);
    text->setReadOnly(true);
    // Without wrapping, a line on screen is as wide as it is measured below, and one line of text
    // takes one row.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* buttons = new QDialogButtonBox(&dlg);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(text);
    layout->addWidget(buttons);

    // As large as the text, within most of the screen; the field scrolls what does not fit.
    const QFontMetrics fm = text->fontMetrics();
    int width = 0;
    const QStringList lines = box.text.split(u'\n');
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    // With neither a parent's screen nor a primary one, a fixed 1024 x 768 area stands in, so the
    // limits below still have a size to work from.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int frame = 2 * text->frameWidth() + 2 * int(text->document()->documentMargin()) +
                      text->verticalScrollBar()->sizeHint().width();
    // The limits cap the minimum size, not the dialog, so the user can still enlarge it. On a 1024
    // x 768 area the field asks for at most 819 x 460 pixels.
    text->setMinimumSize(std::min(width + frame, avail.width() * 4 / 5),
                         std::min(int(lines.size()) * fm.lineSpacing() + frame, avail.height() * 3 / 5));
    ok->setFocus();
    dlg.exec();
    // The result of exec() is not needed: closing by Escape or the frame also counts as Ok, the
    // one answer this box has.
    return Answer::Ok;
}

// The real dialogs, with the Chinese button captions the users know.
class DialogBoxes : public MessageBoxes {
public:
    Answer show(const MessageBox& box) override
    {
        QWidget* over = BoxesOver::current();
        // A BoxesOver may name a child widget, so its top-level window is taken. Both sources can
        // be null, and the box then has no parent.
        QWidget* parent = over ? over->window() : QApplication::activeWindow();
        if (box.scrolling)
            return showScrolling(box, parent);
        QMessageBox dlg(parent);
        dlg.setWindowTitle(box.title);
        dlg.setText(box.text);
        // Keeps Qt from guessing at rich text: a text with "<b>" in it shows those characters.
        dlg.setTextFormat(Qt::PlainText);
        switch (box.icon) {
        case Icon::None: dlg.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: dlg.setIcon(QMessageBox::Information); break;
        case Icon::Warning: dlg.setIcon(QMessageBox::Warning); break;
        case Icon::Critical: dlg.setIcon(QMessageBox::Critical); break;
        case Icon::Question: dlg.setIcon(QMessageBox::Question); break;
        }
        struct Choice { QMessageBox::StandardButton button; const char* caption; Answer answer; };
        // The order matters: the first button offered becomes the default, such as Yes for YesNo,
        // No for NoCancel and Ok for OkCancel.
        static const Choice all[] = {
            {QMessageBox::Ok, "确定", Answer::Ok},
            {QMessageBox::Yes, "是(&Y)", Answer::Yes},
            {QMessageBox::No, "否(&N)", Answer::No},
            {QMessageBox::Cancel, "取消", Answer::Cancel},
        };
        bool haveDefault = false;
        const bool saving = box.buttons == Buttons::SaveDiscardCancel;
        for (const Choice& c : all) {
            if (!offers(box.buttons, c.answer))
                continue;
            // Stays a standard button whatever caption it gets, which lets the click be mapped
            // back to an answer after exec(). A save box thus returns Yes for 保存.
            QPushButton* b = dlg.addButton(c.button);
            const char* caption = !saving               ? c.caption
                                  : c.answer == Answer::Yes ? "保存(&S)"
                                  : c.answer == Answer::No  ? "不保存(&N)"
                                                            : c.caption;
            b->setText(QString::fromUtf8(caption));
            if (!haveDefault)
                dlg.setDefaultButton(b);
            haveDefault = true;
        }
        // A short text makes a narrow box, whose title the window manager cuts ("qu… w") to leave room for
        // the frame's icon and buttons: the box is as wide as the title with that room beside it.
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
            QFont bold = dlg.font();
            bold.setBold(true);
            const int width = QFontMetrics(bold).horizontalAdvance(box.title) + kTitleBarRoom;
            // QMessageBox works out its own size from its layout, so the width is forced by a
            // spacer of no height in a new last row across all columns.
            grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                          grid->columnCount());
        }
        // Over a small tool window (quorshow's bar in a screen corner) the box goes to the screen's middle.
        if (parent && (parent->windowFlags() & Qt::WindowType_Mask) == Qt::Tool && parent->screen()) {
            // The size must be settled before the move, which centres by it. A 400 x 200 box in a
            // 1920 x 1040 area at 0,0 goes to (959-199, 519-99) = (760, 420).
            dlg.adjustSize();
            dlg.move(parent->screen()->availableGeometry().center() - dlg.rect().center());
        }
        dlg.exec();
        switch (dlg.standardButton(dlg.clickedButton())) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Cancel: return Answer::Cancel;
        case QMessageBox::Ok: return Answer::Ok;
        default:
            // Closed by the frame: the escape answer of the box.
            return box.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
        }
    }
};

DialogBoxes& dialogs()
{
    static DialogBoxes d;
    return d;
}

// Not owned: a service must stay alive while installed. Null means the real dialogs.
MessageBoxes* g_installed = nullptr;
QString g_defaultTitle;
// Becomes null by itself when the widget is destroyed, so a box shown later falls back to the
// active window.
QPointer<QWidget> g_over;

Answer showBox(Icon icon, const QString& text, Buttons buttons, const QString& title, bool scrolling = false)
{
    // The values follow the field order of MessageBox; a field added in the middle there shifts
    // them.
    MessageBox box{icon, title.isNull() ? MessageBoxes::defaultTitle() : title, text, buttons, scrolling};
    return MessageBoxes::current().show(box);
}

} // namespace

// Decides both which buttons a real dialog gets and which scripted answers are accepted, so a new
// Buttons value needs a case here.
bool offers(Buttons buttons, Answer answer)
{
    switch (buttons) {
    case Buttons::Ok: return answer == Answer::Ok;
    case Buttons::OkCancel: return answer == Answer::Ok || answer == Answer::Cancel;
    case Buttons::YesNo: return answer == Answer::Yes || answer == Answer::No;
    case Buttons::NoCancel:
        return answer == Answer::No || answer == Answer::Cancel;
    case Buttons::YesNoCancel:
    case Buttons::SaveDiscardCancel: return answer == Answer::Yes || answer == Answer::No || answer == Answer::Cancel;
    }
    return false;
}

// The outer window is saved before the body replaces it. A null window hides the outer one for as
// long as this object lives.
BoxesOver::BoxesOver(QWidget* window) : m_previous(g_over)
{
    g_over = window;
}

BoxesOver::~BoxesOver()
{
    g_over = m_previous;
}

QWidget* BoxesOver::current()
{
    return g_over;
}

MessageBoxes& MessageBoxes::current() { return g_installed ? *g_installed : dialogs(); }

MessageBoxes* MessageBoxes::install(MessageBoxes* service)
{
    MessageBoxes* old = g_installed;
    g_installed = service;
    return old;
}

QString MessageBoxes::defaultTitle()
{
    // Tests for null, not empty: a default title set to "" is kept. Until one is set, the
    // application name is read afresh on each call.
    if (!g_defaultTitle.isNull())
        return g_defaultTitle;
    return QCoreApplication::applicationName();
}

void MessageBoxes::setDefaultTitle(const QString& title) { g_defaultTitle = title; }

Answer MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    return showBox(icon, text, buttons, title);
}
Answer information(const QString& text, const QString& title, Buttons buttons)
{
    return showBox(Icon::Information, text, buttons, title);
}
Answer warning(const QString& text, const QString& title, Buttons buttons)
{
    return showBox(Icon::Warning, text, buttons, title);
}
Answer critical(const QString& text, const QString& title, Buttons buttons)
{
    return showBox(Icon::Critical, text, buttons, title);
}
Answer question(const QString& text, const QString& title, Buttons buttons)
{
    return showBox(Icon::Question, text, buttons, title);
}
Answer textBox(const QString& text, const QString& title)
{
    // The scrolling dialog ignores the button set, so Ok is passed to match what it shows.
    return showBox(Icon::None, text, Buttons::Ok, title, true);
}

UnexpectedMessageBox::UnexpectedMessageBox(const MessageBox& b, const QString& why)
    : std::logic_error(QStringLiteral("%1: [%2] %3").arg(why, b.title, b.text).toStdString()), box(b)
{
}

ScriptedMessageBoxes::ScriptedMessageBoxes() { m_previous = MessageBoxes::install(this); }

ScriptedMessageBoxes::ScriptedMessageBoxes(std::initializer_list<Answer> answers) : m_answers(answers)
{
    m_previous = MessageBoxes::install(this);
}

// If no service was installed before, this puts null back and the real dialogs return.
ScriptedMessageBoxes::~ScriptedMessageBoxes() { MessageBoxes::install(m_previous); }

ScriptedMessageBoxes& ScriptedMessageBoxes::answer(Answer a)
{
    // Answers are used first in, first out; returning the object lets calls be chained.
    m_answers.push_back(a);
    return *this;
}

Answer ScriptedMessageBoxes::show(const MessageBox& box)
{
    m_shown.append(box);
    if (m_answers.empty())
        throw UnexpectedMessageBox(box, QStringLiteral("unexpected message box"));
    const Answer a = m_answers.front();
    // The answer leaves the queue before it is checked, so one that does not fit the box is no
    // longer counted by pending().
    m_answers.pop_front();
    if (!offers(box.buttons, a))
        throw UnexpectedMessageBox(box, QStringLiteral("scripted answer is not a button of this box"));
    return a;
}

} // namespace quor::ui
