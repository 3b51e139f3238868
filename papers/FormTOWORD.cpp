/*
 * Builds the export dialog's controls in code, fills them from the stored choices and starts the
 * export. The constructor runs build() and then Form_Load(); while m_loading is true, the change
 * signals that loading sets off are ignored, and one sample is made at the end. After that, the
 * connected controls run ShowShiLi1, which reads them through choices() and shows the text built
 * from them. The export button saves the choices first and goes on to the export only if that
 * succeeded.
 */
#include "papers/FormTOWORD.h"

#include "core/bank/OpenBank.h"
#include "core/bank/SettingsStore.h"
#include "core/windows/BankBoxes.h"
#include "papers/WordExport.h"
#include "platform/ui/Twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace quor::papers {

namespace {

using ui::twipsToPx;
const QString kCaption = QStringLiteral("导出到Word");

// Takes twips, measured from the corner of w's parent: a control inside a frame is placed from the
// frame's corner, not the window's.
void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

QGroupBox* frame(QWidget* parent, const QString& title, int left, int top, int width, int height)
{
    auto* f = new QGroupBox(title, parent);
    place(f, left, top, width, height);
    return f;
}

// The button group makes the options exclusive, so options that belong together must be given the
// same group.
QRadioButton* option(QWidget* parent, const QString& text, int left, int top, int width, QButtonGroup* group)
{
    auto* o = new QRadioButton(text, parent);
    place(o, left, top, width, 300);
    group->addButton(o);
    return o;
}

} // namespace

// exec() returns only when the dialog closes, so the dialog can live on the stack here and takes
// over source by move.
void FormTOWORD::showModal(OpenBank& bank, QWidget* parent, ExportSource source)
{
    FormTOWORD w(bank, std::move(source), parent);
    w.exec();
}

FormTOWORD::FormTOWORD(OpenBank& bank, ExportSource source, QWidget* parent)
    : QDialog(parent), m_bank(bank), m_source(std::move(source))
{
    setObjectName(QStringLiteral("FormTOWORD"));
    setWindowTitle(kCaption);
    build();
    // Must follow build(): it sets values through control pointers that are null until then.
    Form_Load();
}

