/*
 * Collects the details of a new or stored paper and starts manual, automatic or direct assembly
 * with them. Form_Load fills the window from the bank and enables the buttons by the mode it
 * copies from the open paper. The grid has one row per big question, edited through a text box and
 * lists laid over its cells, with EditRow and EditCol naming the cell in work. The assembly
 * buttons pass a snapshot from form() to functions that answer with a refusal text, empty on
 * success; manual and automatic assembly then show their own window and close this one.
 */
#include "assembly/FormOpenShiJuan.h"

#include "assembly/AssemblyDraws.h"
#include "assembly/FormBCSZ.h"
#include "assembly/FormSJGS.h"
#include "assembly/FormSJXX.h"
#include "assembly/FormXGDTXX.h"
#include "assembly/FormZDZJ.h"
#include "assembly/SetupStore.h"
#include "core/bank/AttributeLists.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TextSimilarity.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "core/windows/PaperInWindow.h"
#include "core/windows/WindowPlacement.h"
#include "platform/db/Jet.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quor {

using ui::ErrorScope;
using ui::MsgBox;
using ui::twipsToPx;

namespace {

const QString kUnit = QStringLiteral("/FormOpenShiJuan");
const QString kSetupPrompt = QStringLiteral("请选择试卷设置");
const QString kCountPrompt = QStringLiteral("请选择大题数");
const QString kNone = QStringLiteral("不选");
// Lists are put away by moving them left of the window, not by hiding them; eventFilter reads a
// negative x as a closed heading list.
constexpr int kParkedLeft = -10000; // twips
constexpr int kGridWidth = 8895;    // twips
constexpr int kGridHeight = 2160;
// The last two columns are addressed from this count: column 4 holds the number of questions
// wanted, column 5 the number available.
constexpr int kColumns = 6;
// The open window, not owned: the constructor sets it and the destructor clears it.
FormOpenShiJuan* g_current = nullptr;

// Gives the procedure name for an error scope: "Form_Load" becomes "Private Sub
// Form_Load()/FormOpenShiJuan".
QString proc(const char* name)
{
    return QStringLiteral("Private Sub ") + QString::fromUtf8(name) + QStringLiteral("()") + kUnit;
}

} // namespace

