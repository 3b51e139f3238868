/*
 * Runs the automatic assembly window, whose grid mirrors ZDZJPaper: element 0 is the paper's
 * header and element i is the slot in grid row i. ShowSJGS writes the slots into the grid, while
 * the condition cells are read back from it for counting. Changing the format renews the numerals
 * in the paper and then redraws the grid, and generating hands over the paper itself, once a
 * completed selection carries its name. instance() constructs the window first and then calls
 * Form_Load, which needs the controls the constructor made.
 */
#include "assembly/FormZDZJ.h"

#include "assembly/AutoCells.h"
#include "assembly/AutoSelect.h"
#include "assembly/CTooltip.h"
#include "assembly/FormBCSZ.h"
#include "assembly/FormSJGS.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/links/PaperCentreLinks.h"
#include "core/windows/FormMFGset.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "core/windows/MdlSetBackColor.h"
#include "core/windows/PaperInWindow.h"
#include "core/windows/WindowPlacement.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace quor {

using ui::ErrorScope;
using ui::pxToTwips;
using ui::twipsToPx;

namespace {

// Set by the constructor and cleared by the bank callback or the destructor, whichever comes
// first; the window itself is owned by Qt's delete-on-close.
FormZDZJ* g_instance = nullptr;

const QString kUnit = QStringLiteral("/FormZDZJ");
constexpr int kParkedLeft = -10000; // twips
constexpr int kRowHeight = 315;     // twips
constexpr int kGridTop = 555;       // twips
constexpr int kButtonWidth = 1095;  // twips
constexpr int kButtonHeight = 375;
constexpr int kFilterWidth = 2355;
constexpr int kDaysWidth = 600;

QString proc(const char* name)
{
    return QStringLiteral("Private Sub ") + QString::fromUtf8(name) + kUnit;
}

void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

} // namespace

// The arguments count only when a window is made; an existing one keeps the bank and paper it was
// built with. The constructor sets g_instance, which is why the result of new is not stored there
// here.
FormZDZJ& FormZDZJ::instance(OpenBank& bank, OpenPaper& paper)
{
    if (!g_instance) {
        auto* window = new FormZDZJ(bank, paper);
        window->Form_Load();
        centreOnMainWindow(window);
    }
    return *g_instance;
}

bool FormZDZJ::exists()
{
    return g_instance != nullptr;
}

