/*
 * Shows the bank's chapters as a tree and its attribute lists on tabs, and applies chapter edits
 * straight to the bank. Each tree node carries its level and raw value; NodePath turns a node into
 * a path from the root, which editNode gives to FormZJWHTC and ShanChu to the deletion, while
 * SelNodeTxt finds the node of a path again. Deletions ask first, count the questions in use, ask
 * about the questions, then write inside an ErrorScope.
 */
#include "maintenance/FormZJWH.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/MdlTree.h"
#include "core/windows/CommonDialog.h"
#include "maintenance/FormZJWHTC.h"
#include "maintenance/ListSavePlan.h"
#include "maintenance/QuestionRemoval.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quor {

using ui::Answer;
using ui::Buttons;
using ui::ErrorScope;
using ui::Icon;

// The widgets are built and connected first and Form_Load comes last, because it fills the tree
// and the lists that the build steps create.
FormZJWH::FormZJWH(OpenBank& bank, QWidget* parent) : QDialog(parent), FileDialog(ShowFileDialog), m_bank(bank)
{
    setObjectName(QStringLiteral("FormZJWH"));
    setWindowTitle(QStringLiteral("题库设置"));
    resize(640, 560);
    auto* layout = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    layout->addWidget(SSTab1);
    buildChapterTab();
    buildListTabs();
    auto* listButtons = new QHBoxLayout;
    CommandSave = new QPushButton(QStringLiteral("保存"), this);
    CommandUP = new QPushButton(QStringLiteral("↑上移"), this);
    CommandDown = new QPushButton(QStringLiteral("↓下移"), this);
    CommandAdd = new QPushButton(QStringLiteral("添加"), this);
    CommandDel = new QPushButton(QStringLiteral("删除"), this);
    for (QPushButton* b : {CommandSave, CommandUP, CommandDown, CommandAdd, CommandDel})
        listButtons->addWidget(b);
    layout->addLayout(listButtons);
    connect(CommandSave, &QPushButton::clicked, this, &FormZJWH::CommandSave_Click);
    connect(CommandUP, &QPushButton::clicked, this, &FormZJWH::CommandUP_Click);
    connect(CommandDown, &QPushButton::clicked, this, &FormZJWH::CommandDown_Click);
    connect(CommandAdd, &QPushButton::clicked, this, &FormZJWH::CommandAdd_Click);
    connect(CommandDel, &QPushButton::clicked, this, &FormZJWH::CommandDel_Click);
    // Connected only after the tabs and the buttons exist: adding the first tab to a QTabWidget
    // already emits currentChanged, which would otherwise reach the handler during construction.
    connect(SSTab1, &QTabWidget::currentChanged, this, &FormZJWH::SSTab1_Click);
    Form_Load();
}

FormZJWH::~FormZJWH() = default;

void FormZJWH::buildChapterTab()
{
    auto* page = new QWidget(SSTab1);
    auto* layout = new QVBoxLayout(page);
    Label3 = new QLabel(QStringLiteral("这里的操作将直接应用到数据库，无法撤销，建议操作前备份数据库(*.TDB)\n"
                                       "1.删除章节后,题库中对应的题目可以保留\n"
                                       "2.章名和节名前最好加上两位的数字序号，方便按章节排序"),
                        page);
    layout->addWidget(Label3);
    TreeView1 = new QTreeWidget(page);
    TreeView1->setHeaderHidden(true);
    // Without this policy the tree would not emit customContextMenuRequested, and the menu below
    // would not open.
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(TreeView1);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("添加"), page);
    Command3 = new QPushButton(QStringLiteral("修改"), page);
    Command2 = new QPushButton(QStringLiteral("删除"), page);
    Command8 = new QPushButton(QStringLiteral("全部删除"), page);
    Command7 = new QPushButton(QStringLiteral("导出章节"), page);
    Command5 = new QPushButton(QStringLiteral("批量修改"), page);
    Command6 = new QPushButton(QStringLiteral("批量添加"), page);
    for (QPushButton* b : {Command1, Command3, Command2, Command8, Command7, Command5, Command6})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    SSTab1->addTab(page, QStringLiteral("章节"));

    // The menu actions share their slots with the buttons, so both routes work on the tree's
    // current item.
    Mtc = new QMenu(this);
    mAdd = Mtc->addAction(QStringLiteral("添加"));
    mEdit = Mtc->addAction(QStringLiteral("修改"));
    Mtc->addSeparator();
    mDelete = Mtc->addAction(QStringLiteral("删除"));

    connect(Command1, &QPushButton::clicked, this, &FormZJWH::TianJia);
    connect(mAdd, &QAction::triggered, this, &FormZJWH::TianJia);
    connect(Command3, &QPushButton::clicked, this, &FormZJWH::XiuGai);
    connect(mEdit, &QAction::triggered, this, &FormZJWH::XiuGai);
    // The lambda drops the item and column of the signal; the double click has already made that
    // item current, which is where editNode looks.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { XiuGai(); });
    connect(Command2, &QPushButton::clicked, this, &FormZJWH::ShanChu);
    connect(mDelete, &QAction::triggered, this, &FormZJWH::ShanChu);
    connect(Command8, &QPushButton::clicked, this, &FormZJWH::Command8_Click);
    connect(Command5, &QPushButton::clicked, this, &FormZJWH::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &FormZJWH::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &FormZJWH::Command7_Click);
    // The position arrives in the viewport's coordinates, not those of the tree widget, so it is
    // the viewport that maps it to the screen.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { Mtc->popup(TreeView1->viewport()->mapToGlobal(p)); });
}

