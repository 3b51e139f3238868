/*
 * Drives the main window through its own handlers and compares its widgets, the open bank and the
 * recent list with fixed results. Typically a test writes a small bank file, queues replies for
 * the message boxes it expects, creates the window and opens the bank with Form_Load. The
 * settings, the open bank and the link hooks are shared by the whole process. The fixture
 * therefore resets the folder, settings and bank around each test, and tests that set hooks clear
 * them again. Expected rows, pages and labels follow from how makeBank numbers its questions and
 * from the page size of 20.
 */
#include "browse/Formmain.h"
#include "core/links/AssemblyLinks.h"
#include "core/links/ExchangeLinks.h"
#include "core/links/MainListLinks.h"
#include "core/links/PaperLibraryLinks.h"

#include "core/bank/ContentStore.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/bank/RecentFile.h"
#include "core/bank/SettingsStore.h"
#include "maintenance/frmJCCT.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"
#include "support/FixtureStore.h"
#include "support/FreshBank.h"
#include "support/FreshProgram.h"
#include "support/GridColumn.h"
#include "support/ProgramBank.h"
#include "support/WindowCentre.h"

#include <QCoreApplication>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace quor;
using quor::test::FixtureBank;
using quor::test::FixtureStoreBank;
using test::ProgramBank;
using test::ProgramPaper;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

// Refusing a bank at start adds a blank line and the path to this text; a refusal by a direct
// OpenBank call shows it bare.
const QString kMismatch = QStringLiteral("题库文件不匹配！");
// A bank file without its question files lacks these.
const QStringList kFirstStoreFiles{"dat.cdx", "dat1.bin", "sjk.cdx", "sjk1.bin"};

// Every test: a fresh program folder with default settings at 20 questions a page, no bank open.
class FormmainTest : public ::testing::Test {
protected:
    // The folder is reset first, because SaveSet then writes the page size into the fresh folder.
    // The value is thus the same in memory and on disk, whichever of them the window reads.
    void SetUp() override
    {
        test::resetProgramFolder();
        DFTSet[cMeiYeTiShu].value1 = 20.0;
        SaveSet();
        test::closeBank();
    }
    void TearDown() override
    {
        // The window goes before the bank is closed, so it never outlives the bank it shows.
        // Destroying it also withdraws the hook it registered in mainListLinks().
        window.reset();
        test::closeBank();
    }

    // A bank with its store files and n questions; question k has 题号 k and type types[k % size].
    std::unique_ptr<FixtureStoreBank> makeBank(int n, const QStringList& types = {QStringLiteral("选择题")})
    {
        auto bank = std::make_unique<FixtureStoreBank>();
        db::Database db;
        db.open(bank->path());
        // With two types, odd k takes types[1] and even k takes types[0]. Odd k also gets 第一章,
        // while even k has a null chapter. For n = 12 and {选择题, 填空题}, the six even questions are
        // 选择题 without a chapter and the six odd ones are 填空题 in 第一章.
        for (int k = 1; k <= n; ++k)
            db.execute(QStringLiteral("insert into timu (题号, 题型, 章) values (?, ?, ?)"),
                       {k, types[k % types.size()], k % 2 ? QVariant(QStringLiteral("第一章")) : QVariant()});
        // The filling connection is closed before the bank is handed over, so the program later
        // opens the file through its own connection. In a bank filled this way 库编号, the grid's
        // first column, runs 1 to n just as 题号 does, which lets tests name rows by either number.
        db.close();
        return bank;
    }

    // The returned reference is good until the next newWindow() or window.reset(). The new window
    // is built before the assignment destroys an older one, so a test that needs a second window
    // resets the first beforehand; otherwise the old destructor would run after the new window had
    // set itself up.
    Formmain& newWindow()
    {
        window = std::make_unique<Formmain>(ProgramBank(), ProgramPaper(), false);
        window->resize(800, 600);
        return *window;
    }

    // Reads the list back through RecentFile itself, called without a path, and takes the paths
    // from the data of the three actions it fills. Entries without data are dropped, so the result
    // has zero to three paths, the newest first.
    QStringList recentPaths() const
    {
        QList<QAction*> entries;
        for (int i = 0; i < 3; ++i)
            entries << new QAction(window.get());
        QString none;
        QString folder = AppDir;
        RecentFile(none, 3, folder, SysDir + QStringLiteral("RecentTDB.cfg"), entries);
        QStringList paths;
        for (QAction* a : entries)
            if (!a->data().toString().isEmpty())
                paths << a->data().toString();
        return paths;
    }

    // Puts a path at the head of the stored list without needing a window, so a test can prepare
    // the list before start-up. Of two calls, the later path comes first. The actions are only
    // there to satisfy the call and die with it.
    static void remember(const QString& path)
    {
        QList<QAction*> entries;
        QAction a1, a2, a3;
        entries << &a1 << &a2 << &a3;
        QString p = path;
        QString folder = AppDir;
        RecentFile(p, 3, folder, SysDir + QStringLiteral("RecentTDB.cfg"), entries);
    }

