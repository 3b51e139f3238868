/*
 * Shows the papers of a chosen folder in a grid, lets cells be corrected through a text editor and
 * a pick list laid over it, and hands the wanted rows to the import. A mouse release records
 * EditRow and EditCol; Enter or a pick then writes into column EditCol of the selected rows. The
 * editors are put away by moving them far left, and a text editor with a positive x counts as
 * open. Whatever changes or reads the rows as a whole parks them first.
 */
#include "entry/FormLuRuShiJuan.h"
#include "core/bank/MDLWord.h"
#include "core/bank/ProgramState.h"
#include "core/windows/FileChooser.h"
#include "core/windows/FormJDT.h"
#include "core/windows/FormMFGset.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "core/windows/WindowPlacement.h"
#include "entry/FormLuRuShiJuanGrid.h"
#include "entry/LRSJK.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QCursor>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace quor::entry {

namespace {

const QString kForm = QStringLiteral("FormLuRuShiJuan");

QPointer<FormLuRuShiJuan>& currentWindow()
{
    // The QPointer turns null when the window is destroyed, for instance by a parent, so current()
    // does not hand out a dangling pointer.
    static QPointer<FormLuRuShiJuan> w;
    return w;
}

QString widthFile()
{
    return SysPath(QStringLiteral("LRSJK.CFG"));
}

// proc("Form_Load") gives "Private Sub Form_Load/FormLuRuShiJuan", the label handed to the error
// scope.
QString proc(const char* name) { return QStringLiteral("Private Sub ") + QLatin1String(name) + QLatin1Char('/') + kForm; }

// A 16 by 16 tick, drawn once.
QPixmap tickPicture()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    return p;
}

// Only x changes. At 15 twips per pixel -10000 is about -667, which editorShown reads as closed.
void park(QWidget* w) { w->move(ui::twipsToPx(-10000), w->y()); }

} // namespace

FormLuRuShiJuan::FormLuRuShiJuan(OpenBank& bank, QWidget* parent) : QWidget(parent, Qt::Window), m_bank(bank)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("导入试卷"));

    Frame3 = new QGroupBox(QStringLiteral("已选试卷"), this);
    MSFlexGrid1 = new ui::FlexGrid(Frame3);
    TextEdit = new QLineEdit(Frame3);
    List1 = new QListWidget(Frame3);
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    List1->resize(ui::twipsToPx(2000), ui::twipsToPx(2400));
    Command2 = new QPushButton(QStringLiteral("载入试卷"), this);
    Command2->setToolTip(QStringLiteral("打开文件夹并从中获取Word信息（如果答案是单独文档，文件名为[题目文件名]+答案],如"
                                        "\"1.doc\"答案文档名为\"1答案.doc\"）"));
    Command3 = new QPushButton(QStringLiteral("选择导入"), this);
    Command3->setToolTip(QStringLiteral("将选中的试卷Word文件导入题库"));
    Command4 = new QPushButton(QStringLiteral("全部导入"), this);
    Command4->setToolTip(QStringLiteral("将所有试卷Word文件导入题库"));
    Command1 = new QPushButton(QStringLiteral("删除试卷"), this);
    Command1->setToolTip(QStringLiteral("从列表中移除选中文档的信息，不会删除实际的文件"));
    Picture1 = tickPicture();
    MFG = new QMenu(this);
    mfgSet = MFG->addAction(QStringLiteral("设置表格宽度"));

    connect(Command2, &QPushButton::clicked, this, &FormLuRuShiJuan::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &FormLuRuShiJuan::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &FormLuRuShiJuan::Command4_Click);
    connect(Command1, &QPushButton::clicked, this, &FormLuRuShiJuan::Command1_Click);
    connect(mfgSet, &QAction::triggered, this, &FormLuRuShiJuan::mfgSet_Click);
    connect(MSFlexGrid1, &ui::FlexGrid::mouseUp, this, [this](int button, int, int, int) { MSFlexGrid1_MouseUp(button); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseMove, this, &FormLuRuShiJuan::MSFlexGrid1_MouseMove);
    // After a move to another cell or a scroll the text editor would lie over the wrong cell.
    connect(MSFlexGrid1, &ui::FlexGrid::rowColChange, this, [this] { park(TextEdit); });
    connect(MSFlexGrid1, &ui::FlexGrid::scroll, this, [this] { park(TextEdit); });
    connect(List1, &QListWidget::itemClicked, this, &FormLuRuShiJuan::List1_Click);
    connect(List1, &QListWidget::itemActivated, this, &FormLuRuShiJuan::List1_Click);
    connect(TextEdit, &QLineEdit::returnPressed, this, &FormLuRuShiJuan::TextEdit_Return);

    // Form_Load.
    ui::ErrorScope::run(proc("Form_Load"), [&](ui::ErrorScope& s) {
        s.step([&] { SetupPaperGrid(m_bank, *MSFlexGrid1); });
        s.step([&] { parkEditors(); });
        // Comes after SetupPaperGrid, which creates the columns that the saved set is applied to.
        s.step([&] { MFGReadSet(widthFile(), *MSFlexGrid1); });
    });
    resize(ui::twipsToPx(13500), ui::twipsToPx(8400));
    layoutControls();
    parkEditors();
    currentWindow() = this;
}

