/*
 * Asks for a password and reports the outcome through a flag of the caller. The constructor clears
 * the flag, Command1_Click sets it when the check accepts the typed text, and cancelling or
 * closing leaves it false. The dialog keeps no password of its own to compare with.
 */
#include "projection/FormPWD.h"

#include "platform/ui/MessageBoxes.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quor::show {

// m_flag refers to the caller's variable, which must outlive the dialog.
FormPWD::FormPWD(const QString& request, const QString& docPath, Check check, bool& flag, QWidget* parent)
    : QDialog(parent), m_check(std::move(check)), m_flag(flag)
{
    // Whatever an earlier document left in the flag: only a confirmed password sets it.
    m_flag = false;
    setWindowTitle(QStringLiteral("密码"));
    setModal(true);
    Label1 = new QLabel(request + QLatin1Char('\n') + docPath, this);
    Label1->setWordWrap(true);
    Text1 = new QLineEdit(this);
    Text1->setEchoMode(QLineEdit::Password);
    Command1 = new QPushButton(QStringLiteral("确定"), this);
    Command2 = new QPushButton(QStringLiteral("取消"), this);
    // Enter confirms: it presses the default button, which compares.
    Command1->setDefault(true);
    Command2->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addLayout(buttons);
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);
    resize(380, 140);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &FormPWD::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FormPWD::Command2_Click);
}

void FormPWD::Command1_Click()
{
    const QString typed = Text1->text();
    // Empty text is refused without asking the check, and so is any text when no check was given.
    if (!typed.isEmpty() && m_check && m_check(typed)) {
        m_flag = true;
        accept();
        return;
    }
    // The dialog stays open after a wrong password, so the user can try again without limit.
    m_flag = false;
    ui::MsgBox(kPwdWrong);
    Text1->setFocus();
}

void FormPWD::Command2_Click()
{
    m_flag = false;
    reject();
}

void FormPWD::closeEvent(QCloseEvent* e)
{
    // The close box gives up, as 取消 does.
    if (result() != QDialog::Accepted)
        m_flag = false;
    QDialog::closeEvent(e);
}

} // namespace quor::show