    // Dereferences window, so newWindow() must have run before grid() or column0() is used.
    ui::FlexGrid& grid() { return *window->MSFlexGrid1; }
    QStringList column0() { return test::gridColumn(grid()); }

    std::unique_ptr<Formmain> window;
};

// ---------------------------------------------------------------- start-up

TEST_F(FormmainTest, StartsWithTheBankOfTheCommandLineWhateverTheRecentListHolds)
{
    auto other = makeBank(1);
    auto bank = makeBank(3, {QStringLiteral("选择题"), QStringLiteral("填空题")});
    // The other bank heads the recent list, so the window would show one question instead of three
    // if the list won over the command line.
    remember(other->path());
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(bank->path());

    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(ProgramBank().DBPath, bank->path());
    EXPECT_EQ(w.windowTitle(), AppTitle + QStringLiteral(" - 未命名题库  ") + bank->path());
    EXPECT_EQ(column0(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(grid().cols(), 29);
    EXPECT_EQ(grid().textMatrix(0, 0), QStringLiteral("库编号"));
    // The entry for all types stands last, behind the real types, and is the one selected after
    // loading.
    EXPECT_EQ(w.Combo1->itemText(w.Combo1->count() - 1), QStringLiteral("所有题型"));
    EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("所有题型"));
    EXPECT_EQ(w.Combo1->findText(QStringLiteral("选择题")), 0);
    EXPECT_EQ(w.GridMode, QStringLiteral("FIND"));
    EXPECT_EQ(recentPaths().value(0), bank->path());
}

TEST_F(FormmainTest, StartsWithTheFirstExistingBankOfTheRecentList)
{
    auto bank = makeBank(2);
    // The existing bank is remembered first and the missing one second, so the missing one heads
    // the list and start-up has to pass over it.
    remember(bank->path());
    remember(QDir::tempPath() + QStringLiteral("/没有这个题库.TDB"));
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(QString());

    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(ProgramBank().DBPath, bank->path());
    EXPECT_EQ(column0(), (QStringList{"1", "2"}));
    // Opened, it heads the list; the missing entry stays in it.
    EXPECT_EQ(recentPaths().value(0), bank->path());
    // mtdb1 counts from 0, so index 1 is the second menu entry: the opened bank has moved to the
    // front and pushed the missing one down.
    EXPECT_TRUE(w.mtdb1[1]->text().contains(QStringLiteral("没有这个题库")));
}

TEST_F(FormmainTest, StartsEmptyWithoutAnyBank)
{
    // Exactly one reply is queued, for the one box that tells the teacher there is no bank to
    // open.
    ScriptedMessageBoxes boxes{Answer::Ok};
    Formmain& w = newWindow();
    w.Form_Load(QString());

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("没有可用题库，请选择一个题库打开！"));
    EXPECT_FALSE(ProgramBank().BankOpen);
    // Joining the cells accepts blank rows as well as no rows; only text in the column would fail.
    EXPECT_EQ(column0().join(QString()), QString());
    EXPECT_EQ(w.Label1->text(), QStringLiteral("共0页，0题"));
}

TEST_F(FormmainTest, ARefusedBankAtStartIsNotRememberedAndLeavesTheWindowEmpty)
{
    FixtureBank bare(QStringLiteral("无内容文件.TDB")); // no store files beside it
    ScriptedMessageBoxes boxes{Answer::Ok, Answer::Ok};
    Formmain& w = newWindow();
    w.Form_Load(bare.path());

    // Two boxes come in a fixed order: first the one naming the missing store files, then the
    // mismatch with the bank's path.
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].text, StoreMissingText(bare.dir(), kFirstStoreFiles));
    EXPECT_EQ(boxes.shown()[1].text, kMismatch + QStringLiteral("\n\n") + bare.path());
    EXPECT_EQ(column0().join(QString()), QString());
    EXPECT_FALSE(ProgramBank().DBCn.isOpen());
    EXPECT_FALSE(recentPaths().contains(bare.path()));
}

