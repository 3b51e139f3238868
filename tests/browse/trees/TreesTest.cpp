// The main window's category trees: how they are filled from the bank, and the question lists
// their nodes run (checked by the rows the list finds, with and without the type filter).
#include "browse/Formmain.h"

#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "core/bank/SettingsStore.h"
#include "core/bank/TypeKeys.h"
#include "platform/ui/MessageBoxes.h"
#include "support/CaseSpellings.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/ProgramBank.h"
#include "support/TreeNodes.h"

#include <QComboBox>
#include <QProcess>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;

namespace {

using test::childTexts;
using test::topTexts;

QTreeWidgetItem* node(QTreeWidget* tree, const QStringList& path) { return test::findNode(tree, path); }

bool bold(const QTreeWidgetItem* n)
{
    return n->font(0).bold();
}

class BrowseTrees : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank.open());
        ProgramBank().BankName = QStringLiteral("测试题库");
        DFTSet[cMeiYeTiShu].value1 = 50;
        ProgramBank().OrderBySQL = QStringLiteral(" Order By 题型 ASC");
        exec("delete from 章节");
        exec("delete from 知识点");
        exec("delete from 整卷");
        exec("delete from 考试类型");
        exec("delete from timu");
    }
    void TearDown() override { test::closeBank(); }

    void exec(const char* sql, const QVariantList& values = {})
    {
        ProgramBank().DBCn.execute(QString::fromUtf8(sql), values);
    }

    void fillCategories()
    {
        const char* const chapters[][3] = {
            {"人教版", "第一章", "1.1"}, {"人教版", "第一章", "1.2"}, {"人教版", "第二章", nullptr},
            {"人教版", "第二章", ""},     {"北师大版", "第一章", "1.1"}, {"人教版", "第一章", "1.1"},
            {"北师大版", "a\\b", "x'y"},
        };
        for (const auto& c : chapters)
            exec("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)",
                 {QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), c[2] ? QVariant(QString::fromUtf8(c[2])) : QVariant()});
        for (const char* p : {"函数", "B点", "A点", "x'y"})
            exec("insert into 知识点 (知识点) values (?)", {QString::fromUtf8(p)});
        exec("insert into 考试类型 (编号, 考试类型) values (2, '月考'), (1, '期中考试'), (3, '竞赛')");
        exec("insert into 整卷 (考试类型, 试题来源, 考试时间) values "
             "('期中考试', 'P1', '2020-01-01 00:00:00'), ('期中考试', 'P2', '2021-05-01 00:00:00'), "
             "('月考', 'P3', '2019-03-01 00:00:00'), ('联考', 'P4', '2018-01-01 00:00:00'), "
             "(null, 'P5', '2022-01-01 00:00:00')");
    }

    // Questions: 库编号 1 to 7, with edition, chapter, section, type, knowledge point, source paper.
    void fillQuestions()
    {
        const char* const rows[][6] = {
            {"人教版", "第一章", "1.1", "选择题", "函数", "P1"},
            {"人教版", "第一章", "1.2", "填空题", "A点;函数性质", "P2"},
            {"人教版", "第二章", nullptr, "选择题", nullptr, "P1"},
            {"北师大版", "第一章", "1.1", "选择题", "B点", "P3"},
            {nullptr, nullptr, nullptr, "填空题", nullptr, "O'Neil卷"},
            {"北师大版", "a\\b", "x'y", "填空题", "x'y", "O'Neil卷"},
            {"人教版", "第一章", "1.1", "解答题", "函数", "P1"},
        };
        for (const auto& r : rows) {
            QVariantList v;
            for (const char* x : r)
                v << (x ? QVariant(QString::fromUtf8(x)) : QVariant());
            exec("insert into timu (教材版本, 章, 节, 题型, 知识点, 试题来源) values (?, ?, ?, ?, ?, ?)", v);
        }
    }

    void chooseType(const QString& type)
    {
        QComboBox* c = w.Combo1;
        const QSignalBlocker block(c);
        if (c->findText(type) < 0)
            c->addItem(type);
        c->setCurrentIndex(c->findText(type));
    }

    std::set<qint64> listed()
    {
        std::set<qint64> ids;
        EXPECT_TRUE(ProgramBank().rsList.isOpen());
        if (!ProgramBank().rsList.isOpen())
            return ids;
        for (ProgramBank().rsList.moveFirst(); !ProgramBank().rsList.eof(); ProgramBank().rsList.moveNext())
            ids.insert(ProgramBank().rsList.value(0).toLongLong());
        return ids;
    }

    test::FixtureStoreBank bank; // rows without documents: the preview fetches nothing
    ui::ScriptedMessageBoxes boxes; // no box may show
    Formmain w{ProgramBank(), ProgramPaper(), false};
};

