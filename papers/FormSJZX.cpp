// The paper centre's frame: controls, the two panes, the current question, the grid's mouse and its
// in-cell box, the column-width file, closing and the bank change.
#include "papers/FormSJZX.h"

#include "core/bank/MDLWord.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/windows/BankBoxes.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "papers/PaperLoad.h"
#include "papers/PaperTrees.h"
#include "platform/db/Jet.h"
#include "platform/office/DocPane.h"
#include "platform/office/PaneSet.h"
#include "platform/ui/AtQuit.h"
#include "platform/ui/BoxesOver.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>

#include <cmath>
#include <memory>
#include <utility>

namespace quor::papers {

namespace {

// Joined to a procedure's name for ErrorScope, so Form_Load runs under "Private Sub
// Form_Load()/FormSJZX".
const QString kForm = QStringLiteral("/FormSJZX");

// Never deleted by a static's destructor: that would run after the application has gone.
QPointer<FormSJZX>& theWindow()
{
    // A QPointer turns null by itself once the window is deleted: existing() then gives nullptr
    // and instance() builds a new window instead of returning a dangling pointer.
    static QPointer<FormSJZX> w;
    return w;
}

QPushButton* button(QWidget* parent, const QString& text, const QString& tip = QString())
{
    auto* b = new QPushButton(text, parent);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QTreeWidget* tree(QWidget* parent)
{
    auto* t = new QTreeWidget(parent);
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    return t;
}

} // namespace

FormSJZX::FormSJZX(OpenBank& bank, OpenPaper& paper, Panes panes, QWidget* parent)
    : QWidget(parent, Qt::Window), m_bank(bank), m_paper(paper), m_panes(panes)
{
    // Controls come first: Form_Load makes the panes inside them, parks the box, lays out and sets
    // the commands.
    buildControls();
    Form_Load();
    // The office's end: the panes show the current question again from the bank, in documents of a new
    // office; a closed window says what they lost and shows them again when it is shown again.
    if (m_panes != Panes::None)
        m_paneSet = new office::PaneSet(this,
                                        [this] {
                                            // Read through the members each time the list is asked
                                            // for, since makePanes can run again and put other
                                            // panes there.
                                            return QList<office::DocPane*>{hWndSJZXTi, hWndSJZXDa};
                                        },
                                        {[this] { return lostEdits() ? kPanesOfficeGone : QString(); },
                                         [this] { showPanesAgain(); }, office::PaneSet::Closed::ToldWhenShown});
    if (m_panes != Panes::None)
        new ui::AtQuit(this, [this] { return unsavedAtQuit(); });
    // The callback holds this; the id is kept so that the destructor can take it out of the bank's
    // list again.
    m_bankCallback = AddBankChangedCallback(bank, [this] { forgetPaper(); });
}

FormSJZX::~FormSJZX()
{
    // Without this a later bank change would call forgetPaper on a window that is gone.
    RemoveBankChangedCallback(m_bank, m_bankCallback);
    for (office::WordDoc* doc : {&DocSJZXTi, &DocSJZXDa}) {
        // Only hidden documents are closed here. The failure is swallowed because an exception
        // leaving a destructor ends the program.
        if (m_panes == Panes::Hidden && !doc->isNull()) {
            try {
                doc->close();
            } catch (const std::exception&) {
            }
        }
    }
}

FormSJZX& FormSJZX::instance(OpenBank& bank, OpenPaper& paper)
{
    // bank and paper count only for the call that creates the window; later calls get the existing
    // window whatever they pass.
    if (!theWindow())
        theWindow() = new FormSJZX(bank, paper);
    return *theWindow();
}

FormSJZX* FormSJZX::existing() { return theWindow().data(); }

void FormSJZX::showWindow(OpenBank& bank, OpenPaper& paper)
{
    FormSJZX& w = instance(bank, paper);
    // Maximized only when coming from hidden: a window already on the screen keeps the size the
    // user gave it.
    if (!w.isVisible())
        w.showMaximized();
    w.raise();
    w.activateWindow();
}

std::function<void()>& FormSJZX::focusMainWindowHook()
{
    // Handed out by reference so that the program can assign it. Until then it is empty, and
    // calling an empty std::function throws, so test it first.
    static std::function<void()> hook;
    return hook;
}

void FormSJZX::buildControls()
{
    setWindowTitle(kSJZXCaption);
    setMinimumSize(680, 480);

    SSTab1 = new QTabWidget(this);
    auto* tab0 = new QWidget;
    auto* tab1 = new QWidget;
    auto* tab2 = new QWidget;
    SSTab1->addTab(tab0, kMyPapers);
    SSTab1->addTab(tab1, kWholePapers);
    SSTab1->addTab(tab2, QStringLiteral("搜索"));
    TreeView1 = tree(tab0);
    TreeView2 = tree(tab1);
    TextSS = new QLineEdit(kSearchPrompt, tab2);
    TreeView3 = tree(tab2);

    PictureSX = new QWidget(this);
    // A plain child widget paints its palette's Window colour only with this on.
    PictureSX->setAutoFillBackground(true);
    QPalette sx = PictureSX->palette();
    sx.setColor(QPalette::Window, QColor(193, 193, 255));
    PictureSX->setPalette(sx);
    PictureSX->setCursor(Qt::SizeHorCursor);

    MSFlexGrid1 = new ui::FlexGrid(this);
    // Row 0 holds the headings, so questions start at row 1 and rows() < 2 means a paper without
    // questions.
    MSFlexGrid1->setCols(kPaperGridCols);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(0);
    // A child of the grid, so its position is in the grid's coordinates. It is tied to no cell,
    // which is why every scroll must park it.
    TextEdit = new QLineEdit(MSFlexGrid1);
    TextEdit->hide();

    Picture3 = new QWidget(this);
    Picture3->setAutoFillBackground(true);
    Command4 = button(Picture3, QStringLiteral("保存题目"));
    Command1 = button(Picture3, QStringLiteral("保存答案"));
    Command2 = button(Picture3, QStringLiteral("双向细目"), QStringLiteral("输出双向细目表"));
    Command5 = button(Picture3, QStringLiteral("Word排序"),
                      QStringLiteral("在Word中调整试题顺序,仅调整试题顺序或删除试卷中的题目(不删除库里的题目)"));
    Command8 = button(Picture3, QStringLiteral("试卷格式"));
    Command3 = button(Picture3, QStringLiteral("生成试卷"));
    Command6 = button(Picture3, QStringLiteral("电子试卷"));
    Command7 = button(Picture3, kHideBars);
    Command9 = button(Picture3, QStringLiteral("↑"));
    Command10 = button(Picture3, QStringLiteral("↓"));
    // Left, width in twips; all at top 45, height 350.
    const std::pair<QPushButton*, std::pair<int, int>> places[] = {
        {Command4, {30, 1000}},   {Command1, {1052, 1000}}, {Command2, {2074, 1000}}, {Command5, {3096, 1000}},
        {Command8, {4118, 1000}}, {Command3, {5140, 1000}}, {Command6, {6162, 1000}}, {Command7, {7185, 1000}},
        {Command9, {8940, 350}},  {Command10, {9300, 350}},
    };
    // Command4 runs from 30 to 1030 twips, which leaves 22 free before Command1 at 1052.
    for (const auto& [b, lw] : places)
        b->setGeometry(ui::twipsToPx(lw.first), ui::twipsToPx(45), ui::twipsToPx(lw.second), ui::twipsToPx(350));

    Frame1 = new QGroupBox(QStringLiteral("题目"), this);
    Picture1 = new QWidget(Frame1);
    Frame2 = new QGroupBox(QStringLiteral("答案"), this);
    Picture2 = new QWidget(Frame2);
    // An embedded office window needs a native window of its own to sit in; the other two modes
    // embed nothing and do without.
    for (QWidget* pic : {Picture1, Picture2})
        pic->setAttribute(Qt::WA_NativeWindow, m_panes == Panes::Embedded);

    mflex = new QMenu(this);
    mZJTH = mflex->addAction(QStringLiteral("直接替换"));
    MLLTH = mflex->addAction(QStringLiteral("浏览替换"));
    mflex->addSeparator();
    mDelTiMu = mflex->addAction(QStringLiteral("删除选中题目"));
    mtc2 = new QMenu(this);
    mDelSJ = mtc2->addAction(kDeletePaperTitle);

    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(mZJTH, &QAction::triggered, this, [this] { mZJTH_Click(); });
    connect(MLLTH, &QAction::triggered, this, [this] { MLLTH_Click(); });
    connect(mDelTiMu, &QAction::triggered, this, [this] { mDelTiMu_Click(); });
    connect(mDelSJ, &QAction::triggered, this, [this] { mDelSJ_Click(); });

    connect(MSFlexGrid1, &ui::FlexGrid::mouseDown, this,
            [this](int, int, int, int) { MSFlexGrid1_MouseDown(MSFlexGrid1->mouseRow()); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseUp, this, [this](int b, int, int, int) {
        MSFlexGrid1_MouseUp(b, MSFlexGrid1->mouseRow(), MSFlexGrid1->mouseCol());
    });
    // Scrolling moves the cells away under the box. Hiding it loses nothing, as TextEdit_Change
    // has already written each change to the cell.
    connect(MSFlexGrid1, &ui::FlexGrid::scroll, this, [this] { parkTextEdit(); });
    connect(TextEdit, &QLineEdit::textChanged, this, [this] { TextEdit_Change(); });
    TextEdit->installEventFilter(this);
    TextSS->installEventFilter(this);
    PictureSX->installEventFilter(this);
    // A tree's mouse events go to its viewport, not to the tree itself, so a filter on the tree
    // would miss the clicks. itemAt expects viewport coordinates too.
    for (QTreeWidget* t : {TreeView1, TreeView2, TreeView3})
        t->viewport()->installEventFilter(this);
}

void FormSJZX::Form_Load()
{
    ui::ErrorScope::run(QStringLiteral("Private Sub Form_Load()") + kForm, [&](ui::ErrorScope& s) {
        s.step([&] { makePanes(); });
        s.step([&] { parkTextEdit(); });
        s.step([&] { Form_Resize(); });
    });
    // No paper is loaded yet, so this switches off the commands that need an assembled one.
    updateCommands();
}

void FormSJZX::makePanes()
{
    if (m_panes == Panes::None)
        return;
    // Stands after the test for None, so that mode starts no office, and before the first
    // document, which needs a running one.
    StartWord();
    if (m_panes == Panes::Hidden) {
        // The two pane pointers stay null in this mode; code that touches panes has to allow for
        // that.
        DocSJZXTi = office::WordDoc::createHidden();
        DocSJZXDa = office::WordDoc::createHidden();
        return;
    }
    // Builds one pane: a hidden document is handed to MakeDocInPic, which sets pane. Callers keep
    // the pane's own document, not the one made here. If no pane came about they get a null
    // document, which setPaneText passes over.
    const auto make = [](office::DocPane*& pane, QWidget* pic) {
        office::WordDoc doc = office::WordDoc::createHidden();
        MakeDocInPic(doc, pane, pic);
        if (!pane)
            return office::WordDoc();
        pane->setBars(true);
        pane->setZoom(100);
        pane->setPageBoundaries(false);
        pane->setOverhang(QMargins());
        return pane->document();
    };
    DocSJZXTi = make(hWndSJZXTi, Picture1);
    DocSJZXDa = make(hWndSJZXDa, Picture2);
    placePanes();
}

void FormSJZX::showPanesAgain()
{
    ui::ErrorScope::run(QStringLiteral("Private Sub Form_Load()") + kForm, [&](ui::ErrorScope& s) {
        s.step([&] { makePanes(); });
        // The button's caption is the record of the bars' state: it offers to show them exactly
        // while they are hidden. makePanes switches the bars on in new panes, so the user's choice
        // is applied again here.
        if (Command7->text() == kShowBars) {
            s.step([&] { SetWordBars(hWndSJZXTi, false); });
            s.step([&] { SetWordBars(hWndSJZXDa, false); });
        }
    });
    // With the old id left in place XianShiTiSJ would take the question as already shown and leave
    // the new panes empty.
    SJZXDocFetch.id = 0;
    XianShiTiSJ();
}

// An id of 0 means the panes held no question, only blank or failure text, so nothing of the
// teacher's was lost.
bool FormSJZX::lostEdits() const
{
    // Hidden panes hold only what the program put there.
    return m_panes == Panes::Embedded && SJZXDocFetch.id > 0 && m_paneSet->edited();
}

QList<ui::Unsaved> FormSJZX::unsavedAtQuit()
{
    // Without a question id there is nowhere to save to, so blank panes or a failure text are not
    // offered.
    if (m_panes != Panes::Embedded || SJZXDocFetch.id <= 0)
        return {};
    return ui::unsavedPanes(QStringLiteral("试卷中心"), SJZXDocFetch.id, PaneHoldsEdit(hWndSJZXTi),
                            PaneHoldsEdit(hWndSJZXDa), [this](bool answer) { return saveDoc(answer); });
}

void FormSJZX::placePanes()
{
    // Two pixels beyond every edge of the picture box: the office window's border stays out of sight.
    for (auto [pane, pic] : {std::pair{hWndSJZXTi, Picture1}, std::pair{hWndSJZXDa, Picture2}}) {
        // The shift by -2 uses up two of the four extra pixels: a box of 100 x 80 gets a pane of
        // 104 x 84 that sticks out by 2 on each side. The pointer is null in the modes without
        // embedded panes.
        if (pane)
            pane->setGeometry(-2, -2, pic->width() + 4, pic->height() + 4);
    }
}

bool FormSJZX::ShowsWholePaper() const { return SJKind == kWholePapers; }

void FormSJZX::setPaneText(office::WordDoc& doc, const QString& text)
{
    // The document is null without an office or when its pane could not be made; the text is then
    // dropped.
    if (!doc.isNull())
        doc.setText(text);
}

void FormSJZX::clearPanes()
{
    // Reset before the texts are touched: if emptying fails, the old text left in a pane no longer
    // counts as that question's.
    SJZXDocFetch.id = 0;
    for (office::WordDoc* doc : {&DocSJZXTi, &DocSJZXDa}) {
        // One try for each document, so a failure on the question's pane still lets the answer's
        // be emptied.
        try {
            setPaneText(*doc, QString());
        } catch (const std::exception&) {
        }
    }
}

// Takes the id from the current row, empties both panes, fetches the question's files and inserts
// them. SJZXDocFetch.id is set only once the question's file is known to exist, so a positive id
// means the panes stand for that question.
void FormSJZX::XianShiTiSJ()
{
    // Row 0 is the heading row, and ClickRow can be 1 while the grid has no question rows.
    if (ClickRow <= 0 || ClickRow >= MSFlexGrid1->rows())
        return;
    const QString cell = MSFlexGrid1->textMatrix(ClickRow, kFirstTimuCol);
    const qint64 id = qint64(db::val(cell));
    // Leaving before the panes are emptied keeps unsaved typing when the user clicks the same
    // question again.
    if (id > 0 && id == SJZXDocFetch.id)
        return;
    // Runs on every way out from here on, early returns included. Text put in by the program must
    // not count as the teacher's edit, or quitting would offer to save it.
    const auto filled = qScopeGuard([this] { MarkPanesUnedited({hWndSJZXTi, hWndSJZXDa}); });
    // Every step on its own: a failure is passed over and the next step runs.
    const auto quietly = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const ui::UnexpectedMessageBox&) {
            // Handlers are tried in order, so this one has to stand before the wider one, which
            // would swallow the exception.
            throw;
        } catch (const std::exception&) {
        }
    };
    SJZXDocFetch.id = 0;
    quietly([&] { setPaneText(DocSJZXTi, QString()); });
    quietly([&] { setPaneText(DocSJZXDa, QString()); });
    if (id <= 0) {
        // A question gone from the bank: its row says so, and no other question stands for it.
        if (cell == kDeletedMark)
            quietly([&] { setPaneText(DocSJZXTi, kDeletedNote); });
        return;
    }
    // A failure text left from an earlier fetch must not stand for this one.
    SJZXDocFetch.msg.clear();
    if (!GetDocInBox(m_bank, SJZXDocFetch, id, QStringLiteral("test"))) {
        SJZXDocFetch.id = 0;
        quietly([&] { setPaneText(DocSJZXTi, kOpenQuestionFailed); });
        return;
    }
    if (SJZXDocFetch.tiFile.isEmpty() || !QFile::exists(SJZXDocFetch.tiFile)) {
        // Nothing to show is nothing to save: the pane's text must never become the question.
        SJZXDocFetch.id = 0;
        quietly([&] { setPaneText(DocSJZXTi, kOpenQuestionFailed); });
        return;
    }
    // Set before the test for a null document, so that without an office the window still knows
    // its current question.
    SJZXDocFetch.id = qint32(id);
    if (DocSJZXTi.isNull())
        return;
    quietly([&] { DocSJZXTi.insertFile(SJZXDocFetch.tiFile); });
    quietly([&] {
        // Answer text wins over an answer file. With neither, the pane stays empty from the
        // clearing above.
        if (!SJZXDocFetch.daText.isEmpty())
            DocSJZXDa.setText(SJZXDocFetch.daText);
        else if (!SJZXDocFetch.daFile.isEmpty() && QFile::exists(SJZXDocFetch.daFile))
            DocSJZXDa.insertFile(SJZXDocFetch.daFile);
    });
}

// Common end of both loaders. A load that failed leaves the paper's name, kind, caption and rows
// as they were; one that succeeded starts again at row 1.
void FormSJZX::afterLoad(bool loaded, const QString& name, const QString& kind)
{
    // Every load, also one that finds nothing, ends the main window's replacement of a row.
    m_paper.ReplaceRow = 0;
    if (!loaded)
        return;
    CurPaper = name;
    SJKind = kind;
    writeHeadings();
    SelTop = SelBottom = 0;
    ClickRow = 1;
    parkTextEdit();
    setWindowTitle(kSJZXCaptionPaper + CurPaper);
    // Only the heading row is there. ClickRow is 1 all the same, and XianShiTiSJ would return
    // without emptying the panes, so they are cleared here.
    if (MSFlexGrid1->rows() < 2) {
        clearPanes();
    } else {
        int last = 1;
        SelRowS(*MSFlexGrid1, 1, last);
        XianShiTiSJ();
    }
    updateCommands();
}

bool FormSJZX::LoadAssembledPaper(const QString& name)
{
    const bool loaded = ShowShiJuan(m_bank, m_paper, *MSFlexGrid1, name);
    // The kind passed here decides what updateCommands allows: kMyPapers enables replacing,
    // deleting and reordering, kWholePapers does not.
    afterLoad(loaded, name, kMyPapers);
    return loaded;
}

bool FormSJZX::LoadWholePaper(const QString& source, bool byNumberThenId)
{
    const bool loaded = papers::ShowRS(m_bank, m_paper, *MSFlexGrid1, source,
                                       byNumberThenId ? WholePaperOrder::ByNumberThenId : WholePaperOrder::ByNumber);
    // The source doubles as the paper's name in CurPaper and the caption.
    afterLoad(loaded, source, kWholePapers);
    return loaded;
}

void FormSJZX::updateCommands()
{
    // A whole paper has no 组卷 rows: what changes them stays off.
    const bool assembled = !CurPaper.isEmpty() && !ShowsWholePaper();
    mZJTH->setEnabled(assembled);
    mDelTiMu->setEnabled(assembled);
    Command5->setEnabled(assembled);
    if (!assembled)
        MLLTH->setEnabled(false);
}

void FormSJZX::clearShownPaper()
{
    // Keeps the heading row and drops every question row.
    MSFlexGrid1->setRows(1);
    clearPanes();
    // The whole record goes, not just its id: file paths and messages from the earlier fetch must
    // not outlive the paper.
    SJZXDocFetch = DocFetch{};
    CurPaper.clear();
    SJKind.clear();
    m_paper.SJZXPaper.clear();
    m_paper.ReplaceRow = 0;
    ClickRow = SelTop = SelBottom = 0;
}

void FormSJZX::forgetPaper()
{
    clearShownPaper();
    parkTextEdit();
    ClickCol = 0;
    // Dropped before the trees are cleared, since clear() deletes the items and this pointer would
    // dangle.
    m_menuNode = nullptr;
    m_menuTree = nullptr;
    TreeView1->clear();
    TreeView2->clear();
    TreeView3->clear();
    setWindowTitle(kSJZXCaption);
    updateCommands();
    // A hidden window can wait, as showEvent refills the trees anyway.
    if (isVisible())
        refillTrees();
}

// ---------------------------------------------------------------- the grid's mouse and its box

void FormSJZX::MSFlexGrid1_MouseDown(int row)
{
    parkTextEdit();
    // Remembered for the release: in a grid of 5 rows, 0 to 4, a press at row 5 or more hit no row
    // and leaves SelTop alone.
    m_downBelowRows = row >= MSFlexGrid1->rows();
    if (!m_downBelowRows)
        SelTop = row;
}

void FormSJZX::MSFlexGrid1_MouseUp(int button, int row, int col)
{
    // Below the last row: a click there has no row to act on (no box, no menu, the current row
    // stays); a drag from a row ends on the last row, as the grid's selection does.
    if (row >= MSFlexGrid1->rows()) {
        if (m_downBelowRows || MSFlexGrid1->rows() < 2)
            return;
        // In a grid of 5 rows, a drag from row 2 released below the rows ends on row 4, giving
        // SelTop 2 and SelBottom 4.
        row = MSFlexGrid1->rows() - 1;
    }
    ClickRow = row;
    ClickCol = col;
    // After an upward drag this end is smaller than SelTop, so code using the pair must not assume
    // an order.
    SelBottom = row;
    // Only an assembled paper's rows can be replaced.
    m_paper.ReplaceRow = ShowsWholePaper() || CurPaper.isEmpty() ? 0 : row;
    if (ClickRow > 0 && (ClickCol == 1 || ClickCol == 4)) {
        // Filling the box fires textChanged, which would write the text back into the grid, and a
        // loss of focus meanwhile would park the box. The flag holds off both.
        m_editing = true;
        ShowTextInMFG(TextEdit, *MSFlexGrid1, ClickRow, ClickCol);
        m_editing = false;
    }
    // Every button but the right one shows the row's question; the right one goes on to the menu
    // and leaves the panes alone.
    if (button != 2) {
        XianShiTiSJ();
        return;
    }
    const bool assembled = !CurPaper.isEmpty() && !ShowsWholePaper();
    // Browsing for a replacement takes exactly one question row: picks 3 to 3 enable it, 3 to 5 do
    // not, though deleting stays possible for both.
    MLLTH->setEnabled(assembled && SelTop == SelBottom && SelTop != 0);
    mZJTH->setEnabled(assembled && ClickRow > 0);
    mDelTiMu->setEnabled(assembled && SelTop > 0 && SelBottom > 0);
    // popup returns at once; the choice arrives later through the actions' triggered connections.
    mflex->popup(QCursor::pos());
}

void FormSJZX::parkTextEdit()
{
    // Hiding a focused box can send it FocusOut, which leads back here through eventFilter; a
    // second run changes nothing.
    TextEdit->hide();
    TextEdit->move(-ui::twipsToPx(10000), TextEdit->y());
}

// Copies each change into the cell as it is typed, so closing the box needs no separate commit. In
// column 1 a number also looks up the heading with that number and fills columns 2 and 3 from it.
void FormSJZX::TextEdit_Change()
{
    if (m_editing || ClickRow <= 0 || ClickRow >= MSFlexGrid1->rows())
        return;
    const QString text = TextEdit->text();
    if (ClickCol == 4) {
        MSFlexGrid1->setTextMatrix(ClickRow, 4, text);
        return;
    }
    if (ClickCol != 1)
        return;
    MSFlexGrid1->setTextMatrix(ClickRow, 1, text);
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    if (!number || m_paper.SJZXPaper.empty())
        return;
    // Element 0 is no heading: its bigNo bounds the headings, which start at element 1. The
    // vector's size caps it, so a bigNo of 5 with 4 elements gives min(5, 3) = 3.
    const int count = std::min<int>(m_paper.SJZXPaper[0].bigNo, int(m_paper.SJZXPaper.size()) - 1);
    for (int k = 1; k <= count; ++k) {
        const PaperItem& item = m_paper.SJZXPaper[size_t(k)];
        // Compared as a double, so "2" finds heading 2 while "2.5" finds none and leaves columns 2
        // and 3 as they are.
        if (item.bigNo == value) {
            MSFlexGrid1->setTextMatrix(ClickRow, 2, item.name);
            MSFlexGrid1->setTextMatrix(ClickRow, 3, item.note);
        }
    }
}

void FormSJZX::TextEdit_KeyUp(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    ui::ErrorScope::run(QStringLiteral("Private Sub TextEdit_KeyUp") + kForm, [&] {
        bool number = false;
        const double value = TextEdit->text().trimmed().toDouble(&number);
        // Typing 2.7 hands 2 to GetXuHao. Setting the result runs TextEdit_Change, which carries
        // it into the cell, so this has to happen while ClickRow and ClickCol still point there.
        if (ClickCol == 1 && number && value > 0 && !m_paper.SJZXPaper.empty())
            TextEdit->setText(GetXuHao(QVariant(std::floor(value)), m_paper.SJZXPaper[0]));
    });
    parkTextEdit();
}

// ---------------------------------------------------------------- column widths

QString FormSJZX::cfgPath() const
{
    // One path for reading and writing, so the widths stored on closing are the ones SJZXSet
    // reads.
    return SysPath(QStringLiteral("SJZX.cfg"));
}

void FormSJZX::SJZXSet() { MFGReadSet(cfgPath(), *MSFlexGrid1); }

void FormSJZX::SJZXSaveSet() { MFGSaveSet(cfgPath(), *MSFlexGrid1); }

// ---------------------------------------------------------------- showing, closing, events

void FormSJZX::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Also makes up for a bank change while the window was hidden, when forgetPaper left the trees
    // empty.
    refillTrees();
}

