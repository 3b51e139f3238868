/*
 * Edits the shared settings array DFTSet through a two-tab dialog. The constructor builds the
 * controls, connects them, and then lets Form_Load fill in the fixed texts and ShowSettings copy
 * DFTSet into the controls; SaveCurSet takes the way back, from the controls to DFTSet and on to
 * the settings file and the main window. Until then edits live only in the controls, and the
 * sample is drawn from these, not from DFTSet. Column flags and widths are changed in the grid
 * itself: the rows of the last mouse press and release span the cells to change, and one line edit
 * laid over the grid takes the width.
 */
#include "query/FormSZ.h"

#include "core/bank/OpenBank.h"
#include "core/links/QueryLinks.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/SettingsStore.h"
#include "core/bank/TimuColumns.h"
#include "core/windows/BankBoxes.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"
#include "query/ListChoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace quor {

using ui::ErrorScope;
using ui::FlexGrid;
using ui::pxToTwips;
using ui::twipsToPx;

namespace {

// Width a column gets when it is switched on without one (twips).
constexpr int kShownWidth = 900;

const QString kNoChoice = QStringLiteral("请选择项目");
// A far negative position hides the editor without changing its visibility, so showing it again
// takes nothing but a new geometry.
constexpr int ParkedLeft = -100000; // twips: the width editor waits off the frame
constexpr int GridColumns = TimuUserColumns; // question-grid columns 0 to 26 are set here
constexpr int GridWidthPx = 360;
constexpr int GridHeightPx = 390;
// The sample's line break: the text box's own.
const QString kBreak = QStringLiteral("\n");

using Reader = std::function<std::optional<int>(const QVariant&)>;

// A whole number from lo to hi.
Reader whole(int lo, int hi)
{
    // A number outside the range is refused, not clamped: whole(0, 1) reads 2 as nothing, and
    // storedOr then turns to the default.
    return [lo, hi](const QVariant& v) -> std::optional<int> {
        const std::optional<qint32> n = SettingWholeNumber(v);
        return n && *n >= lo && *n <= hi ? n : std::nullopt;
    };
}

// The number a value starts with (0 for none), rounded, from lo to hi.
Reader leading(int lo, int hi)
{
    return [lo, hi](const QVariant& v) -> std::optional<int> {
        // More lenient than whole: text without a number counts as 0. That passes leading(0, 1)
        // and shows as off, but fails leading(1, 3), where the default is taken instead.
        const std::optional<qint32> n = db::clng(SettingNumber(v));
        return n && *n >= lo && *n <= hi ? n : std::nullopt;
    };
}

// One value of a stored entry as read, else as its default reads: a stored value that does not
// read must not stop the dialog from opening.
template <class T>
T storedOr(int entry, bool second, const std::function<std::optional<T>(const QVariant&)>& read)
{
    const SettingPair& e = DFTSet[size_t(entry)];
    if (std::optional<T> v = read(second ? e.value2 : e.value1))
        return *v;
    // The default passes through the same reader, so it is held to the same range. Should it fail
    // too, T{} ends the search: 0, an empty list, or an InfoLine of kind 1 whose four columns are
    // all 0, not "none".
    const SettingPair d = DefaultSetting(entry);
    return read(second ? d.value2 : d.value1).value_or(T{});
}

int storedInt(int entry, bool second, const Reader& read) { return storedOr<int>(entry, second, read); }

// Kinds count from 1 to match OptionTMXX, and the four columns stand in the order of the Combo1
// boxes. SaveCurSet writes the same order.
struct InfoLine {
    int kind = 1;                 // 1 the question's source, 2 the chosen columns
    std::array<int, 4> columns{}; // question-grid columns, negative for none
};

// "kind,c0,c1,c2,c3" of entry 36.
std::optional<InfoLine> readInfoLine(const QVariant& value)
{
    // "2,3,-1,5,-1" reads as kind 2 with columns 3, none, 5, none. Parts after the fifth are
    // ignored; with fewer than five the whole value counts as unreadable.
    const QStringList parts = SettingText(value).split(u',');
    if (parts.size() < 5)
        return std::nullopt;
    InfoLine line;
    const std::optional<int> kind = leading(1, 2)(parts[0]);
    if (!kind)
        return std::nullopt;
    line.kind = *kind;
    for (int k = 0; k < 4; ++k) {
        // Only the upper end is checked, because any negative number means "no column". One column
        // of 27 or more rejects the whole line, so a half-read selection never reaches the boxes.
        const std::optional<qint32> c = db::clng(db::val(parts[k + 1]));
        if (!c || *c >= GridColumns)
            return std::nullopt;
        line.columns[size_t(k)] = *c;
    }
    return line;
}

// "start,fallback" of entry 34.
std::optional<QStringList> readNumbering(const QVariant& value)
{
    // Empty parts survive the split, so "5," is valid: start 5 and an empty fallback. Parts after
    // the second stay in the list, but ShowSettings uses only the first two.
    const QStringList parts = SettingText(value).split(u',');
    return parts.size() >= 2 ? std::optional<QStringList>(parts) : std::nullopt;
}

// Both ends are included: 1 and 1000 pass, 0.5 and 1001 do not. ShowSettings, SaveCurSet and the
// typing check share this test, so they agree on what a valid page size is.
bool pageSizeOk(const QString& text)
{
    const double n = db::val(text);
    return n >= 1 && n <= 1000;
}

// The number of the checked button counted from 1, as the settings store it, or 0 when none is
// checked; with the second of three checked the result is 2. checkOption is the inverse.
int checkedOption(const auto& group)
{
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i]->isChecked())
            return int(i) + 1;
    return 0;
}

