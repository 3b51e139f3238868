/*
 * Collects the header data of a resource package in a window and starts the export of the bank's
 * question and paper lists. Each showing refills the subject and both counts from the bank; a
 * fresh opening also empties the passwords and resets the time. The export button validates the
 * input, builds a new header record, asks for a target file and hands everything to ExportPackage.
 * Afterwards the counts actually written replace those taken from the boxes, and the closing
 * message names the records left out. One shared window serves every call, and it subscribes to
 * the bank only between show and close.
 */
#include "exchange/FormDaoChu.h"

#include "core/bank/OpenBank.h"
#include "core/bank/ContentStore.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/ProgramState.h"
#include "core/windows/FileChooser.h"
#include "core/windows/WindowPlacement.h"
#include "exchange/PackageExport.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"
#include "platform/os/Paths.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace quor::exchange {

namespace {

// The numeric value of a count box as a 32-bit header field (text without leading digits is 0).
qint32 countOf(const QLineEdit* box)
{
    // The fraction is dropped, not rounded: "12.9" counts as 12.
    const double v = std::trunc(db::val(box->text()));
    if (!std::isfinite(v))
        return 0;
    // Converting a double outside the qint32 range is undefined in C++, so it is clamped first:
    // 3000000000 becomes 2147483647.
    return qint32(std::clamp(v, double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max())));
}

QLineEdit* box(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    return e;
}

} // namespace

