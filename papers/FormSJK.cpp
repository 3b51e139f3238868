// The library window: controls, loading, the listing, the count line, the query and width commands,
// closing, and forgetting a bank when another one is opened.
#include "papers/FormSJK.h"

#include "core/bank/MDLWord.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/links/QueryLinks.h"
#include "core/windows/BankBoxes.h"
#include "core/windows/FormMFGset.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "core/windows/MdlSetBackColor.h"
#include "core/windows/WindowDecoration.h"
#include "core/windows/WindowPlacement.h"
#include "platform/office/DocPane.h"
#include "platform/office/PaneSet.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"
#include "query/frmquer.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace quor {

using ui::ErrorScope;

namespace {

// Appended to the procedure name in each ErrorScope title.
const QString kUnit = QStringLiteral("/FormSJK");
// Height of a shown row; at 15 twips to the pixel this is 21 pixels. Hidden rows get 0 instead.
constexpr int kRowTwips = 315;

QString widthsFile()
{
    return SysPath(QStringLiteral("SJK.CFG"));
}

} // namespace

// Builds the controls and registers the callbacks only. The listing and the office view wait for
// Form_Load; with withView false the view is not created at all.
FormSJK::FormSJK(OpenBank& bank, QWidget* parent, bool withView)
    : QWidget(parent, Qt::Window), m_bank(bank), m_withView(withView)
{
    setObjectName(QStringLiteral("FormSJK"));
    setWindowTitle(QStringLiteral("试卷库"));
    setMinimumSize(480, 360);
    resize(1000, 700);
    BuildControls();
    WireGrid();
    popupMenu = [this](const QPoint& at) { mt->popup(at); };
    // The link is shared and captures this window, so the destructor has to clear it.
    queryLinks().showPaperList = [this] { ShowRS(); };
    m_bankCallback = AddBankChangedCallback(bank, [this] { BankChanged(); });
}

FormSJK::~FormSJK()
{
    // Both callbacks capture this, so they must go before the window does, or a later bank change
    // or query would call into a destroyed object.
    RemoveBankChangedCallback(m_bank, m_bankCallback);
    queryLinks().showPaperList = nullptr;
}

