/*
 * Shows the bank's slide sets in a tree, the chosen set's questions in a grid, and the clicked
 * question with its answer in two Word panes, from which either can be saved back. A click in the
 * tree runs ShowWPT, a click in the grid runs XianShiTi and showQuestion, and saveDoc writes a
 * pane to the question in ShownId. GridBank and PaneBank hold the path of the bank that grid and
 * panes were filled from; they are compared with the open bank before a question number is used.
 * Closing hides the window, so this state lasts until the next showing.
 */
#include "exchange/FormWPT.h"

#include "core/bank/MDLWord.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TypeKeys.h"
#include "core/windows/BankBoxes.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "exchange/SetExport.h"
#include "exchange/SlideSets.h"
#include "platform/db/Database.h"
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
#include <QCursor>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace quor::exchange {

namespace {

constexpr int kCols = 34;
constexpr int kRowHeight = 315;
// Designed sizes (twips) that the layout keeps.
constexpr int kTreeWidth = 2700;
constexpr int kTreeHeight = 4200;
// The strip starts 30 twips under the tree and grid (4200 + 30), so this value and kTreeHeight
// must change together.
constexpr int kStripTop = 4230;
constexpr int kStripHeight = 450;

// Builds the procedure name given to ErrorScope: "ShowTreeWPT" becomes "Private Sub
// ShowTreeWPT/FormWPT".
QString proc(const char* name) { return QStringLiteral("Private Sub %1/FormWPT").arg(QLatin1String(name)); }

// The timu field names over the grid; read from the bank while no main window has loaded them.
QStringList fieldNames(OpenBank& bank)
{
    return bank.FieldNames.isEmpty() ? TimuFields(bank.DBCn) : bank.FieldNames;
}

void placeTw(QWidget* w, double left, double top, double width, double height)
{
    // In a small window the layout's subtractions go below zero, for instance the pane height once
    // the strip has taken its share; such sizes become 0.
    w->setGeometry(ui::twipsToPx(left), ui::twipsToPx(top), std::max(0, ui::twipsToPx(width)),
                   std::max(0, ui::twipsToPx(height)));
}

QPointer<FormWPT>& theWindow()
{
    // A QPointer turns null when the window is destroyed, so existing() then returns null and
    // instance() makes a new window instead of using a dangling one.
    static QPointer<FormWPT> w;
    return w;
}

// Every step of the preview on its own: a failure is passed over and the next step runs.
void quietly(const std::function<void()>& f)
{
    // The handler for UnexpectedMessageBox must stay first: were that type a std::exception, the
    // second handler would swallow it.
    try {
        f();
    } catch (const ui::UnexpectedMessageBox&) {
        throw;
    } catch (const std::exception&) {
    }
}

} // namespace