void FormZJWH::Form_Load()
{
    QString picture;
    LoadBjPic(picture, this);
    // The six table names are in place before the second loop calls ShowSZ for the same indexes, 0
    // to 5.
    for (int k = 0; k < 6; ++k)
        SZTable[k] = AttributeListTables().at(k);
    ShowTreeZJ();
    for (int k = 0; k < 6; ++k)
        ShowSZ(k);
    // Called by hand because the tabs were added before the signal was connected, so no change of
    // tab has run it yet.
    SSTab1_Click();
}

// Rebuilds the whole tree from the bank. Clearing happens outside the ErrorScope, so a failed read
// leaves an empty tree rather than outdated nodes. Item pointers held from before the call are no
// longer valid.
void FormZJWH::ShowTreeZJ()
{
    TreeView1->clear();
    ErrorScope::run(QStringLiteral("Public Sub ShowTreeZJ") + kUnit, [&] {
        const QList<ChapterBranch> tree = ChapterTree(m_bank);
        // The text is for display only. The value is stored beside it unchanged, because a Null
        // and an empty text look alike on screen but are different chapters to NodePath and
        // SelNodeTxt. Levels 0 and 1 are bold, level 2 is plain.
        auto node = [](QTreeWidgetItem* item, const QVariant& value, int level) {
            item->setText(0, value.toString());
            item->setData(0, LevelRole, level);
            item->setData(0, ValueRole, value);
            if (level < 2) {
                QFont f = item->font(0);
                f.setBold(true);
                item->setFont(0, f);
            }
        };
        for (const ChapterBranch& e : tree) {
            // Giving the parent to the constructor appends the item there, so the nodes keep the
            // order of ChapterTree.
            auto* edition = new QTreeWidgetItem(TreeView1);
            node(edition, e.value, 0);
            for (const ChapterBranch& c : e.children) {
                auto* chapter = new QTreeWidgetItem(edition);
                node(chapter, c.value, 1);
                for (const ChapterBranch& s : c.children)
                    node(new QTreeWidgetItem(chapter), s.value, 2);
            }
        }
    });
    TreeView1->expandAll();
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->scrollToItem(TreeView1->topLevelItem(0));
}

ChapterPath FormZJWH::NodePath(const QTreeWidgetItem* node)
{
    ChapterPath path;
    // Climbs from the node to its root and puts each value in front, so a level 2 node gives three
    // values, ordered level 0, 1, 2. A null node gives an empty path.
    for (const QTreeWidgetItem* n = node; n; n = n->parent())
        path.prepend(n->data(0, ValueRole));
    return path;
}

// Makes the node of the path current. When no node matches, the current item stays as it was.
void FormZJWH::SelNodeTxt(const ChapterPath& path)
{
    // Paths match only at equal length, so a chapter is not taken for one of its sections. Null is
    // compared apart from the text: a Null and an empty value both convert to an empty string, yet
    // they do not match here.
    auto same = [](const ChapterPath& a, const ChapterPath& b) {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            if (a[i].isNull() != b[i].isNull() || a[i].toString() != b[i].toString())
                return false;
        }
        return true;
    };
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        if (same(NodePath(*it), path)) {
            TreeView1->setCurrentItem(*it);
            return;
        }
    }
}