FormSJK& FormSJK::instance(OpenBank& bank)
{
    // The QPointer turns null if the window is deleted, and the next call then makes a new one.
    // The bank argument counts only at that moment; while a window exists, it is returned whatever
    // bank is passed.
    static QPointer<FormSJK> window;
    if (!window) {
        window = new FormSJK(bank);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    return *window;
}

void FormSJK::showLibrary()
{
    // Shown first: the office view is made inside a window that is on the screen.
    if (!isVisible())
        centreOnMainWindow(this); // opened from the main window's menu
    // The first show reaches showEvent with m_loaded still false, so that handler does nothing and
    // the loading happens once, just below.
    show();
    if (!m_loaded) {
        Form_Load();
        Form_Resize();
    }
    raise();
    activateWindow();
}

void FormSJK::BuildControls()
{
    SSTab1 = new QTabWidget(this);
    TreeView1 = new QTreeWidget;
    TreeView2 = new QTreeWidget;
    TreeView3 = new QTreeWidget;
    SSTab1->addTab(TreeView1, QStringLiteral("年级"));
    SSTab1->addTab(TreeView2, QStringLiteral("考试类型"));
    SSTab1->addTab(TreeView3, QStringLiteral("考试时间"));
    for (QTreeWidget* t : {TreeView1, TreeView2, TreeView3}) {
        t->setHeaderHidden(true);
        // Mouse events of a tree arrive at its viewport, so a filter on the tree itself would miss
        // them.
        t->viewport()->installEventFilter(this);
    }

    PictureH = new papers::GripBar(true, this);
    PictureW = new papers::GripBar(false, this);
    // PictureH hands on only x and PictureW only y, so each bar follows the mouse along one axis.
    connect(PictureH, &papers::GripBar::pressed, this, [this](int x, int) { BarHPressed(x); });
    connect(PictureH, &papers::GripBar::moved, this, [this](int x, int) { BarHMoved(x); });
    connect(PictureH, &papers::GripBar::released, this, [this](int, int) { BarHReleased(); });
    connect(PictureW, &papers::GripBar::pressed, this, [this](int, int y) { BarWPressed(y); });
    connect(PictureW, &papers::GripBar::moved, this, [this](int, int y) { BarWMoved(y); });
    connect(PictureW, &papers::GripBar::released, this, [this](int, int) { BarWReleased(); });

    MSFlexGrid1 = new ui::FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setCols(papers::kSjkCols);
    MSFlexGrid1->setRows(1);

    PictureCTL = new QWidget(this);
    PictureCTL->setAutoFillBackground(true);
    Label1 = new QLabel(PictureCTL);
    Command2 = new QPushButton(QStringLiteral("试卷查询"), PictureCTL);
    Command1 = new QPushButton(QStringLiteral("题目"), PictureCTL);
    Command5 = new QPushButton(QStringLiteral("答案"), PictureCTL);
    Command15 = new QPushButton(QStringLiteral("保存修改"), PictureCTL);
    // Buttons are 80 wide and 84 apart, so they start at 4, 88, 172 and 256. The loop leaves x at
    // 340, which puts the label at 348.
    int x = 4;
    for (QPushButton* b : {Command2, Command1, Command5, Command15}) {
        b->setGeometry(x, 2, 80, 24);
        x += 84;
    }
    Label1->setGeometry(x + 8, 2, 400, 24);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });

    PictureDoc = new QWidget(this);
    PictureDoc->setObjectName(QStringLiteral("PictureDoc"));

    Text1 = new QLineEdit(this);
    List1 = new QListWidget(this);
    List1->resize(ui::twipsToPx(2800), 160);
    Text1->installEventFilter(this);
    // textEdited fires for typing only, so text set by code does not call Text1_Edited.
    connect(Text1, &QLineEdit::textEdited, this, [this] { Text1_Edited(); });
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { List1_Click(List1->row(item)); });

    mt = new QMenu(this);
    mtSJLCW = mt->addAction(QStringLiteral("试卷另存为"));
    mtSJLCW->setEnabled(false); // no command behind it
    mt->addSeparator();
    mtSCSJ = mt->addAction(QStringLiteral("删除试卷"));
    mtSCSYSJ = mt->addAction(QStringLiteral("删除所有试卷"));
    mt->addSeparator();
    mtSZBGKD = mt->addAction(QStringLiteral("设置表格宽度"));
    connect(mtSCSJ, &QAction::triggered, this, [this] { mtSCSJ_Click(); });
    connect(mtSCSYSJ, &QAction::triggered, this, [this] { mtSCSYSJ_Click(); });
    connect(mtSZBGKD, &QAction::triggered, this, [this] { mtSZBGKD_Click(); });
}

void FormSJK::Form_Load()
{
    if (m_loaded)
        return;
    // Set before the work, so a call arriving during the loading returns at once. A load that
    // fails partway is not repeated by the next showLibrary either.
    m_loaded = true;
    ErrorScope::run(QStringLiteral("Private Sub Form_Load()") + kUnit, [&](ErrorScope& s) {
        if (m_withView)
            s.step([&] {
                DocSJK = new office::DocPane(PictureDoc);
                DocSJK->newDocument();
                DocSJK->setBars(false);
                DocSJK->setPageBoundaries(false);
                DocSJK->show();
                m_view = new office::PaneSet(this, [this] { return QList<office::DocPane*>{DocSJK}; },
                                             {[this] {
                                                  // The warning text is given only when a fetched
                                                  // paper is in the view and has been edited;
                                                  // otherwise the empty string says nothing was lost.
                                                  const bool lost = SjkDocFetch.id != 0 && Holds != ViewHolds::Nothing
                                                      && m_view->edited();
                                                  return lost ? kViewOfficeGone : QString();
                                              },
                                              [this] { OfficeEnded(); }});
                new ui::AtQuit(this, [this] { return UnsavedAtQuit(); });
            });
        // Runs with or without the office view, so the listing does not depend on it.
        GUIinit();
        s.step([&] {
            SetListItemHeight(List1, 16);
            QPalette p = PictureCTL->palette();
            p.setColor(QPalette::Window, QColor(255, 255, 222));
            PictureCTL->setPalette(p);
            MSFlexGrid1->setBackColorBkg(QColor(240, 240, 240));
            SetSStabBackColor(SSTab1, RGB(130, 254, 129), RGB(255, 255, 196));
        });
        s.step([&] { MFGReadSet(widthsFile(), *MSFlexGrid1); });
    });
}

