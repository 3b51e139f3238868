/*
 * Opens a resource package, shows its header and imports it into the open bank. Opening only warns
 * about a foreign subject or a damaged header, so the package can still be viewed; the import
 * repeats both tests and stops on them. One package member is shared by all steps: it is filled on
 * opening, read by the import and closed with the window, and the import button follows its state.
 * The import itself runs through a replaceable function, which by default calls UpdateTK. After a
 * successful import the question list is notified and skipped papers are named.
 */
#include "exchange/FormDaoRu.h"

#include "exchange/UpdateTK.h"

#include "core/bank/OpenBank.h"
#include "core/bank/ContentStore.h"
#include "core/bank/MdlSYS.h"
#include "core/links/MainListLinks.h"
#include "core/windows/FileChooser.h"
#include "core/windows/WindowPlacement.h"
#include "exchange/FormDaoChu.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quor::exchange {

namespace {

const QString kNoBank = QStringLiteral("请先打开题库！");

} // namespace

// Returns a reference to the one stored function, so a caller can replace it. Setting it empty
// turns importing off: updateImportButton then disables the button and Command3_Click returns
// false.
PackageImporter& packageImporter()
{
    static PackageImporter importer = [](OpenBank& bank, Package& pkg, const UDBinfo& info, bool rename,
                                         QStringList& skipped) {
        // The caller's list is passed by address, so the names of skipped papers come back through
        // it.
        return UpdateTK(bank, pkg, info, rename, true, &skipped);
    };
    return importer;
}

