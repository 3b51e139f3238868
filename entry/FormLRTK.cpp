#include "entry/FormLRTK.h"
#include "core/bank/MDLWord.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/links/EntryLinks.h"
#include "core/links/MainListLinks.h"
#include "core/windows/BankBoxes.h"
#include "core/windows/FormMFGset.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "core/windows/WindowPlacement.h"
#include "entry/FormDRSJ.h"
#include "entry/FormLRTKGrid.h"
#include "entry/FormLRTKLayout.h"
#include "entry/import/ImportAnalysis.h"
#include "platform/office/HeldEdits.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QPointer>
#include <QScopeGuard>

#include <utility>

namespace quor::entry {

namespace {

const QString kForm = QStringLiteral("FormLRTK");
const QString kCaption = QStringLiteral("录入题目");
const QString kHideBars = QStringLiteral("隐藏菜单");
const QString kShowBars = QStringLiteral("显示菜单");
constexpr int kGridHeight = 4755;
constexpr int kPicture3Top = 4785;
constexpr int kPicture3Height = 435;
constexpr int kParkedLeft = -1000000; // twips: editors wait far off the window

QPointer<FormLRTK>& theWindow()
{
    static QPointer<FormLRTK> w;
    return w;
}

int px(int twips) { return ui::twipsToPx(twips); }

QString proc(const char* name) { return QStringLiteral("Private Sub ") + QLatin1String(name) + QLatin1Char('/') + kForm; }

} // namespace

FormLRTK& FormLRTK::instance(OpenBank& bank)
{
    if (!theWindow())
        theWindow() = new FormLRTK(bank);
    return *theWindow();
}

FormLRTK* FormLRTK::existing() { return theWindow().data(); }

void FormLRTK::showWindow(OpenBank& bank)
{
    FormLRTK& w = instance(bank);
    writeLRTKHeader(*w.MSFlexGrid1, bank.FieldNames);
    // At each opening: from the main window's menu, or from the import document, which gives way to it.
    if (!w.isVisible())
        centreOnMainWindow(&w);
    w.showNormal();
    w.raise();
    w.activateWindow();
    // Made once the window is shown: the panes are made once it is on screen (DocPane); made anew when
    // their office went away while the window was closed.
    if (w.hwndLRTi && w.hwndLRDa && w.hwndLRTi->hasDocument() && w.hwndLRDa->hasDocument())
        return;
    ui::ErrorScope::run(proc("Form_Load"), [&](ui::ErrorScope& s) { s.step([&] { w.ensurePanes(); }); });
    // The new empty panes show the row the grid marks.
    w.m_st.shown = PaneMark::of(w.m_st.panes, w.CurTiMuRow);
}

FormLRTK::FormLRTK(OpenBank& bank, QWidget* parent) : QWidget(parent, Qt::Window), m_bank(bank)
{
    setObjectName(kForm);
    setWindowTitle(kCaption);

    MSFlexGrid1 = new ui::FlexGrid(this);
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    MSFlexGrid1->setFont(font);
    Picture3 = new QWidget(this);
    auto button = [&](const QString& caption, int index) {
        auto* b = new QPushButton(caption, Picture3);
        b->setGeometry(px(30 + index * (1200 + 15)), px(30), px(1200), px(350));
        return b;
    };
    Command4 = button(QStringLiteral("全部入库"), 0);
    Command2 = button(QStringLiteral("下一个"), 1);
    Command1 = button(QStringLiteral("录入题库"), 2);
    Command7 = button(QStringLiteral("录入新题"), 3);
    Command3 = button(kHideBars, 4);
    Frame1 = new QGroupBox(QStringLiteral("题目"), this);
    Picture1 = new QWidget(Frame1);
    Frame2 = new QGroupBox(QStringLiteral("答案"), this);
    Picture2 = new QWidget(Frame2);
    List1 = new QListWidget(this);
    List1->resize(px(2000), px(2400));
    Text1 = new QLineEdit(this);
    park(List1);
    park(Text1);
    mt = new QMenu(QStringLiteral("mt"), this);
    mSetWideth = mt->addAction(QStringLiteral("设置表格宽度"));
    resize(px(13500), px(9300));

    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(mSetWideth, &QAction::triggered, this, [this] { mSetWideth_Click(); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseDown, this, [this] { MSFlexGrid1_MouseDown(); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseUp, this, [this](int b) { MSFlexGrid1_MouseUp(b); });
    connect(MSFlexGrid1, &ui::FlexGrid::scroll, this, [this] { MSFlexGrid1_Scroll(); });
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { List1_Click(i); });
    Text1->installEventFilter(this);

    m_st.grid = MSFlexGrid1;
    m_st.markRow = [this](int row) {
        CurTiMuRow = row;
        SetMFGPic(row);
    };
    m_st.progress = [this](int i, int n) {
        setWindowTitle(QStringLiteral("录入题目  录入进度，共 %1 题，当前为第 %2 题").arg(n).arg(i));
    };
    Form_Load();
    office::OfficeApp::instance().onEnded(this, [this] { officeEnded(); });
    new office::HeldEdits(this, [this] { return officeEndSaid(); });
}

void FormLRTK::Form_Load()
{
    ui::ErrorScope::run(proc("Form_Load"), [&](ui::ErrorScope& s) {
        // The panes wait for the window's show (showWindow), unless a row needs them before.
        s.step([&] {
            setupLRTKGrid(*MSFlexGrid1, m_bank.FieldNames, MSFlexGrid1->font().pointSizeF());
            MFGReadSet(cfgPath(), *MSFlexGrid1);
        });
        // ShowInfo: a clean grid under its header, rows sized, the layout applied.
        s.step([&] {
            MSFlexGrid1->clear();
            writeLRTKHeader(*MSFlexGrid1, m_bank.FieldNames);
            ShowGrid(*MSFlexGrid1);
            Form_Resize();
        });
        CurTiMuRow = 1;
        MarkRow = 0;
        SetMFGPic(CurTiMuRow);
        SingleEntry = 0;
        // The empty row is the one the panes show: what is typed into them belongs to it.
        m_st.shown = PaneMark::of(m_st.panes, CurTiMuRow);
    });
}

void FormLRTK::ensurePanes()
{
    const auto makePane = [](office::DocPane*& pane, QWidget* pic) {
        if (pane && pane->hasDocument())
            return;
        StartWord();
        office::WordDoc doc = office::WordDoc::createHidden();
        MakeDocInPic(doc, pane, pic);
        if (!pane)
            return;
        pane->setBars(true);
        pane->setZoom(100);
        pane->setPageBoundaries(false);
        pane->setOverhang(QMargins());
    };
    makePane(hwndLRTi, Picture1);
    makePane(hwndLRDa, Picture2);
    m_st.panes.ti = hwndLRTi ? hwndLRTi->document() : office::WordDoc();
    m_st.panes.da = hwndLRDa ? hwndLRDa->document() : office::WordDoc();
    if (Command3->text() == kShowBars) {
        SetWordBars(hwndLRTi, false);
        SetWordBars(hwndLRDa, false);
    }
    Form_Resize();
}

void FormLRTK::officeEnded()
{
    if (m_inBatch) {
        m_endInBatch = true;
        return;
    }
    // Told already by the batch it stopped, which made the panes anew.
    if (std::exchange(m_endTold, false) && panesAlive())
        return;
    if (isVisible())
        showAfterOfficeEnd();
}

bool FormLRTK::panesAlive() const
{
    return hwndLRTi && hwndLRTi->hasDocument() && hwndLRDa && hwndLRDa->hasDocument();
}

QString FormLRTK::officeEndSaid() const
{
    // The batch says it; a hidden window holds one empty row: nothing was lost.
    if (m_inBatch || (m_endTold && panesAlive()) || !isVisible())
        return {};
    // The import document went with the office as well: its rows not stored need it analysed again.
    return officeEndText();
}

QString FormLRTK::officeEndText() const
{
    // Only what was edited is said to be lost; the import document, when there is one, is told of as
    // well, since its rows not stored need it analysed again.
    const bool panes = m_st.shown.editedAtEnd(m_st.panes);
    if (m_st.source.doc.isNull())
        return panes ? kEntryOfficeGone : QString();
    const ImportDocWindow* paper = paperWindow();
    const bool paperEdited = paper && paper->pane().edited();
    const QString lost = panes && paperEdited ? kPanesAndPaperLost
        : panes                               ? kPanesLost
        : paperEdited                         ? kPaperLost
                                              : QString();
    return office::kOfficeGoneText + QStringLiteral("，") + lost
        + (paper && paper->reopensAtEnd() ? kPaperReopenedTail : kPaperClosedTail);
}

ImportDocWindow* FormLRTK::paperWindow() const
{
    // The window that handed the rows over, or, once it closed, an import window opened on their paper since.
    FormDRSJ* import = FormDRSJ::current();
    for (ImportDocWindow* w : {m_importWindow.data(), import ? &import->docWindow() : nullptr}) {
        if (w && w->isVisible() && showsPaper(w->paper()))
            return w;
    }
    return nullptr;
}

void FormLRTK::showAfterOfficeEnd()
{
    ui::ErrorScope::run(proc("Form_Load"), [&] { ensurePanes(); });
    // A row cut from the import document has nothing to show until it is analysed again.
    if (GetMFGTiHao(*MSFlexGrid1, CurTiMuRow) != 0 || !rowHasSource(*MSFlexGrid1, CurTiMuRow))
        meShowDoc(CurTiMuRow);
    else
        m_st.shown = PaneMark::of(m_st.panes, CurTiMuRow);
}

QString FormLRTK::cfgPath() const
{
    return SysPath(QStringLiteral("LRTK.CFG"));
}

void FormLRTK::park(QWidget* w) { w->move(px(kParkedLeft), w->y()); }

bool FormLRTK::panesEdited() const { return m_st.shown.row > 0 && m_st.shown.edited(m_st.panes); }

bool FormLRTK::showsPaper(quint64 paper) const
{
    return paper != 0 && !m_st.source.doc.isNull() && m_st.paper == paper;
}

bool FormLRTK::NotLROK() const { return entry::NotLROK(*MSFlexGrid1, m_st.shown.row, panesEdited()); }

void FormLRTK::SetMFGPic(int row) { entry::SetMFGPic(*MSFlexGrid1, MarkRow, row); }

void FormLRTK::meShowDoc(int row)
{
    ensurePanes();
    if (!entry::meShowDoc(m_bank, m_st.panes, *MSFlexGrid1, row, m_st.source, m_st.fetch))
        return;
    noteCut(m_st, row);
    showPanesAtStart();
    m_st.shown = PaneMark::of(m_st.panes, row);
}

void FormLRTK::showPanesAtStart()
{
    // Each pane opens at its beginning, margin included, wherever the view stood for the row before.
    for (office::DocPane* pane : {hwndLRTi, hwndLRDa}) {
        try {
            if (pane)
                pane->showStart();
        } catch (const std::exception&) {
            // Only where the view stands depends on it.
        }
    }
}

void FormLRTK::ShowTMXX(const office::WordDoc& importDoc, quint64 paper)
{
    ui::ErrorScope::run(QStringLiteral("Public Sub ShowTMXX/") + kForm, [&](ui::ErrorScope& s) {
        writeLRTKHeader(*MSFlexGrid1, m_bank.FieldNames); // the bank open now names the columns
        park(List1);
        park(Text1);
        // The rows keep the stamp of this analysis, whatever analysis runs later; the questions stored
        // from the rows before stay known, so that they are not stored again.
        s.step([&] { takeAnalysis(m_st, importDoc, TiMuFX(), paper); });
        // The rows the marker named are gone.
        MarkRow = 0;
        CurTiMuRow = 1;
        SetMFGPic(CurTiMuRow);
        m_st.shown = PaneMark{};
        meShowDoc(CurTiMuRow);
    });
}

void FormLRTK::ShowTMXX(ImportDocWindow& from)
{
    m_importWindow = &from;
    ShowTMXX(from.pane().document(), from.paper());
}

void FormLRTK::resetRows()
{
    park(List1);
    park(Text1);
    // Questions stored from the rows stay known: 录入题目 from the same analysis takes them again.
    keepStoredRows(m_st);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setRows(2);
    ShowGrid(*MSFlexGrid1);
    MarkRow = 0;
    CurTiMuRow = 1;
    SetMFGPic(CurTiMuRow);
    ui::ErrorScope::run(proc("Form_QueryUnload"), [&] {
        ensurePanes();
        clearPanes(m_st.panes);
    });
    showPanesAtStart();
    m_st.shown = PaneMark::of(m_st.panes, CurTiMuRow);
}

bool FormLRTK::Form_QueryUnload()
{
    if (NotLROK()
        && ui::MsgBox(kNotStoredQuestion, ui::Buttons::OkCancel, ui::Icon::None, kNotStoredTitle) != ui::Answer::Ok)
        return false;
    hide();
    m_bankFollow.end();
    resetRows();
    return true;
}

void FormLRTK::bankChanged()
{
    close();
    park(List1); // a pick list of the old bank's values
    park(Text1);
    m_st.earlier.clear();
    for (int r = 1; r < MSFlexGrid1->rows(); ++r) {
        const QString cell = MSFlexGrid1->textMatrix(r, 0);
        if (GetMFGTiHao(*MSFlexGrid1, r) != 0)
            MSFlexGrid1->setTextMatrix(r, 0, cell.startsWith(kMarker) ? kMarker : QString());
    }
}

void FormLRTK::showEvent(QShowEvent* e)
{
    if (!m_bankFollow.active())
        m_bankFollow.follow(m_bank, [this] { bankChanged(); });
    QWidget::showEvent(e);
}

void FormLRTK::closeEvent(QCloseEvent* e)
{
    // The window is never unloaded: closing hides it.
    e->ignore();
    if (Form_QueryUnload())
        if (const auto& back = entryLinks().RestoreMainWindow)
            back();
}

void FormLRTK::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void FormLRTK::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && !isMinimized())
        Form_Resize();
}