FormWPT::FormWPT(OpenBank& bank, OpenPaper& paper, Panes panes, QWidget* parent)
    : QWidget(parent), m_bank(bank), m_paper(paper), m_panes(panes)
{
    setObjectName(QStringLiteral("FormWPT"));
    setWindowTitle(kWPTCaption);
    resize(ui::twipsToPx(12000), ui::twipsToPx(9000));

    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the tree itself.
    TreeView1->viewport()->installEventFilter(this);
    MSFlexGrid1 = new ui::FlexGrid(this);
    MSFlexGrid1->setSelectionMode(ui::FlexGrid::SelectionByRow);
    Picture3 = new QWidget(this);
    Command9 = new QPushButton(QStringLiteral("↑"), Picture3);
    Command10 = new QPushButton(QStringLiteral("↓"), Picture3);
    Command7 = new QPushButton(kHideBars, Picture3);
    Command4 = new QPushButton(QStringLiteral("保存题目"), Picture3);
    Command3 = new QPushButton(QStringLiteral("生成投影"), Picture3);
    Command1 = new QPushButton(QStringLiteral("保存答案"), Picture3);
    int left = 30;
    // Each button starts 60 twips after the one before it ends, which puts the left edges at 30,
    // 690, 1350, 2610, 3870 and 5130.
    for (auto [b, w] : {std::pair{Command9, 600}, std::pair{Command10, 600}, std::pair{Command7, 1200},
                        std::pair{Command4, 1200}, std::pair{Command3, 1200}, std::pair{Command1, 1200}}) {
        placeTw(b, left, 45, w, 360);
        left += w + 60;
    }
    Frame1 = new QGroupBox(QStringLiteral("题目"), this);
    Frame2 = new QGroupBox(QStringLiteral("答案"), this);
    Picture1 = new QWidget(Frame1);
    Picture2 = new QWidget(Frame2);
    for (QWidget* pic : {Picture1, Picture2})
        pic->setAttribute(Qt::WA_NativeWindow);
    mtc2 = new QMenu(this);
    mDelWpt = mtc2->addAction(QStringLiteral("删除幻灯片"));

    connect(MSFlexGrid1, &ui::FlexGrid::mouseUp, this, [this] { MSFlexGrid1_MouseUp(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(mDelWpt, &QAction::triggered, this, [this] { mDelWpt_Click(); });
    if (m_panes != Panes::None)
        new ui::AtQuit(this, [this] { return unsavedAtQuit(); });
}

FormWPT::~FormWPT()
{
    // The pane documents belong to this window.
    for (office::WordDoc* doc : {&DocWPTTi, &DocWPTDa}) {
        // Only hidden documents are closed here. Each close has its own quietly, so a failure on
        // the first does not keep the second from being tried.
        if (m_panes == Panes::Hidden)
            quietly([&] { doc->close(); });
    }
}

// The window keeps references to the bank and paper of the first call, so both must outlive it.
// While it exists, the arguments of later calls are not used.
FormWPT& FormWPT::instance(OpenBank& bank, OpenPaper& paper)
{
    if (!theWindow())
        theWindow() = new FormWPT(bank, paper);
    return *theWindow();
}

FormWPT* FormWPT::existing() { return theWindow().data(); }

void FormWPT::showWindow(OpenBank& bank, OpenPaper& paper)
{
    instance(bank, paper).showCentre();
}

void FormWPT::showCentre()
{
    // The first showing builds everything; a later one reads the tree again, so sets added since
    // then appear. If sameBank returns false it has already rebuilt the tree.
    if (!Loaded) {
        Form_Load();
    } else {
        ui::ErrorScope::run(proc("ShowTreeWPT"), [&] {
            if (!sameBank())
                return; // rebuilt for the bank open now
            ShowTreeWPT();
        });
    }
    if (!isVisible())
        showMaximized();
    raise();
    activateWindow();
}

// ---------------------------------------------------------------- loading and layout

void FormWPT::Form_Load()
{
    // Set before the work, so a load with a failed step is not run a second time, which would make
    // a second PaneSet and second documents.
    Loaded = true;
    // The office's end, from the load on, which makes the panes: they show the question they showed again
    // from the bank, in documents of a new office; a closed window says what they lost and shows them again
    // when it is shown again.
    if (m_panes != Panes::None)
        m_paneSet = new office::PaneSet(this,
                                        [this] {
                                            // Read at the time of the call: the panes do not exist
                                            // yet at this point, and makePanes may put others in
                                            // their place later.
                                            return QList<office::DocPane*>{hWndTi, hWndDa};
                                        },
                                        {[this] { return lostEdits() ? kCentreOfficeGone : QString(); },
                                         [this] { showPanesAgain(); }, office::PaneSet::Closed::ToldWhenShown});
    ui::ErrorScope::run(QStringLiteral("Private Sub Form_Load()/FormWPT"), [&](ui::ErrorScope& s) {
        s.step([&] {
            SelTop = SelBottom = 1;
            GridBank = m_bank.DBPath;
        });
        s.step([&] { ShowTreeWPT(); });
        s.step([&] {
            QString pic;
            LoadBjPic(pic, this);
        });
        s.step([&] {
            MSFlexGrid1->setCols(kCols);
            MSFlexGrid1->setRows(1);
            MSFlexGrid1->setFixedRows(1);
            MSFlexGrid1->setTextMatrix(0, 0, QStringLiteral("序号"));
            const QStringList names = fieldNames(m_bank);
            // Field j goes to column j + 1, because column 0 holds the row's ordinal. With fewer
            // than 28 names the remaining headings stay blank.
            for (int j = 0; j < 28 && j < names.size(); ++j)
                MSFlexGrid1->setTextMatrix(0, j + 1, names.at(j));
            for (int c = 0; c < kCols; ++c)
                MSFlexGrid1->setColAlignment(c, ui::FlexGrid::AlignLeftCenter);
        });
        s.step([&] { makePanes(); });
        // Comes after makePanes, so that the panes are fitted to the final size of their boxes.
        s.step([&] { Form_Resize(); });
    });
}

void FormWPT::makePanes()
{
    // Without panes both documents stay null, and the methods that write to or save them test for
    // that.
    if (m_panes == Panes::None)
        return;
    StartWord();
    if (m_panes == Panes::Hidden) {
        DocWPTTi = office::WordDoc::createHidden();
        DocWPTDa = office::WordDoc::createHidden();
        return;
    }
    const auto make = [](office::DocPane*& pane, QWidget* pic) {
        office::WordDoc doc = office::WordDoc::createHidden();
        MakeDocInPicInBox(doc, pane, pic);
        // With no pane the result is a null document, which setPaneText, showQuestion and saveDoc
        // each check before use.
        if (!pane)
            return office::WordDoc();
        pane->setBars(true);
        pane->setPageBoundaries(false);
        pane->setOverhang(QMargins());
        return pane->document();
    };
    DocWPTTi = make(hWndTi, Picture1);
    DocWPTDa = make(hWndDa, Picture2);
    placePanes();
}

void FormWPT::showPanesAgain()
{
    ui::ErrorScope::run(QStringLiteral("Private Sub Form_Load()/FormWPT"), [&](ui::ErrorScope& s) {
        s.step([&] { makePanes(); });
        // makePanes turns the bars on, so they are taken off again when the button's caption says
        // they were hidden.
        if (Command7->text() == kShowBars) {
            s.step([&] { SetWordBars(hWndTi, false); });
            s.step([&] { SetWordBars(hWndDa, false); });
        }
    });
    // The question shown before, whatever row is current now (a move may have put another there).
    const qint64 id = ShownId;
    const bool gone = ShownGone;
    // Compared before clearPanes, which empties PaneBank; ShownId and ShownGone are copied above
    // for the same reason.
    const bool sameBank = PaneBank == m_bank.DBPath;
    clearPanes();
    if (id > 0 && sameBank)
        showQuestion(id, gone);
}

bool FormWPT::lostEdits() const
{
    // Only a question shown can have been edited; hidden panes hold only what the program put there.
    return m_panes == Panes::Embedded && ShownId > 0 && !ShownGone && PaneRec.id != 0 && m_paneSet->edited();
}

QList<ui::Unsaved> FormWPT::unsavedAtQuit()
{
    // A question that is gone or could not be fetched has nothing to save, so the list is empty.
    // Otherwise each pane is asked separately, and the callback's flag picks the document: true
    // the answer, false the question.
    if (m_panes != Panes::Embedded || ShownId <= 0 || ShownGone || PaneRec.id == 0)
        return {};
    return ui::unsavedPanes(QStringLiteral("投影中心"), ShownId, PaneHoldsEdit(hWndTi), PaneHoldsEdit(hWndDa),
                            [this](bool answer) { return saveDoc(answer); });
}

void FormWPT::placePanes()
{
    // Two pixels beyond every edge of the picture box: the office window's border stays out of sight.
    for (auto [pane, pic] : {std::pair{hWndTi, Picture1}, std::pair{hWndDa, Picture2}}) {
        // A box 400 pixels wide gets a pane that starts at -2 and is 404 wide, so it ends at 402.
        // In the other modes the pane pointers are null and nothing is placed.
        if (pane)
            pane->setGeometry(-2, -2, pic->width() + 4, pic->height() + 4);
    }
}

void FormWPT::Form_Resize()
{
    if (isMinimized())
        return;
    // The window size is turned into twips so that it can be mixed with the designed sizes;
    // placeTw turns the results back into pixels.
    const double sw = width() * ui::TwipsPerPixel;
    const double sh = height() * ui::TwipsPerPixel;
    placeTw(TreeView1, 30, 0, kTreeWidth, kTreeHeight);
    const double gridWidth = sw - kTreeWidth - 30;
    placeTw(MSFlexGrid1, kTreeWidth + 30, 0, gridWidth, kTreeHeight);
    placeTw(Picture3, 0, kStripTop, sw, kStripHeight);

    // The visible columns share nine units: seven of one unit, column 8 with 1.6 and column 0 with
    // 0.4. At a window width of 12000 twips the grid has 9270, u is about 996.7, column 8 gets
    // 1594 and column 0 gets 398.
    const double u = std::max(0.0, (gridWidth - 300) / 9);
    // All columns are first set to width 0, which hides those not named below although they still
    // hold their field values.
    for (int c = 0; c < MSFlexGrid1->cols(); ++c)
        MSFlexGrid1->setColWidth(c, 0);
    for (int c : {1, 2, 3, 4, 7, 10, 12}) {
        if (c < MSFlexGrid1->cols())
            MSFlexGrid1->setColWidth(c, int(u));
    }
    if (MSFlexGrid1->cols() > 8) {
        MSFlexGrid1->setColWidth(8, int(1.6 * u));
        MSFlexGrid1->setColWidth(0, int(0.4 * u));
    }

    // The question pane a little wider than the answer pane.
    const double k = 1.1;
    const double paneTop = kStripTop + kStripHeight + 30;
    const double h = sh - paneTop;
    // Takes off 30 twips at each side and 120 between the frames. At 12000 twips half is 5910, the
    // frames are 6501 and 5319 wide, and the second ends at 11970.
    const double half = (sw - 60 - 120) * 0.5;
    placeTw(Frame1, 30, paneTop, k * half, h);
    placeTw(Frame2, 30 + k * half + 120, paneTop, (2 - k) * half, h);
    placeTw(Picture1, 120, 240, k * half - 240, h - 360);
    placeTw(Picture2, 120, 240, (2 - k) * half - 240, h - 360);
    placePanes();
}

void FormWPT::showEvent(QShowEvent* e)
{
    // A show event also arrives when a minimised window is restored, so following starts only if
    // it is not running. closeEvent ends it; a bank change while hidden is picked up by sameBank
    // in showCentre.
    if (!m_bankFollow.active())
        m_bankFollow.follow(m_bank, [this] { bankChanged(); });
    QWidget::showEvent(e);
}

void FormWPT::closeEvent(QCloseEvent* e)
{
    // Closing only hides: set, selection and panes are there at the next showing.
    m_bankFollow.end();
    // Ignoring the event refuses the close, and the window is hidden in its place.
    e->ignore();
    hide();
}

void FormWPT::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

bool FormWPT::eventFilter(QObject* o, QEvent* e)
{
    // By the time of the release the press has already moved the tree's current item, which
    // TreeView1_MouseUp reads. The event is passed on so the tree still does its own work.
    if (o == TreeView1->viewport() && e->type() == QEvent::MouseButtonRelease) {
        TreeView1_MouseUp(static_cast<QMouseEvent*>(e)->button());
        return false;
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------- tree and grid

bool FormWPT::sameBank()
{
    // True means that grid and tree belong to the open bank. Otherwise both are rebuilt and false
    // tells the caller to drop its action, since the name or rows it was about to use came from
    // the other bank.
    if (GridBank == m_bank.DBPath)
        return true;
    clearGrid();
    clearPanes();
    GridBank = m_bank.DBPath;
    ShowTreeWPT();
    return false;
}

void FormWPT::bankChanged()
{
    // Clears without comparing paths, so it also serves a bank that was closed; in that case the
    // tree simply stays empty.
    clearGrid();
    clearPanes();
    TreeView1->clear();
    GridBank = m_bank.DBPath;
    if (m_bank.DBCn.isOpen())
        ui::ErrorScope::run(proc("ShowTreeWPT"), [&] { ShowTreeWPT(); });
}

void FormWPT::ShowTreeWPT()
{
    TreeView1->clear();
    // The root must remain the first top-level item: the menu and mDelWpt_Click take
    // topLevelItem(0) to mean all sets.
    auto* root = new QTreeWidgetItem(TreeView1, QStringList{kSetsRoot});
    for (const QString& name : SlideSetNames(m_bank.DBCn))
        new QTreeWidgetItem(root, QStringList{name});
    root->setExpanded(true);
    TreeView1->scrollToItem(root);
}

void FormWPT::ReNewXuHao()
{
    for (int i = 1; i < MSFlexGrid1->rows(); ++i)
        MSFlexGrid1->setTextMatrix(i, 0, QString::number(i));
}

void FormWPT::clearGrid()
{
    // Leaves the heading row. With CurRow at 0 XianShiTi returns at once, and a selection of row 1
    // in a grid whose last row is 0 makes moveRows refuse.
    MSFlexGrid1->setRows(1);
    ShownSet.clear();
    CurRow = 0;
    SelTop = SelBottom = 1;
}

void FormWPT::ShowWPT(const QString& name)
{
    // Read before the grid is touched, so a failed query leaves the earlier set on show.
    const QList<SlideRow> rows = SlideSetRows(m_bank.DBCn, name);
    MSFlexGrid1->setRedraw(false);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setRows(int(rows.size()) + 1);
    const QStringList names = fieldNames(m_bank);
    for (int j = 0; j < 28 && j < names.size(); ++j)
        MSFlexGrid1->setTextMatrix(0, j + 1, names.at(j));
    for (int i = 1; i <= rows.size(); ++i) {
        const SlideRow& r = rows.at(i - 1);
        MSFlexGrid1->setTextMatrix(i, 0, QString::number(i));
        if (r.gone) {
            // Its number stays visible; the row is never fetched, saved to or exported.
            MSFlexGrid1->setTextMatrix(i, 1, QString::number(r.id));
            MSFlexGrid1->setTextMatrix(i, 8, kGoneNote);
            // The sign marks a question that is gone: number 57 is stored as -57. XianShiTi turns
            // it back, and the search in saveDoc, which looks for positive numbers, passes over
            // it.
            MSFlexGrid1->setRowData(i, -r.id);
        } else {
            for (int j = 0; j < r.fields.size(); ++j)
                MSFlexGrid1->setTextMatrix(i, j + 1, r.fields.at(j));
            MSFlexGrid1->setRowData(i, r.id);
        }
        MSFlexGrid1->setRowHeight(i, kRowHeight);
    }
    MSFlexGrid1->setRedraw(true);
    ShownSet = name;
    GridBank = m_bank.DBPath;
}

void FormWPT::TreeView1_MouseUp(Qt::MouseButton button)
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    // Copied out of the node, because sameBank may rebuild the tree and delete the node before the
    // name is used.
    CurSetName = node->text(0);
    if (CurSetName.isEmpty())
        return;
    if (button == Qt::LeftButton) {
        ui::ErrorScope::run(proc("TreeView1_MouseUp"), [&] {
            if (sameBank())
                ShowWPT(CurSetName);
        });
    } else if (button == Qt::RightButton) {
        const bool root = node == TreeView1->topLevelItem(0);
        mDelWpt->setText(root ? QStringLiteral("删除所有幻灯片") : QStringLiteral("删除幻灯片"));
        mtc2->popup(QCursor::pos());
    }
}

void FormWPT::MSFlexGrid1_MouseUp()
{
    CurRow = MSFlexGrid1->row();
    SelTop = CurRow;
    SelBottom = MSFlexGrid1->rowSel();
    // Dragging upwards puts the far end above the start: from row 7 to row 4 gives SelTop 4 and
    // SelBottom 7, while CurRow stays 7.
    if (SelTop > SelBottom)
        std::swap(SelTop, SelBottom);
    XianShiTi();
}

// ---------------------------------------------------------------- panes

void FormWPT::setPaneText(office::WordDoc& doc, const QString& text)
{
    if (!doc.isNull())
        doc.setText(text);
}

void FormWPT::clearPanes()
{
    // The record of what is shown is reset before the texts, so even if emptying a document fails,
    // saveDoc refuses to store what is left in it.
    ShownId = 0;
    ShownGone = false;
    PaneRec.id = 0;
    PaneBank.clear();
    for (office::WordDoc* doc : {&DocWPTTi, &DocWPTDa})
        quietly([&] { setPaneText(*doc, QString()); });
}

void FormWPT::XianShiTi()
{
    if (CurRow <= 0 || CurRow >= MSFlexGrid1->rows())
        return;
    if (GridBank != m_bank.DBPath)
        return; // the grid is another bank's: nothing of it is fetched from this one
    const qint64 v = MSFlexGrid1->rowData(CurRow).toLongLong();
    if (v == 0)
        return;
    const bool gone = v < 0;
    const qint64 id = gone ? -v : v;
    // A second click on the question already shown must not fetch it again and overwrite what was
    // typed. The bank is part of the test because two banks can use the same number. After a
    // failed fetch ShownId is 0, so a click tries again.
    if (PaneBank == m_bank.DBPath && id == ShownId && gone == ShownGone)
        return;
    clearPanes();
    showQuestion(id, gone);
}

void FormWPT::showQuestion(qint64 id, bool gone)
{
    // Expects panes already emptied by clearPanes, as both callers do: some paths below write only
    // to the question pane, and an old answer would otherwise remain beside it.
    PaneBank = m_bank.DBPath;
    // What the panes show from here is no edit of the teacher's.
    const auto filled = qScopeGuard([this] { MarkPanesUnedited({hWndTi, hWndDa}); });
    if (gone) {
        ShownId = id;
        ShownGone = true;
        quietly([&] { setPaneText(DocWPTTi, kGoneNote); });
        return;
    }
    // A failure text left from an earlier fetch must not stand for this one.
    PaneRec.msg.clear();
    const bool fetched = GetDocInBox(m_bank, PaneRec, id, QStringLiteral("tmp"));
    if (!fetched || PaneRec.tiFile.isEmpty() || !QFile::exists(PaneRec.tiFile)) {
        // Nothing shown is nothing to save: the pane's text must never become the question.
        PaneRec.id = 0;
        if (!PaneRec.msg.isEmpty())
            quietly([&] { ui::MsgBox(PaneRec.msg); });
        quietly([&] { setPaneText(DocWPTTi, PaneRec.msg.isEmpty() ? kOpenFailed : PaneRec.msg); });
        return;
    }
    ShownId = id;
    // Without documents the question still counts as shown, so ShownId is set before this test.
    if (DocWPTTi.isNull())
        return;
    quietly([&] { DocWPTTi.insertFile(PaneRec.tiFile); });
    // A separate step, so the answer is tried even when the question's file could not be inserted.
    // Answer text is preferred to an answer file; with neither, the pane stays empty.
    quietly([&] {
        if (!PaneRec.daText.isEmpty())
            DocWPTDa.setText(QStringLiteral("答案：") + PaneRec.daText);
        else if (!PaneRec.daFile.isEmpty() && QFile::exists(PaneRec.daFile))
            DocWPTDa.insertFile(PaneRec.daFile);
    });
}

// ---------------------------------------------------------------- commands

bool FormWPT::saveDoc(bool answer)
{
    office::WordDoc& doc = answer ? DocWPTDa : DocWPTTi;
    // Taken once, so that the lookup, the save, the message and the grid update all concern the
    // same question even if ShownId changes meanwhile.
    const qint64 id = ShownId;
    if (id <= 0 || ShownGone || doc.isNull()) {
        ui::MsgBox(kNoQuestionToSave);
        return false;
    }
    if (PaneBank != m_bank.DBPath) {
        ui::MsgBox(kOtherBank);
        return false;
    }
    const QString kind = answer ? QStringLiteral("da") : QStringLiteral("ti");
    bool stored = false;
    ui::ErrorScope::run(answer ? proc("Command1_Click") : proc("Command4_Click"), [&](ui::ErrorScope& s) {
        // The question may have been deleted since it was shown. If the lookup itself fails,
        // nothing is saved either.
        bool exists = false;
        if (!s.step([&] {
                exists = !m_bank.DBCn.scalar(QStringLiteral("select 1 from timu where 库编号=?"), {id}).isNull();
            }))
            return;
        if (!exists) {
            ui::MsgBox(kGoneNote);
            return;
        }
        QString text;
        // An OfficeGone caught inside the step lets that step count as successful, so this flag is
        // what stops the code below from reporting a save.
        bool officeGone = false;
        const bool saved = s.step([&] {
            try {
                SaveDoc(m_bank, doc, id, kind, text, true, PaneRec);
            } catch (const office::OfficeGone&) {
                // Nothing to retry: the office's end says what was lost (HeldEdits).
                officeGone = true;
            }
        });
        if (!saved || officeGone)
            return;
        // Set as soon as the store has succeeded, so a failure in the message or the grid update
        // does not make a completed save return false.
        stored = true;
        // At what the store wrote: what was typed during or after it stays an edit.
        MarkPaneStored(answer ? hWndDa : hWndTi);
        ui::MsgBox(SavedDocMessage(id, kind));
        if (GridBank != m_bank.DBPath)
            return;
        const int col = answer ? 9 : 8;
        // Runs through all rows without stopping at the first match, so a question listed more
        // than once is updated in each place.
        for (int r = 1; r < MSFlexGrid1->rows(); ++r) {
            if (MSFlexGrid1->rowData(r).toLongLong() == id)
                MSFlexGrid1->setTextMatrix(r, col, text);
        }
    });
    return stored;
}

void FormWPT::Command4_Click() { saveDoc(false); }

void FormWPT::Command1_Click() { saveDoc(true); }

void FormWPT::Command3_Click()
{
    if (!m_bank.DBCn.isOpen()) {
        ui::MsgBox(kNoOpenBank);
        return;
    }
    bool same = false;
    // If sameBank throws or has to rebuild, same stays false and no export starts. The rows are
    // taken from the grid, in the order it has now.
    ui::ErrorScope::run(kSetExportProc, [&] { same = sameBank(); });
    if (same)
        ExportSetCommand(m_bank, SetRowsFromGrid(*MSFlexGrid1));
}

void FormWPT::Command7_Click()
{
    // The caption is the record of the state: reading kHideBars means the bars are on, so this
    // click hides them and changes the caption to kShowBars. showPanesAgain relies on the same
    // text.
    const bool show = Command7->text() != kHideBars;
    Command7->setText(show ? kHideBars : kShowBars);
    ui::ErrorScope::run(proc("Command7_Click"), [&](ui::ErrorScope& s) {
        if (m_panes == Panes::Embedded) {
            s.step([&] { SetWordBars(hWndTi, show); });
            s.step([&] { SetWordBars(hWndDa, show); });
        } else if (m_panes == Panes::Hidden) {
            s.step([&] { SetWordBars(DocWPTTi, show); });
            s.step([&] { SetWordBars(DocWPTDa, show); });
        }
    });
}

void FormWPT::moveRows(int offset)
{
    const int last = MSFlexGrid1->rows() - 1;
    if (SelTop < 1 || SelBottom > last || SelTop > SelBottom)
        return;
    const auto edition = [&](int r) { return MSFlexGrid1->textMatrix(r, 2); };
    // A positive offset moves up and a negative one down. A block may not pass a neighbour whose
    // column 2 differs: with the values A, A, B, B, rows 3 to 4 cannot move up, but row 4 alone
    // can.
    if (offset > 0 && (SelTop == 1 || edition(SelTop) != edition(SelTop - 1)))
        return;
    if (offset < 0 && (SelBottom == last || edition(SelBottom) != edition(SelBottom + 1)))
        return;
    ui::ErrorScope::run(offset > 0 ? proc("Command9_Click") : proc("Command10_Click"), [&] {
        MoveMFGData(*MSFlexGrid1, SelTop, SelBottom, offset);
        // The ordinals in column 0 have to be written again after a move to run from 1 downwards.
        ReNewXuHao();
    });
}

void FormWPT::Command9_Click() { moveRows(1); }

void FormWPT::Command10_Click() { moveRows(-1); }

void FormWPT::mDelWpt_Click()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    const bool all = node == TreeView1->topLevelItem(0);
    // Taken before the question is asked and before sameBank can delete the node.
    const QString name = node->text(0);
    const QString ask = all ? kDeleteAllSets : kDeleteSet.arg(name);
    if (ui::MsgBox(ask, ui::Buttons::OkCancel, ui::Icon::Question) != ui::Answer::Ok)
        return;
    ui::ErrorScope::run(proc("mDelWpt_Click"), [&] {
        if (!sameBank())
            return;
        db::Transaction t(m_bank.DBCn);
        if (all)
            DeleteAllSlideSets(m_bank.DBCn);
        else
            DeleteSlideSet(m_bank.DBCn, name);
        // Grid, panes and tree are changed only after the commit, so a failed deletion leaves the
        // display as it was.
        t.commit();
        // Names match without regard to case or outer blanks, so "Set 1 " is taken as deleted
        // along with "set 1". An empty name, meaning no set, does not match even when all sets go.
        const auto deleted = [&](const QString& set) {
            return !set.isEmpty() && (all || set.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0);
        };
        if (deleted(ShownSet)) {
            clearGrid();
            clearPanes();
        }
        // Otherwise the paper would still name a deleted set as the one that receives questions.
        if (deleted(m_paper.CurWPTName))
            m_paper.CurWPTName.clear();
        ShowTreeWPT();
    });
}

} // namespace quor::exchange