TEST_F(FormmainTest, ARefusedBankKeepsTheOpenBankShownAndUsable)
{
    // 45 questions at 20 a page make three pages, the last holding 41 to 45. That short page is
    // used below to show that the old list still answers.
    auto good = makeBank(45);
    FixtureBank bare(QStringLiteral("无内容文件.TDB"));
    const QString missing = good->dir() + QStringLiteral("/不存在.TDB");
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(good->path());
    const QString title = w.windowTitle();

    // A bank without its store files, then a file that is not there at all (the connection must
    // not be taken for the new bank's).
    struct Case {
        QString path;
        QString firstBox;
    } cases[] = {{bare.path(), StoreMissingText(bare.dir(), kFirstStoreFiles)},
                 {missing, missing + QStringLiteral("\n题库文件不存在！")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // shown() keeps growing over both rounds, so the checks count back from its end. Each
        // refusal uses up two replies, and the empty queue after the loop proves that neither
        // round asked for fewer.
        boxes.answer(Answer::Ok).answer(Answer::Ok);
        EXPECT_FALSE(w.OpenBank(c.path, false));
        ASSERT_GE(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown()[boxes.shown().size() - 2].text, c.firstBox);
        EXPECT_EQ(boxes.shown().last().text, kMismatch);
        // The path in the bank record and the path of the live connection are checked separately,
        // since a refused opening could change one and leave the other.
        EXPECT_EQ(ProgramBank().DBPath, good->path());
        EXPECT_EQ(ProgramBank().DBCn.path(), good->path());
        EXPECT_EQ(w.windowTitle(), title);
        EXPECT_EQ(recentPaths(), QStringList{good->path()});
        // The list still pages.
        w.ShowRS(3, false);
        EXPECT_EQ(column0(), (QStringList{"41", "42", "43", "44", "45"}));
        EXPECT_EQ(ProgramBank().rsList.recordCount(), 45);
    }
    EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(FormmainTest, RecentEntryWhoseFileWentNamesItAndChangesNothing)
{
    auto bank = makeBank(2);
    auto other = makeBank(1);
    remember(other->path());
    ScriptedMessageBoxes boxes{Answer::Ok};
    Formmain& w = newWindow();
    w.Form_Load(bank->path());
    // The array index is 1 but the handler is called with 2: mtdb1_Click counts the entries from
    // 1.
    ASSERT_EQ(w.mtdb1[1]->data().toString(), other->path());
    QFile::remove(other->path()); // gone after the menu was shown

    w.mtdb1_Click(2);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("打开题库"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("当前题库不存在，打开题库失败！\n") + other->path());
    // The failed click must leave the open bank, the list and the order of the recent entries as
    // they were.
    EXPECT_EQ(ProgramBank().DBPath, bank->path());
    EXPECT_EQ(column0(), (QStringList{"1", "2"}));
    EXPECT_EQ(recentPaths().value(0), bank->path());
}

TEST_F(FormmainTest, RecentEntryOpensItsBankAndMovesItUp)
{
    auto first = makeBank(2);
    auto second = makeBank(3);
    remember(second->path());
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(first->path());
    ASSERT_EQ(w.mtdb1[1]->data().toString(), second->path());

    w.mtdb1_Click(2);
    EXPECT_EQ(ProgramBank().DBPath, second->path());
    EXPECT_EQ(column0(), (QStringList{"1", "2", "3"}));
    // The opened bank moves to the front and the former one slips to second place. Neither is
    // listed twice.
    EXPECT_EQ(recentPaths(), (QStringList{second->path(), first->path()}));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// ---------------------------------------------------------------- paging

TEST_F(FormmainTest, PageCountsRoundUp)
{
    // 101 questions at 20 fill five pages and leave one question, hence 6; exactly 20 stay on one
    // page, and no questions give no page. A size of 0 must not divide by zero: 3 questions then
    // give 3 pages, the same as a size of 1.
    const struct {
        int n, size, pages;
    } cases[] = {{100, 20, 5}, {101, 20, 6}, {5, 20, 1}, {20, 20, 1}, {0, 20, 0}, {3, 0, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(Formmain::PagesFor(c.n, c.size), c.pages) << c.n << " at " << c.size;
}

TEST_F(FormmainTest, PagesLabelsAndSelector)
{
    auto bank = makeBank(101);
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(bank->path());

    EXPECT_EQ(w.PageCount, 6);
    EXPECT_EQ(w.Combo2->count(), 6);
    EXPECT_EQ(w.Combo2->itemText(5), QStringLiteral("第6页"));
    // The label reads selected row / questions on this page, then the page count and the total.
    // Page 1 of 101 questions is full, so it starts with 1/20.
    EXPECT_EQ(w.Label1->text(), QStringLiteral("1/20  共6页，101 题"));
    EXPECT_EQ(w.Text2->text(), QStringLiteral("20 题"));
    EXPECT_EQ(w.SelGridRow, 1);

    // Page 6 begins after 5 x 20 = 100 questions, so it holds question 101 alone.
    w.Combo2->setCurrentIndex(5);
    w.Combo2_Click();
    EXPECT_EQ(column0(), QStringList{"101"});
    EXPECT_EQ(w.PageQuestionCount, 1);
    EXPECT_EQ(w.Combo2->count(), 6); // items stay

    w.MSFlexGrid1->setRow(1);
    // SelGridRow is cleared so that it differs from the grid's row 1 when the handler runs. The
    // label then has to be built for the last page, which has one question: 1/1.
    w.SelGridRow = 0;
    w.MSFlexGrid1_RowColChange();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("1/1  共6页，101 题"));

    // A page beyond the list or before it never gives a negative count.
    for (int page : {0, -3, 7}) {
        w.ShowRS(page, false);
        EXPECT_GE(w.PageQuestionCount, 0) << page;
        EXPECT_GE(grid().rows(), 1) << page;
    }
    // A page number before the first shows the list from question 1.
    w.ShowRS(-3, false);
    EXPECT_EQ(column0().value(0), QStringLiteral("1"));
}

TEST_F(FormmainTest, AnEmptyResultClearsThePageSelectorAndLabel)
{
    // All 30 questions are 选择题 and the 15 odd ones lie in 第一章. Filtering that chapter by 填空题
    // therefore finds nothing, although the chapter itself is not empty.
    auto bank = makeBank(30);
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(bank->path());
    ASSERT_EQ(w.PageCount, 2);

    // CurSQL holds the category's query without the type filter. Combo1_Click adds the filter when
    // it runs, so choosing all types later brings the whole chapter back without setting CurSQL
    // again.
    w.CurSQL = db::Query(QStringLiteral("select *  from timu where 章=?"), {QStringLiteral("第一章")});
    w.Combo1->setCurrentText(QStringLiteral("填空题")); // no such question
    w.Combo1_Click();
    // Only row 0, the headings, is left.
    EXPECT_EQ(grid().rows(), 1);
    EXPECT_EQ(w.PageCount, 0);
    EXPECT_EQ(w.Combo2->count(), 0);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("0/0  共0页，0 题"));
    EXPECT_EQ(w.Text2->text(), QStringLiteral("0 题"));
    w.Combo2_Click(); // nothing to choose: nothing happens
    EXPECT_EQ(grid().rows(), 1);

    // All types again: the chapter's 15 questions.
    w.Combo1->setCurrentText(QStringLiteral("所有题型"));
    w.Combo1_Click();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("1/15  共1页，15 题"));
}

// Questions stored by another window (the entry window, the package import): the list is read again
// with its node's condition, type filter and tree selection kept.
TEST_F(FormmainTest, QuestionsStoredElsewhereReachTheShownList)
{
    // Odd questions are both 填空题 and in 第一章, so the chapter query with the type filter matches
    // exactly 15 of the 30.
    auto bank = makeBank(30, {QStringLiteral("选择题"), QStringLiteral("填空题")});
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(bank->path());
    ASSERT_TRUE(mainListLinks().QuestionsChanged);
    QTreeWidgetItem* node = w.TreeView1->topLevelItem(0);
    ASSERT_NE(node, nullptr);
    w.TreeView1->setCurrentItem(node);
    w.CurSQL = db::Query(QStringLiteral("select *  from timu where 章=?"), {QStringLiteral("第一章")});
    w.Combo1->setCurrentText(QStringLiteral("填空题"));
    w.Combo1_Click();
    ASSERT_EQ(w.Label1->text(), QStringLiteral("1/15  共1页，15 题"));
    // Three questions of the filtered type are added, but only two belong to the shown chapter.
    // The total must go from 15 to 17; 18 would mean the chapter condition was lost on reading
    // again.
    for (const char* chapter : {"第一章", "第一章", "第二章"})
        ProgramBank().DBCn.execute(QStringLiteral("insert into timu (题号, 题型, 章) values (0, '填空题', ?)"),
                                   {QString::fromUtf8(chapter)});
    TellQuestionsChanged();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("1/17  共1页，17 题"));
    EXPECT_EQ(w.Text2->text(), QStringLiteral("17 题"));
    EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("填空题"));
    EXPECT_EQ(w.TreeView1->currentItem(), node);
    EXPECT_TRUE(boxes.shown().isEmpty());
    // No main window: the hook is gone with it.
    window.reset();
    EXPECT_FALSE(mainListLinks().QuestionsChanged);
}

