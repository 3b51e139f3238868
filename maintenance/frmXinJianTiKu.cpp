/*
 * Collects the choices for a new question bank, checks them and hands them to BuildNewBank as one
 * NewBankRequest. Command1_Click carries the whole run: refusals, the replace question and the
 * reading of the workbook come before the build, so an early return leaves the disk as it was. If
 * the build has to replace the bank open in the program, a callback makes the main window let go
 * of it, and the outcome then decides whether that window shows no bank or reopens the old one.
 * The other buttons fill in paths or open the sample workbook.
 */
#include "maintenance/frmXinJianTiKu.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/ProgramState.h"
#include "core/links/MaintenanceLinks.h"
#include "core/windows/CommonDialog.h"
#include "maintenance/NewBank.h"
#include "platform/os/Error.h"
#include "platform/os/Launch.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quor {

// The bank passed in is the one now open, not the one being made; it is kept by reference and must
// outlive the dialog.
frmXinJianTiKu::frmXinJianTiKu(OpenBank& bank, QWidget* parent) : QDialog(parent), m_bank(bank)
{
    setWindowTitle(QStringLiteral("新建题库"));
    FileDialog = [](const QString& filter, int mode) { return ShowFileDialog(filter, mode); };
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Text4 = new QLineEdit(this);
    Combo1 = new QComboBox(this);
    Combo2 = new QComboBox(this);
    CheckJTX = new QCheckBox(QStringLiteral("旧体系"), this);
    Command1 = new QPushButton(QStringLiteral("确定"), this);
    Command2 = new QPushButton(QStringLiteral("退出"), this);
    Command3 = new QPushButton(QStringLiteral("..."), this);
    Command4 = new QPushButton(QStringLiteral("示例文件"), this);
    Command5 = new QPushButton(QStringLiteral("..."), this);

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("1.题库名称"), this), 0, 0);
    g->addWidget(Text1, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("2.保存位置"), this), 1, 0);
    g->addWidget(Text2, 1, 1, 1, 2);
    g->addWidget(Command3, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("3.学段科目"), this), 2, 0);
    auto* subject = new QHBoxLayout;
    subject->addWidget(Combo1);
    subject->addWidget(Combo2);
    subject->addWidget(CheckJTX);
    subject->addWidget(new QLabel(QStringLiteral("（以后根据此升级题库）"), this));
    g->addLayout(subject, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("4.含有(章节、考试类型、题型、难度...)信息的Excell文件位置"), this), 3, 0, 1, 4);
    g->addWidget(Text4, 4, 0, 1, 3);
    g->addWidget(Command5, 4, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command4);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    g->addLayout(buttons, 5, 0, 1, 4);
    resize(560, 230);

    QString none;
    LoadBjPic(none, this);
    // The order matters: the position, not the text, goes into the subject id. 初中 is position 2,
    // so with subject position 3 the id is 23, or 53 with the old system ticked.
    Combo1->addItems({QStringLiteral("其它"), QStringLiteral("小学"), QStringLiteral("初中"), QStringLiteral("高中")});
    for (const QString& s : SubjectNames)
        Combo2->addItem(s);
    // Qt selects the first item when an empty combo box is filled. Going back to -1 keeps "none
    // chosen" apart from 其它, which is position 0.
    Combo1->setCurrentIndex(-1);
    Combo2->setCurrentIndex(-1);

    // The result of Command1_Click is dropped, so the dialog stays open after success as well as
    // failure; Command2 is the button that closes it.
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { accept(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
}

// An empty result leaves the typed path as it was. The path is not checked here but in
// Command1_Click, since the user can also type it.
void frmXinJianTiKu::Command3_Click()
{
    const QString path = FileDialog(TDBFilter, 1);
    if (!path.isEmpty())
        Text2->setText(path);
}

void frmXinJianTiKu::Command5_Click()
{
    const QString path = FileDialog(QStringLiteral("Excell文件(*.xls;*.xlsx)|*.xls;*.xlsx|"), 2);
    if (!path.isEmpty())
        Text4->setText(path);
}

void frmXinJianTiKu::Command4_Click()
{
    const QString sample = AppPath(QStringLiteral("示例信息文件.xls"));
    if (!QFileInfo::exists(sample)) {
        ui::MsgBox(QStringLiteral("打开示例文件出错！"));
        return;
    }
    // Nothing on this computer opens the file: the teacher can still find it and open it another way.
    if (!os::openDocument(sample)) {
        const QFileInfo file(sample);
        ui::MsgBox(QStringLiteral("打开示例文件出错！没有可以打开该文件的程序。\n\n文件：%1\n所在文件夹：%2\n\n"
                                  "请在文件管理器中找到它，用表格软件打开。")
                       .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())));
    }
}