// Fills the window from the current bank, both on the first load and after a bank change. Without
// an open bank it only resets the controls and lays out the grid.
void FormSJK::GUIinit()
{
    ErrorScope::run(QStringLiteral("Private Sub GUIinit()") + kUnit, [&](ErrorScope& s) {
        s.step([&] { MFGReadSet(widthsFile(), *MSFlexGrid1); });
        HideTS();
        DragW = false;
        Label1->clear();
        // Cleared even when no bank is open, because BankChanged sets it again when another one
        // arrives.
        m_bankStale = false;
        if (!m_bank.DBPath.isEmpty() && m_bank.DBCn.isOpen()) {
            s.step([&] {
                for (int i = 0; i < papers::kSjkCols; ++i)
                    MSFlexGrid1->setTextMatrix(0, i, m_bank.FieldNames.value(i));
            });
            s.step([&] {
                // The same recordset serves every listing, so the old one is closed before it is
                // opened again; ShowRS then reads its rows from there.
                CloseRS(m_bank.rsSjk);
                m_bank.rsSjk.open(m_bank.DBCn, papers::SjkAllQuery());
            });
            ShowRS();
            BuildTrees();
        }
        MSFlexGrid1->setCols(papers::kSjkCols);
        ShowGrid();
        Form_Resize();
    });
}

// Lists whatever m_bank.rsSjk holds. It opens nothing itself, so callers must have opened the
// recordset first, as GUIinit and OpenListing do.
void FormSJK::ShowRS()
{
    ErrorScope::run(QStringLiteral("Public Sub ShowRS()") + kUnit, [&](ErrorScope& s) {
        std::vector<QStringList> rows;
        // All rows are read before the grid is touched, so a failed read leaves the listing on
        // screen as it was.
        if (!s.step([&] { rows = papers::SjkListingRows(m_bank.rsSjk); }))
            return;
        // The editors belong to a row of the old listing and must be closed before its cells are
        // overwritten.
        CloseEditors(true);
        if (rows.empty()) {
            MSFlexGrid1->setRows(1);
            return;
        }
        m_inCode = true;
        MSFlexGrid1->setRedraw(false);
        // One more than the papers, for the heading: three papers need four grid rows, and paper i
        // goes to grid row i + 1.
        MSFlexGrid1->setRows(int(rows.size()) + 1);
        MSFlexGrid1->setCols(papers::kSjkCols);
        for (int i = 0; i < int(rows.size()); ++i) {
            // Clears a "deleted" mark left by the previous listing, which would otherwise hide the
            // new paper landing in this row. It must precede ShowGrid, which turns the marks into
            // heights.
            MSFlexGrid1->setRowData(i + 1, QVariant());
            for (int j = 0; j < papers::kSjkCols; ++j)
                MSFlexGrid1->setTextMatrix(i + 1, j, rows[i][j]);
        }
        ShowGrid();
        MSFlexGrid1->setRedraw(true);
        MSFlexGrid1->setTopRow(1);
        MSFlexGrid1->setRow(1);
        int last = 1;
        SelRowS(*MSFlexGrid1, 1, last);
        m_inCode = false;
        ClickRow = 1;
        // Set before TiShiXX, which prints it as the total.
        PaperCount = int(rows.size());
        TiShiXX(1);
        XianShiTi();
    });
    // Repeated outside the scope, because a failure while the grid is being filled leaves the
    // lambda before the reset inside it.
    m_inCode = false;
}

void FormSJK::ShowGrid()
{
    // A deleted paper's row stays hidden wherever sorting moves it.
    for (int r = 1; r < MSFlexGrid1->rows(); ++r)
        MSFlexGrid1->setRowHeight(r, RowVisible(r) ? kRowTwips : 0);
    // The heading lies outside the loop and has its height whatever its row data says.
    MSFlexGrid1->setRowHeight(0, kRowTwips);
}

void FormSJK::TiShiXX(int k)
{
    if (k <= 0) {
        Label1->clear();
        return;
    }
    // The hidden rows of deleted papers are not counted: the number is the paper's place among those shown.
    int place = 0;
    // With row 2 hidden, k = 4 counts rows 1, 3 and 4 and shows place 3. The second test stops a k
    // beyond the last row.
    for (int r = 1; r <= k && r < MSFlexGrid1->rows(); ++r)
        if (RowVisible(r))
            ++place;
    Label1->setText(QStringLiteral("第 ") + QString::number(place) + QStringLiteral(" 份，") + QStringLiteral(" 共  ")
                    + QString::number(PaperCount) + QStringLiteral(" 份试卷， "));
}

