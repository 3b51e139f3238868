/*
 * Imports a Word paper: opens it in a separate document window, analyses it into the shared
 * question list that TiMuFX() returns, and passes that list to the entry window or builds a paper
 * and its answers from it. The constructor creates the document window, then ties its closing to
 * the entry window. Opening a file goes straight on to analysis, and building a paper analyses
 * again, so mFX_Click is the step both share. Entry and grid clicks work on the list already
 * there.
 */
#include "entry/FormDRSJ.h"
#include "core/links/EntryLinks.h"
#include "core/windows/FormJDT.h"
#include "core/windows/WindowPlacement.h"
#include "entry/FormDRSJ_SZ_GG_XX.h"
#include "entry/FormLRTK.h"
#include "entry/ShiJuanFromImport.h"
#include "entry/import/AnswerCommands.h"
#include "entry/import/FormTS.h"
#include "entry/import/ImportAnalysis.h"
#include "platform/office/MadeDocs.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace quor::entry {

namespace {

const QString kForm = QStringLiteral("FormDRSJ");
const QString kEmptyList = QStringLiteral("没有分析出题目，请先打开并分析文档！");

// The QPointer turns null by itself when the window is deleted, which WA_DeleteOnClose does on
// every close, so showNew can tell a closed window from one that is merely minimised.
QPointer<FormDRSJ>& currentWindow()
{
    static QPointer<FormDRSJ> w;
    return w;
}

int px(int twips) { return ui::twipsToPx(twips); }

} // namespace

FormDRSJ::FormDRSJ(OpenBank& bank, QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_bank(bank)
{
    setObjectName(kForm);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("导入试卷"));

    menuBar = new QMenuBar(this);
    mOpen = menuBar->addAction(QStringLiteral("打开文档"));
    mFX = menuBar->addAction(QStringLiteral("分析文档"));
    mSZXX = menuBar->addAction(QStringLiteral("设置信息"));
    mKsLr = menuBar->addAction(QStringLiteral("录入题目"));
    mZH = menuBar->addMenu(QStringLiteral("答案转换"));
    addAnswerCommands(mZH, [this]() -> office::DocPane& { return pane(); }, kForm,
                      {zBiaoGeShangXia, zBiaoGeZuoYou, z15ABBCD, zHunhe, zKongGe});
    mTishi = menuBar->addAction(QStringLiteral("分析结果"));
    makeShiJuan = menuBar->addAction(QStringLiteral("生成试卷"));

    // The menu bar sits in no layout, so its height is worked out by hand: the rows below start at
    // top, and the fixed window height adds it too.
    const int top = menuBar->sizeHint().height();
    addNumberFormatRow(this, top, Label7, CheckAB, CheckKuoHao);
    addResultFrame(this, top, 360, Frame3, MSFlexGrid1);
    setFixedSize(px(6615), top + px(4470));

    connect(mOpen, &QAction::triggered, this, &FormDRSJ::mOpen_Click);
    connect(mFX, &QAction::triggered, this, &FormDRSJ::mFX_Click);
    connect(mKsLr, &QAction::triggered, this, &FormDRSJ::mKsLr_Click);
    connect(mTishi, &QAction::triggered, this, &FormDRSJ::mTishi_Click);
    connect(makeShiJuan, &QAction::triggered, this, &FormDRSJ::makeShiJuan_Click);
    connect(mSZXX, &QAction::triggered, this, [this] {
        FormDRSJ_SZ_GG_XX dlg(m_bank, this);
        dlg.exec();
    });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseUp, this, [this] { MSFlexGrid1_MouseUp(); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseMove, this, [this] { MSFlexGrid1_MouseMove(); });

    // Form_Load.
    ui::ErrorScope::run(QStringLiteral("Private Sub Form_Load/") + kForm, [&](ui::ErrorScope& s) {
        m_docWindow = new ImportDocWindow;
        s.step([&] { m_docWindow->showForImport(); });
        setupResultGrid(*MSFlexGrid1, MSFlexGrid1->width() * 15);
        // QRect::bottom() is one less than top plus height, hence the + 1 below. With an area from
        // 0 to 1039 and a frame 300 high, y becomes 1040 - 300 = 740, and the frame ends on the
        // last available row.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        move(screen.left() + (screen.width() - frameGeometry().width()) / 2,
             screen.bottom() + 1 - frameGeometry().height());
    });
    // An error inside the scope above can come before the pointer is assigned, and everything
    // below dereferences it.
    if (!m_docWindow)
        m_docWindow = new ImportDocWindow;
    // Closing the document closes this window too, whose close brings the main window back.
    m_docWindow->keepAbove(this);
    // 录入题目 on rows of this paper works on it: it closes with the paper (asking about rows not
    // stored), and at the office's end its one sentence says what the paper lost too.
    const auto entryOnPaper = [doc = m_docWindow] {
        // Gives the entry window only while it is visible and showing this very paper, otherwise
        // null. The lambda captures the document window and not this, because the document window
        // outlives this one and may still call it.
        FormLRTK* entry = FormLRTK::existing();
        return entry && entry->isVisible() && entry->showsPaper(doc->paper()) ? entry : nullptr;
    };
    // True lets the document close. With no entry window on the paper there is nothing to ask;
    // otherwise the answer is that of its own unload question.
    m_docWindow->setCloseCheck([entryOnPaper] {
        FormLRTK* entry = entryOnPaper();
        return !entry || entry->Form_QueryUnload();
    });
    m_docWindow->setToldElsewhere([entryOnPaper] { return entryOnPaper() != nullptr; });
    currentWindow() = this;
}

