/*
 * Builds the modal settings dialog, fills it from the shared record QVSet and turns the controls
 * back into a record for the document or for the defaults file. Form_Load runs at the end of the
 * constructor. From then on both saving buttons go through recordFromControls, which starts from
 * QVSet and lays the controls over it. 确定 writes the record together with the template's bytes,
 * while 设为默认 writes a record that carries just the template's name. Both run inside an ErrorScope,
 * so a bad value can be thrown from deep in the conversion.
 */
#include "projection/FormQVSet.h"

#include "projection/ShowState.h"
#include "projection/wptPKG.h"
#include "core/bank/MdlSYS.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"
#include "platform/os/Paths.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <QEvent>
#include <QVBoxLayout>

#include <limits>

namespace quor::show {

// The order matters: ListTemplates keeps the first file it meets under a name. When programDir()
// throws, its folder is left out and the list holds the appDir() folder alone.
QStringList TemplateFolders()
{
    QStringList folders;
    try {
        folders << os::programDir() + QStringLiteral("模板");
    } catch (const Error&) {
    }
    folders << os::appDir() + QStringLiteral("模板");
    return folders;
}

QList<QPair<QString, QString>> ListTemplates()
{
    // The map sorts by file name and holds one path per name. With "a.doc" in both folders, the
    // path from the first folder stays and the second is passed over. Names that differ in case
    // count as different, though the extension is compared in lower case.
    QMap<QString, QString> byName;
    for (const QString& folder : TemplateFolders()) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& f : files) {
            const QString ext = f.suffix().toLower();
            if ((ext == QStringLiteral("doc") || ext == QStringLiteral("docx")) && !byName.contains(f.fileName()))
                byName.insert(f.fileName(), f.absoluteFilePath());
        }
    }
    QList<QPair<QString, QString>> out;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

namespace {

QLineEdit* passwordEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    // Masked while typing too: a class may be watching the projected screen.
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

FormQVSet::FormQVSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormQVSet"));
    setWindowTitle(QStringLiteral("投影设置"));
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("密码"), this);
    TextpwdOpen = passwordEdit(Frame1);
    TextPWDEdit = passwordEdit(Frame1);
    auto* f1 = new QFormLayout(Frame1);
    auto pwdRow = [&](const QString& label, QLineEdit* edit) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(new QLabel(QStringLiteral("(128位)"), Frame1));
        f1->addRow(label, row);
    };
    pwdRow(QStringLiteral("打开密码"), TextpwdOpen);
    pwdRow(QStringLiteral("编辑密码"), TextPWDEdit);

    Frame2 = new QGroupBox(QStringLiteral("播放设置"), this);
    CheckFull = new QCheckBox(QStringLiteral("播放时全屏"), Frame2);
    TextZoom = new QLineEdit(Frame2);
    ComboJS = new QComboBox(Frame2);
    TextTime = new QLineEdit(Frame2);
    CheckAuto = new QCheckBox(QStringLiteral("题目计时到时自动进入下一题"), Frame2);
    ComboMB = new QComboBox(Frame2);
    ComboMB->setMinimumWidth(220);
    auto* f2 = new QFormLayout(Frame2);
    f2->addRow(CheckFull);
    f2->addRow(QStringLiteral("放大比例"), TextZoom);
    f2->addRow(QStringLiteral("计时模式"), ComboJS);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(TextTime);
    timeRow->addWidget(new QLabel(QStringLiteral("分钟（单独设置了每题时间时无效）"), Frame2));
    f2->addRow(QStringLiteral("每题时间"), timeRow);
    f2->addRow(CheckAuto);
    f2->addRow(QStringLiteral("使用模板"), ComboMB);

    Command3 = new QPushButton(QStringLiteral("默认设置"), this);
    Command4 = new QPushButton(QStringLiteral("设为默认"), this);
    Command1 = new QPushButton(QStringLiteral("确定"), this);
    Command2 = new QPushButton(QStringLiteral("取消"), this);
    // In a dialog, Enter would otherwise press an auto-default button while the user is still
    // typing in a box.
    for (QPushButton* b : {Command1, Command2, Command3, Command4})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command3);
    buttons->addWidget(Command4);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addLayout(buttons);

    // Form_Load reaches the boxes through these pointers, so they must be set before it runs.
    m_open.edit = TextpwdOpen;
    m_edit.edit = TextPWDEdit;
    for (PwdBox* box : {&m_open, &m_edit}) {
        // Any change but the dialog's own filling is the user's.
        connect(box->edit, &QLineEdit::textChanged, this, [this, box] {
            // setText emits textChanged before it returns, so the flag is still up while
            // fillPwdBox writes the placeholders.
            if (!m_filling)
                box->touched = true;
        });
        box->edit->installEventFilter(this);
    }
    connect(Command1, &QPushButton::clicked, this, &FormQVSet::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FormQVSet::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &FormQVSet::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &FormQVSet::Command4_Click);

    Form_Load();
}