FormDaoChu::FormDaoChu(OpenBank& bank, QWidget* parent) : QWidget(parent, Qt::Window), m_bank(bank)
{
    setObjectName(QStringLiteral("FormDaoChu"));
    setWindowTitle(QStringLiteral("导出资源"));
    TextKM = box(this);
    TextKM->setReadOnly(true);
    TextTMXX = box(this);
    TextTMS = box(this);
    CheckTM = new QCheckBox(QStringLiteral("导出"), this);
    CheckTM->setChecked(true);
    TextSJXX = box(this);
    TextSJS = box(this);
    CheckSJ = new QCheckBox(QStringLiteral("导出"), this);
    CheckSJ->setChecked(true);
    TextZZR = box(this);
    TextTime = box(this);
    TextPWD1 = box(this);
    TextPWD1->setEchoMode(QLineEdit::Password);
    TextPWD2 = box(this);
    TextPWD2->setEchoMode(QLineEdit::Password);
    Command1 = new QPushButton(QStringLiteral("导出资源"), this);
    Command3 = new QPushButton(QStringLiteral("刷新资源"), this);
    Command2 = new QPushButton(QStringLiteral("退出"), this);

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one labelled row. With an extra widget the field takes one column and the extra the
    // next; without one the field spans both. The row counter is captured by reference and moves
    // on with each call.
    auto line = [&](const QString& label, QWidget* w, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(w, row, 1, 1, extra ? 1 : 2);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    line(QStringLiteral("学段科目"), TextKM);
    line(QStringLiteral("题目信息"), TextTMXX);
    line(QStringLiteral("题目数量"), TextTMS, CheckTM);
    line(QStringLiteral("试卷信息"), TextSJXX);
    line(QStringLiteral("试卷份数"), TextSJS, CheckSJ);
    line(QStringLiteral("制作人"), TextZZR);
    line(QStringLiteral("发布时间"), TextTime);
    line(QStringLiteral("打开密码"), TextPWD1);
    line(QStringLiteral("确认密码"), TextPWD2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addStretch();
    all->addLayout(buttons);
    resize(480, 360);

    QString picture;
    LoadBjPic(picture, this);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

// The bank matters only on the first call; later calls return the window already bound to that
// first bank. The window has no parent and is not deleted here, so the reference stays usable.
FormDaoChu& FormDaoChu::instance(OpenBank& bank)
{
    static FormDaoChu* form = nullptr;
    if (!form)
        form = new FormDaoChu(bank);
    return *form;
}

void FormDaoChu::showEvent(QShowEvent* e)
{
    // A show event also arrives when a minimised window is restored, while the subscription from
    // the first showing still runs; the test keeps it from being made twice.
    if (!m_bankFollow.active())
        m_bankFollow.follow(m_bank, [this] { close(); });
    // Each opening is a new export: no password of an earlier one (perhaps of another bank) stays, and the
    // time is now. A window brought back from the taskbar keeps what the teacher typed.
    if (!e->spontaneous()) {
        TextPWD1->clear();
        TextPWD2->clear();
        TextTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    // The bank and its lists may have changed since the window was last shown.
    TextKM->setText(subjectTextsOf(m_bank.DatCdxHead.subjectId).name);
    // Replaces whatever stands in both count boxes, numbers typed by hand included.
    Command3_Click();
    QWidget::showEvent(e);
}

void FormDaoChu::closeEvent(QCloseEvent* e)
{
    // Ending the subscription here lets the next showEvent find it inactive and follow the bank
    // anew.
    m_bankFollow.end();
    QWidget::closeEvent(e);
}

void FormDaoChu::Command3_Click()
{
    // What the package would hold: rows deleted since a list was read are not exported.
    int questions = 0, papers = 0;
    // Both counts start at 0 outside the scope, so a list whose count fails shows 0. If the first
    // fails, the second is not read either.
    ui::ErrorScope::run(QStringLiteral("Private Sub Command3_Click()") + kUnit, [&] {
        questions = LiveRows(&m_bank.rsList);
        papers = LiveRows(&m_bank.rsSjk);
    });
    TextTMS->setText(QString::number(questions));
    TextSJS->setText(QString::number(papers));
}

void FormDaoChu::Command2_Click()
{
    close();
}

// Each check that fails shows its message and returns false before any file is touched. The order
// matters to the user: selection, counts and passwords come before the file dialog, the template
// and the question about replacing.
bool FormDaoChu::Command1_Click()
{
    if (!CheckTM->isChecked() && !CheckSJ->isChecked()) {
        ui::MsgBox(kNothingToExport);
        return false;
    }
    // The numbers come from the boxes, not from the lists, and text without leading digits counts
    // as 0. The export stops only when both are 0.
    if (countOf(TextTMS) == 0 && countOf(TextSJS) == 0) {
        ui::MsgBox(kNothingToExport);
        return false;
    }
    if (TextPWD1->text() != TextPWD2->text()) {
        ui::MsgBox(kPwdMismatch);
        return false;
    }
    const QString proc = QStringLiteral("Private Sub Command1_Click()") + kUnit;
    // A fresh record for every export: nothing of an earlier one, nor of another window, carries over.
    UDBinfo info;
    const QString pwd = TextPWD1->text();
    // The limit is in whole characters: one outside the basic plane takes two QString units but
    // counts once here.
    if (int(pwd.toUcs4().size()) > kMaxPwdChars) {
        ui::MsgBox(kPwdTooLong + QString::number(pwd.toUcs4().size()));
        return false;
    }
    // A password that cannot be set ends the export, so no package is written without the one the
    // user typed.
    if (!ui::ErrorScope::run(proc, [&] { setPassword(info, pwd); }))
        return false;
    const SubjectTexts subject = subjectTextsOf(m_bank.DatCdxHead.subjectId);
    TextKM->setText(subject.name);
    info.KMID = qint16(m_bank.DatCdxHead.subjectId);
    info.KMCode = kmCodeOf(subject.code);
    info.TMXX = TextTMXX->text();
    info.SJXX = TextSJXX->text();
    info.ZZR = TextZZR->text();
    info.FBTime = TextTime->text();
    info.TMS = countOf(TextTMS);
    info.SJS = countOf(TextSJS);
    // Built from KMCode, which therefore has to be set before this line.
    info.WeiYiBZ = newWeiYiBZ(info.KMCode);
    // Stored before the file is chosen, so header() also shows the record of an export cancelled
    // from here on.
    m_info = info;

    const QString target = chooseFile({FileRequest::Save, QStringLiteral("保存文件"), kPackageFilter, QString()});
    if (target.isEmpty())
        return false;
    const QString templatePath = os::resolveNoCase(AppDir, kPackageTemplate);
    // Checked before the question about replacing, so nobody agrees to overwrite a file for an
    // export that cannot start.
    if (!QFileInfo(templatePath).isFile()) {
        ui::MsgBox(kTemplateLost);
        return false;
    }
    // A kept file ends the export as quietly as a cancelled dialog.
    if (QFileInfo::exists(target)
        && ui::question(kMakeResReplace, kMakeResReplaceTitle, ui::Buttons::YesNo) != ui::Answer::Yes)
        return false;

    PackageExportResult result;
    bool written = false;
    ui::ErrorScope::run(proc, [&] {
        // A null list tells ExportPackage which part was not ticked; the header still carries both
        // counts from the boxes.
        result = ExportPackage(m_bank, target, templatePath, info, subject.name,
                               CheckTM->isChecked() ? &m_bank.rsList : nullptr,
                               CheckSJ->isChecked() ? &m_bank.rsSjk : nullptr);
        // Reached only when ExportPackage did not throw; the flag decides below whether the
        // success message may appear.
        written = true;
    });
    if (!written)
        return false;
    // The kept record takes the numbers really exported, which can be lower than the boxes when
    // incomplete records were left out.
    m_info.TMS = result.questions;
    m_info.SJS = result.papers;
    QString text = kExportDone + QStringLiteral("\n\n") + target;
    // Joins the bank numbers for the message, for example 12、15.
    auto listIds = [](const QList<qint64>& ids) {
        QStringList parts;
        for (qint64 id : ids)
            parts << QString::number(id);
        return parts.join(QStringLiteral("、"));
    };
    if (!result.leftOutQuestions.isEmpty())
        text += QStringLiteral("\n\n以下题目的内容不完整，没有导出（库编号）：") + listIds(result.leftOutQuestions);
    if (!result.leftOutPapers.isEmpty())
        text += QStringLiteral("\n\n以下试卷的内容不完整，没有导出（库编号）：") + listIds(result.leftOutPapers);
    ui::MsgBox(text);
    return true;
}

void ShowDaoChu(OpenBank& bank)
{
    // An already visible window keeps the place the user gave it and is only brought to the front.
    FormDaoChu& form = FormDaoChu::instance(bank);
    if (!form.isVisible())
        centreOnMainWindow(&form); // opened from the main window's menu
    form.show();
    form.raise();
    form.activateWindow();
}

} // namespace quor::exchange