TEST_F(BrowseTrees, ChapterTreeListsEditionsChaptersAndSections)
{
    fillCategories();
    w.ShowTreeZJ();
    QTreeWidget* t = w.TreeView1;
    // The bank node and the editions are siblings at the top level, in the order they appear.
    EXPECT_EQ(topTexts(t), (QStringList{"测试题库", "人教版", "北师大版"}));
    EXPECT_TRUE(bold(t->topLevelItem(0)));
    EXPECT_FALSE(t->topLevelItem(0)->isExpanded());
    QTreeWidgetItem* pep = node(t, {"人教版"});
    EXPECT_TRUE(pep->isExpanded());
    EXPECT_EQ(childTexts(pep), (QStringList{"第一章", "第二章"}));
    EXPECT_EQ(childTexts(node(t, {"人教版", "第一章"})), (QStringList{"1.1", "1.2"})); // duplicate row once
    EXPECT_EQ(childTexts(node(t, {"人教版", "第二章"})), QStringList()); // null and empty sections add nothing
    // The same chapter name under each edition; "（未设置）" last under the last edition.
    EXPECT_EQ(childTexts(node(t, {"北师大版"})), (QStringList{"第一章", "a\\b", "（未设置）"}));
    EXPECT_EQ(childTexts(node(t, {"北师大版", "第一章"})), QStringList{"1.1"});

    QTreeWidgetItem* chapter = node(t, {"人教版", "第一章"});
    QTreeWidgetItem* section = node(t, {"人教版", "第一章", "1.1"});
    EXPECT_EQ(Formmain::TreeTag(chapter), "章");
    EXPECT_EQ(Formmain::TreeTag(section), "节");
    EXPECT_EQ(Formmain::TreeTag(pep), "");
    EXPECT_TRUE(bold(chapter));
    EXPECT_FALSE(bold(section));
    EXPECT_TRUE(bold(node(t, {"北师大版", "（未设置）"})));
    EXPECT_EQ(Formmain::TreeTag(node(t, {"北师大版", "（未设置）"})), "");

    // Filled again, it holds the same nodes, not twice as many.
    w.ShowTreeZJ();
    EXPECT_EQ(topTexts(t).size(), 3);
}

TEST_F(BrowseTrees, ChapterTreeOfAnEmptyTableHasTheBankNodeAndNotSet)
{
    w.ShowTreeZJ();
    EXPECT_EQ(topTexts(w.TreeView1), (QStringList{"测试题库", "（未设置）"}));
}

TEST_F(BrowseTrees, KnowledgePointsInChineseOrderWithNotSetLast)
{
    fillCategories();
    w.ShowTreeZSD();
    QTreeWidget* t = w.TreeView2;
    ASSERT_EQ(topTexts(t), QStringList{"知识点"});
    QTreeWidgetItem* root = t->topLevelItem(0);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(bold(root));
    EXPECT_EQ(childTexts(root), (QStringList{"A点", "B点", "x'y", "函数", "（未设置）"}));
    EXPECT_EQ(Formmain::TreeTag(root->child(0)), "知识点");
    EXPECT_EQ(Formmain::TreeTag(root->child(4)), "");
}