// A number outside the group leaves the buttons as they are. Checking one button clears the others
// of its group, so no explicit clearing is needed.
void checkOption(const auto& group, int n)
{
    if (n >= 1 && n <= int(group.size()))
        group[size_t(n - 1)]->setChecked(true);
}

// A tick as the number 1 or 0, the two values ShowSettings accepts when it reads a tick back.
double state(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

} // namespace

// The dialog lives on the stack for one call, so edits that were not stored vanish with it and the
// next opening starts from DFTSet again.
int FormSZ::showModal(OpenBank& bank, QWidget* parent)
{
    FormSZ dialog(bank, parent);
    return dialog.exec();
}

FormSZ::FormSZ(OpenBank& bank, QWidget* parent) : QDialog(parent), m_bank(bank)
{
    setModal(true);
    setWindowTitle(QStringLiteral("显示设置"));

    SSTab1 = new QTabWidget(this);
    auto* show = new QWidget;
    auto* insert = new QWidget;
    SSTab1->addTab(show, QStringLiteral("显示"));
    SSTab1->addTab(insert, QStringLiteral("插入Word"));
    buildTabShow(show);
    buildTabInsert(insert);

    Command3 = new QPushButton(QStringLiteral("默认设置"), this);
    Command3->setToolTip(QStringLiteral("使用默认设置为当前设置"));
    Command4 = new QPushButton(QStringLiteral("应用"), this);
    Command2 = new QPushButton(QStringLiteral("取消"), this);
    Command1 = new QPushButton(QStringLiteral("确定"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command3);
    buttons->addStretch();
    // Push buttons in a QDialog are auto-default, so Enter in a line edit would click one of them.
    // Switching this off lets Enter close the width editor without also closing the dialog.
    // Command3 is already in the layout, left of the stretch, and is therefore skipped when the
    // others are added.
    for (QPushButton* b : {Command3, Command4, Command2, Command1}) {
        b->setAutoDefault(false);
        if (b != Command3)
            buttons->addWidget(b);
    }
    auto* all = new QVBoxLayout(this);
    all->addWidget(SSTab1);
    all->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &FormSZ::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FormSZ::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &FormSZ::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &FormSZ::Command4_Click);
    connect(MSFlexGrid1, &FlexGrid::mouseDown, this, &FormSZ::MSFlexGrid1_MouseDown);
    connect(MSFlexGrid1, &FlexGrid::mouseUp, this, &FormSZ::MSFlexGrid1_MouseUp);
    // The editor lies beside the grid as a sibling and does not move with its cells; after a
    // scroll it would cover a different row from the one it writes to.
    connect(MSFlexGrid1, &FlexGrid::scroll, this, &FormSZ::parkEditor);
    connect(TextMYTS, &QLineEdit::textChanged, this, &FormSZ::TextMYTS_Change);
    // The sample follows every change of the insertion options, from the user or from code.
    connect(TextCSZ, &QLineEdit::textChanged, this, &FormSZ::ShowShiLi1);
    connect(TextTHBZ, &QLineEdit::textChanged, this, &FormSZ::ShowShiLi1);
    connect(Check1, &QCheckBox::toggled, this, &FormSZ::ShowShiLi1);
    for (QComboBox* box : Combo1)
        connect(box, &QComboBox::currentIndexChanged, this, &FormSZ::ShowShiLi1);
    // Switching within a group toggles two buttons, so the sample is rebuilt twice. ShowShiLi1
    // only reads controls and replaces the text, and the later run sees the final state.
    for (QRadioButton* b : OptionCRTH)
        connect(b, &QRadioButton::toggled, this, &FormSZ::ShowShiLi1);
    for (QRadioButton* b : OptionPB)
        connect(b, &QRadioButton::toggled, this, &FormSZ::ShowShiLi1);
    for (QRadioButton* b : OptionTMXX)
        connect(b, &QRadioButton::toggled, this, &FormSZ::ShowShiLi1);

    // Comes last because loading sets texts and ticks whose signals run ShowShiLi1 and
    // TextMYTS_Change at once; these use controls of both tabs, which must exist by then.
    Form_Load();
}

