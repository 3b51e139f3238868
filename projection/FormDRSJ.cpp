/*
 * Runs the import of a Word paper into the document open in the editor. ShowImportPaper settles
 * the editor's question, minimises the editor and shows the one import window beside its own
 * import document. Opening a file leads straight to the analysis, which fills the shared list
 * entry::TiMuFX and the result grid; mKsLr_Click then writes chapter, section and knowledge point
 * into the records and stores them. The ImportHost callbacks are the only way back to the editor's
 * document and list, and closing the window restores the editor.
 */
#include "projection/FormDRSJ.h"
#include "core/windows/FormJDT.h"
#include "entry/import/AnswerCommands.h"
#include "entry/import/FormTS.h"
#include "entry/import/ImportAnalysis.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"
#include "projection/ModuleWord.h"
#include "projection/TianJiaTiMu.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace quor::show {

namespace {

const QString kForm = QStringLiteral("FormDRSJ");

// The QPointer turns null by itself when the window is deleted, so current() does not return a
// dead window.
QPointer<FormDRSJ>& currentWindow()
{
    static QPointer<FormDRSJ> w;
    return w;
}

int px(int twips) { return ui::twipsToPx(twips); }

} // namespace

FormDRSJ::FormDRSJ(ImportHost host, QWidget* editor)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), m_host(std::move(host)), m_editor(editor)
{
    setObjectName(kForm);
    // The window has no parent to delete it: closing it frees it, and its destructor then disposes
    // of the import document.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("导入试卷"));

    menuBar = new QMenuBar(this);
    mOpen = menuBar->addAction(QStringLiteral("打开文档"));
    mFX = menuBar->addAction(QStringLiteral("分析文档"));
    mKsLr = menuBar->addAction(QStringLiteral("加入试卷"));
    mZH = menuBar->addMenu(QStringLiteral("答案转换成单行"));
    // The pane is fetched through a lambda when a command runs, because the import document does
    // not exist yet while the menu is built.
    entry::addAnswerCommands(mZH, [this]() -> office::DocPane& { return pane(); }, kForm,
                      {zBiaoGeShangXia, zBiaoGeZuoYou, z15ABBCD, zHunhe, zKongGe});
    mTishi = menuBar->addAction(QStringLiteral("分析结束信息"));

    const int top = menuBar->sizeHint().height();
    entry::addNumberFormatRow(this, top, Label7, CheckAB, CheckKuoHao);

    Frame1 = new QGroupBox(QStringLiteral("题目基本信息"), this);
    Frame1->setGeometry(px(60), top + px(390), px(6480), px(1140));
    auto label = [&](const QString& text, int x, int y) {
        auto* l = new QLabel(text, Frame1);
        l->setGeometry(px(x), px(y), px(600), px(300));
    };
    label(QStringLiteral("章"), 120, 300);
    ComboZ = new QComboBox(Frame1);
    ComboZ->setEditable(true);
    ComboZ->setGeometry(px(480), px(270), px(2700), px(330));
    label(QStringLiteral("节"), 3300, 300);
    ComboJ = new QComboBox(Frame1);
    ComboJ->setEditable(true);
    ComboJ->setGeometry(px(3660), px(270), px(2700), px(330));
    label(QStringLiteral("知识点"), 120, 720);
    TextZSD = new QLineEdit(Frame1);
    TextZSD->setGeometry(px(840), px(690), px(5520), px(330));

    entry::addResultFrame(this, top, 1620, Frame3, MSFlexGrid1);
    setFixedSize(px(6615), top + px(5730));

    connect(mOpen, &QAction::triggered, this, &FormDRSJ::mOpen_Click);
    connect(mFX, &QAction::triggered, this, &FormDRSJ::mFX_Click);
    connect(mKsLr, &QAction::triggered, this, &FormDRSJ::mKsLr_Click);
    connect(mTishi, &QAction::triggered, this, &FormDRSJ::mTishi_Click);
    connect(MSFlexGrid1, &ui::FlexGrid::mouseUp, this, [this] { MSFlexGrid1_MouseUp(); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseMove, this, [this] { MSFlexGrid1_MouseMove(); });

    // Form_Load: the program's office is checked, not started anew; the import document is new each time.
    ui::ErrorScope::run(QStringLiteral("Private Sub Form_Load/") + kForm, [&](ui::ErrorScope& s) {
        CheckWord();
        m_docWindow = new entry::ImportDocWindow;
        s.step([&] { m_docWindow->showForImport(); });
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: on an area from 0 with width
        // 1920 it gives 1919, and a window 500 wide lands at x 1420, flush with the edge.
        move(screen.right() + 1 - frameGeometry().width(),
             screen.top() + (screen.height() - frameGeometry().height()) / 2);
        entry::setupResultGrid(*MSFlexGrid1, MSFlexGrid1->width() * 15);
    });
    // An error in CheckWord can leave the pointer null. The rest of the class uses it without a
    // test, so a window is made here in any case.
    if (!m_docWindow)
        m_docWindow = new entry::ImportDocWindow;
    // Closing the document closes this window too, whose close brings the editor back.
    m_docWindow->keepAbove(this);
    // A list of an earlier window names paragraphs of a document this window does not show.
    entry::TiMuFX().clear();
    currentWindow() = this;
}

FormDRSJ::~FormDRSJ()
{
    // The next window makes its own import document: this one goes with its window.
    if (m_docWindow) {
        // Hidden at once, but deleted only when control is back in the event loop, so events still
        // under way for it can finish.
        m_docWindow->hide();
        m_docWindow->deleteLater();
    }
}

FormDRSJ* FormDRSJ::current() { return currentWindow().data(); }

void FormDRSJ::closeEvent(QCloseEvent* e)
{
    QWidget::closeEvent(e);
    bringEditorBack();
}

// Undoes the minimising done by ShowImportPaper; without an editor there is nothing to bring back.
void FormDRSJ::bringEditorBack()
{
    if (!m_editor)
        return;
    m_editor->showNormal();
    m_editor->raise();
    m_editor->activateWindow();
}

void FormDRSJ::mOpen_Click()
{
    // A file that does not open leaves the pane as it was: the analysis never runs on the old content as
    // if it were the new file.
    if (m_docWindow->openChosenFile().isEmpty())
        return;
    raise();
    mFX_Click();
}

// done is set only from the result of analyseImport, so an error on the way there leaves it false.
bool FormDRSJ::mFX_Click()
{
    bool done = false;
    ui::ErrorScope::run(QStringLiteral("Private Sub mFX_Click/") + kForm, [&] {
        split::SplitOptions o;
        o.checkAB = CheckAB->isChecked();
        o.variant = split::SplitVariant::Show;
        m_docWindow->document(); // a new one when the old one no longer answers
        done = entry::analyseImport(pane(), entry::TiMuFX(), *MSFlexGrid1, this, o);
    });
    return done;
}

// Fills the records, settles the editor's question, stores, then lets the editor refresh. Each
// early return leaves the list in memory, so the command can be run again.
void FormDRSJ::mKsLr_Click()
{
    split::TiMuFX& list = entry::TiMuFX();
    // The three inputs overwrite these fields in every record, empty inputs included, so one
    // import shares one chapter, section and knowledge point.
    for (split::SplitItem& r : list.items()) {
        r[2] = ComboZ->currentText();
        r[3] = ComboJ->currentText();
        r[9] = TextZSD->text();
    }
    // The editor's current question is settled before its list changes.
    if (m_host.askSaveCurrent && !m_host.askSaveCurrent())
        return;
    // Asked for only after the current question is settled, and checked for being open, since the
    // editor may have no document at this point.
    qvty::Document* doc = m_host.document ? m_host.document() : nullptr;
    if (m_editor) {
        m_editor->show();
        m_editor->activateWindow();
    }
    if (!doc || !doc->isOpen())
        return;
    TianJiaResult result;
    // Stays false when an error ends the scope before the last statement; the test further down
    // then keeps afterImport from running on a result that was never completed.
    bool stored = false;
    ui::ErrorScope::run(QStringLiteral("Public Sub TianJiaTiMu/Form1ZhiZuoShiJuan"), [&] {
        FormJDT jdt;
        jdt.show();
        jdt.refresh();
        result = TianJiaTiMu(list, pane().document(), *doc, &jdt);
        stored = result.refused.isEmpty();
    });
    // A refusal comes back as text and not as an error, so it is shown here and the editor is not
    // told of an import.
    if (!result.refused.isEmpty()) {
        ui::MsgBox(result.refused);
        return;
    }
    if (!stored)
        return;
    if (m_host.afterImport)
        m_host.afterImport(result.lastId);
    // Reported after the editor has refreshed: the questions are stored, and the text only tells
    // what could not be copied with them.
    if (const QString text = entry::notCopiedText(result.notCopied); !text.isEmpty())
        ui::MsgBox(text);
}

void FormDRSJ::mTishi_Click() { entry::FormTS::instance().showAbove(this); }

void FormDRSJ::MSFlexGrid1_MouseMove() { entry::updateGridTooltip(*MSFlexGrid1); }

void FormDRSJ::MSFlexGrid1_MouseUp()
{
    // The cell is read before anything else, since a message box below lets the mouse move on to
    // another one.
    const int row = MSFlexGrid1->mouseRow(), col = MSFlexGrid1->mouseCol();
    ui::ErrorScope::run(QStringLiteral("Private Sub MSFlexGrid1_MouseUp/") + kForm, [&] {
        // Row 0 is the header, and the grid may have more rows than the analysis has items, so the
        // list's own count sets the limit.
        if (row < 1 || row > entry::TiMuFX().TiMuFXCount())
            return;
        // A click in column 5 first shows the text of column 3, then goes on to the item in the
        // document like a click elsewhere.
        if (col == 5)
            ui::MsgBox(MSFlexGrid1->textMatrix(row, 3));
        const QString refused = entry::showItem(pane(), entry::TiMuFX(), row, col);
        if (!refused.isEmpty()) {
            ui::MsgBox(refused);
            return;
        }
        // The document is activated so the item can be seen, then this small window is raised
        // above it again.
        m_docWindow->activate();
        raise();
    });
}

// Opens the import window or reuses the one already open. A refused save question stops it before
// the editor is minimised.
void ShowImportPaper(QWidget* editor, const ImportHost& host)
{
    if (host.askSaveCurrent && !host.askSaveCurrent())
        return;
    ui::ErrorScope::run(QStringLiteral("Private Sub mfDaoRuShiJuan_Click/Form1ZhiZuoShiJuan"), [&](ui::ErrorScope& s) {
        if (editor)
            s.step([&] { editor->showMinimized(); });
        FormDRSJ* w = FormDRSJ::current();
        // An open window keeps its document and its list of found questions; only the callbacks
        // are replaced.
        if (w)
            w->setHost(host);
        else
            w = new FormDRSJ(host, editor);
        w->show();
        s.step([&] { w->docWindow().activate(); });
        w->raise();
        w->activateWindow();
    });
}

} // namespace quor::show
