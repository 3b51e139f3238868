/*
 * Scans the open bank for near-equal questions and either deletes the surplus ones in one go or
 * walks through them page by page in the main window's grid. Command1_Click fills Dup; ShowCT then
 * works on a slice of Dup.list. m_shownFirst and m_shownIds describe the page on screen, while
 * PageFirst already points at the next one, so a page's delete has to come before the next page is
 * filled. The main window can refill the same grid, so its text is compared with m_shownIds before
 * marks are read or toggled by a click.
 */
#include "maintenance/frmJCCT.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/MdlTiMu.h"
#include "core/links/MaintenanceLinks.h"
#include "maintenance/QuestionRemoval.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quor {

// Nothing is scanned here: Command2 stays disabled until Command1_Click has run a listing. The
// window deletes itself on close, so a caller must not keep a plain pointer to it.
frmJCCT::frmJCCT(OpenBank& bank, QWidget* parent) : QWidget(parent, Qt::Window), m_bank(bank)
{
    setWindowTitle(QStringLiteral("检测重题"));
    setAttribute(Qt::WA_DeleteOnClose);
    Label2 = new QLabel(QStringLiteral("相似度值"), this);
    Combo1 = new QComboBox(this);
    Combo1->setEditable(true);
    Label3 = new QLabel(QStringLiteral("% 以上判断为重题"), this);
    Label1 = new QLabel(QStringLiteral("重题处理"), this);
    Option1 = new QRadioButton(QStringLiteral("直接删除所有重题"), this);
    Option2 = new QRadioButton(QStringLiteral("确认后再删除所有重题"), this);
    Command1 = new QPushButton(QStringLiteral("检测重题"), this);
    Command2 = new QPushButton(QStringLiteral("删除重题"), this);
    Label5 = new QLabel(QStringLiteral("检测时间的长短与题目的数量有关，请耐心等待。"), this);
    Label4 = new QLabel(QStringLiteral("由于很多的模拟题都会采用高（中）考题，如果删除重题，有的试卷就不完整了，而做试题研究时要保持试卷的完整性，"
                                       "两者不可兼得，请用户谨慎使用，建议使用前先备份数据库。"),
                        this);
    for (QLabel* l : {Label4, Label5})
        l->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(Label2);
    top->addWidget(Combo1);
    top->addWidget(Label3);
    top->addStretch();
    auto* options = new QVBoxLayout;
    options->addWidget(Label1);
    options->addWidget(Option1);
    options->addWidget(Option2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(options);
    all->addWidget(Label5);
    all->addWidget(Label4);
    all->addLayout(buttons);
    resize(480, 300);

    QString none;
    LoadBjPic(none, this);
    // Offers 60, 70, 80, 90 and 100; index 2 presets 80. The box is editable, so Command1_Click
    // has to check the text before using it.
    for (int v = 60; v <= 100; v += 10)
        Combo1->addItem(QString::number(v));
    Combo1->setCurrentIndex(2);
    Option2->setChecked(true);
    Command2->setEnabled(false);
    PageFirst = 1;
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    m_bankFollow.follow(bank, [this] { close(); });
}

// Asks the link anew on each call and gives nullptr when no link is set, so callers test the
// result first.
ui::FlexGrid* frmJCCT::grid() const
{
    const auto& h = maintenanceLinks().mainGrid;
    return h ? h() : nullptr;
}

// Does nothing without the link. Each true is paired with a false around code that moves the
// grid's current cell or refills the grid.
void frmJCCT::setBusy(bool on) const
{
    if (maintenanceLinks().setJCCTBusy)
        maintenanceLinks().setJCCTBusy(on);
}

// The picture is read through the grid's current cell, so row and column are saved and put back.
// SetMFGPic, by contrast, leaves its cell current.
bool frmJCCT::hasMark(ui::FlexGrid* g, int row, int col) const
{
    const int r0 = g->row(), c0 = g->col();
    g->setRow(row);
    g->setCol(col);
    const bool marked = !g->cellPicture().isNull();
    g->setRow(r0);
    g->setCol(c0);
    return marked;
}

// Compares the row count first, then the trimmed text of column 0 with each id. Three ids need
// four grid rows because of the header. An empty id list gives false, so an unfilled grid is not
// taken for a page.
bool frmJCCT::pageOnScreen(ui::FlexGrid* g) const
{
    bool same = !m_shownIds.empty() && g->rows() == int(m_shownIds.size()) + 1;
    for (size_t i = 0; same && i < m_shownIds.size(); ++i)
        same = g->textMatrix(int(i) + 1, 0).trimmed() == QString::number(m_shownIds[i]);
    return same;
}

void frmJCCT::Command1_Click()
{
    const double threshold = DupThreshold(Combo1->currentText());
    if (threshold < 0) {
        ui::MsgBox(QStringLiteral("请设置正确的相似度值！"));
        return;
    }
    // A scan that throws does not reach the assignment, so Dup, PageFirst and m_shownIds still
    // describe the earlier page together.
    bool scanned = ui::ErrorScope::run(QStringLiteral("Private Sub Command1_Click()") + kUnit,
                                       [&] { Dup = ScanDuplicates(m_bank.DBCn, threshold); });
    if (!scanned)
        return;
    // The old ids belong to the list just replaced; clearing them keeps ShowCT and MainGridClick
    // from pairing them with new rows.
    PageFirst = 1;
    m_shownIds.clear();
    if (Option1->isChecked()) {
        QList<qint64> ids;
        for (const DupListRow& r : Dup.list) {
            if (r.role == -1)
                ids << r.id;
        }
        qint64 inUse = 0;
        int deleted = 0;
        // One condition serves both the count and the delete, so the question speaks of the same
        // set that is deleted. With no ids both are skipped and the message reports 0.
        const db::Query which = QuestionIdsCondition(ids);
        if (!ids.isEmpty() && !ui::ErrorScope::run(QStringLiteral("Private Sub Command1_Click()") + kUnit, [&] {
                inUse = QuestionsInUse(m_bank, which);
            }))
            return;
        if (!ids.isEmpty()) {
            QString text = QStringLiteral("共检测到重题 %1 道，确实要直接删除吗？删除后不可恢复！").arg(ids.size());
            if (inUse > 0)
                text += QLatin1Char('\n') + InUseLine(inUse);
            if (ui::MsgBox(text, ui::Buttons::OkCancel, ui::Icon::Question) != ui::Answer::Ok)
                return;
            if (!ui::ErrorScope::run(QStringLiteral("Private Sub Command1_Click()") + kUnit,
                                     [&] { deleted = DeleteQuestionSet(m_bank, which); }))
                return;
        }
        ui::MsgBox(QStringLiteral("共删除重题 %1 道。").arg(deleted));
        return;
    }
    // m_shownIds is empty here, so this fills the first page without deleting.
    ShowCT(false);
    Command2->setEnabled(true);
}

void frmJCCT::Command2_Click()
{
    ShowCT(true);
}

// Deletes first, fills second and moves the page state on last. A failed delete returns with that
// state untouched, so the next click tries the same page again.
void frmJCCT::ShowCT(bool del)
{
    ui::FlexGrid* g = grid();
    if (!g)
        return;
    const int count = int(Dup.list.size());
    if (del && !m_shownIds.empty()) {
        if (!pageOnScreen(g)) {
            PageFirst = m_shownFirst; // refilled meanwhile: nothing deleted, the page again
        } else {
            QList<qint64> ids;
            setBusy(true);
            // Entry i is grid row i + 1 and list index m_shownFirst - 1 + i. Both the scan's role
            // and the present mark are required, so neither a kept question nor a row clicked off
            // is collected.
            for (size_t i = 0; i < m_shownIds.size(); ++i) {
                const DupListRow& r = Dup.list[size_t(m_shownFirst - 1) + i];
                if (r.role == -1 && hasMark(g, int(i) + 1, 0))
                    ids << m_shownIds[i];
            }
            setBusy(false);
            // With no marks left nothing is deleted and the listing still moves on.
            if (!ui::ErrorScope::run(QStringLiteral("Private Sub ShowCT(del As Boolean)") + kUnit,
                                     [&] {
                                         if (!ids.isEmpty())
                                             DeleteQuestionSet(m_bank, QuestionIdsCondition(ids));
                                     }))
                return;
        }
    }
    // If DupPageRows were 50, a list of 120 would give pages 1-50, 51-100 and 101-120; PageFirst
    // is then 151, which is past the count and ends the listing.
    PageLast = std::min(PageFirst + DupPageRows - 1, count);
    if (PageFirst > count) {
        m_shownIds.clear();
        ui::MsgBox(QStringLiteral("重题删除完毕！"));
        Command2->setEnabled(false);
        return;
    }
    const DupListRow* page = Dup.list.data() + (PageFirst - 1);
    const size_t pageRows = size_t(PageLast - PageFirst + 1);
    std::vector<DupFields> fields;
    if (!ui::ErrorScope::run(QStringLiteral("Private Sub ShowCT(del As Boolean)") + kUnit,
                             [&] { fields = DupPageFields(m_bank.DBCn, page, pageRows); }))
        return;
    // Connected once per grid: a second connection would toggle twice for one click and leave the
    // mark as it was.
    if (m_clickGrid != g) {
        m_clickGrid = g;
        connect(g, &ui::FlexGrid::click, this, [this] { MainGridClick(); });
    }
    setBusy(true);
    g->setRedraw(false);
    // Cutting the grid to its header first drops the old rows and their marks. SetMFGPic toggles,
    // so a leftover picture would be removed instead of set. The new count is the page plus the
    // header: list rows 101 to 120 need 21.
    g->setRows(1);
    g->setRows(PageLast - PageFirst + 2);
    const int h0 = g->rowHeight(0);
    const int cols = std::min(g->cols(), 29);
    m_shownIds.clear();
    for (size_t i = 0; i < pageRows; ++i) {
        const int r = int(i) + 1;
        if (page[i].role == -1)
            SetMFGPic(r, 0);
        for (int c = 0; c < cols; ++c)
            g->setTextMatrix(r, c, fields[i][size_t(c)]);
        m_shownIds.push_back(page[i].id);
    }
    g->setRedraw(true);
    // The loop also covers the header, whose saved height is put back afterwards.
    for (int r = 0; r < g->rows(); ++r)
        g->setRowHeight(r, 900);
    g->setRowHeight(0, h0);
    setBusy(false);
    Label5->setText(DupPageStatus(PageFirst, PageLast, count, Dup.marked));
    // Must be taken before PageFirst moves on, or the next delete would look up the wrong list
    // rows.
    m_shownFirst = PageFirst;
    PageFirst += DupPageRows;
}

// The picture itself is the mark; no separate flag is kept. Without a markPixmap link a null
// pixmap is set, so the row counts as unmarked and a page delete passes over it.
void frmJCCT::SetMFGPic(int row, int col)
{
    ui::FlexGrid* g = grid();
    if (!g)
        return;
    g->setRow(row);
    g->setCol(col);
    if (g->cellPicture().isNull()) {
        const QPixmap mark = maintenanceLinks().markPixmap ? maintenanceLinks().markPixmap() : QPixmap();
        g->setCellPicture(mark);
        g->setText(g->text());
    } else {
        g->setCellPicture(QPixmap());
        g->setText(g->text().trimmed());
    }
}

void frmJCCT::MainGridClick()
{
    ui::FlexGrid* g = grid();
    if (!g || g->mouseCol() != 0 || !pageOnScreen(g))
        return;
    const int r = g->mouseRow();
    // The bounds are tested before the list is indexed. With m_shownFirst 101, a click on grid row
    // 3 looks at index 102. Rows with another role cannot gain a mark this way.
    if (r < 1 || r > int(m_shownIds.size()) || Dup.list[size_t(m_shownFirst - 1 + r - 1)].role != -1)
        return;
    SetMFGPic(r, 0);
}

// The subscription ends first, so a bank change no longer calls close() on a window that is
// already closing.
void frmJCCT::closeEvent(QCloseEvent* e)
{
    m_bankFollow.end();
    if (ui::FlexGrid* g = grid()) {
        setBusy(true);
        const int r0 = g->row(), c0 = g->col();
        g->setCol(0);
        // Clears column 0 of each data row without asking pageOnScreen, so pictures also go when
        // the grid's text has changed since.
        for (int r = 1; r < g->rows(); ++r) {
            g->setRow(r);
            g->setCellPicture(QPixmap());
        }
        g->setRow(std::min(r0, g->rows() - 1));
        g->setCol(c0);
        setBusy(false);
    }
    e->accept();
}

} // namespace quor