// Each refusal shows its own message and returns false with the fields unchanged, so the user can
// correct one entry and press again.
bool frmXinJianTiKu::Command1_Click()
{
    const QString proc = QStringLiteral("Private Sub Command1_Click()") + kUnit;
    const QString path = NewBankPath(Text2->text().trimmed());
    // Everything is checked and asked before anything is written.
    const QString refusal = NewBankRefusal(path);
    if (!refusal.isEmpty()) {
        ui::MsgBox(refusal);
        return false;
    }
    const std::optional<int> subjectId =
        NewBankSubjectId(Combo1->currentIndex(), Combo2->currentIndex(), CheckJTX->isChecked());
    if (!subjectId) {
        ui::MsgBox(kNoStage);
        return false;
    }
    // The template is looked for before the replace question, so the user is not asked to give up
    // a bank when none can be built.
    const QString templatePath = AppPath(QStringLiteral("MYTK.dll"));
    if (!QFileInfo::exists(templatePath)) {
        ui::MsgBox(QStringLiteral("系统文件丢失，请重新下载完整版本！"));
        return false;
    }
    // The question is skipped when nothing would be replaced. An answer other than Ok stops the
    // run.
    if (NewBankReplaces(path) &&
        ui::MsgBox(QStringLiteral("文件已存在，继续将替换原有文件。是否继续？"), ui::Buttons::OkCancel, ui::Icon::Question,
                   QStringLiteral("文件已存在")) != ui::Answer::Ok)
        return false;
    NewBankRequest request;
    // Made absolute so that the build does not depend on the current directory. The name goes in
    // as typed, neither trimmed nor checked for being empty.
    request.path = QFileInfo(path).absoluteFilePath();
    request.name = Text1->text();
    request.subjectId = *subjectId;
    // The workbook is optional: with the field blank, request.workbook stays empty. A path that
    // was given but cannot be read stops the run instead of building a bank without its lists.
    const QString book = Text4->text().trimmed();
    if (!book.isEmpty()) {
        if (!QFileInfo::exists(book)) {
            ui::MsgBox(QStringLiteral("文件不存在：") + book);
            return false;
        }
        if (!ui::ErrorScope::run(proc, [&] { request.workbook = ReadBankWorkbook(book); }))
            return false;
        if (!request.workbook)
            return false;
    }
    // Set before the link is called, so the main window is also restored if the release itself
    // throws. It stays false when the build never calls back, and the main window is then left
    // alone.
    bool released = false;
    // Copied before the build, because releasing the bank may change DBPath and reopenBank needs
    // the old path.
    const QString shown = m_bank.DBPath;
    auto release = [&] {
        released = true;
        if (maintenanceLinks().releaseBank)
            maintenanceLinks().releaseBank();
    };
    // Exceptions are kept as text instead of being shown at once: the main window has to be put
    // right before a message box holds up the run. An empty text means success.
    QString failure;
    try {
        BuildNewBank(m_bank, request, templatePath, release);
    } catch (const Error& e) {
        failure = e.text();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (released) {
        // The bank the main window showed was replaced: it shows none; after a failure it is back whole.
        if (failure.isEmpty()) {
            if (maintenanceLinks().showNoBank)
                maintenanceLinks().showNoBank();
        } else if (maintenanceLinks().reopenBank) {
            maintenanceLinks().reopenBank(shown);
        }
    }
    // Reached with the main window already settled, whether or not the bank was released.
    if (!failure.isEmpty()) {
        ui::MsgBox(failure, ui::Buttons::Ok, ui::Icon::Critical);
        return false;
    }
    ui::MsgBox(kNewBankDone);
    return true;
}

} // namespace quor