void FormSZ::buildTabShow(QWidget* page)
{
    FrameColumns = new QGroupBox(QStringLiteral("设置要显示列、列宽"), page);
    MSFlexGrid1 = new FlexGrid(FrameColumns);
    // The size is fixed here because Form_Load divides the grid's width among its columns before
    // the dialog has been laid out or shown.
    MSFlexGrid1->setFixedSize(GridWidthPx, GridHeightPx);
    auto* columns = new QVBoxLayout(FrameColumns);
    columns->addWidget(MSFlexGrid1);
    // Placed by hand over a cell, outside the frame's layout.
    Text1 = new QLineEdit(FrameColumns);
    Text1->installEventFilter(this);

    auto* rows = new QGroupBox(QStringLiteral("显示行高、字号"), page);
    TextHG = new QLineEdit;
    TextZH = new QLineEdit;
    ComboFont = new QComboBox;
    ComboFont->setEditable(true);
    // A font typed by hand is used through currentText but is not added to the list when Enter is
    // pressed.
    ComboFont->setInsertPolicy(QComboBox::NoInsert);
    CheckDuoHang = new QCheckBox(QStringLiteral("多行文本"));
    TextMYTS = new QLineEdit;
    auto* rowsForm = new QFormLayout(rows);
    rowsForm->addRow(QStringLiteral("行高"), TextHG);
    rowsForm->addRow(QStringLiteral("字号"), TextZH);
    rowsForm->addRow(QStringLiteral("字体"), ComboFont);
    rowsForm->addRow(CheckDuoHang);
    rowsForm->addRow(new QLabel(QStringLiteral("每页显示题数         (1-1000)")));
    rowsForm->addRow(TextMYTS);

    auto* preview = new QGroupBox(QStringLiteral("题目显示"), page);
    CheckDocMenu = new QCheckBox(QStringLiteral("隐藏Word菜单栏"));
    CheckTHXSDA = new QCheckBox(QStringLiteral("在题目后显示答案"));
    CheckZDSF = new QCheckBox(QStringLiteral("自动缩放文档匹配窗口"));
    auto* previewBox = new QVBoxLayout(preview);
    previewBox->addWidget(CheckDocMenu);
    previewBox->addWidget(CheckTHXSDA);
    previewBox->addWidget(CheckZDSF);

    auto* right = new QVBoxLayout;
    right->addWidget(rows);
    right->addWidget(preview);
    right->addStretch();
    auto* tab = new QHBoxLayout(page);
    tab->addWidget(FrameColumns);
    tab->addLayout(right, 1);
}