// 备份题库 on a desktop with no program to show folders (no xdg-open on the path): the teacher is told
// the folder could not be opened and which folder it is.
TEST_F(FormmainTest, BackupNamesTheFolderItCouldNotOpen)
{
    auto bank = makeBank(1);
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(bank->path());
    const QString folder = QFileInfo(bank->path()).absolutePath();
    const QByteArray path = qgetenv("PATH");
    // With no usable directory on the path, the program that shows folders cannot be found,
    // whatever the machine has installed.
    qputenv("PATH", "/nonexistent");
    boxes.answer(Answer::Ok).answer(Answer::Ok);
    w.fBakDB_Click();
    // Put back before the checks: a failing ASSERT leaves the test at once, and the changed path
    // would then stay in force for the rest of the process.
    qputenv("PATH", path);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_TRUE(boxes.shown()[0].text.contains(folder));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("未能打开题库所在目录，请在文件管理器中自己打开：\n") + folder);
}

// ---------------------------------------------------------------- type filter

TEST_F(FormmainTest, TypeFilterComposesWithTheCategoryQueryAndTheOrder)
{
    const QString order = QStringLiteral(" Order By 题号 DESC");
    // Four rules are covered. A query without a condition gets a where, and an existing condition
    // is put in brackets before the type is added, so that its "or" cannot let other types
    // through. All types adds nothing, and a query with its own order by keeps it instead of
    // taking the header order. The type's value goes after the query's own values, matching the
    // order of the question marks.
    const struct {
        db::Query query;
        QString type;
        QString sql;
        QVariantList values;
    } cases[] = {
        {db::Query("select *  from timu"), "选择题", "select *  from timu where 题型=? Order By 题号 DESC", {"选择题"}},
        {db::Query("select *  from timu where 章 is null or  节 is null"), "选择题",
         "select *  from timu where (章 is null or  节 is null) and 题型=? Order By 题号 DESC", {"选择题"}},
        {db::Query("select *  from timu where 章=?", {"一"}), "所有题型", "select *  from timu where 章=? Order By 题号 DESC",
         {"一"}},
        {db::Query("select * from timu WHERE 试题来源=? order by 题号,库编号", {"卷"}), "选择题",
         "select * from timu WHERE (试题来源=?) and 题型=? order by 题号,库编号", {"卷", "选择题"}},
    };
    for (const auto& c : cases) {
        const db::Query q = Formmain::FilteredQuery(c.query, c.type, order);
        EXPECT_EQ(q.sql, c.sql);
        EXPECT_EQ(q.values, c.values);
    }
}