void FormLRTK::Form_Resize()
{
    if (isMinimized())
        return;
    const LRTKLayout l = layoutLRTK(ui::pxToTwips(width()), ui::pxToTwips(height()), kGridHeight, kPicture3Top,
                                    kPicture3Height);
    const auto place = [](QWidget* w, const QRect& t) {
        w->setGeometry(px(t.x()), px(t.y()), px(t.width()), px(t.height()));
    };
    place(MSFlexGrid1, l.grid);
    place(Picture3, l.picture3);
    place(Frame1, l.frame1);
    place(Frame2, l.frame2);
    place(Picture1, l.picture1);
    place(Picture2, l.picture2);
    if (hwndLRTi)
        hwndLRTi->setGeometry(paneRectPx(l.picture1));
    if (hwndLRDa)
        hwndLRDa->setGeometry(paneRectPx(l.picture2));
}

void FormLRTK::Command2_Click()
{
    ui::ErrorScope::run(proc("Command2_Click"), [&] {
        if (CurTiMuRow >= MSFlexGrid1->rows() - 1)
            return;
        ++CurTiMuRow;
        SetMFGPic(CurTiMuRow);
        meShowDoc(CurTiMuRow);
    });
}

void FormLRTK::Command1_Click()
{
    if (!m_bank.DBCn.isOpen()) {
        ui::MsgBox(kNoOpenBank);
        return;
    }
    SingleEntry = 1;
    // The store marked the panes at what it wrote.
    if (LuRuTiMu(m_bank, m_st, CurTiMuRow, true))
        TellQuestionsChanged();
    SingleEntry = 0;
}