// One window at a time: an open one is closed first. The result is valid only until the window
// closes, since closing deletes it.
FormOpenShiJuan* FormOpenShiJuan::open(OpenBank& bank, OpenPaper& paper, const QString& caption)
{
    if (g_current)
        g_current->close();
    auto* dialog = new FormOpenShiJuan(bank, paper);
    dialog->setWindowTitle(caption);
    dialog->Form_Load();
    centreOnMainWindow(dialog); // opened from the main window's menu
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

FormOpenShiJuan* FormOpenShiJuan::current()
{
    return g_current;
}

FormOpenShiJuan::FormOpenShiJuan(OpenBank& bank, OpenPaper& paper, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_bank(bank), m_paper(paper)
{
    g_current = this;
    setObjectName(QStringLiteral("FormOpenShiJuan"));
    // The window must therefore be created with new, as open() does.
    setAttribute(Qt::WA_DeleteOnClose);
    m_bankFollow.follow(bank, [this] { close(); });
    // The handlers reach the other dialogs and the paper generation through these four callables,
    // so one can be replaced without touching a handler.
    ShowFormatDialog = [](QWidget* p, Paper& paper) { FormSJGS::showModal(p, paper); };
    AskName = [](QWidget* p, const QString& caption, const QString& label) { return FormBCSZ::ask(p, caption, label); };
    ShowHeadingEditor = [this](QWidget* p) { FormXGDTXX::showModal(m_bank, p); };
    GeneratePaper = [this](Paper& paper) { MakePaperInWindow(m_bank, paper); };

    Option1 = new QRadioButton(QStringLiteral("新建试卷"));
    Option2 = new QRadioButton(QStringLiteral("打开已有试卷"));
    Combo1 = new QComboBox;
    Text1 = new QLineEdit;
    // A child of the text box, outside any layout, so Text1_Change has to place it by hand.
    Picture1 = new QLabel(Text1);
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
    Picture1->setToolTip(QStringLiteral("试卷名可以使用"));
    Text2 = new QLineEdit;
    Text6 = new QLineEdit;
    Text7 = new QLineEdit;
    ComboSJLX = new QComboBox;
    // Text typed here is read through the current text and is not added to the list.
    ComboSJLX->setEditable(true);
    ComboSJLX->setInsertPolicy(QComboBox::NoInsert);
    Combo2 = new QComboBox;
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Combo3 = new QComboBox;
    MSFlexGrid1 = new ui::FlexGrid;
    MSFlexGrid1->setFixedSize(twipsToPx(kGridWidth), twipsToPx(kGridHeight));
    Command4 = new QPushButton(QStringLiteral("手动组卷"));
    Command1 = new QPushButton(QStringLiteral("自动组卷"));
    Command6 = new QPushButton(QStringLiteral("直接组卷"));
    Command7 = new QPushButton(QStringLiteral("试卷格式"));
    Command5 = new QPushButton(QStringLiteral("保存设置"));
    Command3 = new QPushButton(QStringLiteral("删除设置"));
    Command2 = new QPushButton(QStringLiteral("退出"));
    Command7->setToolTip(QStringLiteral("设置试卷的题号格式、答案位置和模板"));
    Command5->setToolTip(QStringLiteral("把当前大题设置保存为试卷设置"));
    Command3->setToolTip(QStringLiteral("删除当前设置 "));

    auto* top = new QVBoxLayout(this);
    top->addWidget(Option1);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("试卷名")), 0, 0);
    fields->addWidget(Text1, 0, 1, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("说明")), 1, 0);
    fields->addWidget(Text2, 1, 1, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("  命题人")), 2, 0);
    fields->addWidget(Text6, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("试卷类型")), 2, 2);
    fields->addWidget(ComboSJLX, 2, 3);
    fields->addWidget(new QLabel(QStringLiteral("命题时间")), 2, 4);
    fields->addWidget(Text7, 2, 5);
    fields->addWidget(new QLabel(QStringLiteral("选择试卷设置")), 3, 0);
    fields->addWidget(Combo2, 3, 1, 1, 3);
    auto* setupButtons = new QHBoxLayout;
    setupButtons->addWidget(Command3);
    setupButtons->addWidget(Command5);
    fields->addLayout(setupButtons, 3, 4, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("大题数")), 4, 0);
    fields->addWidget(Combo3, 4, 1);
    fields->addWidget(Command7, 4, 4, 1, 2);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    fields->setColumnStretch(5, 1);
    top->addLayout(fields);
    top->addWidget(MSFlexGrid1, 0, Qt::AlignHCenter);
    top->addWidget(Option2);
    top->addWidget(Combo1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command4, Command1, Command6, Command2})
        buttons->addWidget(b);
    top->addLayout(buttons);

    // In-cell editors: children of the window itself, outside the layout, parked off-screen.
    TextEdit = new QLineEdit(this);
    List1 = new QListWidget(this);
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    ListDT0 = new QListWidget(this);
    ListDT1 = new QListWidget(this);
    for (QListWidget* l : {List1, ListDT0, ListDT1})
        l->resize(l->width(), 140);
    TextEdit->installEventFilter(this);
    // An item view receives its mouse presses on the viewport, so a filter on the list itself
    // would miss the right click.
    List1->viewport()->installEventFilter(this);

    mPop = new QMenu(this);
    mSaveDTXX = mPop->addAction(QStringLiteral("保存大题信息"));
    mEditDTXX = mPop->addAction(QStringLiteral("修改大题信息"));

    // clicked comes from the user and not from setChecked, so checking Option1 in Form_Load does
    // not run the handler.
    connect(Option1, &QRadioButton::clicked, this, [this] { Option_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option_Click(); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(Combo3, &QComboBox::currentIndexChanged, this, [this] { Combo3_Click(); });
    // activated reports a user's choice only, so refilling the box in ShowSaveSZ does not load a
    // setup. Combo3 above also reacts when code changes its index.
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseUp, this, [this](int b, int, int, int) { MSFlexGrid1_MouseUP(b); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseMove, this, [this] {
        // The mouse can be outside the filled cells, hence the range check before the text is
        // read.
        const int r = MSFlexGrid1->mouseRow(), c = MSFlexGrid1->mouseCol();
        if (r < MSFlexGrid1->rows() && c < MSFlexGrid1->cols())
            MSFlexGrid1->setToolTipText(MSFlexGrid1->textMatrix(r, c));
    });
    connect(MSFlexGrid1, &ui::FlexGrid::rowColChange, this, [this] { EndCellEdit(); });
    connect(MSFlexGrid1, &ui::FlexGrid::scroll, this, [this] { EndCellEdit(); });
    // textEdited is not sent for setText, so the handler can correct the text, and a picked
    // heading can be put in, without running it again.
    connect(TextEdit, &QLineEdit::textEdited, this, [this] { TextEdit_Change(); });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(ListDT0, &QListWidget::itemClicked, this, [this] { ListDT_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { close(); });
    connect(mSaveDTXX, &QAction::triggered, this, [this] { mSaveDTXX_Click(); });
    connect(mEditDTXX, &QAction::triggered, this, [this] { mEditDTXX_Click(); });
}

FormOpenShiJuan::~FormOpenShiJuan()
{
    // The window closed by open() is deleted later, after the new one has registered itself;
    // without the test its destructor would clear the new pointer.
    if (g_current == this)
        g_current = nullptr;
}

void FormOpenShiJuan::closeEvent(QCloseEvent* e)
{
    // The callback given to follow() captures this window, so the following ends at the close,
    // ahead of the deferred deletion.
    m_bankFollow.end();
    QWidget::closeEvent(e);
}

void FormOpenShiJuan::park(QWidget* w)
{
    // Only x changes; the list keeps its height on the window and its visible state.
    w->move(twipsToPx(kParkedLeft), w->y());
}

void FormOpenShiJuan::EndCellEdit()
{
    // Nothing has to be saved here: TextEdit_Change has already written each typed change into the
    // cell.
    TextEdit->hide();
    // A heading list left open lies over the next row's cell and would take the click meant for it.
    park(ListDT0);
}

// Row 0 of the current mode's paper, or null when the mode has no paper or is SJZX. An empty paper
// gets a default header first, so a call can change the paper. Use the pointer at once, as adding
// rows may move what it points to.
PaperItem* FormOpenShiJuan::modeHeader()
{
    Paper* paper = PaperOfMode(m_paper, m_mode);
    if (!paper || m_mode == QLatin1String("SJZX"))
        return nullptr;
    if (paper->empty())
        paper->push_back(DefaultPaperHeader());
    return &(*paper)[0];
}

void FormOpenShiJuan::Form_Load()
{
    ErrorScope::run(proc("Form_Load"), [&](ErrorScope& s) {
        m_mode = m_paper.ZJMode;
        QString pic;
        s.step([&] { LoadBjPic(pic, this); });
        // Automatic mode takes new papers only and offers automatic and direct assembly; the other
        // modes offer manual assembly and stored papers.
        const bool automatic = m_mode == QLatin1String("ZDZJ");
        Option1->setChecked(true);
        Option2->setEnabled(!automatic);
        Combo1->setEnabled(false);
        Text7->setText(db::nowText());
        s.step([&] {
            Combo1->clear();
            Combo1->addItems(StoredPaperNames(m_bank));
            Combo1->setCurrentIndex(Combo1->count() > 0 ? 0 : -1);
        });
        s.step([&] {
            List1->clear();
            // "不选" is the first entry; List1_Click treats it as no type at all.
            List1->addItem(kNone);
            for (const QVariant& v :
                 AttributeValues(m_bank, AttributeTable::Type, AttributeSort::ByNumber, AttributeDrop::Nothing))
                List1->addItem(v.toString());
            park(List1);
        });
        s.step([&] { ShowKSLX(); });
        s.step([&] { ShowHeadings(); });
        MSFlexGrid1->setCols(kColumns);
        MSFlexGrid1->setRows(1);
        // The width factors add up to 7, which is kColumns + 1, so the columns take 8595 of the
        // 8895 twips. One unit is about 1228 twips, and the description column gets 2.8 of them,
        // about 3438.
        const double u = (kGridWidth - 300) / double(kColumns + 1);
        const double widths[] = {0.6 * u, u, 2.8 * u, 0.6 * u, u, u};
        const QString heads[] = {QStringLiteral("大题号"), QStringLiteral("大题名称"), QStringLiteral("大题说明"),
                                 QStringLiteral("题型"),   QStringLiteral("小题数"),   QStringLiteral("可用题数")};
        for (int c = 0; c < kColumns; ++c) {
            MSFlexGrid1->setColAlignment(c, ui::FlexGrid::AlignLeftTop);
            MSFlexGrid1->setColWidth(c, qRound(widths[c]));
            MSFlexGrid1->setTextMatrix(0, c, heads[c]);
        }
        TextEdit->hide();
        s.step([&] { ShowSaveSZ(); });
        // Blocked because the first item added becomes the current one and would run Combo3_Click
        // on a half-filled box.
        Combo3->blockSignals(true);
        Combo3->clear();
        Combo3->addItem(kCountPrompt);
        // Item n stands at index n, behind the prompt at 0; Combo3_Click and Combo2_Click use the
        // index as the number of big questions.
        for (int n = 1; n <= 10; ++n)
            Combo3->addItem(QString::number(n));
        Combo3->blockSignals(false);
        Combo3->setCurrentIndex(0);
        // Called directly, since index 0 was already current and setting it again sends no signal.
        Combo3_Click();
        Command4->setEnabled(!automatic);
        Command6->setEnabled(automatic);
        Command1->setEnabled(automatic);
        Text1->clear();
        // Hidden after the clear, because clearing a filled box runs Text1_Change, which may show
        // the tick.
        Picture1->hide();
        KeYong(true);
    });
}

void FormOpenShiJuan::ShowKSLX()
{
    ComboSJLX->clear();
    for (const QVariant& v :
         AttributeValues(m_bank, AttributeTable::ExamType, AttributeSort::ByNumber, AttributeDrop::NullsAndEmpties))
        ComboSJLX->addItem(v.toString());
    ComboSJLX->setCurrentIndex(-1);
    // The prompt is placed as edit text, so form() returns it as the paper type until the user
    // picks or types one.
    ComboSJLX->setEditText(PaperTypePrompt);
}

// Fills the two lists side by side. The names have "不选" in front and the notes do not, so the note
// of name k is at k - 1; ListDT_Click depends on this order.
void FormOpenShiJuan::ShowHeadings()
{
    ListDT0->clear();
    ListDT1->clear();
    ListDT0->addItem(kNone);
    for (const Heading& h : HeadingsById(m_bank)) {
        ListDT0->addItem(h.name);
        ListDT1->addItem(h.note);
    }
    park(ListDT0);
    park(ListDT1);
}

void FormOpenShiJuan::ShowSaveSZ()
{
    Combo2->clear();
    Combo2->addItem(kSetupPrompt);
    Combo2->addItems(SetupNames(m_bank));
    // Back to the prompt, so after a save or a deletion no setup is selected.
    Combo2->setCurrentIndex(0);
}

// Switches the fields that describe a new paper, grid and setup buttons included. The assembly
// buttons are left alone, as they depend on the mode.
void FormOpenShiJuan::KeYong(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, Text6, ComboSJLX, Text7, Combo2, Combo3, Command3,
                                                      Command5, Command7, MSFlexGrid1})
        w->setEnabled(enabled);
}