// Mode 1 adds and any other value edits, as far as the captions go; the mode itself goes on to the
// dialog. With no current item nothing happens.
void FormZJWH::editNode(int mode)
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    // The stored level, 0 to 2, is the index into the level names.
    const int level = node->data(0, LevelRole).toInt();
    const QString levelName = ChapterLevelNames().at(level);
    const ChapterPath path = NodePath(node);
    // The path is taken beforehand and node is not used after this, so the tree may be rebuilt
    // while the dialog is open.
    FormZJWHTC dialog(m_bank, this, mode, path);
    dialog.setWindowTitle((mode == 1 ? QStringLiteral("添加 - ") : QStringLiteral("修改 - ")) + levelName);
    dialog.Label1_0->setText((mode == 1 ? QStringLiteral("添加：") : QStringLiteral("修改：")) + ChapterPathText(path));
    dialog.exec();
}

void FormZJWH::TianJia()
{
    editNode(1);
}

void FormZJWH::XiuGai()
{
    editNode(2);
}

// Two questions with different meanings: Cancel on the first stops everything, Cancel on the
// second still deletes the chapter node but keeps its questions.
void FormZJWH::ShanChu()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    const QString levelName = ChapterLevelNames().at(node->data(0, LevelRole).toInt());
    const ChapterPath path = NodePath(node);
    if (ui::MsgBox(QStringLiteral("确实要删除 ") + levelName + QStringLiteral("：") + ChapterPathText(path)
                       + QStringLiteral("\n\n此操作会同时删除题库中对应的题目"),
                   Buttons::OkCancel, Icon::None, QStringLiteral("删除 - ") + levelName)
        != Answer::Ok)
        return;
    // Counted before the second question so that its text can warn of questions in use. If the
    // count fails, nothing is deleted.
    qint64 used = 0;
    if (!ErrorScope::run(QStringLiteral("Private Sub ShanChu") + kUnit,
                         [&] { used = QuestionsInUse(m_bank, ChapterCondition(path)); }))
        return;
    QString text = QStringLiteral("是否同时删除题库中对应的题目");
    if (used > 0)
        text += QLatin1Char('\n') + InUseLine(used);
    const bool questions =
        ui::MsgBox(text, Buttons::OkCancel, Icon::None, QStringLiteral("删除题目-") + levelName) == Answer::Ok;
    bool done = false;
    // done takes the result of the step, so it stays false unless the deletion is reported as
    // carried out.
    ErrorScope::run(QStringLiteral("Private Sub ShanChu") + kUnit,
                    [&](ErrorScope& s) { done = s.step([&] { DeleteChapterNode(m_bank, path, questions); }); });
    // Deleting the item also removes its children and takes it out of the tree, so the other nodes
    // keep their expansion without a reload.
    if (done)
        delete node;
}

void FormZJWH::Command8_Click()
{
    if (ui::MsgBox(QStringLiteral("确实要删除全部章节？"), Buttons::OkCancel, Icon::None, QStringLiteral("覆盖提示"))
        != Answer::Ok)
        return;
    qint64 used = 0;
    // The constant condition 1 holds for every row, where ShanChu passes the condition of one
    // path.
    if (!ErrorScope::run(QStringLiteral("Private Sub Command8_Click") + kUnit,
                         [&] { used = QuestionsInUse(m_bank, db::Query(QStringLiteral("1"))); }))
        return;
    QString text = QStringLiteral("是否同时删除题库中的题目");
    if (used > 0)
        text += QLatin1Char('\n') + InUseLine(used);
    // As in ShanChu, Cancel here keeps the questions while the chapters are still deleted.
    const bool questions = ui::MsgBox(text, Buttons::OkCancel, Icon::None, QStringLiteral("删除题目")) == Answer::Ok;
    ErrorScope::run(QStringLiteral("Private Sub Command8_Click") + kUnit,
                    [&](ErrorScope& s) { s.step([&] { DeleteAllChapters(m_bank, questions); }); });
    // Runs whether or not the deletion succeeded, so the tree shows what the bank now holds.
    ShowTreeZJ();
}

} // namespace quor