void FormSJK::HideTS()
{
    CloseEditors(true);
}

void FormSJK::Command2_Click()
{
    frmquerSJK::instance(m_bank).ShowQuery();
}

void FormSJK::mtSZBGKD_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub mtSZBGKD_Click()") + kUnit, [&](ErrorScope& s) {
        FormMFGset dlg(this);
        s.step([&] { dlg.SetMFGLieKuan(*MSFlexGrid1); });
        s.step([&] { dlg.MyReadSet(widthsFile(), *MSFlexGrid1); });
        // Widths dragged since the file was written stay unless the dialog stored new ones.
        if (dlg.exec() == QDialog::Accepted)
            s.step([&] { MFGReadSet(widthsFile(), *MSFlexGrid1); });
    });
}

// Closing only hides the window: the event is ignored, so the object, its callbacks and its office
// view live on, and the next show passes through showEvent.
void FormSJK::closeEvent(QCloseEvent* e)
{
    // Saving the widths has a scope of its own, so a failure there is reported and the window
    // still hides.
    ErrorScope::run(QStringLiteral("Private Sub Form_QueryUnload()") + kUnit,
                    [&] { MFGSaveSet(widthsFile(), *MSFlexGrid1); });
    CloseEditors(true);
    e->ignore();
    hide();
}

// Brings a window that was hidden up to date: a full GUIinit if the bank changed meanwhile,
// otherwise just the trees.
void FormSJK::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // True on the very first show, when showLibrary is about to call Form_Load itself.
    if (!m_loaded)
        return;
    if (m_bankStale)
        GUIinit();
    else if (m_bank.DBCn.isOpen() && !m_bank.DBPath.isEmpty())
        BuildTrees(); // papers imported meanwhile get their exam time
    Form_Resize();
}

void FormSJK::BankChanged()
{
    // Rows of the old bank must never reach the new one.
    CloseEditors(false);
    CloseRS(m_bank.rsSjk);
    MSFlexGrid1->setRows(1);
    for (QTreeWidget* t : {TreeView1, TreeView2, TreeView3})
        t->clear();
    // The record names a paper of the old bank, so it is dropped along with the rows and the view.
    SjkDocFetch = DocFetch();
    ClearView(ViewHolds::Nothing);
    ClickRow = 0;
    PaperCount = 0;
    Label1->clear();
    // Set before the visibility test because GUIinit clears it. A hidden window keeps the flag,
    // and showEvent does the reload later.
    m_bankStale = true;
    if (isVisible())
        GUIinit();
}

// Replaces the listing by the result of q. ShowRS runs after this scope has ended, under its own,
// and only if the query opened; after a failure the grid is not redrawn.
void FormSJK::OpenListing(const db::Query& q)
{
    bool opened = false;
    ErrorScope::run(QStringLiteral("Private Sub OpenListing()") + kUnit, [&] {
        CloseRS(m_bank.rsSjk);
        m_bank.rsSjk.open(m_bank.DBCn, q);
        opened = true;
    });
    if (opened)
        ShowRS();
}

// The paper's id is read from the text of column 0. The heading, a row outside the grid and a cell
// that is no whole number all give 0, which stands for no paper.
qint64 FormSJK::PaperOfRow(int row) const
{
    if (row <= 0 || row >= MSFlexGrid1->rows())
        return 0;
    return MSFlexGrid1->textMatrix(row, 0).toLongLong();
}

int FormSJK::RowOfPaper(qint64 id) const
{
    // PaperOfRow returns 0 for an unreadable cell, so without this test an id of 0 would match
    // such a row.
    if (id <= 0)
        return 0;
    // Hidden rows are skipped, so a deleted paper is reported as not found although its row is
    // still in the grid. The result 0 is free for that, being the heading.
    for (int r = 1; r < MSFlexGrid1->rows(); ++r)
        if (PaperOfRow(r) == id && RowVisible(r))
            return r;
    return 0;
}

// A deleted paper keeps its row and is marked by the text "deleted" in the row data. The null that
// ShowRS stores reads as an empty string and so counts as visible.
bool FormSJK::RowVisible(int row) const
{
    return MSFlexGrid1->rowData(row).toString() != QLatin1String("deleted");
}

} // namespace quor