FormDaoRu::FormDaoRu(OpenBank& bank, QWidget* parent) : QWidget(parent, Qt::Window), m_bank(bank)
{
    setObjectName(QStringLiteral("FormDaoRu"));
    setWindowTitle(QStringLiteral("导入资源"));
    // These boxes only display the package header, hence read-only; the password box is made
    // separately because the user types in it.
    auto box = [this] {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        return e;
    };
    TextKM = box();
    TextTMXX = box();
    TextTS = box();
    TextSJXX = box();
    TextSJFS = box();
    TextZZR = box();
    TextTIME = box();
    Label7 = new QLabel(QStringLiteral("打开密码"), this);
    TextPWS = new QLineEdit(this);
    TextPWS->setEchoMode(QLineEdit::Password);
    Label11 = new QLabel(QStringLiteral("重名试卷处理"), this);
    OptionButton1 = new QRadioButton(QStringLiteral("自动改名，新试卷名=原试卷名+日期"), this);
    OptionButton2 = new QRadioButton(QStringLiteral("不导入重名试卷"), this);
    // Radio buttons with the same parent exclude each other, so the import needs to ask only this
    // one: checked means rename, unchecked means skip papers with an existing name.
    OptionButton1->setChecked(true);
    Command1 = new QPushButton(QStringLiteral("打开资源"), this);
    Command3 = new QPushButton(QStringLiteral("导入资源"), this);
    Command2 = new QPushButton(QStringLiteral("退出"), this);

    auto* grid = new QGridLayout;
    int row = 0;
    auto line = [&](QWidget* label, QWidget* w) {
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };
    line(new QLabel(QStringLiteral("学段科目"), this), TextKM);
    line(new QLabel(QStringLiteral("题目信息"), this), TextTMXX);
    line(new QLabel(QStringLiteral("题目数量"), this), TextTS);
    line(new QLabel(QStringLiteral("试卷信息"), this), TextSJXX);
    line(new QLabel(QStringLiteral("试卷份数"), this), TextSJFS);
    line(new QLabel(QStringLiteral("制作人"), this), TextZZR);
    line(new QLabel(QStringLiteral("发布时间"), this), TextTIME);
    line(Label7, TextPWS);
    auto* options = new QVBoxLayout;
    options->addWidget(Label11);
    options->addWidget(OptionButton1);
    options->addWidget(OptionButton2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(options);
    all->addStretch();
    all->addLayout(buttons);
    resize(480, 400);

    QString picture;
    LoadBjPic(picture, this);
    clearBoxes();
    // There is nothing to import until ShowUDBinfo has opened a package.
    Command3->setEnabled(false);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

FormDaoRu::~FormDaoRu() = default;

// As with the export window, the bank given on the first call stays bound to the window.
FormDaoRu& FormDaoRu::instance(OpenBank& bank)
{
    static FormDaoRu* form = nullptr;
    if (!form)
        form = new FormDaoRu(bank);
    return *form;
}

void FormDaoRu::Command2_Click()
{
    close();
}

void FormDaoRu::closeEvent(QCloseEvent* e)
{
    // The package is not held open behind a closed window.
    m_pkg.close();
    // Clears the typed password along with the header texts, so reopening the window starts empty.
    clearBoxes();
    // Has to follow the closing of the package, since the button state is read from it.
    updateImportButton();
    QWidget::closeEvent(e);
}

void FormDaoRu::Command1_Click()
{
    const QString path = chooseFile({FileRequest::Open, QStringLiteral("打开文件"), kPackageFilter, QString()});
    // A cancelled dialog keeps the package on show.
    if (path.isEmpty())
        return;
    // The return value can be dropped because a failure has already been reported and the window
    // reset.
    ShowUDBinfo(path);
}

void FormDaoRu::clearBoxes()
{
    for (QLineEdit* e : {TextKM, TextTMXX, TextTS, TextSJXX, TextSJFS, TextZZR, TextTIME, TextPWS})
        e->clear();
    // The password field stays off until an opened header says that a password is needed.
    Label7->setEnabled(false);
    TextPWS->setEnabled(false);
}

void FormDaoRu::updateImportButton()
{
    Command3->setEnabled(m_pkg.isOpen() && bool(packageImporter()));
}

// Returns true once the package is open, even if a warning was shown; false means it could not be
// opened and the window is empty again.
bool FormDaoRu::ShowUDBinfo(const QString& path)
{
    try {
        m_pkg.open(path);
    } catch (const Error& e) {
        // Whatever was on show belonged to the package just replaced.
        m_pkg.close();
        clearBoxes();
        updateImportButton();
        ui::tellError(e, ui::Icon::Critical);
        return false;
    }
    const UDBinfo& info = m_pkg.header();
    TextKM->setText(subjectTextsOf(info.KMID).name);
    TextTMXX->setText(info.TMXX);
    TextSJXX->setText(info.SJXX);
    TextZZR->setText(info.ZZR);
    TextTIME->setText(info.FBTime);
    TextTS->setText(QString::number(info.TMS));
    TextSJFS->setText(QString::number(info.SJS));
    // Only a locked package enables the field, emptied for typing. Otherwise it holds kNoPassword,
    // and Command3_Click passes that text to checkPassword as it stands.
    const bool locked = hasPassword(info);
    Label7->setEnabled(locked);
    TextPWS->setEnabled(locked);
    TextPWS->setText(locked ? QString() : kNoPassword);
    updateImportButton();
    // Only a warning here: the package stays open for viewing, and Command3_Click refuses to
    // import it under the same condition.
    if (info.KMID != m_bank.DatCdxHead.subjectId)
        ui::MsgBox(kSubjectWarning + QLatin1Char('\n') + path);
    if (!headerIntact(info))
        ui::MsgBox(kPackageDamaged + QLatin1Char('\n') + path);
    return true;
}

// Runs the checks from cheap to costly: state, password, subject and header first, then the
// package contents, then disk space. The importer is called only when all of them pass, so a
// refusal leaves the bank untouched.
bool FormDaoRu::Command3_Click()
{
    // The button is disabled in these cases, but the method can also be called directly, and
    // calling an empty std::function would throw.
    if (!m_pkg.isOpen() || !packageImporter())
        return false;
    if (!m_bank.DBCn.isOpen()) {
        ui::MsgBox(kNoBank);
        return false;
    }
    const QString path = m_pkg.path();
    // Every check reads the header of the package that is imported: the one open here.
    const UDBinfo& info = m_pkg.header();
    if (!checkPassword(info, TextPWS->text())) {
        ui::MsgBox(kWrongPassword);
        return false;
    }
    if (info.KMID != m_bank.DatCdxHead.subjectId) {
        ui::MsgBox(kSubjectStop + QLatin1Char('\n') + path);
        return false;
    }
    if (!headerIntact(info)) {
        ui::MsgBox(kPackageDamaged + QLatin1Char('\n') + path);
        return false;
    }
    QStringList problems;
    // An error thrown during the check joins the problem list, so a package that cannot be checked
    // is refused like a damaged one.
    try {
        problems = m_pkg.check();
    } catch (const Error& e) {
        problems << e.text();
    }
    if (!problems.isEmpty()) {
        ui::MsgBox(kPackageDamaged + QLatin1Char('\n') + path + QLatin1Char('\n') + problems.join(QLatin1Char('\n')),
                   ui::Buttons::Ok, ui::Icon::Critical);
        return false;
    }
    // A whole package on a disk without room for it: that is said, and nothing of it as damage.
    QString shortage;
    // If the free space cannot be determined, the error text takes the place of the shortage and
    // stops the import as well.
    try {
        shortage = m_pkg.roomShortage(m_bank.DBDir);
    } catch (const Error& e) {
        shortage = e.text();
    }
    if (!shortage.isEmpty()) {
        ui::MsgBox(shortage, ui::Buttons::Ok, ui::Icon::Critical);
        return false;
    }
    bool done = false;
    QStringList skipped;
    try {
        // The skipped list is filled during the call and read only after success.
        done = packageImporter()(m_bank, m_pkg, info, OptionButton1->isChecked(), skipped);
    } catch (const ui::UnexpectedMessageBox&) {
        // Passed on ahead of the general handler, so that it is not reported as a failed import.
        throw;
    } catch (const std::exception& e) {
        ui::tellError(e, kImportFailed + QLatin1Char('\n') + ui::ErrorScope::describe(e), ui::Buttons::Ok,
                      ui::Icon::Critical);
        return false;
    }
    // An importer that returns false without throwing gets no message here, and the question list
    // is not notified.
    if (done) {
        // Sent before the message box, so the list does not wait for the user to dismiss it.
        TellQuestionsChanged();
        QString text = kImportDone;
        if (!skipped.isEmpty())
            text += QStringLiteral("\n\n") + kSkippedPapers + QLatin1Char('\n') + skipped.join(QLatin1Char('\n'));
        ui::MsgBox(text);
    }
    return done;
}

void ShowDaoRu(OpenBank& bank)
{
    FormDaoRu& form = FormDaoRu::instance(bank);
    // Centring applies only to a hidden window; one already on screen is left where it is.
    if (!form.isVisible())
        centreOnMainWindow(&form); // opened from the main window's menu
    form.show();
    form.raise();
    form.activateWindow();
}

} // namespace quor::exchange