// Watches the two password boxes for focus and passes the event on in either case, so the box
// still handles it normally.
bool FormQVSet::eventFilter(QObject* watched, QEvent* event)
{
    // Typing into a box that stands for a stored password replaces the placeholders.
    if (event->type() == QEvent::FocusIn) {
        for (PwdBox* box : {&m_open, &m_edit}) {
            // The selection waits for the next turn of the event loop: when a mouse click brings
            // the focus, the press that follows would place the cursor and drop a selection made
            // now. A box already touched is left alone, so returning to it does not select what
            // was typed.
            if (watched == box->edit && !box->touched && !box->hash.isEmpty())
                QTimer::singleShot(0, box->edit, &QLineEdit::selectAll);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Makes the box stand for the given hash. An empty hash leaves the box empty, and touched is
// cleared last, so the new content counts as unedited.
void FormQVSet::fillPwdBox(PwdBox& box, const QByteArray& hash)
{
    box.hash = hash;
    m_filling = true;
    box.edit->setText(hash.isEmpty() ? QString() : kPwdPlaceholder);
    m_filling = false;
    box.touched = false;
}

void FormQVSet::Form_Load()
{
    ComboJS->clear();
    ComboJS->addItems({QStringLiteral("不计时"), QStringLiteral("记录总时间"), QStringLiteral("每题正计时"),
                       QStringLiteral("每题倒计时")});
    ComboMB->clear();
    ComboMB->addItem(kNoTemplate);
    m_templates = ListTemplates();
    for (const auto& t : m_templates)
        ComboMB->addItem(t.first);

    ui::ErrorScope::run(QStringLiteral("Private Sub Form_Load/FormQVSet"), [&] { ReadQVSet(); });
    fillPwdBox(m_open, QVSet.openHash);
    fillPwdBox(m_edit, QVSet.editHash);
    CheckFull->setChecked(QVSet.fullScreen != 0);
    CheckAuto->setChecked(QVSet.autoNext != 0);
    TextZoom->setText(QString::number(QVSet.zoom));
    // A mode beyond CountDown leaves the list with no selection (-1), which recordFromControls
    // turns into 0 when it builds a record.
    ComboJS->setCurrentIndex(QVSet.timingMode <= qvty::CountDown ? int(QVSet.timingMode) : -1);
    TextTime->setText(NumText(QVSet.timePerQuestion));
    // A template the folders no longer hold stays the document's until another is chosen.
    const QString stored = QVSet.templateName().trimmed();
    if (!stored.isEmpty() && ComboMB->findText(stored) < 0)
        ComboMB->addItem(stored);
    // An empty name matches no entry, so the first one, kNoTemplate, stays selected: the list made
    // it current when it was added.
    ComboMB->setCurrentText(stored);
    // A document opened without its edit password is shown, not changed.
    Command1->setEnabled(!DocReadOnly && DocCn && DocCn->isOpen());
}

// Fills the record for both saving buttons. A password that is too long gives false after its
// message, while a zoom out of range throws, so callers must run it inside an ErrorScope.
bool FormQVSet::recordFromControls(qvty::SettingsRecord& record, bool forDefaults)
{
    for (const PwdBox* box : {&m_open, &m_edit}) {
        // Length is counted in code points, so a character stored as a surrogate pair counts once.
        // Untouched boxes are skipped because their text is just placeholders.
        if (box->touched && box->edit->text().toUcs4().size() > qvty::kMaxPasswordChars) {
            ui::MsgBox(kPwdTooLong);
            return false;
        }
    }
    // Starting from QVSet keeps the values that have no control here.
    record = QVSet;
    const auto takePwd = [](const PwdBox& box, QByteArray& hash, void (qvty::SettingsRecord::*set)(const QString&),
                            qvty::SettingsRecord& r) {
        // The placeholders must not reach the setter, or their text would become the password. A
        // touched box passes its text on even when it is empty.
        if (!box.touched)
            hash = box.hash;
        else
            (r.*set)(box.edit->text());
    };
    takePwd(m_open, record.openHash, &qvty::SettingsRecord::setOpenPassword, record);
    takePwd(m_edit, record.editHash, &qvty::SettingsRecord::setEditPassword, record);
    record.fullScreen = CheckFull->isChecked() ? -1 : 0;
    // The range is checked before the narrowing to qint16: 40000 is refused here, where the cast
    // would turn it into -25536.
    const std::optional<qint32> zoom = db::clng(db::val(TextZoom->text()));
    if (!zoom || *zoom < std::numeric_limits<qint16>::min() || *zoom > std::numeric_limits<qint16>::max())
        throw Error(QStringLiteral("放大比例超出范围：%1").arg(TextZoom->text()));
    record.zoom = qint16(*zoom);
    record.timingMode = quint8(qMax(0, ComboJS->currentIndex()));
    record.timePerQuestion = db::val(TextTime->text());
    record.autoNext = CheckAuto->isChecked() ? -1 : 0;
    // For a document the name is left to Command1_Click, which changes it along with the
    // template's bytes so that the two stay matched.
    if (forDefaults)
        record.setTemplateName(ComboMB->currentText());
    return true;
}

void FormQVSet::Command1_Click()
{
    ui::ErrorScope::run(QStringLiteral("Private Sub Command1_Click/FormQVSet"), [&] {
        // The same condition disables the button in Form_Load. It is tested again because this
        // method is public and can be called without the button.
        if (DocReadOnly || !DocCn || !DocCn->isOpen())
            throw Error(qvty::kReadOnlyText);
        qvty::SettingsRecord record;
        if (!recordFromControls(record, false))
            return;
        // No value means no template, either because the document holds none or because
        // kNoTemplate was chosen. Otherwise it starts with the document's present bytes, so a save
        // that changes other settings writes the same template back.
        std::optional<QByteArray> playTemplate;
        const QByteArray current = DocCn->playTemplate();
        if (!current.isEmpty())
            playTemplate = current;
        const QString chosen = ComboMB->currentText();
        if (chosen == kNoTemplate) {
            playTemplate.reset();
            record.setTemplateName(kNoTemplate);
        } else {
            // A stored template that Form_Load added to the list by name alone has no entry here,
            // so the loop matches nothing and the present bytes are kept.
            for (const auto& t : m_templates) {
                if (t.first != chosen)
                    continue;
                QFile f(t.second);
                // A template that went away meanwhile keeps the previous one.
                if (f.open(QIODevice::ReadOnly)) {
                    // The name changes only once the file is open, together with the bytes.
                    playTemplate = f.readAll();
                    record.setTemplateName(chosen);
                }
            }
        }
        // The write comes first: if it throws, QVSet keeps its values and the dialog stays open.
        DocCn->writeSettings(record, playTemplate);
        QVSet = record;
        accept();
    });
}

void FormQVSet::Command2_Click()
{
    reject();
}

void FormQVSet::Command3_Click()
{
    qvty::SettingsRecord d;
    // Without a defaults file the method returns before QVSet or a control has changed.
    if (!qvty::readDefaults(d)) {
        ui::MsgBox(kNoDefaults);
        return;
    }
    // The next record is built on QVSet, so values without a control now come from the defaults
    // too.
    QVSet = d;
    fillPwdBox(m_open, d.openHash);
    fillPwdBox(m_edit, d.editHash);
    if (d.fullScreen != 0)
        CheckFull->setChecked(true);
    // A zoom of 0 or less in the defaults leaves the box as it is.
    if (d.zoom > 0)
        TextZoom->setText(QString::number(d.zoom));
    ComboJS->setCurrentIndex(int(d.timingMode));
    TextTime->setText(NumText(d.timePerQuestion));
    CheckAuto->setChecked(d.autoNext != 0);
    ComboMB->setCurrentText(d.templateName().trimmed());
}

// Needs no open document and leaves QVSet unchanged. When recordFromControls gives false the user
// has already seen the message, so nothing more is shown and the defaults file is not written.
void FormQVSet::Command4_Click()
{
    ui::ErrorScope::run(QStringLiteral("Private Sub Command4_Click/FormQVSet"), [&] {
        qvty::SettingsRecord record;
        if (!recordFromControls(record, true))
            return;
        qvty::writeDefaults(record);
    });
}

} // namespace quor::show