TEST_F(FormmainTest, TypeFilterRunsOnTheNotSetNodeAndOnAPaperOrderedQuery)
{
    // Questions 1..12: odd ones in 第一章, types alternate.
    auto bank = makeBank(12, {QStringLiteral("选择题"), QStringLiteral("填空题")});
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(bank->path());
    w.Combo1->setCurrentText(QStringLiteral("选择题")); // even 题号

    // Even questions have no chapter and are 选择题, so all six satisfy both the node's condition and
    // the filter.
    w.CurSQL = db::Query(QStringLiteral("select *  from timu where 章 is null or  节 is null"));
    w.Combo1_Click();
    EXPECT_EQ(column0(), (QStringList{"2", "4", "6", "8", "10", "12"}));

    // The type condition has to go in front of the query's own order by. Above 题号 6 the even
    // questions are 8, 10 and 12, and they come out descending as that order asks.
    w.CurSQL = db::Query(QStringLiteral("select * from timu where 题号>? order by 题号 desc,库编号"), {6});
    w.Combo1_Click();
    EXPECT_EQ(column0(), (QStringList{"12", "10", "8"}));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// ---------------------------------------------------------------- header sort

TEST_F(FormmainTest, HeaderPressesSortAndMoveTheMark)
{
    auto bank = makeBank(12);
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(bank->path());

    // The first press on a column sorts ascending and each further press on it turns the
    // direction. Twelve questions are needed to tell numbers from text: as text, 10 would follow 1
    // going up and 9 would lead going down.
    w.PaiXu(4); // 题号, numeric
    EXPECT_EQ(grid().textMatrix(0, 4), QStringLiteral("△题号"));
    EXPECT_EQ(column0().mid(0, 3), (QStringList{"1", "2", "3"}));
    w.PaiXu(4);
    EXPECT_EQ(grid().textMatrix(0, 4), QStringLiteral("▽题号"));
    EXPECT_EQ(column0().mid(0, 3), (QStringList{"12", "11", "10"}));
    EXPECT_FALSE(w.SortAscending);
    w.PaiXu(4);
    EXPECT_EQ(grid().textMatrix(0, 4), QStringLiteral("△题号"));
    EXPECT_EQ(column0().mid(0, 3), (QStringList{"1", "2", "3"}));

    // The mark is part of the heading text, so moving the sort to another column must take it off
    // the old heading as well as put it on the new one.
    w.PaiXu(6);
    EXPECT_EQ(grid().textMatrix(0, 4), QStringLiteral("题号"));
    EXPECT_EQ(grid().textMatrix(0, 6), QStringLiteral("△题型"));
    EXPECT_EQ(w.SortCol, 6);
    // Column -1 means no sort: the last mark goes and no column is remembered.
    w.PaiXu(-1);
    EXPECT_EQ(grid().textMatrix(0, 6), QStringLiteral("题型"));
    EXPECT_EQ(w.SortCol, -1);
}

TEST_F(FormmainTest, SortingAfterReopeningABankKeepsTheHeadersWhole)
{
    auto bank = makeBank(5);
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(bank->path());
    w.PaiXu(4);
    w.PaiXu(4);
    ASSERT_EQ(grid().textMatrix(0, 4), QStringLiteral("▽题号"));

    // Opening a bank writes the headings afresh, without a mark. The sort state has to be dropped
    // too: the next press on 题号 starts ascending again although the last one was descending, and
    // removing a mark later must not cut into an unmarked heading.
    ASSERT_TRUE(w.OpenBank(bank->path(), false));
    EXPECT_EQ(grid().textMatrix(0, 4), QStringLiteral("题号"));
    w.PaiXu(4);
    EXPECT_EQ(grid().textMatrix(0, 4), QStringLiteral("△题号"));
    w.PaiXu(6);
    EXPECT_EQ(grid().textMatrix(0, 4), QStringLiteral("题号"));
    EXPECT_EQ(grid().textMatrix(0, 6), QStringLiteral("△题型"));
}

TEST_F(FormmainTest, ColumnsFollowTheSettingsAndShowAllColumnsToggles)
{
    auto bank = makeBank(2);
    // The setting carries leading spaces and must still count as 否, which gives the column width
    // 0. Column 4 is shown and takes its width from value2.
    DFTSet[2].value1 = QStringLiteral("     否");
    DFTSet[4].value1 = QStringLiteral("是");
    DFTSet[4].value2 = 1234.0;
    SaveSet();
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(bank->path());
    EXPECT_EQ(grid().colWidth(2), 0);
    EXPECT_EQ(grid().colWidth(4), 1234);
    EXPECT_EQ(grid().colWidth(27), 0);

    w.mtShowAllCols_Click();
    EXPECT_TRUE(w.mtShowAllCols->isChecked());
    // Showing all columns brings the hidden column 2 to 900, while column 27 stays at width 0 even
    // then.
    EXPECT_EQ(grid().colWidth(2), 900);
    EXPECT_EQ(grid().colWidth(27), 0);
    // The second click returns to the widths of the settings, not to those of the full view.
    w.mtShowAllCols_Click();
    EXPECT_EQ(grid().colWidth(2), 0);
    EXPECT_EQ(grid().colWidth(4), 1234);
}

// ---------------------------------------------------------------- layout and splitters

struct Rect {
    int left, top, width, height;
    // EXPECT_EQ compares whole rectangles with this, so a single check covers position and size.
    bool operator==(const Rect&) const = default;
};

// Lets a failed check print a rectangle as (left,top widthxheight) instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << '(' << r.left << ',' << r.top << ' ' << r.width << 'x' << r.height << ')';
}