void FormOpenShiJuan::Option_Click()
{
    // The stored-paper list and the new-paper fields are enabled in turn, never both.
    Combo1->setEnabled(Option2->isChecked());
    KeYong(Option1->isChecked());
}

void FormOpenShiJuan::Text1_Change()
{
    ErrorScope::run(proc("Text1_Change"), [&] {
        Picture1->setVisible(PaperNameUsable(m_bank, Text1->text()));
        // Placed again at each change, because the layout may have resized the box: in a box 24
        // pixels high the 16-pixel tick sits at y 4, and qMax keeps it from going above the top.
        Picture1->move(Text1->width() - 20, qMax(0, (Text1->height() - 16) / 2));
    });
}

void FormOpenShiJuan::ShowNumerals()
{
    const PaperItem* header = modeHeader();
    // A default item stands in when the mode has no header row. Row 0 holds the column titles, so
    // grid row 3 is big question 3 and the row serves as its own number.
    const PaperItem none;
    WriteNumerals(*MSFlexGrid1, 0, header ? *header : none, [](int row) { return row; });
}

void FormOpenShiJuan::Combo3_Click()
{
    ErrorScope::run(proc("Combo3_Click"), [&] {
        // First, because the row in work may vanish when the grid shrinks.
        EndCellEdit();
        // No selection is -1 and counts as 0, like the prompt. Choosing 3 gives four grid rows,
        // the title row included.
        const int n = std::max(0, Combo3->currentIndex());
        m_paper.BigQuestionCount = n;
        MSFlexGrid1->setRows(n + 1);
        ShowNumerals();
    });
}

