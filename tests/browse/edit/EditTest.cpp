// In-cell editing in the main window's question grid, and renaming and deleting nodes of the
// category trees, driven through the window's own mouse, key and menu events on a small bank.
#include "browse/Formmain.h"

#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/bank/SettingsStore.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Database.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/TreeNodes.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

using Rows = QList<QVariantList>;

QVariant text(const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); }

// Columns the fixture window shows, 900 twips each; the others are hidden.
const int kShown[] = {0, 1, 2, 3, 4, 6, 9, 11, 22};

bool onScreen(const QWidget* editor) { return editor->x() >= 0; }

// A bank written by `fill` and loaded into a shown main window (no office preview).
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        for (int i = 0; i <= 26; ++i)
            DFTSet[size_t(i)] = {QStringLiteral("     否"), QString()};
        for (int c : kShown)
            DFTSet[size_t(c)] = {QStringLiteral("是"), QStringLiteral("900")};
        DFTSet[cMeiYeTiShu].value1 = 20.0;
        SaveSet();
        ProgramPaper().ReplaceRow = 0;
    }
    void TearDown() override
    {
        w.reset();
        test::closeBank();
        bank.reset();
    }

    virtual void fill(db::Database& db) = 0;
    // After the window opened the bank: what the program would refuse in a bank's file (a trigger).
    virtual void opened(db::Database&) {}

    // A fresh bank and window; called again by table tests for each case.
    Formmain& load()
    {
        w.reset();
        test::closeBank();
        bank = std::make_unique<test::FixtureStoreBank>();
        {
            db::Database db;
            db.open(bank->path());
            fill(db);
        }
        w = std::make_unique<Formmain>(ProgramBank(), ProgramPaper(), false);
        w->resize(1400, 900);
        w->show();
        w->Form_Load(bank->path());
        opened(ProgramBank().DBCn);
        QApplication::processEvents();
        return *w;
    }

    static void insert(db::Database& db, const QString& table, const QStringList& columns, const Rows& rows)
    {
        QStringList marks(columns.size(), QStringLiteral("?"));
        for (const QVariantList& r : rows)
            db.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                           .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                       r);
    }

    // First column of a query on the open bank, as texts (null as "<null>").
    static QStringList texts(const QString& sql, const QVariantList& values = {})
    {
        QStringList out;
        for (const QVariant& v : ProgramBank().DBCn.column(sql, values))
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        return out;
    }
    static QString stored(qint64 id, const QString& column)
    {
        const QVariant v = ProgramBank().DBCn.scalar(QStringLiteral("select %1 from timu where 库编号=?").arg(column), {id});
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    ScriptedMessageBoxes boxes; // no box unless a test scripts one
    std::unique_ptr<test::FixtureStoreBank> bank;
    std::unique_ptr<Formmain> w;
};

// ================================================================ in-cell editing

// Questions 1 to 10 in grid rows 1 to 10: 题号 k, type 选择题, chapter 第一章 for odd k, 第九章
// (which has no sections) for 4, none otherwise; question 3 has knowledge points "函数、B点".
// Every change of 题型 is logged in 编辑记录, in order.
class GridEdit : public WindowFixture {
protected:
    void fill(db::Database& db) override
    {
        for (int k = 1; k <= 10; ++k)
            insert(db, "timu", {"题号", "题型", "章", "知识点"},
                   {{k, QStringLiteral("选择题"),
                     k % 2 ? text("第一章") : k == 4 ? text("第九章") : QVariant(),
                     k == 3 ? text("函数、B点") : QVariant()}});
        insert(db, "章节", {"教材版本", "章", "节"},
               {{text("人教版"), text("第一章"), text("1.2")},
                {text("人教版"), text("第一章"), text("1.1")},
                {text("北师大版"), text("第一章"), text("1.1")},
                {text("人教版"), text("第二章"), text("2.1")}});
        insert(db, "知识点", {"知识点"}, {{text("函数")}, {text("B点")}, {text("A点")}});
        db.execute(QStringLiteral("create table 编辑记录 (n integer primary key autoincrement, id integer, v text)"));
    }
    void opened(db::Database& db) override
    {
        db.execute(QStringLiteral("create trigger 记录题型 after update of 题型 on timu begin "
                                  "insert into 编辑记录 (id, v) values (new.库编号, new.题型); end"));
    }

    ui::FlexGrid& grid() { return *w->MSFlexGrid1; }