void FormSJZX::closeEvent(QCloseEvent* e)
{
    // Closing only hides: the paper, its rows and the panes are there at the next show.
    e->ignore();
    parkTextEdit();
    SJZXSaveSet();
    hide();
}

void FormSJZX::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void FormSJZX::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Maximizing and restoring need a new layout; a minimized window has no useful client area to
    // lay out.
    if (e->type() == QEvent::WindowStateChange && !isMinimized())
        Form_Resize();
}

// Returns true only for the splitter's mouse events, which are used up here. The keys and tree
// clicks handled here return false, so the control still does its own work with them.
bool FormSJZX::eventFilter(QObject* o, QEvent* e)
{
    if (o == TextEdit && e->type() == QEvent::KeyRelease) {
        TextEdit_KeyUp(static_cast<QKeyEvent*>(e)->key());
        return false;
    }
    // A click elsewhere closes the box; what was typed stays in the cell.
    if (o == TextEdit && e->type() == QEvent::FocusOut && !m_editing) {
        parkTextEdit();
        return false;
    }
    if (o == TextSS && e->type() == QEvent::KeyRelease) {
        TextSS_KeyUp(static_cast<QKeyEvent*>(e)->key());
        return false;
    }
    if (o == PictureSX) {
        // Cast only once the type says it is a mouse event: the widget gets others too.
        const auto x = [e] { return ui::pxToTwips(int(static_cast<QMouseEvent*>(e)->position().x())); };
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            PictureSX_MouseDown(x());
            return true;
        // Mouse tracking is off by default, so moves arrive only while a button is held. Qt keeps
        // sending them outside the bar, so x can be negative or larger than its width.
        case QEvent::MouseMove:
            PictureSX_MouseMove(x());
            return true;
        case QEvent::MouseButtonRelease:
            PictureSX_MouseUp();
            return true;
        default:
            return false;
        }
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        // Turns Qt's buttons into the numbers the handlers expect: 1 left, 2 right, 4 for the
        // others.
        const int b = m->button() == Qt::RightButton ? 2 : m->button() == Qt::LeftButton ? 1 : 4;
        for (QTreeWidget* t : {TreeView1, TreeView2, TreeView3}) {
            if (o != t->viewport())
                continue;
            // Null when the click hit no node; the handlers are called all the same and must
            // accept it.
            QTreeWidgetItem* item = t->itemAt(m->position().toPoint());
            if (t == TreeView1)
                TreeView1_MouseUp(b, item);
            else if (t == TreeView2)
                TreeView2_MouseUp(b, item);
            else
                TreeView3_MouseUp(b, item);
            return false;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace quor::papers