// Skips the title row, so the result is empty when no big question is chosen; Command5_Click tests
// for that. Cells are taken as text, unchecked.
std::vector<SetupRow> FormOpenShiJuan::gridRows() const
{
    std::vector<SetupRow> rows;
    for (int i = 1; i < MSFlexGrid1->rows(); ++i) {
        const auto cell = [&](int c) { return MSFlexGrid1->textMatrix(i, c); };
        rows.push_back({cell(0), cell(1), cell(2), cell(3), cell(4), cell(5)});
    }
    return rows;
}

SetupForm FormOpenShiJuan::form() const
{
    SetupForm f;
    f.newPaper = Option1->isChecked();
    f.name = Text1->text();
    f.note = Text2->text();
    f.author = Text6->text();
    f.paperType = ComboSJLX->currentText();
    f.time = Text7->text();
    // Empty when the bank has no stored paper to select.
    f.storedPaper = Combo1->currentIndex() >= 0 ? Combo1->currentText() : QString();
    f.rows = gridRows();
    return f;
}

void FormOpenShiJuan::MSFlexGrid1_MouseUP(int button)
{
    ErrorScope::run(proc("MSFlexGrid1_MouseUP"), [&] {
        // The lists lie over the rows below their cell: each opens only when asked for, by a second click on
        // its cell (on the name's editor, which lies over the cell, for the headings), so that a click meant
        // for a lower row never picks from a list the teacher did not ask for.
        const bool again = MSFlexGrid1->mouseRow() == EditRow && MSFlexGrid1->mouseCol() == EditCol;
        EditRow = MSFlexGrid1->mouseRow();
        EditCol = MSFlexGrid1->mouseCol();
        mSaveDTXX->setEnabled(EditRow != 0);
        // The menu opens after EditRow is set, since saving a heading reads its row.
        if (button == 2)
            mPop->popup(QCursor::pos());
        if (EditRow == 0 || EditRow >= MSFlexGrid1->rows() || EditCol >= MSFlexGrid1->cols())
            return;
        park(List1);
        park(ListDT0);
        park(TextEdit);
        TextEdit->hide();
        if (button != 1)
            return;
        // While this is false ListDT_Click ignores clicks, so moving the lists cannot count as a
        // pick.
        ListReady = false;
        if (EditCol == 3 && again) {
            // The list shows this cell's types, not those of the cell edited before.
            List1->clearSelection();
            ShowListInMFG(this, List1, *MSFlexGrid1, EditRow, EditCol, 1500);
        }
        ListReady = true;
        // Name, description and number are typed; types come from the list. The numeral and the
        // available count are filled in by code and get no editor.
        if (EditCol == 1 || EditCol == 2 || EditCol == 4)
            ShowTextInMFG(TextEdit, *MSFlexGrid1, EditRow, EditCol);
    });
}