FormZDZJ::FormZDZJ(OpenBank& bank, OpenPaper& paper, QWidget* parent)
    : QWidget(parent, Qt::Window), m_bank(bank), m_paper(paper)
{
    g_instance = this;
    // Its slots are a paper of the bank it was opened on: the window goes with that bank.
    m_bankCallback = AddBankChangedCallback(bank, [this] {
        // deleteLater() destroys the window only when control is back in the event loop. Clearing
        // the pointer now lets an instance() call before that make a new window instead of
        // returning the one about to go.
        if (g_instance == this)
            g_instance = nullptr;
        hide();
        deleteLater();
    });
    setObjectName(QStringLiteral("FormZDZJ"));
    setWindowTitle(QStringLiteral("自动组卷"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, Qt sends move events only while a button is held, and Form_MouseMove could
    // not take the tip down on a plain move.
    setMouseTracking(true);
    resize(twipsToPx(12600), twipsToPx(7800));
    ShowFormatDialog = [](QWidget* p, Paper& paper) { FormSJGS::showModal(p, paper); };
    AskName = [](QWidget* p, const QString& caption, const QString& label) { return FormBCSZ::ask(p, caption, label); };
    // The grid does not exist yet at this point; the lambda captures this and looks MSFlexGrid1 up
    // when it is called. The file is the one Form_Resize reads, so both must keep the same name.
    ShowWidthDialog = [this](QWidget* p) {
        FormMFGset dialog(p);
        dialog.SetMFGLieKuan(*MSFlexGrid1);
        dialog.MyReadSet(SysPath(QStringLiteral("ZDZJ.CFG")), *MSFlexGrid1);
        dialog.exec();
    };
    GeneratePaper = [this](Paper& paper) { MakePaperInWindow(m_bank, paper); };

    // The background label first, so every control lies above it; the mouse passes through it.
    Label1 = new QLabel(this);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label2 = new QLabel(QStringLiteral("组卷方案"), this);
    Label4 = new QLabel(QStringLiteral("我"), this);
    Label4->adjustSize();
    Label4->hide();
    Combo1 = new QComboBox(this);
    Combo1->setPlaceholderText(QStringLiteral("选择组卷方案"));
    Command6 = new QPushButton(QStringLiteral("删除方案"), this);
    Command6->setEnabled(false); // no action is bound to it
    Command1 = new QPushButton(QStringLiteral("保存方案"), this);
    placeTwips(Label2, 165, 165, 840, 210);
    placeTwips(Combo1, 1050, 105, 2055, 330);
    placeTwips(Command6, 3150, 75, 1005, 360);
    placeTwips(Command1, 4200, 75, 1005, 360);

    MSFlexGrid1 = new ui::FlexGrid(this);
    TextTS = new QLineEdit(this);
    ComboFW = new QComboBox(this);
    ComboFW->setPlaceholderText(QStringLiteral("选题范围"));
    Command7 = new QPushButton(QStringLiteral("可用题数"), this);
    Command4 = new QPushButton(QStringLiteral("试卷格式"), this);
    Command2 = new QPushButton(QStringLiteral("开始选题"), this);
    Command5 = new QPushButton(QStringLiteral("试卷中心"), this);
    Command3 = new QPushButton(QStringLiteral("生成试卷"), this);
    // The paper centre is reached through its hook; while nobody filled it there is none.
    Command5->setEnabled(bool(paperCentreLinks().show));

    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->hide();
    List1 = new QListWidget(this);
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    List1->resize(List1->width(), twipsToPx(2400));
    Text4 = new QLineEdit(QStringLiteral("Text4"), this);

    MFGKD = new QMenu(this);
    SetMFGwidth = MFGKD->addAction(QStringLiteral("设置表格宽度"));

    GridTip = new CTooltip;
    GridTip->setParent(this);

    // Mouse events of an item view arrive at its viewport and key events at the view itself, so
    // the tree needs the filter on both to serve its mouse and key handlers.
    List1->viewport()->installEventFilter(this);
    TreeView1->viewport()->installEventFilter(this);
    TreeView1->installEventFilter(this);
    Text4->installEventFilter(this);

    // currentIndexChanged also fires when code changes the index, which Form_Load has to allow
    // for. activated on Combo1 and textEdited on Text4 fire for the user's actions only, so
    // filling those controls from code does not run their handlers.
    connect(ComboFW, &QComboBox::currentIndexChanged, this, [this] { ComboFW_Click(); });
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseDown, this, [this] { MSFlexGrid1_MouseDown(); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseUp, this, [this] { MSFlexGrid1_MouseUP(); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseMove, this, [this] { MSFlexGrid1_MouseMove(); });
    connect(MSFlexGrid1, &ui::FlexGrid::scroll, this, [this] { MSFlexGrid1_Scroll(); });
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] { List1_Click(); });
    connect(Text4, &QLineEdit::textEdited, this, [this] { Text4_Change(); });
    connect(SetMFGwidth, &QAction::triggered, this, [this] { SetMFGwidth_Click(); });
}

FormZDZJ::~FormZDZJ()
{
    // The callback captures this; left registered, it would run on a destroyed window at the next
    // change of bank.
    RemoveBankChangedCallback(m_bank, m_bankCallback);
    delete GridTip;
    GridTip = nullptr;
    // After a change of bank a newer window may already be registered while this one waits for
    // deletion; its pointer must stay.
    if (g_instance == this)
        g_instance = nullptr;
}

int FormZDZJ::slotRows() const
{
    return MSFlexGrid1->rows() - 1;
}

// The cells are matched to the members of SlotCells by position, so the order here must follow
// that struct. The row is not checked; callers pass 1 to rows() - 1.
SlotCells FormZDZJ::conditionCells(int row) const
{
    const ui::FlexGrid& g = *MSFlexGrid1;
    return {g.textMatrix(row, ZdzjType), g.textMatrix(row, ZdzjRange), g.textMatrix(row, ZdzjExamType),
            g.textMatrix(row, ZdzjDifficulty), g.textMatrix(row, ZdzjPoints)};
}

// The header row is skipped, which shifts the index by one: the cells of grid row r are at r - 1.
std::vector<SlotCells> FormZDZJ::allConditionCells() const
{
    std::vector<SlotCells> cells;
    for (int r = 1; r < MSFlexGrid1->rows(); ++r)
        cells.push_back(conditionCells(r));
    return cells;
}

UsageFilter FormZDZJ::usageFilter() const
{
    return {ComboFW->currentIndex(), TextTS->text()};
}

void FormZDZJ::Form_Load()
{
    ErrorScope::run(proc("Form_Load"), [&](ErrorScope& s) {
        QString picture;
        s.step([&] { LoadBjPic(picture, this); });
        s.step([&] { SetListItemHeight(List1, 16); });
        parkEditors();
        ListFilling = false;
        TextTS->hide();
        s.step([&] {
            ColNames = ZdzjHeaders();
            MSFlexGrid1->setCols(int(ColNames.size()));
            // In twips, one per heading. The loop indexes this array by column, so a heading added
            // to ZdzjHeaders() needs a width here too.
            const int widths[] = {500, 1400, 700, 1200, 2000, 1100, 800, 1300, 700, 2400, 900};
            for (int c = 0; c < MSFlexGrid1->cols(); ++c) {
                MSFlexGrid1->setColAlignment(c, ui::FlexGrid::AlignLeftCenter);
                MSFlexGrid1->setTextMatrix(0, c, ColNames[c]);
                MSFlexGrid1->setColWidth(c, widths[c]);
            }
        });
        s.step([&] { MSFlexGrid1->setRows(m_paper.BigQuestionCount.toInt() + 1); });
        s.step([&] { ShowSaveZJSZ(); });
        s.step([&] {
            // Emptying and refilling the list can change the index and would run ComboFW_Click on
            // a half-built list. Afterwards setCurrentIndex(0) emits nothing if 0 is already
            // current, so the handler is called directly to put TextTS into the matching state.
            ComboFW->blockSignals(true);
            ComboFW->clear();
            ComboFW->addItems(UsageEntryTexts());
            ComboFW->blockSignals(false);
            ComboFW->setCurrentIndex(0);
            ComboFW_Click();
        });
        s.step([&] { ShowTreeZJ(); });
        // A bank made before the condition index gets it here, once, so the counts stay quick.
        EnsureConditionIndex(m_bank);
        GridTip->setStyle(1);
        GridTip->setIcon(1);
        // Comes after ColNames is filled, because Form_Resize returns at once while it is empty.
        Form_Resize();
    });
}

void FormZDZJ::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void FormZDZJ::Form_Resize()
{
    if (!MSFlexGrid1 || ColNames.isEmpty())
        return;
    ErrorScope::run(proc("Form_Resize"), [&](ErrorScope& s) {
        const int w = pxToTwips(width()), h = pxToTwips(height());
        placeTwips(Label1, 30, 30, w - 160, h - 60);
        // Buttons are laid from the right edge leftwards. For a window of 12600 by 7800 twips, top
        // is 7405 and the buttons start at 11355, 10260, 9165, 8070 and 6975. The loop ends one
        // width too far, at 5880; adding it back gives 6975, so the filter box starts at 4620 and
        // the days box at 4020.
        const int top = h - kButtonHeight - 20;
        int left = w - kButtonWidth - 150;
        for (QPushButton* b : {Command3, Command5, Command2, Command4, Command7}) {
            placeTwips(b, left, top, kButtonWidth, kButtonHeight);
            left -= kButtonWidth;
        }
        left += kButtonWidth;
        placeTwips(ComboFW, left - kFilterWidth, top + 30, kFilterWidth, kButtonHeight - 45);
        placeTwips(TextTS, left - kFilterWidth - kDaysWidth, top + 30, kDaysWidth, kButtonHeight - 45);
        // The lower bound of 300 twips keeps the height positive when the window is too low for
        // the grid and the button row.
        placeTwips(MSFlexGrid1, 60, kGridTop, w - 2 * 60 - 120, std::max(top - 40 - kGridTop, 300));
        for (int r = 0; r < MSFlexGrid1->rows(); ++r)
            MSFlexGrid1->setRowHeight(r, kRowHeight);
        s.step([&] { MFGReadSet(SysPath(QStringLiteral("ZDZJ.CFG")), *MSFlexGrid1); });
        // Fifteen times the width of one measured character, so the tree grows with the font: a 12
        // px label gives 180 px.
        TreeView1->resize(15 * Label4->width(), TreeView1->height());
    });
}

void FormZDZJ::ShowSJGS()
{
    ErrorScope::run(QStringLiteral("Public Sub ShowSJGS") + kUnit, [&](ErrorScope& s) {
        // An empty paper gets a blank header first; reading element 0 and the upper bound size() -
        // 1 below both rely on it.
        if (m_paper.ZDZJPaper.empty())
            m_paper.ZDZJPaper.push_back(PaperItem{});
        const PaperItem& header = m_paper.ZDZJPaper[0];
        // In element 0 bigNo is the number of slots, in a slot it is the number of its big
        // question. Clamping keeps the loop inside the paper when the header claims more slots
        // than there are.
        const int n = std::clamp(int(header.bigNo), 0, int(m_paper.ZDZJPaper.size()) - 1);
        s.step([&] { MSFlexGrid1->setRows(n + 1); });
        int k = 0;
        for (int i = 1; i <= n; ++i) {
            const PaperItem& slot = m_paper.ZDZJPaper[size_t(i)];
            MSFlexGrid1->setTextMatrix(i, ZdzjNo, QString::number(i));
            MSFlexGrid1->setTextMatrix(i, ZdzjBig, slot.seqText + header.bigSep + slot.name);
            ++k;
            // k counts within a big question and restarts when bigNo changes. Slots with bigNo 1,
            // 1, 2, 2, 2 get k = 1, 2, 1, 2, 3, shown when continuity is 2; otherwise i gives 1 to
            // 5. Slot 1 is compared with the header's count, which does no harm: k is 1 either
            // way.
            if (slot.bigNo != m_paper.ZDZJPaper[size_t(i - 1)].bigNo)
                k = 1;
            MSFlexGrid1->setTextMatrix(i, ZdzjType, slot.extraText);
            const int number = header.continuity == 2 ? k : i;
            MSFlexGrid1->setTextMatrix(i, ZdzjSmall, slot.smallLeft + QString::number(number) + slot.smallRight);
        }
        for (int r = 0; r < MSFlexGrid1->rows(); ++r)
            MSFlexGrid1->setRowHeight(r, kRowHeight);
    });
}

void FormZDZJ::ComboFW_Click()
{
    if (ComboFW->currentIndex() == UsageDaysTyped) {
        TextTS->setEnabled(true);
        TextTS->show();
        TextTS->setFocus();
    } else {
        TextTS->setEnabled(false);
        TextTS->hide();
    }
}

void FormZDZJ::Command3_Click()
{
    // The order matters: the optional and the paper are tested before either is read. Comparing
    // names stops a paper with another name from being generated on the strength of an earlier
    // paper's run.
    if (!m_completedPaper || m_paper.ZDZJPaper.empty() || m_paper.ZDZJPaper[0].name != *m_completedPaper) {
        ui::MsgBox(kSelectionIncomplete);
        return;
    }
    ErrorScope::run(proc("Command3_Click"), [&] { GeneratePaper(m_paper.ZDZJPaper); });
}

void FormZDZJ::Command4_Click()
{
    ErrorScope::run(proc("Command4_Click"), [&](ErrorScope& s) {
        if (m_paper.ZDZJPaper.empty())
            m_paper.ZDZJPaper.push_back(PaperItem{});
        s.step([&] { ShowFormatDialog(this, m_paper.ZDZJPaper); });
        // The numerals follow the format just chosen, or the paper would print the old style.
        s.step([&] {
            const PaperItem& header = m_paper.ZDZJPaper[0];
            // Starts at 1 because element 0 holds the format the numerals are made from and is no
            // slot itself.
            for (size_t i = 1; i < m_paper.ZDZJPaper.size(); ++i)
                m_paper.ZDZJPaper[i].seqText = GetXuHao(m_paper.ZDZJPaper[i].bigNo, header);
        });
    });
    ShowSJGS();
}

void FormZDZJ::Command5_Click()
{
    if (const auto& show = paperCentreLinks().show)
        ErrorScope::run(proc("Command5_Click"), [&] { show(); });
}

void FormZDZJ::Command7_Click()
{
    // The counter lives on the stack for this press, so the rows are counted under one set of
    // conditions, one filter and one date. m_counter lends it to FindKeYongTishu and is reset at
    // the end, as it would otherwise point to a dead object.
    SlotCounter counter(m_bank, allConditionCells(), usageFilter(), AssemblyToday()); // one read for the press
    m_counter = &counter;
    for (int r = 1; r < MSFlexGrid1->rows(); ++r)
        FindKeYongTishu(r, r);
    m_counter = nullptr;
}

// Moves over the background arrive here too, since Label1 lets mouse events through.
void FormZDZJ::mouseMoveEvent(QMouseEvent* e)
{
    QWidget::mouseMoveEvent(e);
    Form_MouseMove();
}

void FormZDZJ::Form_MouseMove()
{
    GridTip->Destroy();
}

void FormZDZJ::closeEvent(QCloseEvent* e)
{
    GridTip->Destroy();
    QWidget::closeEvent(e);
}

} // namespace quor