    void mouse(QEvent::Type type, Qt::MouseButton button, int row, int col)
    {
        QTableView* v = grid().view();
        const QModelIndex index = v->model()->index(row - grid().fixedRows(), col);
        v->scrollTo(index);
        const QPoint at = v->visualRect(index).center();
        QWidget* vp = v->viewport();
        QMouseEvent e(type, at, vp->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    // Presses on cell (from, col), drags to cell (to, toCol) and lets go there.
    void drag(int from, int to, int col, Qt::MouseButton button = Qt::LeftButton, int toCol = -1)
    {
        toCol = toCol < 0 ? col : toCol;
        mouse(QEvent::MouseButtonPress, button, from, col);
        if (to != from || toCol != col)
            mouse(QEvent::MouseMove, button, to, toCol);
        mouse(QEvent::MouseButtonRelease, button, to, toCol);
    }
    void click(int row, int col, Qt::MouseButton button = Qt::LeftButton) { drag(row, row, col, button); }
    void clickHeader(int col)
    {
        QHeaderView* h = grid().view()->horizontalHeader();
        const QPoint at(h->sectionViewportPosition(col) + 10, h->height() / 2);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, at);
    }

    void pick(const QString& entry)
    {
        QListWidget* list = w->List1;
        const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << entry.toStdString();
        list->scrollToItem(found[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    }
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < w->List1->count(); ++i)
            out << w->List1->item(i)->text();
        return out;
    }
    QStringList selectedEntries() const
    {
        QStringList out;
        for (int i = 0; i < w->List1->count(); ++i)
            if (w->List1->item(i)->isSelected())
                out << w->List1->item(i)->text();
        return out;
    }
    QStringList cells(int col, int first, int last)
    {
        QStringList out;
        for (int r = first; r <= last; ++r)
            out << grid().textMatrix(r, col);
        return out;
    }
    qint64 idAt(int row) { return grid().textMatrix(row, 0).toLongLong(); }
    QStringList bankValues(const QString& column, int first, int last)
    {
        QStringList out;
        for (int r = first; r <= last; ++r)
            out << stored(idAt(r), column);
        return out;
    }
    void editMode() { w->msXiuGaiTiMuXinXi->trigger(); }
};

TEST_F(GridEdit, ModeTogglesTickBothItemsAndSetTheSelectionKind)
{
    load();
    EXPECT_TRUE(w->msXiuGaiTiMuXinXi->isEnabled());
    EXPECT_TRUE(w->mtXiuGaiTiMuXinXi->isEnabled());
    EXPECT_EQ(grid().selectionMode(), ui::FlexGrid::SelectionByRow);
    w->msXiuGaiTiMuXinXi->trigger();
    EXPECT_TRUE(w->msXiuGaiTiMuXinXi->isChecked());
    EXPECT_TRUE(w->mtXiuGaiTiMuXinXi->isChecked());
    EXPECT_EQ(w->GridMode, "EDIT");
    EXPECT_EQ(grid().selectionMode(), ui::FlexGrid::SelectionFree);
    w->mtXiuGaiTiMuXinXi->trigger();
    EXPECT_FALSE(w->msXiuGaiTiMuXinXi->isChecked());
    EXPECT_FALSE(w->mtXiuGaiTiMuXinXi->isChecked());
    EXPECT_EQ(w->GridMode, "FIND");
    EXPECT_EQ(grid().selectionMode(), ui::FlexGrid::SelectionByRow);
}

TEST_F(GridEdit, BrowseModeOpensNoEditorWhileTheRightButtonOpensThePopup)
{
    load();
    click(2, 6);
    EXPECT_FALSE(onScreen(w->Text1));
    EXPECT_FALSE(onScreen(w->List1));

    // The right button selects the row and opens the popup in either mode; the replace item
    // follows the paper centre's choice at each release.
    for (const bool edit : {false, true}) {
        if (edit)
            editMode();
        for (const int replace : {0, 2, 0}) {
            SCOPED_TRACE(testing::Message() << "edit " << edit << " replace " << replace);
            ProgramPaper().ReplaceRow = replace;
            click(3, 2, Qt::RightButton);
            EXPECT_EQ(grid().row(), 3);
            EXPECT_EQ(grid().rowSel(), 3);
            EXPECT_EQ(grid().col(), 0);
            EXPECT_EQ(grid().colSel(), grid().cols() - 1);
            EXPECT_TRUE(w->Fmenu->isVisible());
            EXPECT_EQ(w->MT_THTM->isVisible(), replace > 0);
            w->Fmenu->close();
        }
    }
    // In edit-info mode column 0 and the header row open nothing either.
    click(2, 0);
    clickHeader(4);
    EXPECT_FALSE(onScreen(w->Text1));
    EXPECT_FALSE(onScreen(w->List1));
}

TEST_F(GridEdit, APickedTypeGoesIntoEverySelectedRowInOrder)
{
    load();
    editMode();
    // Sorted, the header carries a mark; the list still comes from table 题型.
    clickHeader(6);
    ASSERT_EQ(grid().textMatrix(0, 6), "△题型");
    drag(8, 3, 6);
    EXPECT_FALSE(onScreen(w->Text1));
    ASSERT_TRUE(onScreen(w->List1));
    EXPECT_EQ(entries(), texts("select 题型 from 题型 order by 编号"));
    EXPECT_EQ(selectedEntries(), QStringList{"选择题"});
    QStringList order;
    for (int r = 8; r >= 3; --r)
        order << QString::number(idAt(r));

    pick(QStringLiteral("填空题"));
    EXPECT_FALSE(onScreen(w->List1));
    EXPECT_EQ(texts("select id from 编辑记录 order by n"), order);
    EXPECT_EQ(texts("select distinct v from 编辑记录"), QStringList{"填空题"});
    EXPECT_EQ(cells(6, 1, 10), (QStringList{"选择题", "选择题", "填空题", "填空题", "填空题", "填空题", "填空题",
                                            "填空题", "选择题", "选择题"}));
    EXPECT_EQ(bankValues("题型", 1, 10), cells(6, 1, 10));
}

TEST_F(GridEdit, ListsComeFromTheirTables)
{
    load();
    editMode();
    struct Case {
        int row, col;
        QStringList entries;
    } cases[] = {
        {1, 1, {"北师大版", "人教版"}},
        {1, 2, {"第二章", "第一章"}},
        {1, 3, {"1.1", "1.1", "1.2"}},        // the row's chapter: its sections, every edition's
        {2, 3, {"1.1", "1.2", "2.1"}},        // no chapter: every section once
        {1, 11, {"容易", "较易", "中等", "较难", "困难"}}, // a lookup table in 编号 order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " col " << c.col);
        click(c.row, c.col);
        EXPECT_TRUE(onScreen(w->List1));
        EXPECT_EQ(entries(), c.entries);
    }
    // A chapter without sections gives an empty list, which stays out of sight.
    click(4, 3);
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_FALSE(onScreen(w->List1));
}

TEST_F(GridEdit, KnowledgePointPicksAreJoinedWithAFullWidthComma)
{
    load();
    editMode();
    click(2, 9);
    ASSERT_TRUE(onScreen(w->Text1));
    ASSERT_TRUE(onScreen(w->List1));
    EXPECT_EQ(entries(), (QStringList{"A点", "B点", "函数"}));
    EXPECT_TRUE(selectedEntries().isEmpty());
    pick(QStringLiteral("A点"));
    EXPECT_EQ(w->Text1->text(), "A点");
    EXPECT_TRUE(onScreen(w->Text1)); // the box stays open over the cell
    EXPECT_FALSE(onScreen(w->List1));
    EXPECT_EQ(grid().textMatrix(2, 9), "A点");
    EXPECT_EQ(stored(2, "知识点"), "A点");

    click(2, 9);
    EXPECT_EQ(selectedEntries(), QStringList{"A点"});
    pick(QStringLiteral("B点"));
    EXPECT_EQ(grid().textMatrix(2, 9), "A点，B点");
    EXPECT_EQ(stored(2, "知识点"), "A点，B点");

    // Opened again, the list shows the cell's points; a cell with other separators is read too.
    click(2, 9);
    EXPECT_EQ(selectedEntries(), (QStringList{"A点", "B点"}));
    click(3, 9);
    EXPECT_EQ(selectedEntries(), (QStringList{"B点", "函数"}));
    pick(QStringLiteral("A点"));
    EXPECT_EQ(stored(3, "知识点"), "函数、B点，A点");

    // Leaving the cell after picks keeps what was stored.
    click(6, 4);
    EXPECT_EQ(grid().textMatrix(3, 9), "函数、B点，A点");
    EXPECT_EQ(grid().textMatrix(2, 9), "A点，B点");
}

TEST_F(GridEdit, EnterStoresTheTypedValueIntoEverySelectedRow)
{
    load();
    editMode();
    // Rows 2 to 4, or 4 up to 2; the bank's reading of the text is what the cells then show.
    struct Case {
        int from, to, col, toCol;
        QString typed;
        QString held; // the bank's value afterwards, and the cells'
        int dateMessages;
    } cases[] = {
        {2, 4, 4, 4, "17", "17", 0},
        {4, 2, 4, 4, "12abc", "12", 0},
        {2, 4, 4, 6, "8", "8", 0}, // a selection reaching into the next column: the edited column
        {2, 4, 22, 22, "2021-03-04", "2021-03-04 00:00:00", 0},
        {4, 2, 22, 22, "2021-13-45", "2021-03-04 00:00:00", 3}, // refused: the stored date stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        for (int i = 0; i < c.dateMessages; ++i)
            boxes.answer(Answer::Ok);
        const qsizetype shownBefore = boxes.shown().size();
        drag(c.from, c.to, c.col, Qt::LeftButton, c.toCol);
        ASSERT_TRUE(onScreen(w->Text1));
        EXPECT_FALSE(onScreen(w->List1));
        QTest::keyClicks(w->Text1, c.typed);
        // The cells follow the box one key behind.
        if (c.typed.size() > 1) {
            EXPECT_EQ(cells(c.col, 2, 4), QStringList(3, c.typed.chopped(1)));
        }
        QTest::keyClick(w->Text1, Qt::Key_Return);
        EXPECT_FALSE(onScreen(w->Text1));
        const QString column = c.col == 4 ? "题号" : "录入时间";
        EXPECT_EQ(bankValues(column, 2, 4), QStringList(3, c.held));
        EXPECT_EQ(cells(c.col, 2, 4), QStringList(3, c.held));
        EXPECT_EQ(cells(c.col, 1, 1), QStringList{c.col == 4 ? "1" : ""});
        EXPECT_EQ(cells(6, 2, 4), QStringList(3, "选择题"));
        EXPECT_EQ(bankValues("题型", 2, 4), QStringList(3, "选择题"));
        ASSERT_EQ(boxes.shown().size() - shownBefore, c.dateMessages);
        for (qsizetype i = shownBefore; i < boxes.shown().size(); ++i)
            EXPECT_EQ(boxes.shown()[i].text, "日期格式不正确！");
    }
    EXPECT_EQ(boxes.pending(), 0);
}

// A row whose store fails: 否 skips it and the edit goes on; 取消 ends the edit before the next row, keeps
// the rows stored before it and names them.
TEST_F(GridEdit, CancelInARowsErrorBoxStoresNoFurtherRowAndNamesTheStoredOnes)
{
    struct Case {
        const char* what;
        int failing; // the row whose 题号 cannot be stored
        Answer answer;
        QStringList held; // 题号 of rows 2 to 5 afterwards, in the bank and in the cells
        QString message;  // after the error box; empty: none
    } cases[] = {
        {"cancel in the third row", 4, Answer::Cancel, {"17", "17", "4", "5"}, "2、3"},
        {"cancel in the first row", 2, Answer::Cancel, {"2", "3", "4", "5"}, ""},
        {"skip the third row", 4, Answer::No, {"17", "17", "4", "17"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        editMode();
        ProgramBank().DBCn.execute(QStringLiteral("create trigger 拒绝 before update of 题号 on timu when old.库编号=%1 "
                                    "begin select raise(abort, '拒绝修改'); end")
                         .arg(idAt(c.failing)));
        boxes.answer(c.answer);
        if (!c.message.isEmpty())
            boxes.answer(Answer::Ok);
        const qsizetype before = boxes.shown().size();
        drag(2, 5, 4);
        QTest::keyClicks(w->Text1, QStringLiteral("17"));
        QTest::keyClick(w->Text1, Qt::Key_Return);

        EXPECT_EQ(bankValues("题号", 2, 5), c.held);
        EXPECT_EQ(cells(4, 2, 5), c.held);
        const QList<ui::MessageBox> shown = boxes.shown().mid(before);
        ASSERT_EQ(shown.size(), c.message.isEmpty() ? 1 : 2);
        EXPECT_EQ(shown[0].title, QStringLiteral("错误"));
        if (!c.message.isEmpty()) {
            QStringList ids;
            for (const QString& row : c.message.split(QStringLiteral("、")))
                ids << QString::number(idAt(row.toInt()));
            EXPECT_EQ(shown[1].text, Formmain::kEditPartlyStored + ids.join(QStringLiteral("、")));
        }
    }
    EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(GridEdit, AnEditorLeftWithoutEnterGivesTheCellsTheirStoredValuesBack)
{
    load();
    editMode();
    const std::pair<const char*, std::function<void()>> leaves[] = {
        {"another cell", [&] { click(6, 0); }},
        {"escape, then another cell",
         [&] {
             QTest::keyClick(w->Text1, Qt::Key_Escape);
             click(6, 0);
         }},
        {"the right button",
         [&] {
             click(6, 4, Qt::RightButton);
             w->Fmenu->close();
         }},
    };
    for (const auto& [how, leave] : leaves) {
        SCOPED_TRACE(how);
        drag(2, 3, 4);
        QTest::keyClicks(w->Text1, QStringLiteral("99"));
        EXPECT_EQ(cells(4, 2, 3), (QStringList{"9", "9"}));
        leave();
        EXPECT_FALSE(onScreen(w->Text1));
        EXPECT_EQ(cells(4, 2, 3), (QStringList{"2", "3"}));
        EXPECT_EQ(bankValues("题号", 2, 3), (QStringList{"2", "3"}));
        // The closed box writes nowhere, even while it keeps the focus.
        QTest::keyClicks(w->Text1, QStringLiteral("5"));
        QTest::keyClick(w->Text1, Qt::Key_Return);
        EXPECT_EQ(cells(4, 2, 3), (QStringList{"2", "3"}));
        EXPECT_EQ(bankValues("题号", 2, 3), (QStringList{"2", "3"}));
    }
}

// ================================================================ tree editing

// Chapters, knowledge points and source papers, and six questions:
//   id  edition   chapter  section  knowledge points  source paper
//   1   人教版    第一章   1.1      函数              P1
//   2   人教版    第一章   1.2      函数性质          P2
//   3   北师大版  第一章   1.1      A点，函数         P1
//   4   北师大版  null     null     null              O'Neil卷
//   5   北师大版  ""       ""       A点               null
//   6   null      null     null     null              null
class TreeEdit : public WindowFixture {
protected:
    void fill(db::Database& db) override
    {
        insert(db, "章节", {"教材版本", "章", "节"},
               {{text("人教版"), text("第一章"), text("1.1")},
                {text("人教版"), text("第一章"), text("1.2")},
                {text("北师大版"), text("第一章"), text("1.1")},
                {text("北师大版"), QVariant(), QVariant()}});
        insert(db, "知识点", {"知识点"}, {{text("函数")}, {text("函数性质")}, {text("A点")}});
        insert(db, "整卷", {"考试类型", "试题来源", "考试时间"},
               {{text("期中考试"), text("P1"), text("2020-01-01 00:00:00")},
                {text("月考"), text("P2"), text("2021-01-01 00:00:00")},
                {text("期中考试"), text("O'Neil卷"), text("2019-01-01 00:00:00")}});
        insert(db, "timu", {"教材版本", "章", "节", "知识点", "试题来源"},
               {{text("人教版"), text("第一章"), text("1.1"), text("函数"), text("P1")},
                {text("人教版"), text("第一章"), text("1.2"), text("函数性质"), text("P2")},
                {text("北师大版"), text("第一章"), text("1.1"), text("A点，函数"), text("P1")},
                {text("北师大版"), QVariant(), QVariant(), QVariant(), text("O'Neil卷")},
                {text("北师大版"), text(""), text(""), text("A点"), QVariant()},
                {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    }

    QTreeWidget* tree(int tab) const
    {
        QTreeWidget* const trees[] = {w->TreeView1, w->TreeView2, w->TreeView3, w->TreeView4};
        return trees[tab];
    }
    // The node as the teacher reaches it: its tab shown, its top-level node open.
    QTreeWidgetItem* node(int tab, const QStringList& path) const
    {
        w->SSTab1->setCurrentIndex(tab);
        if (QTreeWidgetItem* top = test::findNode(tree(tab), {path.value(0)}))
            top->setExpanded(true);
        return test::findNode(tree(tab), path);
    }
    // Right-clicks the node on its tab, as the popup menu needs it.
    void rightClick(int tab, QTreeWidgetItem* n)
    {
        w->SSTab1->setCurrentIndex(tab);
        tree(tab)->setCurrentItem(n);
        const std::function<void(Formmain&)> up[] = {
            [](Formmain& f) { f.TreeView1_MouseUp(2, 0, 0, 0); }, [](Formmain& f) { f.TreeView2_MouseUp(2, 0, 0, 0); },
            [](Formmain& f) { f.TreeView3_MouseUp(2, 0, 0, 0); }, [](Formmain& f) { f.TreeView4_MouseUp(2, 0, 0, 0); }};
        up[tab](*w);
        w->mTreeE->close();
    }
    // 编辑 on the node, the new text typed over the label and Enter.
    void rename(int tab, const QStringList& path, const QString& newText)
    {
        QTreeWidgetItem* n = node(tab, path);
        ASSERT_NE(n, nullptr);
        rightClick(tab, n);
        w->mTreeEdit->trigger();
        auto* editor = tree(tab)->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(newText);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits a label edit from its event queue.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Left-clicks the node: its questions become the list.
    void list(int tab, const QStringList& path)
    {
        QTreeWidgetItem* n = node(tab, path);
        ASSERT_NE(n, nullptr);
        tree(tab)->setCurrentItem(n);
        const std::function<void(Formmain&)> up[] = {[](Formmain& f) { f.TreeView1_MouseUp(1, 0, 0, 0); },
                                                     [](Formmain& f) { f.TreeView2_MouseUp(1, 0, 0, 0); },
                                                     [](Formmain& f) { f.TreeView3_MouseUp(1, 0, 0, 0); },
                                                     [](Formmain& f) { f.TreeView4_MouseUp(1, 0, 0, 0); }};
        up[tab](*w);
    }
    // The questions of the grid's rows, by 库编号.
    QStringList gridIds() const
    {
        QStringList ids;
        for (int r = 1; r < w->MSFlexGrid1->rows(); ++r)
            ids << w->MSFlexGrid1->textMatrix(r, 0);
        return ids;
    }
    void remove(int tab, const QStringList& path)
    {
        QTreeWidgetItem* n = node(tab, path);
        ASSERT_NE(n, nullptr);
        rightClick(tab, n);
        w->MTreeDelItem->trigger();
    }
    static QStringList chapters()
    {
        return texts("select coalesce(教材版本,'<null>')||'/'||coalesce(章,'<null>')||'/'||coalesce(节,'<null>') "
                     "from 章节 order by 编号");
    }
    static QStringList questions() { return texts("select 库编号 from timu order by 库编号"); }
    static QStringList questionColumn(const QString& column)
    {
        return texts(QStringLiteral("select %1 from timu order by 库编号").arg(column));
    }
};

TEST_F(TreeEdit, RenamingChangesTheRowsOfTheNodeOnly)
{
    struct Case {
        int tab;
        QStringList path;
        QString newText;
        QString confirm;
        std::function<void()> check;
    } cases[] = {
        {0, {"人教版", "第一章"}, "第1章", "确实将： 第一章\n\n修改为： 第1章", [] {
             // the chapter of this edition only
             EXPECT_EQ(chapters(), (QStringList{"人教版/第1章/1.1", "人教版/第1章/1.2", "北师大版/第一章/1.1",
                                                "北师大版/<null>/<null>"}));
             EXPECT_EQ(questionColumn("章"), (QStringList{"第1章", "第1章", "第一章", "<null>", "", "<null>"}));
         }},
        {0, {"北师大版", "第一章", "1.1"}, "1.1节", "确实将： 1.1\n\n修改为： 1.1节", [] {
             EXPECT_EQ(chapters(), (QStringList{"人教版/第一章/1.1", "人教版/第一章/1.2", "北师大版/第一章/1.1节",
                                                "北师大版/<null>/<null>"}));
             EXPECT_EQ(questionColumn("节"), (QStringList{"1.1", "1.2", "1.1节", "<null>", "", "<null>"}));
         }},
        {1, {"知识点", "函数"}, "函数与方程", "确实将： 函数\n\n修改为： 函数与方程", [] {
             EXPECT_EQ(texts("select 知识点 from 知识点 order by rowid"),
                       (QStringList{"函数与方程", "函数性质", "A点"}));
             EXPECT_EQ(questionColumn("知识点"),
                       (QStringList{"函数与方程", "函数性质", "A点，函数", "<null>", "A点", "<null>"}));
         }},
        {2, {"期中考试", "P1"}, "O'Brien卷", "确实将： P1\n\n修改为： O'Brien卷", [] {
             EXPECT_EQ(texts("select 试题来源 from 整卷 order by 编号"), (QStringList{"O'Brien卷", "P2", "O'Neil卷"}));
             EXPECT_EQ(questionColumn("试题来源"),
                       (QStringList{"O'Brien卷", "P2", "O'Brien卷", "O'Neil卷", "<null>", "<null>"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newText.toStdString());
        load();
        ScriptedMessageBoxes scripted{Answer::Ok};
        rename(c.tab, c.path, c.newText);
        ASSERT_EQ(scripted.shown().size(), 1);
        EXPECT_EQ(scripted.shown()[0].title, "确认修改");
        EXPECT_EQ(scripted.shown()[0].text, c.confirm);
        c.check();
        // The node carries its new name, and its list finds the renamed rows.
        QStringList renamed = c.path;
        renamed.last() = c.newText;
        QTreeWidgetItem* n = node(c.tab, renamed);
        ASSERT_NE(n, nullptr);
        db::Recordset rs;
        rs.open(ProgramBank().DBCn, Formmain::TreeNodeQuery(ProgramBank(), c.tab + 1, n));
        EXPECT_GT(rs.recordCount(), 0);
    }
}

TEST_F(TreeEdit, ACancelledOrFailedRenameChangesNothing)
{
    load();
    const QStringList before = chapters();
    {
        ScriptedMessageBoxes scripted{Answer::Cancel};
        rename(0, {"人教版", "第一章"}, "X");
        EXPECT_EQ(scripted.pending(), 0);
    }
    EXPECT_NE(node(0, {"人教版", "第一章"}), nullptr);
    EXPECT_EQ(chapters(), before);

    // The question table refuses: the chapter table keeps its rows too.
    ProgramBank().DBCn.execute("create trigger 拒绝 before update on timu begin select raise(abort, '拒绝修改'); end");
    {
        ScriptedMessageBoxes scripted{Answer::Ok, Answer::Cancel};
        rename(0, {"人教版", "第一章"}, "X");
        ASSERT_EQ(scripted.shown().size(), 2);
        EXPECT_TRUE(scripted.shown()[1].text.contains(quor::db::kDbRefusedText));
    }
    EXPECT_NE(node(0, {"人教版", "第一章"}), nullptr);
    EXPECT_EQ(chapters(), before);
    EXPECT_EQ(questionColumn("章"), (QStringList{"第一章", "第一章", "第一章", "<null>", "", "<null>"}));
}

TEST_F(TreeEdit, NodesWithoutAKeyAreNotRenamed)
{
    load();
    const QStringList before = chapters();
    struct Case {
        int tab;
        QStringList path;
    } cases[] = {
        {0, {"人教版"}}, {0, {"北师大版", "（未设置）"}}, {0, {"未命名题库"}}, {1, {"知识点"}}, {2, {"期中考试"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        ScriptedMessageBoxes scripted{Answer::Ok};
        rename(c.tab, c.path, "新名");
        ASSERT_EQ(scripted.shown().size(), 1);
        EXPECT_EQ(scripted.shown()[0].text, "该项目不能修改！");
        EXPECT_NE(node(c.tab, c.path), nullptr);
    }
    EXPECT_EQ(chapters(), before);
    EXPECT_EQ(texts("select 试题来源 from 整卷 order by 编号"), (QStringList{"P1", "P2", "O'Neil卷"}));
}

TEST_F(TreeEdit, DeletingAChapterNodeRemovesWhatItListed)
{
    const QStringList all = {"1", "2", "3", "4", "5", "6"};
    const QStringList allChapters = {"人教版/第一章/1.1", "人教版/第一章/1.2", "北师大版/第一章/1.1",
                                     "北师大版/<null>/<null>"};
    struct Case {
        QStringList path;
        Answer answer;
        QStringList chapters, questions;
    } cases[] = {
        {{"人教版", "第一章"}, Answer::Cancel, allChapters, all},
        {{"人教版", "第一章"}, Answer::No, {"北师大版/第一章/1.1", "北师大版/<null>/<null>"}, all},
        {{"人教版", "第一章"}, Answer::Yes, {"北师大版/第一章/1.1", "北师大版/<null>/<null>"}, {"3", "4", "5", "6"}},
        {{"人教版", "第一章", "1.2"}, Answer::Yes, {"人教版/第一章/1.1", "北师大版/第一章/1.1", "北师大版/<null>/<null>"},
         {"1", "3", "4", "5", "6"}},
        // A chapter stored as null: its own rows, not those with an empty chapter.
        {{"北师大版", ""}, Answer::Yes, {"人教版/第一章/1.1", "人教版/第一章/1.2", "北师大版/第一章/1.1"},
         {"1", "2", "3", "5", "6"}},
        // "（未设置）" lists the questions without chapter or section; no chapter row stands for it.
        {{"北师大版", "（未设置）"}, Answer::Yes, allChapters, {"1", "2", "3", "5"}},
        // The bank node lists the whole bank, which this command does not delete.
        {{"未命名题库"}, Answer::Yes, allChapters, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        load();
        ScriptedMessageBoxes scripted{c.answer};
        remove(0, c.path);
        ASSERT_EQ(scripted.shown().size(), 1);
        EXPECT_EQ(scripted.shown()[0].title, "删除章节");
        EXPECT_EQ(scripted.shown()[0].text, "你确实要删除 章节：  " + c.path.join('\\')
                                             + "吗？\n删除后不可恢复！！！ 是否同时删除对应的题目？\n\n"
                                               "是：同时删除对应的题目\n否：只删除章节，不删除对应的题目\n");
        EXPECT_EQ(chapters(), c.chapters);
        EXPECT_EQ(questions(), c.questions);
        EXPECT_EQ(node(0, c.path) != nullptr, c.answer == Answer::Cancel);
    }
}

// Only the questions filed under the point alone go: one that lists it among others stays, and the
// confirmation says how many go.
TEST_F(TreeEdit, DeletingAKnowledgePointRemovesItsOwnQuestionsOnly)
{
    struct Case {
        QStringList path;
        Answer answer;
        int count;
        QStringList points, questions;
    } cases[] = {
        {{"知识点", "函数"}, Answer::Cancel, 1, {"函数", "函数性质", "A点"}, {"1", "2", "3", "4", "5", "6"}},
        {{"知识点", "函数"}, Answer::No, 1, {"函数性质", "A点"}, {"1", "2", "3", "4", "5", "6"}},
        {{"知识点", "函数"}, Answer::Yes, 1, {"函数性质", "A点"}, {"2", "3", "4", "5", "6"}},
        {{"知识点", "A点"}, Answer::Yes, 1, {"函数", "函数性质"}, {"1", "2", "3", "4", "6"}},
        {{"知识点", "（未设置）"}, Answer::Yes, 2, {"函数", "函数性质", "A点"}, {"1", "2", "3", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        load();
        // The preview shows question 1: it goes blank when its question went, and stays otherwise.
        w->PreviewFetch.id = 1;
        w->PreviewLoad = w->BankLoads;
        w->PreviewBank = ProgramBank().DBCn.path();
        ScriptedMessageBoxes scripted{c.answer};
        remove(1, c.path);
        EXPECT_EQ(w->PreviewFetch.id, c.questions.contains("1") ? 1 : 0);
        ASSERT_EQ(scripted.shown().size(), 1);
        EXPECT_EQ(scripted.shown()[0].title, "删除知识点");
        EXPECT_EQ(scripted.shown()[0].text, "你确实要删除 知识点：  " + c.path.last()
                                             + "吗？\n删除后不可恢复！！！ 是否同时删除对应的题目？\n\n"
                                               "是：同时删除对应的题目（共 "
                                             + QString::number(c.count)
                                             + " 道）\n否：只删除知识点，不删除对应的题目\n");
        EXPECT_EQ(texts("select 知识点 from 知识点 order by rowid"), c.points);
        EXPECT_EQ(questions(), c.questions);
        EXPECT_EQ(node(1, c.path) != nullptr, c.answer == Answer::Cancel);
    }
}

TEST_F(TreeEdit, DeletingAPaperRemovesItWithItsQuestions)
{
    struct Case {
        int tab;
        QStringList path;
        Answer answer;
        QStringList papers, questions;
    } cases[] = {
        {2, {"期中考试", "P1"}, Answer::Cancel, {"P1", "P2", "O'Neil卷"}, {"1", "2", "3", "4", "5", "6"}},
        {2, {"期中考试", "P1"}, Answer::Ok, {"P2", "O'Neil卷"}, {"2", "4", "5", "6"}},
        {3, {"考试时间", "O'Neil卷"}, Answer::Ok, {"P1", "P2"}, {"1", "2", "3", "5", "6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        load();
        ScriptedMessageBoxes scripted{c.answer};
        remove(c.tab, c.path);
        ASSERT_EQ(scripted.shown().size(), 1);
        EXPECT_EQ(scripted.shown()[0].title, "删除试卷");
        EXPECT_EQ(scripted.shown()[0].text, "你确实要删除试卷《" + c.path.last() + "》吗？\n删除后不可恢复！！！");
        EXPECT_EQ(texts("select 试题来源 from 整卷 order by 编号"), c.papers);
        EXPECT_EQ(questions(), c.questions);
        EXPECT_EQ(node(c.tab, c.path) != nullptr, c.answer == Answer::Cancel);
        // The other paper tree, whose papers are read when it is first shown, has it as the bank has.
        EXPECT_EQ(node(c.tab == 2 ? 3 : 2, c.tab == 2 ? QStringList{"考试时间", "P1"} : QStringList{"期中考试", "O'Neil卷"})
                      != nullptr,
                  c.answer == Answer::Cancel);
    }
}

// A category delete is followed as a question delete is: the rows of the questions that went leave
// the grid, the counts, the current row and the preview follow. The tree highlights the node whose list
// the grid shows: the listed node when it stayed (a parent of the deleted one), none when the list is no
// node's (the bank's list as the window opens), and when the listed node went, the node the tree
// highlights in its place, its list now shown.
TEST_F(TreeEdit, TheGridAndTheTreeFollowACategoryDelete)
{
    const QStringList none;
    struct Case {
        const char* what;
        int listTab; // -1: the whole bank, as the window opens it
        QStringList listPath;
        int tab;
        QStringList path;
        Answer answer;
        QStringList rows;
        int selected;            // the current row after the delete, by its 库编号
        QStringList highlighted; // the tree's current node after the delete
    } cases[] = {
        {"the listed chapter", 0, {"人教版", "第一章"}, 0, {"人教版", "第一章"}, Answer::Yes, {}, 0, {"人教版"}},
        {"the listed section",
         0,
         {"人教版", "第一章", "1.1"},
         0,
         {"人教版", "第一章", "1.1"},
         Answer::Yes,
         {"2"},
         2,
         {"人教版", "第一章", "1.2"}},
        {"the listed section kept, its questions too",
         0,
         {"人教版", "第一章", "1.1"},
         0,
         {"人教版", "第一章", "1.1"},
         Answer::No,
         {"2"},
         2,
         {"人教版", "第一章", "1.2"}},
        {"a section of the listed chapter",
         0,
         {"人教版", "第一章"},
         0,
         {"人教版", "第一章", "1.2"},
         Answer::Yes,
         {"1"},
         1,
         {"人教版", "第一章"}},
        {"a chapter of the bank's list", -1, {}, 0, {"人教版", "第一章"}, Answer::Yes, {"3", "4", "5", "6"}, 3, none},
        {"the chapter kept, its questions too",
         -1,
         {},
         0,
         {"人教版", "第一章"},
         Answer::No,
         {"1", "2", "3", "4", "5", "6"},
         1,
         none},
        {"a knowledge point", -1, {}, 1, {"知识点", "函数"}, Answer::Yes, {"2", "3", "4", "5", "6"}, 2, none},
        {"a source paper", -1, {}, 2, {"期中考试", "P1"}, Answer::Ok, {"2", "4", "5", "6"}, 2, none},
        {"the listed source paper",
         2,
         {"期中考试", "P1"},
         2,
         {"期中考试", "P1"},
         Answer::Ok,
         {"4"},
         4,
         {"期中考试", "O'Neil卷"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load();
        if (c.listTab >= 0)
            list(c.listTab, c.listPath);
        // The preview shows the current row's question (no office here: its fetch stands for it).
        w->PreviewFetch.id = w->GridQuestionId(w->SelGridRow);
        w->PreviewLoad = w->BankLoads;
        w->PreviewBank = ProgramBank().DBCn.path();
        ScriptedMessageBoxes scripted{c.answer};
        remove(c.tab, c.path);
        EXPECT_EQ(scripted.pending(), 0);
        EXPECT_EQ(gridIds(), c.rows);
        const QString count = QString::number(c.rows.size());
        EXPECT_EQ(w->Text2->text(), count + " 题");
        EXPECT_TRUE(w->Label1->text().endsWith("页，" + count + " 题")) << w->Label1->text().toStdString();
        EXPECT_EQ(w->GridQuestionId(w->SelGridRow), c.selected);
        if (c.selected == 0) {
            EXPECT_EQ(w->PreviewFetch.id, 0);
        }
        const QTreeWidgetItem* current = tree(c.tab)->currentItem();
        QTreeWidgetItem* expected = c.highlighted.isEmpty() ? nullptr : test::findNode(tree(c.tab), c.highlighted);
        EXPECT_EQ(current, expected) << (current ? current->text(0).toStdString() : "none");
        EXPECT_EQ(tree(c.tab)->selectedItems(), expected ? QList{expected} : QList<QTreeWidgetItem*>());
    }
}

// A renamed node keeps its list: the grid shows the new name and the list read again still finds
// the node's questions.
TEST_F(TreeEdit, TheListFollowsARenamedNode)
{
    struct Case {
        int tab;
        QStringList listPath, renamePath;
        QString newText;
        int column;
        QStringList rows;
    } cases[] = {
        {0, {"人教版", "第一章", "1.2"}, {"人教版", "第一章", "1.2"}, "1.2 RENAMED", colSection, {"2"}},
        // The chapter above the listed section.
        {0, {"人教版", "第一章", "1.2"}, {"人教版", "第一章"}, "第1章", colChapter, {"2"}},
        {1, {"知识点", "函数性质"}, {"知识点", "函数性质"}, "性质", colPoints, {"2"}},
        {2, {"期中考试", "P1"}, {"期中考试", "P1"}, "P1卷", colSource, {"1", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newText.toStdString());
        load();
        list(c.tab, c.listPath);
        ASSERT_EQ(gridIds(), c.rows);
        ScriptedMessageBoxes scripted{Answer::Ok};
        rename(c.tab, c.renamePath, c.newText);
        ASSERT_EQ(scripted.shown().size(), 1);
        for (int r = 1; r < w->MSFlexGrid1->rows(); ++r)
            EXPECT_EQ(w->MSFlexGrid1->textMatrix(r, c.column), c.newText);
        w->RefreshList();
        EXPECT_EQ(gridIds(), c.rows);
        EXPECT_EQ(w->Text2->text(), QString::number(c.rows.size()) + " 题");
    }
}

TEST_F(TreeEdit, AFailedDeleteKeepsEveryRowAndTheNode)
{
    load();
    ProgramBank().DBCn.execute("create trigger 拒绝 before delete on timu begin select raise(abort, '拒绝删除'); end");
    ScriptedMessageBoxes scripted{Answer::Yes, Answer::Cancel};
    remove(0, {"人教版", "第一章"});
    ASSERT_EQ(scripted.shown().size(), 2);
    EXPECT_TRUE(scripted.shown()[1].text.contains(quor::db::kDbRefusedText));
    EXPECT_EQ(chapters().size(), 4);
    EXPECT_EQ(questions().size(), 6);
    EXPECT_NE(node(0, {"人教版", "第一章"}), nullptr);
}

} // namespace