void FormLRTK::Command4_Click()
{
    if (!m_bank.DBCn.isOpen()) {
        ui::MsgBox(kNoOpenBank);
        return;
    }
    ensurePanes();
    // Rows of an earlier analysis are refused; a later one of their paper may replace them: of their own
    // document, or of the paper its window opened again from its file after their office ended.
    office::WordDoc now = m_st.source.doc;
    if (ImportDocWindow* paper = paperWindow(); paper && paper->pane().hasDocument())
        now = paper->pane().document();
    const bool reopened =
        !now.isNull() && !m_st.source.doc.isNull() && now.documentId() != m_st.source.doc.documentId();
    if (laterAnalysisOf(m_st, TiMuFX(), now)
        && ui::MsgBox(reopened ? kRetakeReopenedQuestion : kRetakeQuestion, ui::Buttons::YesNo, ui::Icon::Question,
                      kNotStoredTitle)
            == ui::Answer::Yes)
        ShowTMXX(now, m_st.paper);
    // The office's end is told once, by the batch's end message; an end heard meanwhile waits for it.
    m_inBatch = true;
    m_endInBatch = false;
    auto inBatch = qScopeGuard([this] { m_inBatch = false; });
    BatchResult r = storeAllRows(m_bank, m_st, TiMuFX());
    if (r.stored > 0)
        TellQuestionsChanged();
    setWindowTitle(kCaption);
    if (!r.officeEnded && !m_endInBatch) {
        showPanesAtStart(); // the last row stored left them where its text ended
        // An end heard under the message is told after it, not over it.
        ui::MsgBox(batchEndText(r));
        m_inBatch = false;
        if (m_endInBatch)
            officeEnded();
        return;
    }
    // One end, one sentence, above the rows not stored.
    QString text;
    if (r.officeEnded) {
        r.stop = officeEndText();
        text = batchEndText(r);
    } else {
        text = officeEndText() + QLatin1Char('\n') + batchEndText(r);
    }
    showAfterOfficeEnd();
    m_inBatch = false;
    // The end's own tale, when it comes, finds it told.
    m_endTold = !m_endInBatch;
    ui::MsgBox(text);
}

