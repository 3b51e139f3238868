/*
 * Shows the paper in hand as a tree, with a node for each big question and its questions beneath,
 * in one shared window. ShowSJXX rebuilds the whole tree from the OpenPaper; clicks write the
 * current big question back into it, so other users of that paper see the choice. Deleting runs
 * from the right-click menu: the click stores the question's array position, mDel_Click removes
 * that question through the bank, reloads the paper and builds the tree again. Node tags are
 * positions in the loaded array, so a tree must be rebuilt whenever that array changes.
 */
#include "assembly/FormSJXX.h"

#include "assembly/PaperStructure.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/windows/BankBoxes.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quor {

using ui::ErrorScope;

namespace {

const QString kUnit = QStringLiteral("/FormSJXX");
FormSJXX* g_instance = nullptr;

// The tag is a position in SDZJPaper on a question's node, a big question's number on a top node,
// or kOtherQuestionsTag on the node for the rest; callers must look at the node's parent to know
// which.
int tagOf(const QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).toInt();
}

} // namespace

// The arguments count only when the window is created; a later call returns the existing window,
// still tied to its first bank and paper. The tree is neither filled nor shown here.
FormSJXX& FormSJXX::instance(OpenBank& bank, OpenPaper& paper)
{
    if (!g_instance)
        g_instance = new FormSJXX(bank, paper);
    return *g_instance;
}

bool FormSJXX::exists()
{
    return g_instance != nullptr;
}

// Without a window this does nothing, as deleting null has no effect. The destructor resets
// g_instance, so the next instance call makes a new window.
void FormSJXX::closeInstance()
{
    // Never reached from the window's own handlers: it may go at once.
    delete g_instance;
}

FormSJXX::FormSJXX(OpenBank& bank, OpenPaper& paper, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_bank(bank), m_paper(paper)
{
    setObjectName(QStringLiteral("FormSJXX"));
    setWindowTitle(QStringLiteral("试卷结构"));
    // Closing the window deletes it, so callers must not keep a reference past that; exists tells
    // whether there is one.
    setAttribute(Qt::WA_DeleteOnClose);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    TreeView1->setFont(font);
    // A tree's mouse events arrive at its viewport, not at the tree widget, so the filter has to
    // sit there.
    TreeView1->viewport()->installEventFilter(this); // mouse releases; no item tooltips
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TreeView1);
    mTreeE = new QMenu(QStringLiteral("sc"), this);
    mDel = mTreeE->addAction(QStringLiteral("删除题目"));
    connect(mDel, &QAction::triggered, this, [this] { mDel_Click(); });
    resize(380, 520);
    SelDaTi = -1;
    // The paper shown belongs to the old bank: the window goes with it.
    m_bankCallback = AddBankChangedCallback(bank, [] { closeInstance(); });
}

// The callback goes first, so the bank can't call on behalf of a window that no longer exists. The
// pointer is cleared only if it names this very object.
FormSJXX::~FormSJXX()
{
    RemoveBankChangedCallback(m_bank, m_bankCallback);
    if (g_instance == this)
        g_instance = nullptr;
}

void FormSJXX::showEvent(QShowEvent* e)
{
    // At the screen's right edge, vertically centred.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QRect frame = frameGeometry();
        // right() is the last pixel inside the area, hence the + 1: with an area from 0 to 1919
        // and a frame 380 wide, x is 1540 and the window covers 1540 to 1919.
        move(area.right() - frame.width() + 1, area.top() + (area.height() - frame.height()) / 2);
    }
    QWidget::showEvent(e);
}

// The name falls back to a numeral when it is empty or when BigQuestions has fewer entries than
// the count promises. The numeral table is used up to 12; number 13 gives "第13大题". i indexes the
// table directly, so it must not be negative.
QString FormSJXX::BigNodeName(int i) const
{
    const QString name = i < int(m_paper.BigQuestions.size()) ? m_paper.BigQuestions[size_t(i)].name : QString();
    if (!name.isEmpty())
        return name;
    return QStringLiteral("第") + (i <= 12 ? ChineseNumerals[size_t(i)] : QString::number(i)) + QStringLiteral("大题");
}