void FormTOWORD::build()
{
    setFixedSize(twipsToPx(7095), twipsToPx(7905));

    QGroupBox* range = frame(this, QStringLiteral("导出范围"), 120, 135, 6825, 735);
    auto* fw = new QButtonGroup(this);
    OptionFW[1] = option(range, QStringLiteral("当前页内的题目"), 240, 300, 3000, fw);
    OptionFW[2] = option(range, QStringLiteral("当前选出的题目"), 3675, 300, 3000, fw);

    QGroupBox* numbering = frame(this, QStringLiteral("插入题号"), 135, 1005, 3305, 1440);
    auto* crth = new QButtonGroup(this);
    OptionCRTH[1] = option(numbering, QStringLiteral("插入题目的 库编号"), 120, 300, 3000, crth);
    OptionCRTH[2] = option(numbering, QStringLiteral("插入顺序号，初始值"), 120, 660, 2300, crth);
    OptionCRTH[3] = option(numbering, QStringLiteral("插入题号，无时插入"), 120, 1020, 2300, crth);
    TextCSZ = new QLineEdit(QStringLiteral("1"), numbering);
    place(TextCSZ, 2430, 630, 765, 330);
    TextTHBZ = new QLineEdit(QStringLiteral("***"), numbering);
    place(TextTHBZ, 2430, 990, 765, 330);

    QGroupBox* layout = frame(this, QStringLiteral("题目、答案排版"), 3630, 1005, 3305, 1440);
    auto* pb = new QButtonGroup(this);
    OptionPB[1] = option(layout, QStringLiteral("题目和答案 混合排版"), 240, 420, 3000, pb);
    OptionPB[2] = option(layout, QStringLiteral("题目和答案 分开排版"), 240, 900, 3000, pb);

    QGroupBox* info = frame(this, QString(), 135, 2565, 6795, 1215);
    // A child of the dialog, not of the frame. It lies across the top edge of the untitled frame
    // (2550 against the frame's 2565) and stands where the title would be.
    Check1 = new QCheckBox(QStringLiteral("插入题目信息"), this);
    place(Check1, 270, 2550, 1800, 300);
    auto* tmxx = new QButtonGroup(this);
    OptionTMXX[1] = option(info, QStringLiteral("插入 试题来源"), 240, 300, 3000, tmxx);
    OptionTMXX[2] = option(info, QStringLiteral("自定义"), 240, 750, 900, tmxx);
    const int comboLeft[] = {1125, 2520, 3915, 5310};
    // The boxes stay without items until Form_Load adds the header texts.
    for (int k = 0; k < 4; ++k) {
        Combo1[size_t(k)] = new QComboBox(info);
        Combo1[size_t(k)]->setPlaceholderText(QStringLiteral("请选择项目"));
        place(Combo1[size_t(k)], comboLeft[k], 700, 1400, 330);
    }
    CheckZ = new QCheckBox(QStringLiteral("插入章信息"), this);
    place(CheckZ, 240, 3945, 2400, 300);

    QGroupBox* sample = frame(this, QStringLiteral("示例"), 135, 4350, 6780, 2940);
    Text3 = new QPlainTextEdit(sample);
    Text3->setReadOnly(true);
    place(Text3, 120, 300, 6540, 2520);

    Command2 = new QPushButton(QStringLiteral("导出"), this);
    place(Command2, 2565, 7425, 1000, 375);
    Command1 = new QPushButton(QStringLiteral("退出"), this);
    place(Command1, 3675, 7425, 1000, 375);
    Check1->raise();

    for (QButtonGroup* g : {crth, pb, tmxx})
        connect(g, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
            // Choosing another option toggles two buttons, the old one off and the new one on.
            // Reacting to the one switched on builds the sample once per choice.
            if (on)
                ShowShiLi1();
        });
    connect(Check1, &QCheckBox::toggled, this, [this] { ShowShiLi1(); });
    for (QComboBox* c : Combo1)
        connect(c, &QComboBox::currentIndexChanged, this, [this] { ShowShiLi1(); });
    connect(TextCSZ, &QLineEdit::textChanged, this, [this] { ShowShiLi1(); });
    connect(TextTHBZ, &QLineEdit::textChanged, this, [this] { ShowShiLi1(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void FormTOWORD::Form_Load()
{
    const ExportChoices c = LoadExportChoices();
    // The loaded numbers index the control arrays directly, so numbering must be 1 to 3, and
    // layout and infoMode 1 or 2: element 0 of these arrays is a null pointer.
    OptionCRTH[size_t(c.numbering)]->setChecked(true);
    TextCSZ->setText(c.startText);
    TextTHBZ->setText(c.fallback);
    OptionPB[size_t(c.layout)]->setChecked(true);
    Check1->setChecked(c.info);
    OptionTMXX[size_t(c.infoMode)]->setChecked(true);
    for (int col = 0; col < TimuUserColumns; ++col) {
        // A header shorter than TimuUserColumns gives empty items instead of fewer items, so an
        // item's index stays equal to its column number, which is what choices() returns in
        // fields.
        const QString text = col < m_source.header.size() ? m_source.header.at(col) : QString();
        for (QComboBox* box : Combo1)
            box->addItem(text);
    }
    // Comes after the items are added, since an index can be selected only once its item exists.
    // An index of -1 selects nothing and leaves the placeholder showing.
    for (int k = 0; k < 4; ++k)
        Combo1[size_t(k)]->setCurrentIndex(c.fields[size_t(k)]);
    // The range is never restored: the page each time the window opens.
    OptionFW[1]->setChecked(true);
    CheckZ->setChecked(false);
    // Cleared only when every control has its value; earlier, each setter above could build a
    // sample from half-loaded choices.
    m_loading = false;
    ShowShiLi1();
}

// Tests the higher options first and falls back to 1, so the result is in range even if no button
// of a group is checked. A combo box without a selection gives -1 in fields.
ExportChoices FormTOWORD::choices() const
{
    ExportChoices c;
    c.range = OptionFW[2]->isChecked() ? 2 : 1;
    c.numbering = OptionCRTH[3]->isChecked() ? 3 : OptionCRTH[2]->isChecked() ? 2 : 1;
    c.startText = TextCSZ->text();
    c.fallback = TextTHBZ->text();
    c.layout = OptionPB[2]->isChecked() ? 2 : 1;
    c.info = Check1->isChecked();
    c.infoMode = OptionTMXX[2]->isChecked() ? 2 : 1;
    for (int k = 0; k < 4; ++k)
        c.fields[size_t(k)] = Combo1[size_t(k)]->currentIndex();
    c.chapters = CheckZ->isChecked();
    return c;
}

void FormTOWORD::ShowShiLi1()
{
    if (m_loading)
        return;
    // The sample names fields as the bank does; the grid's header stands in while none is open.
    QStringList names = m_bank.FieldNames;
    if (names.isEmpty())
        names = m_source.header;
    m_sample = ShiLiText(choices(), names);
    // replace() changes the string in place, so it works on a copy: m_sample keeps its CR LF line
    // ends for sampleText().
    QString shown = m_sample;
    Text3->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

bool FormTOWORD::SaveSetDC()
{
    // The choices must be in the settings before SaveSet runs, or the file would get the earlier
    // ones. They are not taken back when the save returns false.
    StoreExportChoices(choices());
    return SaveSetStepInBox([] { SaveSet(); });
}

void FormTOWORD::Command1_Click()
{
    reject();
}

void FormTOWORD::Command2_Click()
{
    if (!SaveSetDC())
        return;
    // The page rows are handed over whatever the range is; the choices tell the export which range
    // was picked.
    ExportCommand(m_bank, choices(), m_source.pageRows, [this](int i, int n) {
        setWindowTitle(QStringLiteral("导出到Word  -> 当前 第 %1 题，共 %2 题").arg(i).arg(n));
        // Paints at once instead of queueing an update for the event loop.
        repaint();
    });
}

} // namespace quor::papers