void FormOpenShiJuan::TextEdit_Change()
{
    ErrorScope::run(proc("TextEdit_Change"), [&] {
        if (EditRow < 1 || EditRow >= MSFlexGrid1->rows() || EditCol >= MSFlexGrid1->cols())
            return;
        // A typed name wants no pick: the list, which lies over the next row's cell, goes at once, so
        // the click on that cell reaches it instead of replacing this name.
        if (EditCol == 1)
            park(ListDT0);
        // The number wanted is capped by the available count: with 12 available, typing 20 turns
        // into 12. An empty or zero count sets no limit.
        if (EditCol == kColumns - 2) {
            const double max = db::val(MSFlexGrid1->textMatrix(EditRow, kColumns - 1));
            if (max > 0 && db::val(TextEdit->text()) > max)
                TextEdit->setText(NumText(max));
        }
        MSFlexGrid1->setTextMatrix(EditRow, EditCol, TextEdit->text());
    });
}

void FormOpenShiJuan::OpenHeadingList()
{
    // Works only on a name cell with its editor showing, so F4 in another column does nothing.
    if (EditCol != 1 || EditRow < 1 || EditRow >= MSFlexGrid1->rows() || !TextEdit->isVisible())
        return;
    ErrorScope::run(proc("OpenHeadingList"), [&] {
        ListReady = false;
        ShowListInMFG(this, ListDT0, *MSFlexGrid1, EditRow, EditCol, 1500);
        ListReady = true;
        TextEdit->setFocus(); // typing goes on in the cell
    });
}

