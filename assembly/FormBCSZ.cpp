/*
 * Asks for one name in a modal dialog and hands it over through the global BCSZName. The event
 * filter swallows the press of Enter and Escape in the text box, and the release of Enter checks
 * the text and accepts. Read BCSZName only after ask returned true; otherwise it may still hold an
 * earlier name.
 */
#include "assembly/FormBCSZ.h"

#include "platform/ui/MessageBoxes.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quor {

QString BCSZName;

bool FormBCSZ::ask(QWidget* parent, const QString& caption, const QString& label)
{
    FormBCSZ prompt(parent);
    prompt.setWindowTitle(caption);
    prompt.Label1->setText(label);
    return prompt.exec() == QDialog::Accepted;
}

FormBCSZ::FormBCSZ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormBCSZ"));
    setWindowTitle(QStringLiteral("保存设置"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Label1 = new QLabel(QStringLiteral("输入设置名称(回车确认)"));
    Text1 = new QLineEdit;
    Text1->setMinimumWidth(260);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    Text1->installEventFilter(this);
}

bool FormBCSZ::eventFilter(QObject* o, QEvent* e)
{
    if (o == Text1) {
        // Enter must not reach the dialog's default handling (which would close it unconfirmed).
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
                return true;
        }
        // Releases of other keys end here too; Text1_KeyUp ignores them.
        if (e->type() == QEvent::KeyRelease) {
            Text1_KeyUp(static_cast<QKeyEvent*>(e)->key());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void FormBCSZ::Text1_KeyUp(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const QString name = Text1->text().trimmed();
    if (name.isEmpty()) {
        ui::MsgBox(QStringLiteral("请输入设置名！"));
        return;
    }
    // Stored before accept() ends the modal loop, so the name is in place when ask returns true.
    BCSZName = name;
    accept();
}

} // namespace quor