// Gives a widget's place in twips, the unit LayoutPanes takes. x() and y() count from the parent
// widget, so panes with different parents have different origins.
Rect tw(const QWidget* w)
{
    return {ui::pxToTwips(w->x()), ui::pxToTwips(w->y()), ui::pxToTwips(w->width()), ui::pxToTwips(w->height())};
}

TEST_F(FormmainTest, LayoutOfTheStartSizes)
{
    Formmain& w = newWindow();
    // 8,010 twips: a whole number of pixels near the 8,000 of the start sizes.
    w.LayoutPanes(12000, 8010);
    // Widgets have whole-pixel sizes, so the expected height takes the same way to pixels and back
    // and is rounded like the real one.
    const int treeHeight = ui::pxToTwips(ui::twipsToPx(8010 - 350)); // 350 is no whole pixel count
    // The parts add up: the 3150 tab column and the 60 bar put the right column at 3210, leaving
    // 12000 - 3210 = 8790. Downwards, 4755 for the grid, 405 for the buttons and 60 for the bar
    // put the preview at 5220, leaving 8010 - 5220 = 2790.
    const struct {
        const QWidget* pane;
        Rect r;
    } expected[] = {
        {w.SSTab1, {0, 0, 3150, 8010}},     {w.TreeView1, {30, 330, 3120, treeHeight}},
        {w.TreeView4, {30, 330, 3120, treeHeight}}, {w.Picture2, {3150, 0, 60, 8010}},
        {w.MSFlexGrid1, {3210, 0, 8790, 4755}}, {w.PictureCTL, {3210, 4755, 8790, 405}},
        {w.PictureW, {3210, 5160, 8790, 60}}, {w.PictureDoc, {3210, 5220, 8790, 2790}},
    };
    for (const auto& e : expected)
        EXPECT_EQ(tw(e.pane), e.r) << e.pane->metaObject()->className();

    // Wider and taller: the tab column and the grid keep their sizes.
    w.LayoutPanes(15000, 9000);
    // Only the right column's width and the preview's height take up the extra room: 15000 - 3210
    // = 11790 and 9000 - 5220 = 3780.
    EXPECT_EQ(tw(w.SSTab1), (Rect{0, 0, 3150, 9000}));
    EXPECT_EQ(tw(w.MSFlexGrid1), (Rect{3210, 0, 11790, 4755}));
    EXPECT_EQ(tw(w.PictureDoc), (Rect{3210, 5220, 11790, 3780}));

    // Smaller than its fixed parts: nothing gets a negative size.
    w.LayoutPanes(1500, 300);
    for (const QWidget* pane : std::initializer_list<const QWidget*>{w.TreeView1, w.MSFlexGrid1, w.PictureDoc}) {
        EXPECT_GE(pane->width(), 0);
        EXPECT_GE(pane->height(), 0);
    }
    // 300 is less than the 5220 above the preview and 1500 less than the 3210 left of the grid, so
    // both differences are negative and must end at 0.
    EXPECT_EQ(tw(w.PictureDoc).height, 0);
    EXPECT_EQ(tw(w.MSFlexGrid1).width, 0);
}