TEST_F(BrowseTrees, SourcePapersByExamTypeWithOthers)
{
    fillCategories();
    w.ShowTreeWD();
    QTreeWidget* t = w.TreeView3;
    // Exam types in 编号 order, a type without papers kept, papers of an unlisted type under
    // "其它", the paper without a type nowhere.
    EXPECT_EQ(topTexts(t), (QStringList{"期中考试", "月考", "竞赛", "其它"}));
    EXPECT_TRUE(node(t, {"期中考试"})->isExpanded());
    EXPECT_FALSE(node(t, {"月考"})->isExpanded());
    // Papers are read when their group opens in the shown tree: none while the tab is hidden, then
    // only the open group's; a group with papers shows that it can open, an empty one does not.
    EXPECT_EQ(childTexts(node(t, {"期中考试"})), QStringList());
    w.SSTab1->setCurrentIndex(2);
    EXPECT_EQ(childTexts(node(t, {"期中考试"})), (QStringList{"P2", "P1"})); // newest first
    EXPECT_EQ(childTexts(node(t, {"月考"})), QStringList());
    EXPECT_EQ(node(t, {"月考"})->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_NE(node(t, {"竞赛"})->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    for (const char* group : {"月考", "竞赛", "其它"})
        node(t, {QString::fromUtf8(group)})->setExpanded(true);
    EXPECT_EQ(childTexts(node(t, {"月考"})), QStringList{"P3"});
    EXPECT_EQ(childTexts(node(t, {"竞赛"})), QStringList());
    EXPECT_EQ(childTexts(node(t, {"其它"})), QStringList{"P4"});
    // Closed and opened again, a group is not read twice.
    node(t, {"月考"})->setExpanded(false);
    node(t, {"月考"})->setExpanded(true);
    EXPECT_EQ(childTexts(node(t, {"月考"})), QStringList{"P3"});
    EXPECT_TRUE(bold(node(t, {"月考"})));
    EXPECT_FALSE(bold(node(t, {"其它"})));
    EXPECT_EQ(Formmain::TreeTag(node(t, {"其它", "P4"})), "试题来源");
    EXPECT_EQ(Formmain::TreeTag(node(t, {"期中考试"})), "");

    // Without unlisted types there is no "其它"; without exam types the tree stays empty.
    exec("delete from 整卷 where 试题来源='P4'");
    w.ShowTreeWD();
    EXPECT_EQ(topTexts(t), (QStringList{"期中考试", "月考", "竞赛"}));
    exec("delete from 考试类型");
    w.ShowTreeWD();
    EXPECT_EQ(t->topLevelItemCount(), 0);
}

// A paper's exam type meets the listed type of any spelling of its case (µ/μ, Ä/ä), not "其它".
TEST_F(BrowseTrees, PapersJoinTheExamTypeOfTheirCase)
{
    exec("insert into 考试类型 (编号, 考试类型) values (1, 'µ考'), (2, 'Ä考')");
    exec("insert into 整卷 (考试类型, 试题来源, 考试时间) values ('μ考', 'P1', '2020-01-01 00:00:00'), "
         "('ä考', 'P2', '2021-01-01 00:00:00'), ('Ä考', 'P3', '2022-01-01 00:00:00'), "
         "('ı考', 'P4', '2022-01-01 00:00:00')");
    w.SSTab1->setCurrentIndex(2);
    w.ShowTreeWD();
    QTreeWidget* t = w.TreeView3;
    EXPECT_EQ(topTexts(t), (QStringList{"µ考", "Ä考", "其它"}));
    for (const char* group : {"µ考", "Ä考", "其它"})
        node(t, {QString::fromUtf8(group)})->setExpanded(true);
    EXPECT_EQ(childTexts(node(t, {"µ考"})), QStringList{"P1"});
    EXPECT_EQ(childTexts(node(t, {"Ä考"})), (QStringList{"P3", "P2"}));
    EXPECT_EQ(childTexts(node(t, {"其它"})), QStringList{"P4"});
}

TEST_F(BrowseTrees, SourcePapersByTimeNewestFirst)
{
    fillCategories();
    w.ShowTreeShiJian();
    QTreeWidget* t = w.TreeView4;
    ASSERT_EQ(topTexts(t), QStringList{"考试时间"});
    EXPECT_TRUE(t->topLevelItem(0)->isExpanded());
    EXPECT_EQ(t->topLevelItem(0)->childCount(), 0); // read when its tab shows
    w.SSTab1->setCurrentIndex(3);
    EXPECT_EQ(childTexts(t->topLevelItem(0)), (QStringList{"P5", "P2", "P1", "P3", "P4"}));
    // Filled again while shown, the tree reads its papers at once.
    exec("delete from 整卷 where 试题来源='P2'");
    w.ShowTreeShiJian();
    EXPECT_EQ(childTexts(t->topLevelItem(0)), (QStringList{"P5", "P1", "P3", "P4"}));
}

TEST_F(BrowseTrees, NodeQueriesListTheNodesQuestions)
{
    fillCategories();
    fillQuestions();
    w.ShowTreeZJ();
    w.ShowTreeZSD();
    w.ShowTreeWD();
    w.ShowTreeShiJian();
    struct Case {
        int tree;
        QStringList path;
        QString type;
        std::set<qint64> ids;
    };
    const QString all = QStringLiteral("所有题型");
    const Case cases[] = {
        {1, {"测试题库"}, all, {1, 2, 3, 4, 5, 6, 7}},
        {1, {"测试题库"}, "选择题", {1, 3, 4}},
        {1, {"人教版"}, all, {1, 2, 3, 7}},
        {1, {"人教版", "第一章"}, all, {1, 2, 7}},
        {1, {"人教版", "第一章"}, "选择题", {1}},
        {1, {"人教版", "第一章", "1.1"}, all, {1, 7}},
        {1, {"北师大版", "第一章"}, all, {4}},
        {1, {"北师大版", "a\\b", "x'y"}, all, {6}},    // backslash and quote in the values
        {1, {"北师大版", "（未设置）"}, all, {3, 5}},  // whatever the edition
        {1, {"北师大版", "（未设置）"}, "填空题", {5}}, // the type binds both alternatives
        {2, {"知识点", "函数"}, all, {1, 2, 7}},       // contained in a longer text
        {2, {"知识点", "函数"}, "选择题", {1}},
        {2, {"知识点", "x'y"}, all, {6}},
        {2, {"知识点", "（未设置）"}, all, {3, 5}},
        {2, {"知识点", "（未设置）"}, "选择题", {3}},
        {3, {"期中考试", "P1"}, all, {1, 3, 7}},
        {3, {"期中考试", "P1"}, "解答题", {7}},
        {3, {"其它", "P4"}, all, {}},
        {4, {"考试时间", "P3"}, all, {4}},
        {4, {"考试时间"}, all, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("tree %1 %2 %3").arg(c.tree).arg(c.path.join('/'), c.type).toStdString());
        QTreeWidget* trees[] = {w.TreeView1, w.TreeView2, w.TreeView3, w.TreeView4};
        QTreeWidget* t = trees[c.tree - 1];
        // The node's tab shown and its group open, as a click needs.
        w.SSTab1->setCurrentIndex(c.tree - 1);
        node(t, {c.path.first()})->setExpanded(true);
        QTreeWidgetItem* n = node(t, c.path);
        ASSERT_NE(n, nullptr);
        t->setCurrentItem(n);
        chooseType(c.type);
        switch (c.tree) {
        case 1: w.TreeView1_MouseUp(1, 0, 0, 0); break;
        case 2: w.TreeView2_MouseUp(1, 0, 0, 0); break;
        case 3: w.TreeView3_MouseUp(1, 0, 0, 0); break;
        case 4: w.TreeView4_MouseUp(1, 0, 0, 0); break;
        }
        EXPECT_EQ(listed(), c.ids);
        EXPECT_EQ(w.CurTreeNode, n);
        // The stored query carries neither the type nor an order: the type filter reruns it.
        EXPECT_FALSE(w.CurSQL.sql.contains("题型")) << w.CurSQL.sql.toStdString();
        EXPECT_FALSE(w.CurSQL.sql.contains("order", Qt::CaseInsensitive));
        // Values are bound, never pasted in.
        EXPECT_FALSE(w.CurSQL.sql.contains('\'')) << w.CurSQL.sql.toStdString();
        EXPECT_EQ(w.TreeNodeText, c.tree == 1 ? QString() : n->text(0));
        w.TreeNodeText.clear();
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Wildcards and the escape character in a point's name are literal characters of it.
TEST_F(BrowseTrees, KnowledgePointsWithWildcardsListOnlyTheirQuestions)
{
    const char* const points[] = {"%", "_", "\\", "A_B"};
    for (const char* p : points)
        exec("insert into 知识点 (知识点) values (?)", {QString::fromUtf8(p)});
    // 库编号 1 to 6.
    for (const char* q : {"%", "50%，_", "_", "AxB", "C:\\x", "函数"})
        exec("insert into timu (知识点) values (?)", {QString::fromUtf8(q)});
    w.ShowTreeZSD();
    const struct {
        const char* point;
        std::set<qint64> ids;
    } cases[] = {{"%", {1, 2}}, {"_", {2, 3}}, {"\\", {5}}, {"A_B", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        QTreeWidgetItem* n = node(w.TreeView2, {QStringLiteral("知识点"), QString::fromUtf8(c.point)});
        ASSERT_NE(n, nullptr);
        w.TreeView2->setCurrentItem(n);
        w.TreeView2_MouseUp(1, 0, 0, 0);
        EXPECT_EQ(listed(), c.ids);
        EXPECT_FALSE(w.CurSQL.sql.contains('\'')) << w.CurSQL.sql.toStdString();
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// The list's default sort key, the type, in pinyin order: Latin first and without regard to case,
// then Chinese by its reading. Over the first chunk of keys, on the whole bank (read along the
// bank's index) and on a chapter (sorted by the engine).
TEST_F(BrowseTrees, ListsSortTextInPinyinOrder)
{
    // Ranks in the expected order; equal ranks compare equal (case only).
    const std::pair<const char*, int> types[] = {
        {"选择题", 7}, {"Abc", 0}, {"填空题", 6}, {"b", 2}, {"阅读理解", 8}, {"ABD", 1},
        {"解答题", 4}, {"abc", 0}, {"Zeta", 3}, {"判断题", 5},
    };
    const int perType = 130; // 1,300 rows: beyond the list's first chunk of keys
    std::map<QString, int> rank;
    for (const auto& [type, r] : types)
        rank[QString::fromUtf8(type)] = r;
    {
        db::Transaction t(ProgramBank().DBCn);
        exec("insert into 章节 (教材版本, 章) values ('人教版', '第一章'), ('人教版', '第二章')");
        for (int i = 0; i < perType * int(std::size(types)); ++i)
            exec("insert into timu (教材版本, 章, 题型) values ('人教版', ?, ?)",
                 {(i / 10) % 2 ? QStringLiteral("第一章") : QStringLiteral("第二章"), QString::fromUtf8(types[i % std::size(types)].first)});
        KeepTypeKeys(ProgramBank().DBCn, db::Query(QStringLiteral("1"))); // as the programs' writes keep them
        t.commit();
    }
    ProgramBank().FieldNames = TimuFields(ProgramBank().DBCn);
    DFTSet[cSouSuoPaiXu] = {QStringLiteral("6,-1,-1,-1"), QStringLiteral("0,-1,-1,-1")};
    GetOrderBy(ProgramBank());
    w.ShowTreeZJ();
    chooseType(QStringLiteral("所有题型"));
    const std::pair<QStringList, int> lists[] = {{{"测试题库"}, perType * int(std::size(types))},
                                                 {{"人教版", "第一章"}, perType * int(std::size(types)) / 2}};
    for (const auto& [path, count] : lists) {
        SCOPED_TRACE(qPrintable(path.join(u'/')));
        w.TreeView1->setCurrentItem(node(w.TreeView1, path));
        w.TreeView1_MouseUp(1, 0, 0, 0);
        ASSERT_TRUE(ProgramBank().rsList.isOpen());
        ASSERT_EQ(ProgramBank().rsList.recordCount(), count);
        std::vector<int> ranks;
        std::vector<qint64> ids;
        for (ProgramBank().rsList.moveFirst(); !ProgramBank().rsList.eof(); ProgramBank().rsList.moveNext()) {
            ranks.push_back(rank.at(ProgramBank().rsList.value(QStringLiteral("题型")).toString()));
            ids.push_back(ProgramBank().rsList.value(0).toLongLong());
        }
        ASSERT_EQ(int(ranks.size()), count);
        EXPECT_TRUE(std::is_sorted(ranks.begin(), ranks.end()));
        EXPECT_EQ(std::set<int>(ranks.begin(), ranks.end()).size(), 9u);
        // Rows of equal keys follow each other once each, in bank-number order.
        for (size_t i = 1; i < ids.size(); ++i) {
            if (ranks[i] == ranks[i - 1]) {
                EXPECT_LT(ids[i - 1], ids[i]) << i;
            }
        }
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Chapters that differ only in the case of letters beyond ASCII (Ω/ω, Å/å) are one node, as
// Latin ones are; its click lists every row of either spelling, whoever wrote them.
TEST_F(BrowseTrees, ChapterNodesFoldTheCaseOfEveryLetter)
{
    const QStringList names = {"Ω章", "ω章", "Å章", "å章", "B章", "b章"};
    for (const QString& n : names)
        exec("insert into 章节 (教材版本, 章) values ('版', ?)", {n});
    exec("insert into timu (教材版本, 章) values ('版', 'Ω章'), ('版', 'Å章'), ('版', 'B章')");
    QProcess shell; // the other half written by the stock shell
    shell.start(QStringLiteral("/usr/bin/sqlite3"),
                {QStringLiteral("-bail"), bank.path(),
                 QStringLiteral("insert into timu (教材版本, 章) values ('版', 'ω章'), ('版', 'å章'), ('版', 'b章')")});
    ASSERT_TRUE(shell.waitForFinished(60000));
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    w.ShowTreeZJ();
    chooseType(QStringLiteral("所有题型"));
    EXPECT_EQ(childTexts(node(w.TreeView1, {"版"})), (QStringList{"Ω章", "Å章", "B章", "（未设置）"}));
    for (const QString& chapter : QStringList{QStringLiteral("Ω章"), QStringLiteral("Å章"), QStringLiteral("B章")}) {
        SCOPED_TRACE(chapter.toStdString());
        w.TreeView1->setCurrentItem(node(w.TreeView1, {"版", chapter}));
        w.TreeView1_MouseUp(1, 0, 0, 0);
        std::set<QString> found;
        for (const qint64 id : listed())
            found.insert(ProgramBank().DBCn.scalar(QStringLiteral("select 章 from timu where 库编号=?"), {id}).toString());
        EXPECT_EQ(found.size(), 2u);
        for (const QString& f : found)
            EXPECT_EQ(f.toCaseFolded(), chapter.toCaseFolded());
    }
}

// Each spelling group of a chapter is one node, and its click lists exactly the group's questions;
// the type filter compares the same way.
TEST_F(BrowseTrees, AChapterNodeListsEverySpellingTheTreePutsInIt)
{
    const QList<QStringList> groups = test::caseSpellingGroups(QStringLiteral("章"));
    std::set<qint64> ofType; // 题型 ä型: the filter "Ä型" takes them
    qint64 id = 0;
    for (const QStringList& g : groups) {
        for (qsizetype j = 0; j < g.size(); ++j) {
            ++id;
            exec("insert into 章节 (教材版本, 章) values ('版', ?)", {g[j]});
            exec("insert into timu (库编号, 教材版本, 章, 题型) values (?, '版', ?, ?)",
                 {id, g[j], j % 2 ? QStringLiteral("其它型") : QStringLiteral("ä型")});
            if (j % 2 == 0)
                ofType.insert(id);
        }
    }
    w.ShowTreeZJ();
    QStringList nodes;
    for (const QStringList& g : groups)
        nodes << g.first();
    nodes << QStringLiteral("（未设置）");
    EXPECT_EQ(childTexts(node(w.TreeView1, {"版"})), nodes);
    qint64 first = 1;
    for (const QStringList& g : groups) {
        SCOPED_TRACE(g.first().toStdString());
        std::set<qint64> expected, typed;
        for (qint64 i = first; i < first + g.size(); ++i) {
            expected.insert(i);
            if (ofType.count(i))
                typed.insert(i);
        }
        first += g.size();
        w.TreeView1->setCurrentItem(node(w.TreeView1, {"版", g.first()}));
        chooseType(QStringLiteral("所有题型"));
        w.TreeView1_MouseUp(1, 0, 0, 0);
        EXPECT_EQ(listed(), expected);
        chooseType(QStringLiteral("Ä型"));
        w.Combo1_Click();
        EXPECT_EQ(listed(), typed);
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Types another program writes while the bank is open (the stock shell: no type order key) take
// their place in the next sorted list.
TEST_F(BrowseTrees, TypesWrittenByAnotherProgramSortInTheNextList)
{
    fillCategories();
    fillQuestions();
    KeepTypeKeys(ProgramBank().DBCn, db::Query(QStringLiteral("1")));
    ProgramBank().FieldNames = TimuFields(ProgramBank().DBCn);
    DFTSet[cSouSuoPaiXu] = {QStringLiteral("6,-1,-1,-1"), QStringLiteral("1,-1,-1,-1")};
    GetOrderBy(ProgramBank());
    w.ShowTreeZJ();
    chooseType(QStringLiteral("所有题型"));
    const auto listedTypes = [this] {
        w.TreeView1->setCurrentItem(node(w.TreeView1, {QStringLiteral("测试题库")}));
        w.TreeView1_MouseUp(1, 0, 0, 0);
        QStringList types;
        for (ProgramBank().rsList.moveFirst(); !ProgramBank().rsList.eof(); ProgramBank().rsList.moveNext())
            types << ProgramBank().rsList.value(QStringLiteral("题型")).toString();
        return types;
    };
    listedTypes(); // read once before the change
    QProcess shell;
    shell.start(QStringLiteral("/usr/bin/sqlite3"),
                {QStringLiteral("-bail"), ProgramBank().DBPath,
                 QStringLiteral("insert into timu (题型) values ('阅读题'); update timu set 题型='作图题' where 库编号=7")});
    ASSERT_TRUE(shell.waitForFinished(60000));
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    // Pinyin descending: zuo, yue, xuan, tian.
    EXPECT_EQ(listedTypes(), (QStringList{"作图题", "阅读题", "选择题", "选择题", "选择题", "填空题", "填空题", "填空题"}));
}

TEST_F(BrowseTrees, ConditionOfTheLastNodeIsKeptForTreeCommands)
{
    fillCategories();
    w.ShowTreeZJ();
    w.TreeView1->setCurrentItem(node(w.TreeView1, {"人教版", "第一章"}));
    w.TreeView1_MouseUp(1, 0, 0, 0);
    EXPECT_EQ(w.TreeWhere.sql, "教材版本=? and 章=?");
    EXPECT_EQ(w.TreeWhere.values, (QVariantList{"人教版", "第一章"}));
    EXPECT_EQ(w.CurSQL.sql, "select * from timu where 教材版本=? and 章=?");
}

TEST_F(BrowseTrees, TypeFilterRerunsTheNodeQuery)
{
    fillCategories();
    fillQuestions();
    w.ShowTreeZSD();
    w.TreeView2->setCurrentItem(node(w.TreeView2, {"知识点", "函数"}));
    chooseType("选择题");
    w.TreeView2_MouseUp(1, 0, 0, 0);
    EXPECT_EQ(listed(), (std::set<qint64>{1}));
    // Switching the type lists the node's questions of that type, or all of them.
    chooseType("解答题");
    w.Combo1_Click();
    EXPECT_EQ(listed(), (std::set<qint64>{7}));
    chooseType("所有题型");
    w.Combo1_Click();
    EXPECT_EQ(listed(), (std::set<qint64>{1, 2, 7}));
}

TEST_F(BrowseTrees, TypeFilterOnAQueryWithItsOwnOrderIsValid)
{
    fillQuestions();
    const db::Query ordered(QStringLiteral("select * from timu where 知识点 like ? or 知识点 is null order by 库编号 desc"),
                            {QStringLiteral("%函数%")});
    w.OpenList(Formmain::FilteredQuery(ordered, QStringLiteral("选择题"), ProgramBank().OrderBySQL));
    EXPECT_EQ(listed(), (std::set<qint64>{1, 3}));
}

TEST_F(BrowseTrees, RightClickKeepsTheNodeAndRunsNoQuery)
{
    fillCategories();
    w.ShowTreeWD();
    w.ShowTreeZSD();
    // Without a selected node nothing happens.
    w.TreeView2->setCurrentItem(nullptr);
    w.TreeView2_MouseUp(1, 0, 0, 0);
    EXPECT_EQ(w.CurTreeNode, nullptr);
    EXPECT_FALSE(ProgramBank().rsList.isOpen());

    w.SSTab1->setCurrentIndex(2);
    QTreeWidgetItem* paper = node(w.TreeView3, {"期中考试", "P1"});
    w.TreeView3->setCurrentItem(paper);
    w.TreeView3_MouseUp(2, 0, 0, 0);
    EXPECT_EQ(w.CurTreeNode, paper);
    EXPECT_EQ(w.TreeNodeText, "P1");
    EXPECT_EQ(w.MTreeDelItem->text(), "删除试卷");
    EXPECT_FALSE(ProgramBank().rsList.isOpen());
    EXPECT_TRUE(w.CurSQL.isEmpty());
    w.mTreeE->close();

    // Refilling a tree lets go of its node.
    w.ShowTreeWD();
    EXPECT_EQ(w.CurTreeNode, nullptr);
}

TEST_F(BrowseTrees, TabTooltipFollowsTheTab)
{
    const char* tips[] = {"按章节顺序显示题目", "按知识点显示题目", "按指定的考试类型顺序显示试卷来源",
                          "按考试时间顺序显示试卷来源"};
    for (int i : {2, 0, 3, 1}) {
        w.SSTab1->setCurrentIndex(i);
        w.SSTab1_Click();
        EXPECT_EQ(w.SSTab1->toolTip(), QString::fromUtf8(tips[i]));
    }
}

} // namespace