void FormLRTK::Command7_Click()
{
    ui::ErrorScope::run(proc("Command7_Click"), [&](ui::ErrorScope& s) {
        MSFlexGrid1->setRows(MSFlexGrid1->rows() + 1);
        CurTiMuRow = MSFlexGrid1->rows() - 1;
        SetMFGPic(CurTiMuRow);
        meShowDoc(CurTiMuRow);
        s.step([&] {
            ensurePanes();
            clearPanes(m_st.panes);
            m_st.shown = PaneMark::of(m_st.panes, CurTiMuRow);
        });
        showPanesAtStart();
        ShowGrid(*MSFlexGrid1);
    });
}

void FormLRTK::Command3_Click()
{
    const bool hide = Command3->text() == kHideBars;
    Command3->setText(hide ? kShowBars : kHideBars);
    SetWordBars(hwndLRTi, !hide);
    SetWordBars(hwndLRDa, !hide);
}

void FormLRTK::mSetWideth_Click()
{
    ui::ErrorScope::run(QStringLiteral("Private Sub mSetWideth_Click/") + kForm, [&] {
        FormMFGset dlg(this);
        dlg.SetMFGLieKuan(*MSFlexGrid1);
        dlg.MyReadSet(cfgPath(), *MSFlexGrid1);
        dlg.exec();
        MFGReadSet(cfgPath(), *MSFlexGrid1);
    });
}

} // namespace quor::entry