void FormSZ::buildTabInsert(QWidget* page)
{
    auto* numbering = new QGroupBox(QStringLiteral("插入题号"), page);
    // The buttons become children of the group box once its layout takes them in, and radio
    // buttons exclude each other among siblings. Each option group therefore needs a box of its
    // own; in a shared one, choosing a numbering would clear the layout choice.
    OptionCRTH = {new QRadioButton(QStringLiteral("插入题目的 库编号")),
                  new QRadioButton(QStringLiteral("插入顺序号，初始值")),
                  new QRadioButton(QStringLiteral("插入题号，无时插入"))};
    TextCSZ = new QLineEdit;
    TextTHBZ = new QLineEdit;
    auto* numberingGrid = new QGridLayout(numbering);
    numberingGrid->addWidget(OptionCRTH[0], 0, 0, 1, 2);
    numberingGrid->addWidget(OptionCRTH[1], 1, 0);
    numberingGrid->addWidget(TextCSZ, 1, 1);
    numberingGrid->addWidget(OptionCRTH[2], 2, 0);
    numberingGrid->addWidget(TextTHBZ, 2, 1);

    auto* layout = new QGroupBox(QStringLiteral("题目、答案排版"), page);
    OptionPB = {new QRadioButton(QStringLiteral("题目和答案 混合排版")),
                new QRadioButton(QStringLiteral("题目和答案 分开排版"))};
    auto* layoutBox = new QVBoxLayout(layout);
    layoutBox->addWidget(OptionPB[0]);
    layoutBox->addWidget(OptionPB[1]);

    auto* info = new QGroupBox(QString(), page);
    Check1 = new QCheckBox(QStringLiteral("插入题目信息"));
    OptionTMXX = {new QRadioButton(QStringLiteral("插入 试题来源")), new QRadioButton(QStringLiteral("自定义"))};
    auto* infoGrid = new QGridLayout(info);
    infoGrid->addWidget(Check1, 0, 0, 1, 2);
    infoGrid->addWidget(OptionTMXX[0], 1, 0, 1, 2);
    infoGrid->addWidget(OptionTMXX[1], 2, 0, 1, 2);
    for (int k = 0; k < 4; ++k) {
        Combo1[size_t(k)] = new QComboBox;
        MakeChoiceList(Combo1[size_t(k)]);
        Combo1[size_t(k)]->setMaxVisibleItems(GridColumns);
        // Two boxes to a line below the option buttons: k = 0 to 3 land in cells (3,0), (3,1),
        // (4,0) and (4,1).
        infoGrid->addWidget(Combo1[size_t(k)], 3 + k / 2, k % 2);
    }

    auto* sample = new QGroupBox(QStringLiteral("示例"), page);
    Text3 = new QPlainTextEdit;
    Text3->setReadOnly(true);
    Text3->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* sampleBox = new QVBoxLayout(sample);
    sampleBox->addWidget(Text3);

    auto* left = new QVBoxLayout;
    left->addWidget(numbering);
    left->addWidget(layout);
    left->addWidget(info);
    left->addStretch();
    auto* tab = new QHBoxLayout(page);
    tab->addLayout(left);
    tab->addWidget(sample, 1);
}

