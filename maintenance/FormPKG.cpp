/*
 * Runs the compaction of the open bank from a dialog and keeps that dialog on screen until the
 * work ends. Command1_Click passes through recovery, check and refusal before it hands CompactBank
 * three callbacks: one lets the bank go, one moves the bar, one announces success. m_busy spans
 * that call, and Command2_Click, closeEvent and reject all consult it.
 */
#include "maintenance/FormPKG.h"

#include "core/bank/BankReplace.h"
#include "core/bank/OpenBank.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/Module1.h"
#include "core/links/MaintenanceLinks.h"
#include "maintenance/Compaction.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quor {

FormPKG::FormPKG(OpenBank& bank, QWidget* parent) : QDialog(parent), m_bank(bank)
{
    setWindowTitle(QStringLiteral("压缩数据库"));
    Label2 = new QLabel(QStringLiteral("压缩数据库的时间与数据库大小有关，请耐心等待！"), this);
    Label1 = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Command1 = new QPushButton(QStringLiteral("开始压缩"), this);
    Command2 = new QPushButton(QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* all = new QVBoxLayout(this);
    all->addWidget(Label2);
    all->addWidget(Label1);
    all->addWidget(ProgressBar1);
    all->addLayout(buttons);
    resize(420, 160);
    Label1->clear();
    QString none;
    LoadBjPic(none, this);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

bool FormPKG::Command1_Click()
{
    // Besides the flag, the connection must be open and the path set, since the recovery below
    // derives its folder from DBPath.
    if (!m_bank.BankOpen || !m_bank.DBCn.isOpen() || m_bank.DBPath.isEmpty()) {
        ui::MsgBox(kNoBankOpen);
        return false;
    }
    const QString proc = QStringLiteral("Private Sub Command1_Click()") + kUnit;
    // An operation cut off earlier is finished or undone before anything is read.
    if (!ui::ErrorScope::run(proc, [&] { RecoverBankFolder(m_bank, QFileInfo(m_bank.DBPath).absolutePath()); }))
        return false;
    // The same check result feeds the refusal text and then CompactBank, so both judge one reading
    // of the bank.
    CompactionCheck check;
    if (!ui::ErrorScope::run(proc, [&] { check = CheckCompaction(m_bank); }))
        return false;
    const QString refusal = CompactionRefusal(m_bank, check);
    if (!refusal.isEmpty()) {
        ui::MsgBox(refusal, ui::Buttons::Ok, ui::Icon::Warning);
        return false;
    }
    Label1->setText(QStringLiteral("正在压缩..."));
    m_busy = true;
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    // Copied before release can run, so that reopening does not depend on what closing leaves in
    // m_bank.
    const QString bank = m_bank.DBPath;
    bool released = false;
    // released is set before anything is closed, so a throw halfway through still leads to the
    // reopening below. Without a main window link the list's recordset is closed first, then its
    // database.
    auto release = [&] {
        released = true;
        if (maintenanceLinks().releaseBank) {
            maintenanceLinks().releaseBank();
        } else {
            CloseRS(m_bank.rsList);
            CloseDB(m_bank, true);
        }
    };
    bool done = false;
    QString failure;
    try {
        CompactBank(
            m_bank, check, release,
            [this](int pct) {
                ProgressBar1->setValue(pct);
                // Lets the bar repaint during the run; mouse and key input stays queued, so no
                // click starts a second action from here.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            },
            // Said once the new bank is in place and durable, while the old files are removed.
            [&] {
                // Set before the message box: an exception thrown later, while old files are
                // removed, still counts as a finished compaction and its text is not shown.
                done = true;
                ProgressBar1->setValue(100);
                Label1->setText(kCompactDone);
                ui::MsgBox(kCompactDone);
            });
    } catch (const Error& e) {
        failure = e.text();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    m_busy = false;
    Command1->setEnabled(true);
    Command2->setEnabled(true);
    // The bank was let go of for the swap: the main window opens it again, whatever happened.
    if (released && maintenanceLinks().reopenBank)
        maintenanceLinks().reopenBank(bank);
    if (!done) {
        Label1->clear();
        ui::MsgBox(failure, ui::Buttons::Ok, ui::Icon::Critical);
        return false;
    }
    accept();
    return true;
}

void FormPKG::Command2_Click()
{
    // Command2 is disabled during a run; the test also covers a direct call.
    if (!m_busy)
        accept();
}

void FormPKG::closeEvent(QCloseEvent* e)
{
    if (m_busy)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

// Escape reaches a dialog through reject without a close event, so closeEvent alone would not hold
// it open.
void FormPKG::reject()
{
    if (!m_busy)
        QDialog::reject();
}

} // namespace quor