TEST_F(FormmainTest, SplitterDrags)
{
    Formmain& w = newWindow();
    w.show();
    const int W = w.ClientWidth(), H = w.ClientHeight();
    w.LayoutPanes(W, H);
    // Horizontal bar, from the start layout: the bar's top follows the drag, but not above the
    // button bar; the grid fills above the button bar, the preview below the bar, never negative.
    for (int dy : {1245, -99990, 99990}) {
        // The layout takes the grid's present height as its input, so each round first restores
        // 4755; otherwise a drag would start from where the last one ended.
        w.MSFlexGrid1->resize(w.MSFlexGrid1->width(), ui::twipsToPx(4755));
        w.LayoutPanes(W, H);
        // The press records y = 30 inside the bar and the move passes 30 + dy, so the bar travels
        // by the difference, dy, and does not jump to the pointer.
        w.PictureW_MouseDown(1, 0, 0, 30);
        w.PictureW_MouseMove(1, 0, 0, 30 + dy);
        w.PictureW_MouseUp(1, 0, 0, 30 + dy);
        // The bar starts at 4755 + 405 = 5160. A drag of 1245 puts it at 6405; -99990 is stopped
        // at 405, where the button bar touches the top and the grid's height is 0.
        const int bar = std::max(5160 + dy, 405);
        EXPECT_EQ(tw(w.PictureW).top, bar) << dy;
        EXPECT_EQ(tw(w.PictureCTL).top, bar - 405) << dy;
        EXPECT_EQ(tw(w.MSFlexGrid1).height, bar - 405) << dy;
        EXPECT_EQ(tw(w.PictureDoc).top, bar + 60) << dy;
        EXPECT_EQ(tw(w.PictureDoc).height, std::max(0, H - bar - 60)) << dy;
    }
    // The last drag has no lower stop: 5160 + 99990 = 105150, less the 405 of the button bar, is
    // 104745 for the grid, and nothing remains for the preview.
    EXPECT_EQ(tw(w.MSFlexGrid1).height, 104745);
    EXPECT_EQ(tw(w.PictureDoc).height, 0);
    // After a drag, a resize keeps the grid's height.
    w.MSFlexGrid1->resize(w.MSFlexGrid1->width(), ui::twipsToPx(6000));
    w.LayoutPanes(W, H);
    // 6000 for the grid plus 405 for the buttons.
    EXPECT_EQ(tw(w.PictureW).top, 6405);

    // Vertical bar: (drag) -> bar left; the right column never gets a negative width.
    const struct {
        // The bar starts at 3150, so 1500 moves it to 4650. It stops at 0 on the left and at W -
        // 60 on the right, where the bar itself still fits and the right column has width 0.
        int dx;
        int left;
    } vcases[] = {{1500, 4650}, {-99990, 0}, {99990, W - 60}};
    for (const auto& c : vcases) {
        // The tab column's width plays the part the grid's height had above, and is restored
        // before each drag.
        w.SSTab1->resize(ui::twipsToPx(3150), w.SSTab1->height());
        w.LayoutPanes(W, H);
        w.Picture2_MouseDown(1, 0, 30, 0);
        w.Picture2_MouseMove(1, 0, 30 + c.dx, 0);
        w.Picture2_MouseUp(1, 0, 30 + c.dx, 0);
        EXPECT_EQ(tw(w.Picture2).left, c.left) << c.dx;
        for (const QWidget* pane : std::initializer_list<const QWidget*>{w.MSFlexGrid1, w.PictureCTL, w.PictureW, w.PictureDoc}) {
            EXPECT_EQ(tw(pane).left, c.left + 60) << c.dx;
            EXPECT_EQ(tw(pane).width, std::max(0, W - c.left - 60)) << c.dx;
        }
        EXPECT_GE(w.TreeView1->width(), 0);
        EXPECT_EQ(tw(w.SSTab1).left + tw(w.SSTab1).width, c.left) << c.dx;
    }
    // A move without a press changes nothing.
    const Rect before = tw(w.Picture2);
    // Button 0 stands for a move with nothing pressed; the earlier drags were ended by their
    // MouseUp, so no old starting point may be used.
    w.Picture2_MouseMove(0, 0, 3000, 0);
    w.PictureW_MouseMove(0, 0, 0, 3000);
    EXPECT_EQ(tw(w.Picture2), before);
}

// ---------------------------------------------------------------- saving and closing

TEST_F(FormmainTest, SaveRefusesWhatIsNotTheShownQuestion)
{
    auto bank = makeBank(2);
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.Form_Load(bank->path());
    QCoreApplication::processEvents(); // question 1 fetched: the preview's source is the open bank
    const QString noQuestion = QStringLiteral("当前没有打开的题目，不能保存修改！");

    // No question fetched; then a fetch that failed; then an empty preview.
    const struct {
        qint32 id;
        Formmain::PreviewContent shows;
    } cases[] = {{0, Formmain::PreviewContent::Question},
                 {1, Formmain::PreviewContent::Failure},
                 {1, Formmain::PreviewContent::Nothing}};
    for (const auto& c : cases) {
        w.PreviewFetch.id = c.id;
        w.PreviewShows = c.shows;
        w.Command15->setText(QStringLiteral("保存题目"));
        boxes.answer(Answer::Ok);
        w.Command15_Click();
        EXPECT_TRUE(boxes.shown().last().text.endsWith(noQuestion));
    }
    // The question with its answer: split at the answer, which this window (no pane) cannot find.
    w.PreviewFetch.id = 1;
    w.PreviewShows = Formmain::PreviewContent::QuestionAndAnswer;
    w.Command15->setText(QStringLiteral("保存修改"));
    for (const QString& reply : {QStringLiteral("1"), QStringLiteral("2")}) {
        // The question for 1 or 2 is answered here instead of in a dialog. The function holds
        // reply by reference, which is valid only within this round; a new function is set before
        // each later press.
        w.InputBox = [&](const QString& title, const QString&) {
            EXPECT_EQ(title, QStringLiteral("题目 还是 答案 ？"));
            return reply;
        };
        boxes.answer(Answer::Ok);
        w.Command15_Click();
        EXPECT_TRUE(boxes.shown().last().text.startsWith(QStringLiteral("找不到答案的开始位置")));
    }
    // 3 is neither of the two choices, so nothing is saved and the box says so.
    w.InputBox = [](const QString&, const QString&) { return QStringLiteral("3"); };
    boxes.answer(Answer::Ok);
    w.Command15_Click();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("输入内容不合要求，当前内容 未 保存！"));
    EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(FormmainTest, ClosingKeepsChangedWidthsOfShownColumnsAndExitClosesTheWindow)
{
    auto bank = makeBank(2);
    DFTSet[4].value1 = QStringLiteral("是");
    DFTSet[4].value2 = 1000.0;
    DFTSet[5].value1 = QStringLiteral("否");
    DFTSet[5].value2 = 700.0;
    SaveSet();
    ScriptedMessageBoxes boxes;
    Formmain& w = newWindow();
    w.show();
    w.Form_Load(bank->path());
    // Only widths changed on screen are in play here: column 4 is shown in the settings and must
    // be kept at 1500, while column 5 keeps its stored 700 although the grid now has 2000.
    grid().setColWidth(4, 1500);
    grid().setColWidth(5, 2000); // hidden in the settings: not kept

    w.FExit_Click();
    EXPECT_FALSE(w.isVisible());
    // The value in memory is wiped before loading, so 1500 can only have come from the file
    // written on closing.
    DFTSet[4].value2 = 0.0;
    LoadSetFile();
    EXPECT_EQ(SettingNumber(DFTSet[4].value2), 1500);
    EXPECT_EQ(SettingNumber(DFTSet[5].value2), 700);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

} // namespace