// Meant to run once per dialog: it appends the captions to the Combo1 boxes without clearing them,
// so a second run would list each column twice. Whatever can change later is left to ShowSettings,
// which may run repeatedly.
void FormSZ::Form_Load()
{
    ErrorScope::run(QStringLiteral("Private Sub Form_Load()") + kUnit, [&](ErrorScope& s) {
        FlexGrid& g = *MSFlexGrid1;
        s.step([&] {
            g.setRows(GridColumns + 1);
            g.setCols(4);
            g.setFixedRows(1);
            g.setFixedCols(0);
            // Shared among three columns, since the fourth is hidden below. At 15 twips a pixel,
            // 360 pixels are 5400 twips, and (5400 - 300) / 3 gives 1700 each.
            const int width = qRound((pxToTwips(g.width()) - 300) / double(g.cols() - 1));
            for (int c = 0; c < g.cols(); ++c) {
                g.setColWidth(c, width);
                g.setColAlignment(c, FlexGrid::AlignLeftCenter);
            }
            // The hidden column carries the question-grid column number of its row;
            // MSFlexGrid1_MouseUp shows it in the window title.
            g.setColWidth(3, 0);
            g.setTextMatrix(0, 0, QStringLiteral("列名称"));
            g.setTextMatrix(0, 1, QStringLiteral("显示"));
            g.setTextMatrix(0, 2, QStringLiteral("列宽（缇）"));
        });
        s.step([&] {
            const auto& header = queryLinks().gridHeader;
            // Position ties everything together: question-grid column j is row j + 1 here, item j
            // in each Combo1 box and entry j of DFTSet. Without a gridHeader callback the captions
            // are empty, but rows and items are still made so that the numbering holds.
            for (int j = 0; j < GridColumns; ++j) {
                const QString caption = header ? header(j) : QString();
                g.setTextMatrix(j + 1, 0, caption);
                g.setTextMatrix(j + 1, 3, QString::number(j));
                for (QComboBox* box : Combo1)
                    box->addItem(caption);
            }
        });
        s.step([&] { parkEditor(); });
        s.step([&] {
            ComboFont->clear();
            ComboFont->addItems({QStringLiteral("黑体"), QStringLiteral("宋体"), QStringLiteral("新宋体"),
                                 QStringLiteral("仿宋"), QStringLiteral("楷体"), QStringLiteral("仿宋_GB2312"),
                                 QStringLiteral("楷体_GB2312")});
        });
    });
    // Follows the filling above because the column choices can only be selected once the boxes
    // have their items.
    ShowSettings();
}

// Overwrites each control it loads, including edits not yet stored. Only DFTSet is read, so
// calling it again after the array has changed is enough to bring the dialog up to date.
void FormSZ::ShowSettings()
{
    ErrorScope::run(QStringLiteral("Private Sub ShowSettings()") + kUnit, [&](ErrorScope& s) {
        s.step([&] {
            for (int j = 0; j < GridColumns; ++j) {
                MSFlexGrid1->setTextMatrix(j + 1, 1, SettingText(DFTSet[size_t(j)].value1));
                MSFlexGrid1->setTextMatrix(j + 1, 2, SettingText(DFTSet[size_t(j)].value2));
            }
        });
        s.step([&] {
            TextHG->setText(SettingText(DFTSet[cHangGao].value1));
            CheckDuoHang->setChecked(storedInt(cHangGao, true, whole(0, 1)) != 0);
            TextZH->setText(SettingText(DFTSet[cZiHao].value1));
            const QString font = SettingText(DFTSet[cZiHao].value2);
            const int known = ComboFont->findText(font);
            // For an unlisted font the index is -1, which empties the edit field; the name has to
            // be put in afterwards or it would be lost. A listed font fills the field through its
            // index.
            ComboFont->setCurrentIndex(known);
            if (known < 0)
                ComboFont->setEditText(font);
            CheckZDSF->setChecked(storedInt(cZiDongSuoFang, false, whole(0, 1)) != 0);
            CheckTHXSDA->setChecked(storedInt(cXianShiDaAn, false, whole(0, 1)) != 0);
            CheckDocMenu->setChecked(storedInt(cXianShiDaAn, true, leading(0, 1)) != 0);
            // A stored page size out of range shows the default rather than the typing check's box.
            const QString pageSize = SettingText(DFTSet[cMeiYeTiShu].value1);
            TextMYTS->setText(pageSizeOk(pageSize) ? pageSize : SettingText(DefaultSetting(cMeiYeTiShu).value1));
        });
        s.step([&] {
            checkOption(OptionCRTH, storedInt(cChaRuTiHao, false, leading(1, 3)));
            // The type is spelled out because it cannot be deduced from a plain function passed as
            // the reader.
            const QStringList parts = storedOr<QStringList>(cChaRuTiHao, true, readNumbering);
            TextCSZ->setText(parts.value(0));
            TextTHBZ->setText(parts.value(1));
        });
        s.step([&] { checkOption(OptionPB, storedInt(cTiMuDanAnPaiBan, false, whole(1, 2))); });
        s.step([&] {
            Check1->setChecked(storedInt(cChaRuTiMuXinXi, false, leading(0, 1)) != 0);
            const InfoLine line = storedOr<InfoLine>(cChaRuTiMuXinXi, true, readInfoLine);
            checkOption(OptionTMXX, line.kind);
            for (size_t k = 0; k < 4; ++k)
                SetChoiceIndex(Combo1[k], line.columns[k], kNoChoice);
        });
    });
    // Signals during loading may have drawn the sample from half-loaded controls, and controls
    // whose value did not change sent none. This last run draws it from the complete state.
    ShowShiLi1();
}