FormLuRuShiJuan::~FormLuRuShiJuan()
{
    // Clears the entry before the base classes are torn down. A window made later may already have
    // taken the entry, and then it must stay.
    if (currentWindow() == this)
        currentWindow() = nullptr;
}

FormLuRuShiJuan* FormLuRuShiJuan::current() { return currentWindow().data(); }

FormLuRuShiJuan* FormLuRuShiJuan::showNew(OpenBank& bank)
{
    // bank counts only when the window is made here; an existing window keeps the bank it was
    // built with.
    FormLuRuShiJuan* w = current();
    if (!w)
        w = new FormLuRuShiJuan(bank);
    // A window already on screen stays where the user put it and is only raised.
    if (!w->isVisible())
        centreOnMainWindow(w); // opened from the main window's menu
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void FormLuRuShiJuan::layoutControls()
{
    // Sizes never go below zero, however small the window.
    const int margin = 6, button = 30, gap = 6;
    const int w = std::max(0, width() - 2 * margin);
    // The three margins lie above the frame, between frame and buttons, and below the buttons. A
    // height of 560 leaves 560 - 18 - 30 = 512: the frame ends at 518 and the buttons start at
    // 524.
    const int h = std::max(0, height() - 3 * margin - button);
    Frame3->setGeometry(margin, margin, w, h);
    const int top = Frame3->fontMetrics().height() + 4;
    MSFlexGrid1->setGeometry(margin, top, std::max(0, w - 2 * margin), std::max(0, h - top - margin));
    const QList<QPushButton*> buttons{Command2, Command3, Command4, Command1};
    int x = margin;
    for (QPushButton* b : buttons) {
        const int bw = std::max(b->sizeHint().width(), 90);
        b->setGeometry(x, height() - margin - button, bw, button);
        x += bw + gap;
    }
}

void FormLuRuShiJuan::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (isMinimized())
        return;
    layoutControls();
    // Asked first because the call would bring a parked editor back into view.
    if (editorShown())
        ShowTextInMFG(TextEdit, *MSFlexGrid1, EditRow, EditCol);
}

void FormLuRuShiJuan::showEvent(QShowEvent* e)
{
    // Show events can come again without a close in between, as after minimising, and must not
    // subscribe twice. closeEvent ends the subscription, so the next opening makes a new one.
    if (!m_bankFollow.active()) {
        m_bankFollow.follow(m_bank, [this] {
            // A pick list holds the old bank's values, column 0 the numbers of the papers stored there.
            parkEditors();
            for (int r = 1; r < MSFlexGrid1->rows(); ++r)
                MSFlexGrid1->setTextMatrix(r, 0, QString());
        });
    }
    QWidget::showEvent(e);
}

void FormLuRuShiJuan::closeEvent(QCloseEvent* e)
{
    m_bankFollow.end();
    ui::ErrorScope::run(proc("Form_Unload"), [&] { MFGSaveSet(widthFile(), *MSFlexGrid1); });
    parkEditors();
    QWidget::closeEvent(e);
}

void FormLuRuShiJuan::parkEditors()
{
    park(TextEdit);
    park(List1);
    // Makes List1_Click ignore items until a mouse release has filled and placed the list for a
    // cell.
    ListReady = false;
}

bool FormLuRuShiJuan::editorShown() const { return TextEdit->x() > 0; }

void FormLuRuShiJuan::Command2_Click()
{
    FileRequest r;
    r.kind = FileRequest::Folder;
    r.title = QStringLiteral("选择试卷所在的文件夹");
    // Cancelling leaves PaperFolder empty, while the papers listed before stay in the grid.
    PaperFolder = chooseFile(r);
    if (PaperFolder.isEmpty())
        return;
    listF(PaperFolder);
}

void FormLuRuShiJuan::listF(const QString& folder)
{
    parkEditors();
    ui::ErrorScope::run(QStringLiteral("Private Sub listF(folder)/") + kForm, [&] { ListPaperFolder(*MSFlexGrid1, folder); });
}

void FormLuRuShiJuan::Command3_Click() { importRows(true, proc("Command3_Click")); }

void FormLuRuShiJuan::Command4_Click() { importRows(false, proc("Command4_Click")); }

