// What the condition editors write: pick-list choices, tree ticks, the rows a choice reaches, the
// pick lists' contents and the range tree from 章节.
#include "AutoBank.h"

#include "assembly/AutoCells.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

using namespace quor;
using namespace quor::test;

namespace {

QList<bool> picks(std::initializer_list<int> on, qsizetype n)
{
    QList<bool> l(n, false);
    for (int i : on)
        l[i] = true;
    return l;
}

TEST(AutoCells, ListChoiceText)
{
    const QStringList items{QStringLiteral("不选"), QStringLiteral("容易"), QStringLiteral("中等"),
                            QStringLiteral("较难")};
    const struct {
        std::initializer_list<int> selected;
        const char* text;
    } cases[] = {
        {{0}, ""},                 // 不选 alone clears
        {{0, 2, 3}, "中等+较难"},  // 不选 with others: the others
        {{3, 1}, "容易+较难"},     // list order, not picking order
        {{2}, "中等"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListChoiceText(items, picks(c.selected, items.size())), QString::fromUtf8(c.text));
    // The cell's values come preselected; a value the list no longer offers is not.
    EXPECT_EQ(SelectedByCell(items, QStringLiteral("较难+容易+很难")), picks({1, 3}, 4));
    EXPECT_EQ(SelectedByCell(items, QString()), picks({}, 4));
}

TEST(AutoCells, ChoiceRows)
{
    const struct {
        Editor editor;
        int downRow, downCol, editRow, editCol;
        QList<int> rows;
    } cases[] = {
        {Editor::List, 3, 6, 3, 6, {3}},
        {Editor::List, 5, 6, 2, 6, {2, 3, 4, 5}},    // dragged up from row 5 to row 2
        {Editor::List, 2, 6, 4, 6, {2, 3, 4}},
        {Editor::List, 0, 6, 3, 6, {1, 2, 3}},       // pressed on the header: from row 1
        {Editor::List, 5, 5, 2, 6, {2}},             // other column: the release cell only
        {Editor::Tree, 5, 4, 2, 4, {2, 3, 4, 5}},
        {Editor::Tree, 5, 3, 2, 4, {}},              // the tree writes nothing then
        {Editor::List, 3, 6, 0, 6, {}},              // released on the header
        {Editor::Tree, 3, 4, 0, 4, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChoiceRows(c.editor, c.downRow, c.downCol, c.editRow, c.editCol), c.rows)
            << c.downRow << "," << c.downCol << " -> " << c.editRow << "," << c.editCol;
}

using AutoCellsBank = AutoBank;

TEST_F(AutoCellsBank, TheRangeTreeInNodeOrderAndItsCellText)
{
    exec(QStringLiteral("delete from 章节"));
    const char* rows[][3] = {
        {"人教版", "第一章", "第一节"}, {"北师大版", "第'一章", "第二节"}, {"人教版", "第一章", "第二节"},
        {"人教版", "第二章", ""},       {"北师大版", "第'一章", "第一节"}, {"", "无版", "x"},
        {"人教版", "第一章", "第一节"}, {"北师大版", "", ""},     {"人教版", "Unit 1", "a"},
        {"人教版", "UNIT 1", "A"},
    };
    for (const auto& r : rows)
        exec(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"),
             {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});
    const QStringList paths = RangeTreePaths(ReadRangeTree(ProgramBank()));
    EXPECT_EQ(paths, (QStringList{
                         QStringLiteral("不选"),
                         QStringLiteral("人教版"),
                         QStringLiteral("人教版\\第一章"),
                         QStringLiteral("人教版\\第一章\\第一节"),
                         QStringLiteral("人教版\\第一章\\第二节"),
                         QStringLiteral("人教版\\第二章"),
                         QStringLiteral("人教版\\Unit 1"),
                         QStringLiteral("人教版\\Unit 1\\a"),
                         QStringLiteral("北师大版"),
                         QStringLiteral("北师大版\\第'一章"),
                         QStringLiteral("北师大版\\第'一章\\第二节"),
                         QStringLiteral("北师大版\\第'一章\\第一节"),
                     }));
    // An edition and a section of the other edition, ticked in any order: node order.
    EXPECT_EQ(TreeChoiceText(paths, picks({11, 1}, paths.size())), QStringLiteral("人教版+北师大版\\第'一章\\第一节"));
    EXPECT_EQ(TreeChoiceText(paths, picks({0, 1, 11}, paths.size())), QString()); // 不选 ticked
    EXPECT_EQ(SelectedByCell(paths, QStringLiteral("人教版\\第二章+人教版\\第三章")), picks({5}, paths.size()));
    // A chapter name with a quote selects its own questions.
    exec(QStringLiteral("update timu set 章='第''一章' where 库编号=17"));
    EXPECT_EQ(count(SlotCountStatement(BuildSlotCondition({{}, paths[9], {}, {}, {}}, {UsageAll, {}}, kToday)).text), 1);
}

TEST_F(AutoCellsBank, PickListsInTheirOrders)
{
    EXPECT_EQ(PickListItems(ProgramBank(), ZdzjType).mid(0, 4),
              (QStringList{QStringLiteral("不选"), QStringLiteral("选择题"), QStringLiteral("多选题"),
                           QStringLiteral("填空题")}));
    EXPECT_EQ(PickListItems(ProgramBank(), ZdzjExamType),
              (QStringList{QStringLiteral("不选"), QStringLiteral("期末考试"), QStringLiteral("期中考试"),
                           QStringLiteral("月考")}));
    EXPECT_EQ(PickListItems(ProgramBank(), ZdzjDifficulty),
              (QStringList{QStringLiteral("不选"), QStringLiteral("较难"), QStringLiteral("较易"),
                           QStringLiteral("困难"), QStringLiteral("容易"),
                           QStringLiteral("中等")})); // pinyin: jiao, kun, rong, zhong
    exec(QStringLiteral("insert into 知识点 (知识点) values ('函数'), (''), ('方程'), ('函数'), (null), ('Abc')"));
    EXPECT_EQ(PickListItems(ProgramBank(), ZdzjPoints),
              (QStringList{QStringLiteral("不选"), QStringLiteral("Abc"), QStringLiteral("方程"),
                           QStringLiteral("函数")}));
    EXPECT_TRUE(PickListItems(ProgramBank(), ZdzjRange).isEmpty());
    EXPECT_EQ(ZdzjHeaders().size(), ZdzjColumnCount);
    EXPECT_EQ(ZdzjHeaders()[ZdzjPoints], QStringLiteral("知识点"));
}

} // namespace