bool FormSZ::SaveCurSet(bool closeAfter)
{
    // Checked before anything is stored: a bad page size or row height is not kept.
    if (!pageSizeOk(TextMYTS->text())) {
        ui::MsgBox(QStringLiteral("题数设置有错！"));
        // The tab is brought forward first, as a control on a hidden page cannot take the visible
        // focus.
        SSTab1->setCurrentIndex(0);
        TextMYTS->setFocus();
        return false;
    }
    // Both limits are themselves accepted: 100 and 15000 pass.
    const double rowHeight = db::val(TextHG->text());
    if (rowHeight < MinRowHeight || rowHeight > MaxRowHeight) {
        ui::MsgBox(QStringLiteral("行高设置有错！"));
        SSTab1->setCurrentIndex(0);
        TextHG->setFocus();
        return false;
    }
    return ErrorScope::run(QStringLiteral("Public Sub SaveCurSet(closeAfter)") + kUnit, [&](ErrorScope& s) {
        s.step([&] {
            // Both values are replaced by the cell texts of row j + 1: the flag first, then the
            // width.
            for (int j = 0; j < GridColumns; ++j)
                DFTSet[size_t(j)] = {MSFlexGrid1->textMatrix(j + 1, 1), MSFlexGrid1->textMatrix(j + 1, 2)};
        });
        s.step([&] { DFTSet[cHangGao] = {TextHG->text(), state(CheckDuoHang)}; });
        s.step([&] { DFTSet[cZiHao] = {TextZH->text(), ComboFont->currentText()}; });
        // Assigning value1 alone keeps whatever the entry holds in value2. The same goes for the
        // page size and the layout below, while entries given in braces are replaced as a whole.
        s.step([&] { DFTSet[cZiDongSuoFang].value1 = state(CheckZDSF); });
        s.step([&] { DFTSet[cXianShiDaAn] = {state(CheckTHXSDA), state(CheckDocMenu)}; });
        s.step([&] { DFTSet[cMeiYeTiShu].value1 = TextMYTS->text(); });
        s.step([&] {
            // With no option checked the stored entry stays untouched. Option 2 with start "5" and
            // fallback "a,b" is kept as 2 and "5,a，b".
            const int n = checkedOption(OptionCRTH);
            if (n == 0)
                return;
            // The start is kept as a number and the fallback without ASCII commas, so the pair
            // always splits back into two parts.
            DFTSet[cChaRuTiHao] = {double(n), NumText(db::val(TextCSZ->text())) + u','
                                                  + QString(TextTHBZ->text()).replace(u',', u'，')};
        });
        s.step([&] { DFTSet[cTiMuDanAnPaiBan].value1 = OptionPB[1]->isChecked() ? 2.0 : 1.0; });
        s.step([&] {
            // Makes the five parts readInfoLine asks for. The column choices are stored even when
            // the source is chosen or the line is switched off, so they are there again when the
            // user returns to them.
            QStringList parts{OptionTMXX[1]->isChecked() ? QStringLiteral("2") : QStringLiteral("1")};
            for (const QComboBox* box : Combo1)
                parts << QString::number(ChoiceIndex(box));
            DFTSet[cChaRuTiMuXinXi] = {state(Check1), parts.join(u',')};
        });
        // Follows all the assignments so that the new values are what gets written. The main
        // window is told next, and the dialog closes last.
        s.step([&] { SaveSetInBox(); });
        s.step([&] {
            if (queryLinks().settingsApplied)
                queryLinks().settingsApplied();
        });
        s.step([&] {
            if (closeAfter)
                accept();
        });
    });
}