namespace {

// 检测重题 opens centred on the main window, not at the screen's edge.
TEST_F(FormmainTest, DuplicateCheckOpensCentredOnTheWindow)
{
    auto bank = makeBank(3);
    Formmain& w = newWindow();
    w.Form_Load(bank->path());
    test::showOffCentre(w);
    w.msJCCT_Click();
    // The check window is found only as a child of the main window, which also means it is
    // destroyed together with it. One click must create exactly one.
    const QList<frmJCCT*> opened = w.findChildren<frmJCCT*>();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0]->isVisible());
    EXPECT_TRUE(test::centredOn(*opened[0], w));
}

TEST_F(FormmainTest, OriginalPaperLibraryItemFollowsItsHook)
{
    // The hook is set before each window is built, and the item's state is read from the new
    // window without any further call.
    paperLibraryLinks().show = nullptr;
    EXPECT_FALSE(newWindow().mzSJK->isEnabled());
    // The first window goes before the second is built; newWindow() alone would let both exist for
    // a moment.
    window.reset();
    test::FreshBank bank; // the library shows a bank's papers
    ASSERT_TRUE(bank.openDB());
    int shown = 0;
    paperLibraryLinks().show = [&] { ++shown; };
    Formmain& w = newWindow();
    EXPECT_TRUE(w.mzSJK->isEnabled());
    w.mzSJK->trigger();
    EXPECT_EQ(shown, 1);
    // The function refers to the local counter, so it must not stay in the shared hook after the
    // test ends.
    paperLibraryLinks().show = nullptr;
}

} // namespace

namespace {

TEST_F(FormmainTest, SlideSetAndPackageItemsFollowTheirHooks)
{
    assemblyLinks().ShowOpenWPT = nullptr;
    exchangeLinks() = {};
    {
        // The block ends only the reference. The window itself lives on in the fixture until the
        // reset below.
        Formmain& w = newWindow();
        for (QAction* a : {w.MWNewWPT, w.mwCenter, w.fDaoChuZiYuan, w.fDaoRuZiYuan})
            EXPECT_FALSE(a->isEnabled()) << qPrintable(a->text());
    }
    window.reset();
    test::FreshBank bank; // the slide sets and packages are a bank's
    ASSERT_TRUE(bank.openDB());
    QStringList shown;
    assemblyLinks().ShowOpenWPT = [&] { shown << QStringLiteral("dialog"); };
    exchangeLinks().ShowWPT = [&] { shown << QStringLiteral("centre"); };
    exchangeLinks().ShowDaoRu = [&] { shown << QStringLiteral("import"); };
    Formmain& w = newWindow();
    EXPECT_TRUE(w.MWNewWPT->isEnabled());
    EXPECT_TRUE(w.mwCenter->isEnabled());
    EXPECT_TRUE(w.fDaoRuZiYuan->isEnabled());
    // Each item follows its own hook: the three that were set enable their items, and this one
    // stays disabled beside them.
    EXPECT_FALSE(w.fDaoChuZiYuan->isEnabled()); // its hook is empty
    w.MWNewWPT->trigger();
    w.mwCenter->trigger();
    w.fDaoRuZiYuan->trigger();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("dialog"), QStringLiteral("centre"), QStringLiteral("import")}));
    // These functions refer to the local list, so the shared hooks are emptied before it goes out
    // of scope.
    assemblyLinks().ShowOpenWPT = nullptr;
    exchangeLinks() = {};
}

} // namespace