void FormLuRuShiJuan::importRows(bool tickedOnly, const QString& procName)
{
    parkEditors();
    if (!m_bank.DBCn.isOpen()) {
        ui::MsgBox(kNoOpenBank);
        return;
    }
    const bool ready = ui::ErrorScope::run(procName, [&] {
        // The hidden work document is kept between runs and made anew only when it is found
        // closed.
        if (IsWordClosed(DocLRSJ)) {
            StartWord();
            DocLRSJ = office::WordDoc::createHidden();
        }
    });
    // Without its work document no paper can be read: the box said why.
    if (!ready || IsWordClosed(DocLRSJ))
        return;
    PaperRun run;
    {
        // The inner block destroys the progress window before the end message opens.
        FormJDT jdt;
        jdt.show();
        jdt.refresh();
        run = ImportPaperRows(m_bank, *MSFlexGrid1, PaperRows(*MSFlexGrid1, tickedOnly), DocLRSJ, &jdt);
    }
    ui::MsgBox(PaperRunMessage(run));
}

void FormLuRuShiJuan::Command1_Click()
{
    // Rows below the removed ones move up, so an open editor would end up over another paper.
    parkEditors();
    RemoveSelectedPapers(*MSFlexGrid1);
}

void FormLuRuShiJuan::MSFlexGrid1_MouseUp(int button)
{
    ui::FlexGrid& g = *MSFlexGrid1;
    if (button == 2) {
        MFG->popup(QCursor::pos());
        return;
    }
    EditRow = g.mouseRow();
    EditCol = g.mouseCol();
    // Clicks on the header, on column 0 or outside the cells open nothing. EditRow and EditCol are
    // already overwritten by then, which is why TextEdit_Return tests them again.
    if (EditRow <= 0 || EditCol <= 0 || EditRow >= g.rows() || EditCol >= g.cols())
        return;
    ui::ErrorScope::run(proc("MSFlexGrid1_MouseUp"), [&] {
        // The last column is the tick column, 31. On a row without a paper the click falls through
        // to the text editor, but Enter there writes nothing because IsEditableColumn(31) is
        // false.
        if (IsListed(g, EditRow) && EditCol == g.cols() - 1) {
            SetMFGPic(g, EditRow, Picture1);
            return;
        }
        // Opens for columns that cannot be written too, such as 7 or 29; the decision falls in
        // TextEdit_Return.
        ShowTextInMFG(TextEdit, g, EditRow, EditCol);
        if (HasPickList(EditCol)) {
            ShowList();
            ShowListInMFG(this, List1, g, EditRow, EditCol, 2000);
            ListReady = true;
        }
    });
}

void FormLuRuShiJuan::ShowList()
{
    ListReady = false;
    List1->clear();
    // The query runs to its end before an item is added, so a failure, such as a bank without the
    // lookup table, is reported and leaves the list empty.
    ui::ErrorScope::run(QStringLiteral("Public Sub ShowList()/") + kForm,
                        [&] { List1->addItems(PaperPickList(m_bank, *MSFlexGrid1, EditRow, EditCol)); });
}

void FormLuRuShiJuan::MSFlexGrid1_MouseMove()
{
    const ui::FlexGrid& g = *MSFlexGrid1;
    const int r = g.mouseRow(), c = g.mouseCol();
    if (r >= 0 && r < g.rows() && c >= 0 && c < g.cols())
        MSFlexGrid1->setToolTipText(g.textMatrix(r, c));
}

void FormLuRuShiJuan::List1_Click(QListWidgetItem* item)
{
    // One choice can raise both itemClicked and itemActivated. The first call clears ListReady
    // through parkEditors, so the second writes nothing.
    if (!ListReady || !item)
        return;
    const QString value = item->text();
    parkEditors();
    // The value goes to the whole selection: with rows 3 to 6 selected, one pick fills four
    // papers.
    WriteOverRows(*MSFlexGrid1, EditCol, value);
}

void FormLuRuShiJuan::TextEdit_Return()
{
    // A wrongly read year or region is corrected by typing; the stored files' texts are not typed.
    if (IsEditableColumn(EditCol) && EditRow >= 1 && EditRow < MSFlexGrid1->rows())
        WriteOverRows(*MSFlexGrid1, EditCol, TextEdit->text());
    parkEditors();
}

void FormLuRuShiJuan::mfgSet_Click()
{
    FormMFGset dlg(this);
    dlg.SetMFGLieKuan(*MSFlexGrid1);
    dlg.MyReadSet(widthFile(), *MSFlexGrid1);
    dlg.exec();
    // The result of exec is not looked at: whatever the file holds after the dialog is applied to
    // the grid.
    ui::ErrorScope::run(proc("mfgSet_Click"), [&] { MFGReadSet(widthFile(), *MSFlexGrid1); });
}

} // namespace quor::entry