void FormSZ::ShowShiLi1()
{
    ErrorScope::run(QStringLiteral("Public Sub ShowShiLi1()") + kUnit, [&] {
        QString number;
        // With no option checked the number stays empty and each line begins with "、". The start
        // is read and formatted just as SaveCurSet does it, so the sample shows the number that
        // would be stored.
        if (OptionCRTH[0]->isChecked())
            number = QStringLiteral("[库编号]");
        else if (OptionCRTH[1]->isChecked())
            number = NumText(db::val(TextCSZ->text()));
        else if (OptionCRTH[2]->isChecked())
            number = TextTHBZ->text();

        QString info;
        if (Check1->isChecked()) {
            info = QStringLiteral("试题来源");
            if (OptionTMXX[1]->isChecked()) {
                // The chosen columns replace the fixed words. Two columns a and b give "（[a][b]）";
                // with none chosen the text stays empty and the brackets are left out as well.
                info.clear();
                for (const QComboBox* box : Combo1) {
                    const int k = ChoiceIndex(box);
                    if (k < 0)
                        continue;
                    // The boxes offer 27 columns whatever the open bank holds, so an index may lie
                    // past its field names. The throw leaves before Text3 is set, and the previous
                    // sample remains.
                    if (k >= m_bank.FieldNames.size())
                        throw Error(QStringLiteral("下标越界。"));
                    info += u'[' + m_bank.FieldNames[k] + u']';
                }
            }
            if (!info.isEmpty())
                info = u'（' + info + u'）';
        }

        const QString content(20, u'X');
        const bool mixed = OptionPB[0]->isChecked();
        QString text, answers;
        // The number is raised only after the question and its answer have used it, so the
        // separate answer list matches: start 5 gives 5 to 8 in both.
        for (int q = 0; q < 4; ++q) {
            if (mixed) {
                text += number + u'、' + info + content + kBreak + QStringLiteral("答案：") + content + kBreak + kBreak;
            } else {
                text += number + u'、' + info + content + kBreak;
                answers += number + u'、' + content + kBreak;
            }
            // Numbers count on; "[库编号]" and texts such as "***" stay.
            if (SettingWholeNumber(number))
                number = NumText(number.trimmed().toDouble() + 1);
        }
        if (OptionPB[1]->isChecked())
            text += kBreak + QStringLiteral("参考答案：") + kBreak + answers;
        Text3->setPlainText(text);
    });
}

// The result can be ignored: when a check refuses the values, accept is never reached and the
// dialog stays open at the faulty box.
void FormSZ::Command1_Click() { SaveCurSet(true); }

void FormSZ::Command4_Click() { SaveCurSet(false); }

// Drops only what is still in the controls. Settings already stored by 应用 or 默认设置 are not rolled
// back.
void FormSZ::Command2_Click() { reject(); }

void FormSZ::Command3_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub Command3_Click()") + kUnit, [&] { DftSetInitInBox(); });
    // The dialog shows what is now stored, so a following 确定 keeps the defaults.
    ShowSettings();
}

// Only the row is kept. The column comes from the release, so a drag that drifts sideways acts on
// the column where it ends.
void FormSZ::MSFlexGrid1_MouseDown()
{
    DownRow = MSFlexGrid1->mouseRow();
}