void FormSJXX::ShowSJXX()
{
    ErrorScope::run(QStringLiteral("Public Sub ShowSJXX()") + kUnit, [&] {
        TreeView1->clear();
        const int bigCount = m_paper.BigQuestionCount.toInt();
        // Element 0 is the paper's header, and its bigNo holds the number of questions; in the
        // other elements the same field is the big question they belong to.
        const int n = m_paper.SDZJPaper.empty() ? 0 : m_paper.SDZJPaper[0].bigNo;
        const QString paperName = m_paper.SDZJPaper.empty() ? QString() : m_paper.SDZJPaper[0].name;
        setWindowTitle(paperName);
        const int current = m_paper.CurBigQuestion.toInt();
        // One slot more than there are big questions, so that a number is its own index; slot 0
        // stays null.
        std::vector<QTreeWidgetItem*> nodes(size_t(bigCount) + 1, nullptr);
        std::vector<int> counts(size_t(bigCount) + 1, 0);
        QTreeWidgetItem* selected = nullptr;
        for (int i = 1; i <= bigCount; ++i) {
            auto* node = new QTreeWidgetItem(TreeView1, {BigNodeName(i)});
            node->setData(0, Qt::UserRole, i);
            node->setExpanded(true);
            nodes[size_t(i)] = node;
            if (current == i)
                selected = node;
        }
        // Questions outside the paper's big questions (大题号 0: above the first) go under a node of
        // their own, first when they stand above the first big question.
        QTreeWidgetItem* others = nullptr;
        int otherCount = 0;
        // Starts behind the header and also stops at the array's end, in case the header's count
        // is larger than the rows present.
        for (int j = 1; j <= n && j < int(m_paper.SDZJPaper.size()); ++j) {
            const PaperItem& item = m_paper.SDZJPaper[size_t(j)];
            const int k = item.bigNo;
            const bool inside = k >= 1 && k <= bigCount;
            QTreeWidgetItem* parent = inside ? nodes[size_t(k)] : others;
            if (!parent) {
                others = parent = new QTreeWidgetItem({kOtherQuestionsNode});
                // The first such question fixes the place for all of them. With 3 big questions,
                // number 0 puts the node on top and number 5 puts it last; later ones join it
                // wherever it stands.
                TreeView1->insertTopLevelItem(k < 1 ? 0 : TreeView1->topLevelItemCount(), others);
                others->setData(0, Qt::UserRole, kOtherQuestionsTag);
            }
            const int count = inside ? ++counts[size_t(k)] : ++otherCount;
            auto* child = new QTreeWidgetItem(parent, {QuestionNodeText(item)});
            child->setData(0, Qt::UserRole, j);
            // The picked question stays selected over a rebuild only while its big question is the
            // current one, or when it lies outside them; otherwise the current big question's node
            // keeps the selection.
            if (SelDaTi == j && (current == k || !inside))
                selected = child;
            // The caption is rewritten with each child, so the last one leaves the total: a third
            // question turns "(2题)" into "(3题)". A big question without questions keeps its bare
            // name.
            parent->setText(0, (inside ? BigNodeName(k) : kOtherQuestionsNode) + u'(' + QString::number(count) +
                                   QStringLiteral("题)"));
        }
        if (others)
            others->setExpanded(true);
        for (QTreeWidgetItem* node : nodes)
            if (node)
                node->setExpanded(true);
        if (selected)
            TreeView1->setCurrentItem(selected);
        // Comes after the selection, which can scroll the view itself, so the tree opens at its
        // top.
        if (TreeView1->topLevelItemCount() > 0)
            TreeView1->scrollToItem(TreeView1->topLevelItem(0));
        setWindowTitle(paperName + QStringLiteral(", 共 ") + QString::number(n) + QStringLiteral(" 题"));
    });
}