bool FormOpenShiJuan::eventFilter(QObject* o, QEvent* e)
{
    if (o == TextEdit && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        // Enter just ends the edit, as the cell already has the text; returning true keeps the key
        // from the editor.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EndCellEdit();
            MSFlexGrid1->setFocus();
            return true;
        }
        if (key == Qt::Key_F4 || (key == Qt::Key_Down && (k->modifiers() & Qt::AltModifier))) {
            OpenHeadingList();
            return true;
        }
    }
    // A click on the name being edited asks for the headings, as on a drop-down box.
    if (o == TextEdit && e->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && ListDT0->x() < 0)
        OpenHeadingList();
    if (o == List1->viewport() && e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        park(List1); // a right click closes the list, the cell keeps its text
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void FormOpenShiJuan::List1_Click()
{
    ErrorScope::run(proc("List1_Click"), [&] {
        if (EditRow > 0 && EditRow < MSFlexGrid1->rows()) {
            QStringList picked;
            for (int i = 0; i < List1->count(); ++i) {
                if (!List1->item(i)->isSelected())
                    continue;
                if (List1->item(i)->text() == kNone) {
                    // "不选" outweighs the other picks: the list is emptied and the search ends,
                    // leaving the cell blank.
                    picked.clear();
                    break;
                }
                picked << List1->item(i)->text();
            }
            // Several types are joined by a plus sign: A and B are stored as A+B, the form
            // AvailableCount is later given.
            MSFlexGrid1->setTextMatrix(EditRow, EditCol, picked.join(u'+'));
        }
        park(List1);
        // The types changed, so the count that caps the number wanted is renewed for the same row.
        FindKeYongTishu(EditRow, EditRow);
    });
}

// Reads the types from one row and writes their count into another; both callers here pass the
// same row twice. Rows outside the questions are ignored, which also covers a pick made with no
// cell chosen.
void FormOpenShiJuan::FindKeYongTishu(int typesRow, int countRow)
{
    if (typesRow < 1 || typesRow >= MSFlexGrid1->rows() || countRow < 1 || countRow >= MSFlexGrid1->rows())
        return;
    ErrorScope::run(QStringLiteral("Public Sub FindKeYongTishu()") + kUnit, [&] {
        const int n = AvailableCount(m_bank, MSFlexGrid1->textMatrix(typesRow, 3));
        MSFlexGrid1->setTextMatrix(countRow, kColumns - 1, QString::number(n));
    });
}

void FormOpenShiJuan::ListDT_Click()
{
    if (!ListReady)
        return;
    ErrorScope::run(proc("ListDT_Click"), [&] {
        const int k = ListDT0->currentRow();
        if (k < 0 || EditRow < 1 || EditRow >= MSFlexGrid1->rows())
            return;
        // The pick's own description, by its position; "不选" empties both cells.
        const QString name = k == 0 ? QString() : ListDT0->item(k)->text();
        // Name 2 takes note 1, because only the name list starts with "不选"; the bounds check
        // leaves the note empty if there is none.
        const QString note = k >= 1 && k - 1 < ListDT1->count() ? ListDT1->item(k - 1)->text() : QString();
        MSFlexGrid1->setTextMatrix(EditRow, 1, name);
        MSFlexGrid1->setTextMatrix(EditRow, 2, note);
        park(ListDT0);
        // The editor still lies over the cell: if it kept the old name, the next key typed would
        // write that name back.
        TextEdit->setText(name);
    });
}

void FormOpenShiJuan::Command4_Click()
{
    ErrorScope::run(proc("Command4_Click"), [&](ErrorScope& s) {
        // Read once, so the test for a new paper further down uses the same values the assembly
        // was started with.
        const SetupForm f = form();
        QString refusal;
        if (!s.step([&] { refusal = StartManualAssembly(m_bank, m_paper, f, BigQuestionText); }))
            return;
        if (!refusal.isEmpty()) {
            MsgBox(refusal);
            return;
        }
        FormSJXX& structure = FormSJXX::instance(m_bank, m_paper);
        // Set before ShowSJXX, so the structure window is filled with no earlier selection left
        // over.
        structure.SelDaTi = -1;
        s.step([&] { structure.ShowSJXX(); });
        // Only a stored paper is checked for similar questions. The check has its own error scope,
        // under its own procedure name, and shows a text only when something was found.
        if (!f.newPaper)
            s.step([&] {
                ErrorScope::run(kJCzjTMxsdProc, [&] {
                    const QString similar = JCzjTMxsd(m_paper.SDZJPaper);
                    if (!similar.isEmpty())
                        ui::textBox(similar);
                });
            });
        structure.show();
        // The window is deleted later, from the event loop, so the rest of this handler can still
        // run.
        close();
    });
}

void FormOpenShiJuan::Command1_Click()
{
    ErrorScope::run(proc("Command1_Click"), [&](ErrorScope& s) {
        QString refusal;
        // On success the paper is ready in m_paper before the automatic window is fetched, and
        // ShowSJGS then fills that window.
        if (!s.step([&] { refusal = HandOverToAutomatic(m_bank, m_paper, form(), BigQuestionText); }))
            return;
        if (!refusal.isEmpty()) {
            MsgBox(refusal);
            return;
        }
        FormZDZJ& window = FormZDZJ::instance(m_bank, m_paper);
        window.ShowSJGS();
        window.show();
        window.raise();
        window.activateWindow();
        close();
    });
}

void FormOpenShiJuan::Command6_Click()
{
    ErrorScope::run(proc("Command6_Click"), [&](ErrorScope& s) {
        QString refusal;
        // Unlike the other two ways this one leaves the window open: the paper is assembled and
        // then generated from here.
        if (!s.step([&] { refusal = DirectAssembly(m_bank, m_paper, form(), BigQuestionText); }))
            return;
        if (!refusal.isEmpty()) {
            MsgBox(refusal);
            return;
        }
        Text1_Change(); // the name is a stored paper's now
        s.step([&] { GeneratePaper(m_paper.ZJZJPaper); });
    });
}

void FormOpenShiJuan::Command7_Click()
{
    ErrorScope::run(proc("Command7_Click"), [&] {
        Paper* paper = PaperOfMode(m_paper, m_mode);
        if (!paper)
            return;
        // Called for its effect: it makes the header row if the paper is empty, before the format
        // dialog gets the paper.
        modeHeader();
        ShowFormatDialog(this, *paper);
        // The dialog may have changed the numeral style, so the first column is written again.
        ShowNumerals();
    });
}

void FormOpenShiJuan::Command5_Click()
{
    ErrorScope::run(proc("Command5_Click"), [&](ErrorScope& s) {
        const std::vector<SetupRow> rows = gridRows();
        // Tested before the name is asked for, so the user does not type one in vain.
        if (rows.empty()) {
            MsgBox(MsgNoBigQuestion);
            return;
        }
        QString name;
        // Asks again until the name is unused; cancelling the prompt or a failed lookup leaves
        // without saving. An existing setup is therefore never overwritten here.
        for (;;) {
            if (!AskName(this, QStringLiteral("保存设置"), QStringLiteral("输入设置名称 (回车确认)")))
                return;
            // Valid here because AskName returned true; after a cancelled prompt it could be the
            // name of an earlier save.
            name = BCSZName;
            if (name.isEmpty()) {
                MsgBox(QStringLiteral("设置名不能为空！,请输入新的设置名！"));
                return;
            }
            bool exists = false;
            if (!s.step([&] { exists = SetupExists(m_bank, name); }))
                return;
            if (!exists)
                break;
            MsgBox(QStringLiteral("当前设置名已存在！,请输入新的设置名！"));
        }
        const PaperItem* header = modeHeader();
        // The fixed code is used in a mode without a header row; otherwise the code is made from
        // the paper's own header.
        const QString code = header ? SJGSToCode(*header) : QStringLiteral("12112");
        if (!s.step([&] { SaveSetup(m_bank, name, code, rows); }))
            return;
        MsgBox(QStringLiteral("成功保存  试卷设置： \n\n") + name);
        s.step([&] { ShowSaveSZ(); });
    });
}

void FormOpenShiJuan::Combo2_Click()
{
    ErrorScope::run(proc("Combo2_Click"), [&](ErrorScope& s) {
        const QString name = Combo2->currentText();
        if (name.isEmpty()) {
            MsgBox(QStringLiteral("请输入或者选择设置名！"));
            return;
        }
        std::optional<StoredSetup> setup;
        // If reading fails or no such setup is stored, the header and the grid stay as they were.
        if (!s.step([&] { setup = LoadSetup(m_bank, name); }) || !setup)
            return;
        // The stored format first, so the numerals follow its style.
        if (PaperItem* header = modeHeader())
            SJGSFromCode(setup->formatCode, *header);
        const int n = int(setup->rows.size());
        m_paper.BigQuestionCount = n;
        // Combo3 offers at most 10. A setup with 12 big questions leaves its selection alone, and
        // the grid gets its 13 rows from the line below.
        if (n <= 10) {
            Combo3->setCurrentIndex(n);
            Combo3_Click(); // also when n was selected already: the numerals follow the format
        }
        // Needed for the larger setups; for the others Combo3_Click has already done the same.
        MSFlexGrid1->setRows(n + 1);
        ShowNumerals();
        for (int i = 1; i <= n; ++i) {
            // Stored rows count from 0 and grid rows from 1 below the titles, so grid row 1 takes
            // stored row 0.
            const SetupRow& row = setup->rows[size_t(i - 1)];
            MSFlexGrid1->setTextMatrix(i, 1, row.name);
            MSFlexGrid1->setTextMatrix(i, 2, row.note);
            MSFlexGrid1->setTextMatrix(i, 3, row.types);
            MSFlexGrid1->setTextMatrix(i, 4, row.count);
            // After the types are in the grid, because the count is worked out from that cell.
            if (m_mode == QLatin1String("ZDZJ"))
                FindKeYongTishu(i, i);
        }
    });
}

void FormOpenShiJuan::Command3_Click()
{
    ErrorScope::run(proc("Command3_Click"), [&](ErrorScope& s) {
        // The box is editable, so the name may be typed and need not be one of the listed setups;
        // hence the lookup before the question.
        const QString name = Combo2->currentText();
        if (name.isEmpty()) {
            MsgBox(QStringLiteral("请输入或者选择设置名！"));
            return;
        }
        bool exists = false;
        if (!s.step([&] { exists = SetupExists(m_bank, name); }))
            return;
        // A name that is not stored still goes on to refill the list, which drops the typed text.
        if (!exists) {
            MsgBox(QStringLiteral("没有设置名为： ") + name + QStringLiteral(" 的设置!"));
        } else if (ui::question(QStringLiteral("确定要删除设置：") + name + QStringLiteral(" 吗？")) == ui::Answer::Yes) {
            if (!s.step([&] { DeleteSetup(m_bank, name); }))
                return;
            MsgBox(QStringLiteral("成功删除设置：") + name);
        } else {
            // Answering no leaves the box as it is, with the name still selected.
            return;
        }
        s.step([&] { ShowSaveSZ(); });
    });
}

void FormOpenShiJuan::mSaveDTXX_Click()
{
    // The menu can also be opened by a click outside the question rows, where there is no heading
    // to store.
    if (EditRow < 1 || EditRow >= MSFlexGrid1->rows())
        return;
    ErrorScope::run(proc("mSaveDTXX_Click"), [&] {
        const QString name = MSFlexGrid1->textMatrix(EditRow, 1);
        const QString note = MSFlexGrid1->textMatrix(EditRow, 2);
        AddHeading(m_bank, name, note);
        ui::information(QStringLiteral("已保存大题信息\n\n") + name + note);
        // The stored heading can be picked at once, not only after the dialog is opened again.
        ShowHeadings();
    });
}

void FormOpenShiJuan::mEditDTXX_Click()
{
    ShowHeadingEditor(this);
    // The lists are refilled after the editor returns, whether or not a heading was changed, so
    // that names and notes match the bank again.
    ErrorScope::run(proc("mEditDTXX_Click"), [&] { ShowHeadings(); });
}

} // namespace quor