FormDRSJ::~FormDRSJ()
{
    // The import document stays open with its window, as Word kept it; its window goes with the program.
    if (m_docWindow)
        m_docWindow->hide();
}

FormDRSJ* FormDRSJ::current() { return currentWindow().data(); }

FormDRSJ* FormDRSJ::showNew(OpenBank& bank)
{
    FormDRSJ* w = current();
    if (!w)
        w = new FormDRSJ(bank);
    // It may have minimised itself for the entry window.
    bringBack(w);
    return w;
}

// With WA_DeleteOnClose the object is deleted only after this handler has returned. The link back
// to the main window is optional, so it is tested before the call.
void FormDRSJ::closeEvent(QCloseEvent* e)
{
    QWidget::closeEvent(e);
    if (const auto& back = entryLinks().RestoreMainWindow)
        back();
}

void FormDRSJ::mOpen_Click()
{
    // An empty path means no file was opened: the title and the list found earlier stay as they
    // were.
    const QString path = m_docWindow->openChosenFile();
    if (path.isEmpty())
        return;
    // Set before mFX_Click, which passes it to the analysis. Only the last suffix goes: "a.b.docx"
    // gives "a.b". makeShiJuan_Click names its documents with it too.
    ImportFileTitle = QFileInfo(path).completeBaseName();
    raise();
    mFX_Click();
}

bool FormDRSJ::mFX_Click()
{
    // Becomes true only through the result of analyseImport, so an error on the way there leaves
    // it false and makeShiJuan_Click stops.
    bool done = false;
    ui::ErrorScope::run(QStringLiteral("Private Sub mFX_Click/") + kForm, [&] {
        split::SplitOptions o;
        o.checkAB = CheckAB->isChecked();
        o.fileTitle = ImportFileTitle;
        m_docWindow->document(); // a new one when the old one no longer answers
        done = analyseImport(pane(), TiMuFX(), *MSFlexGrid1, this, o);
    });
    return done;
}

void FormDRSJ::mKsLr_Click()
{
    if (TiMuFX().isEmpty()) {
        ui::MsgBox(kEmptyList);
        return;
    }
    ui::ErrorScope::run(QStringLiteral("Private Sub mKsLr_Click/") + kForm, [&] {
        // Rows the entry window has not stored would be replaced.
        if (FormLRTK* lrtk = FormLRTK::existing(); lrtk && lrtk->NotLROK()
            && ui::MsgBox(kNotStoredQuestion, ui::Buttons::OkCancel, ui::Icon::None, kNotStoredTitle) != ui::Answer::Ok)
            return;
        // Comes after the question about unstored rows, so that refusing leaves this window as it
        // is. showNew restores it from the minimised state.
        showMinimized();
        // Shown first, so that its panes are made on screen.
        FormLRTK::showWindow(m_bank);
        FormLRTK::instance(m_bank).ShowTMXX(*m_docWindow);
    });
}

void FormDRSJ::mTishi_Click() { FormTS::instance().showAbove(this); }

void FormDRSJ::MSFlexGrid1_MouseMove() { updateGridTooltip(*MSFlexGrid1); }

void FormDRSJ::MSFlexGrid1_MouseUp()
{
    const int row = MSFlexGrid1->mouseRow(), col = MSFlexGrid1->mouseCol();
    ui::ErrorScope::run(QStringLiteral("Private Sub MSFlexGrid1_MouseUp/") + kForm, [&] {
        // A returned text is the reason the item could not be shown; an empty one means there is
        // nothing to report.
        const QString refused = showItem(pane(), TiMuFX(), row, col);
        if (!refused.isEmpty()) {
            ui::MsgBox(refused);
            return;
        }
        // Grid rows count from 1. With 12 items, a click on row 0 or row 13 does not bring the
        // document to the front.
        if (row >= 1 && row <= TiMuFX().TiMuFXCount())
            m_docWindow->activate();
    });
}

void FormDRSJ::makeShiJuan_Click()
{
    if (!mFX_Click())
        return; // a stopped analysis builds nothing
    const split::TiMuFX& list = TiMuFX();
    if (list.isEmpty()) {
        ui::MsgBox(kEmptyList);
        return;
    }
    const office::WordDoc source = pane().document();
    // The list refers to the document it was analysed from, so it is compared with the document's
    // present state before anything is built from it.
    if (const QString refused = list.sourceCheck(sourceNow(source)); !refused.isEmpty()) {
        ui::MsgBox(refused);
        return;
    }
    ShiJuanDocs docs;
    {
        // The block ends the progress window's life before any message or new document appears.
        // refresh() comes before the build starts, which then runs in this same call.
        FormJDT jdt;
        jdt.show();
        jdt.refresh();
        docs = buildShiJuan(source, list, &jdt);
    }
    // Either document may be null, hence the tests before showing. The members replace those of
    // the previous run.
    DocSJTi = docs.paper;
    DocSJDa = docs.answers;
    ui::ErrorScope::run(QStringLiteral("Private Sub makeShiJuan_Click/") + kForm, [&](ui::ErrorScope& s) {
        s.step([&] { nameShiJuan(docs, ImportFileTitle); });
        // Answers first and behind, without the keyboard: keys typed meanwhile stay in the pane, then go to
        // the paper in front.
        if (!DocSJDa.isNull())
            s.step([&] { DocSJDa.show(false); });
        if (!DocSJTi.isNull())
            s.step([&] { DocSJTi.show(); });
    });
    office::madeOnScreen(DocSJTi, kShiJuanWhat);
    office::madeOnScreen(DocSJDa, kShiJuanDaWhat);
    if (const QString text = notCopiedText(docs.notCopied); !text.isEmpty())
        ui::MsgBox(text);
}

} // namespace quor::entry