void FormSZ::MSFlexGrid1_MouseUp()
{
    ErrorScope::run(QStringLiteral("Private Sub MSFlexGrid1_MouseUp()") + kUnit, [&](ErrorScope& s) {
        FlexGrid& g = *MSFlexGrid1;
        UpRow = g.mouseRow();
        UpCol = g.mouseCol();
        // Below the last row or right of the last column there is no cell.
        if (UpRow <= 0 || UpRow >= g.rows() || UpCol >= g.cols()) {
            parkEditor();
            return;
        }
        // A press on the header or below the rows reaches the nearest data row.
        DownRow = std::clamp(DownRow, 1, g.rows() - 1);
        if (UpCol == 1) {
            s.step([&] {
                // The cell under the release decides for the whole drag: going from row 3 up to
                // row 1 where row 1 shows "是" switches all three off, whatever rows 2 and 3 held.
                // "否" is set behind blanks, 1700 / 120 = 14 of them, and only an exact "是" counts
                // as on.
                const QString flag = g.textMatrix(UpRow, 1) == QStringLiteral("是")
                                         ? QString(g.colWidth(0) / 120, u' ') + QStringLiteral("否")
                                         : QStringLiteral("是");
                FillMFG(flag, g, DownRow, UpRow, 1, 1);
                // A column shown without a width would stay invisible in the question grid.
                if (flag == QStringLiteral("是")) {
                    // A drag may run upwards, so the press row can be the larger one. A width that
                    // is already there is kept.
                    for (int r = std::min(DownRow, UpRow); r <= std::max(DownRow, UpRow); ++r)
                        if (g.textMatrix(r, 2).trimmed().isEmpty())
                            g.setTextMatrix(r, 2, QString::number(kShownWidth));
                }
            });
        }
        s.step([&] {
            if (UpCol != 2) {
                // The editor writes where the mouse last came up: it must not stay over another column.
                parkEditor();
                return;
            }
            // Cell positions are relative to the grid and the grid's to the frame, which is also
            // the editor's parent, so their sum is the editor's place. The sums are made in twips
            // and turned into pixels at the end; the 10 and 20 twips keep the editor inside the
            // cell's borders.
            Text1->setGeometry(twipsToPx(pxToTwips(g.x()) + g.colPos(2) + 10),
                               twipsToPx(pxToTwips(g.y()) + g.rowPos(UpRow) + 20),
                               twipsToPx(g.colWidth(2) - 10), twipsToPx(g.rowHeight(UpRow) - 20));
            Text1->raise();
            // The editor shows the width of the release row, selected so that typing replaces it,
            // even when the drag covers several rows.
            Text1->setText(g.textMatrix(UpRow, 2));
            Text1->setFocus();
            Text1->selectAll();
        });
        // Any cell of row 6, for example, puts "5" in the title, in place of the dialog's name.
        s.step([&] { setWindowTitle(g.textMatrix(UpRow, 3)); });
    });
}

// There is no separate commit: each key release copies the editor's whole text into all rows of
// the last drag. Even an arrow key, which changes nothing, gives them all the width of the release
// row.
void FormSZ::Text1_KeyUp(int key)
{
    ErrorScope::run(QStringLiteral("Private Sub Text1_KeyUp(KeyCode, Shift)") + kUnit, [&](ErrorScope& s) {
        s.step([&] {
            if (UpCol == 2 && UpRow > 0)
                FillMFG(Text1->text(), *MSFlexGrid1, DownRow, UpRow, UpCol, UpCol);
        });
        s.step([&] {
            // Comes after the write, so the width is already in the grid when Enter puts the
            // editor away.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                parkEditor();
        });
    });
}

// Runs at each keystroke and also when ShowSettings fills the box. A wrong entry leaves the box
// empty, which is why SaveCurSet has to test the page size again.
void FormSZ::TextMYTS_Change()
{
    // Emptying the box is a change of its own; one box per wrong entry is enough.
    if (m_clearingPageSize)
        return;
    ErrorScope::run(QStringLiteral("Private Sub TextMYTS_Change()") + kUnit, [&](ErrorScope& s) {
        if (pageSizeOk(TextMYTS->text()))
            return;
        s.step([&] { ui::MsgBox(QStringLiteral("题数设置有错！")); });
        s.step([&] {
            // clear() sends textChanged before it returns, so the flag needs to be up for this one
            // call only; the user's next keystroke is checked again.
            m_clearingPageSize = true;
            TextMYTS->clear();
            m_clearingPageSize = false;
        });
    });
}

void FormSZ::parkEditor()
{
    Text1->move(twipsToPx(ParkedLeft), Text1->y());
}

bool FormSZ::eventFilter(QObject* o, QEvent* e)
{
    // At the release the line edit already holds the typed character, which a key press would not
    // show yet. The event is only observed and then passed on, so editing works as usual.
    if (o == Text1 && e->type() == QEvent::KeyRelease)
        Text1_KeyUp(static_cast<QKeyEvent*>(e)->key());
    return QDialog::eventFilter(o, e);
}

} // namespace quor