bool FormSJXX::eventFilter(QObject* o, QEvent* e)
{
    if (o == TreeView1->viewport()) {
        if (e->type() == QEvent::ToolTip)
            return true;
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            // A right press selects the node under the pointer, so the menu acts on it.
            if (me->button() == Qt::RightButton) {
                if (QTreeWidgetItem* item = TreeView1->itemAt(me->position().toPoint()))
                    TreeView1->setCurrentItem(item);
                // Swallows the right press, so the tree does not handle it a second time; left
                // presses pass through.
                return true;
            }
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            // Button codes are 1 for left, 2 for right and 4 for anything else.
            const int button = me->button() == Qt::RightButton ? 2 : me->button() == Qt::LeftButton ? 1 : 4;
            // Position and button are copied because the event object is gone when the queued call
            // runs.
            const QPoint pos = me->position().toPoint();
            // After the view has handled the release (its own selection first).
            QMetaObject::invokeMethod(this, [this, button, pos] { TreeView1_MouseUp(button, pos); },
                                      Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(o, e);
}

// Turns the selected node into the current big question and picked question. A right click on
// empty space leaves the selection as it is and then acts on that node.
void FormSJXX::TreeView1_MouseUp(int button, const QPoint& pos)
{
    ErrorScope::run(QStringLiteral("Private Sub TreeView1_MouseUp()") + kUnit, [&] {
        if (button == 2) {
            if (QTreeWidgetItem* under = TreeView1->itemAt(pos))
                TreeView1->setCurrentItem(under);
        }
        QTreeWidgetItem* node = TreeView1->currentItem();
        if (!node)
            return;
        if (!node->parent()) {
            // The node of questions outside the big questions is no place for new ones.
            if (tagOf(node) != kOtherQuestionsTag)
                m_paper.CurBigQuestion = tagOf(node);
            // A top node means no question is picked, and returning here keeps the delete menu to
            // questions only.
            SelDaTi = -1;
            return;
        }
        // A question outside the big questions can be picked (and deleted); new questions still go
        // to the current big question.
        if (tagOf(node->parent()) != kOtherQuestionsTag)
            m_paper.CurBigQuestion = tagOf(node->parent());
        SelDaTi = tagOf(node);
        if (button == 2) {
            // popup returns at once and the deletion comes later through the action, so the
            // position is kept apart from SelDaTi, which may change meanwhile.
            m_delPosition = SelDaTi;
            mTreeE->popup(TreeView1->viewport()->mapToGlobal(pos));
        }
    });
}

void FormSJXX::mDel_Click()
{
    const int j = m_delPosition;
    // Position 0 is the header and must never be deleted; the upper bound covers an array that has
    // become shorter since the menu opened.
    if (j < 1 || j >= int(m_paper.SDZJPaper.size()))
        return;
    const QTreeWidgetItem* node = TreeView1->currentItem();
    const QString text = node ? node->text(0) : QuestionNodeText(m_paper.SDZJPaper[size_t(j)]);
    if (ui::question(QStringLiteral("确定要从当前试卷中删除这道题目吗？\n") + text) != ui::Answer::Yes)
        return;
    ErrorScope::run(QStringLiteral("Private Sub mDel_Click()") + kUnit, [&](ErrorScope& s) {
        // A copy, not a reference, so the row stays valid whatever the removal and the reload do
        // to the array.
        const PaperItem item = m_paper.SDZJPaper[size_t(j)];
        // If the removal fails, the loaded paper, the selection and the tree stay as they were.
        if (!s.step([&] { RemovePaperQuestion(m_bank, m_paper.CurSJName, item); }))
            return;
        s.step([&] { DuQuShiJuanInBox(m_bank, m_paper, m_paper.CurSJName); });
        // Reset before the rebuild: after the reload the old position may belong to another
        // question, which ShowSJXX would then select.
        SelDaTi = -1;
        m_delPosition = 0;
        s.step([&] { ShowSJXX(); });
    });
}

} // namespace quor
