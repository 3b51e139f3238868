// The shipped template: every table with its columns in the order the program addresses them.
#include "OpenedBank.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SearchIndex.h"

#include <QMap>

namespace quor::test {
namespace {

// Shared by timu and sjk below, so a change here moves both expectations. The 29 names are
// compared as an ordered list: two swapped columns fail even though no name is missing.
const QStringList questionColumns{
    "库编号", "教材版本", "章",     "节",       "题号",     "题数",     "题型",   "题目文本",   "答案文本", "知识点",
    "题号字母", "难度",   "时间",   "地区",     "考试类型", "年级",     "科类",   "最后引用",   "引用次数", "试题来源",
    "自定义1", "自定义2", "录入时间", "更新时间", "升级包",   "试题属性", "自定义3", "升级包序号", "自定义4"};

// Keys are table names, values the full column lists. timu appends its extra column after the
// shared ones, at index 29, so indexes 0 to 28 mean the same column in timu and sjk.
const QMap<QString, QStringList> expectedTables{
    {"tkbz", {"编号", "id"}},
    {"timu", questionColumns + QStringList{"题型序"}}, // and the type's sort key
    {"sjk", questionColumns},
    {"组卷", {"编号", "试卷名", "库编号", "大题号", "小题号", "大题名称", "大题说明", "题型", "教材版本", "章", "节",
              "知识点", "考试类型", "难度", "试卷说明", "命题人", "试卷类型", "出卷时间", "试卷格式", "大题名和大题说明"}},
    {"投影片", {"编号", "幻灯片名", "库编号", "幻灯片说明", "命题人", "出卷时间", "题型", "教材版本", "章", "节",
                "知识点", "考试类型", "难度"}},
    {"组卷设置", {"编号", "szm", "试卷格式", "大题名称", "大题说明", "题型", "xts"}},
    {"自动组卷设置", {"编号", "szm", "序号", "题型", "出题范围", "考试类型", "难度", "知识点"}},
    {"章节", {"编号", "教材版本", "章", "节", "原教材", "原章", "原节"}},
    {"知识点", {"知识点"}},
    {"整卷", {"编号", "考试类型", "试题来源", "考试时间"}},
    {"dtxx", {"id", "dtmc", "dtsm"}},
    {"题型", {"编号", "题型"}},
    {"难度", {"编号", "难度"}},
    {"考试类型", {"编号", "考试类型"}},
    {"年级", {"编号", "年级"}},
    {"科类", {"编号", "科类"}},
    {"试题属性", {"编号", "试题属性"}},
    {"升级", {"sjbbz", "sjbmc", "sjzt"}},
};

using Template = OpenedBank;

TEST_F(Template, HoldsEveryTableWithItsColumnsInOrder)
{
    QStringList tables = bank.DBCn.tables();
    // The search index an opening adds is no part of the template.
    tables.removeIf([](const QString& t) { return t.startsWith(kSearchIndex); });
    // Both name lists are sorted the same way, so the order in which the database reports its
    // tables does not matter, while a missing or an additional table still fails.
    tables.sort();
    QStringList expected = expectedTables.keys();
    expected.sort();
    EXPECT_EQ(tables, expected);
    for (auto it = expectedTables.begin(); it != expectedTables.end(); ++it)
        EXPECT_EQ(bank.DBCn.columns(it.key()), it.value()) << it.key().toStdString();
}

TEST_F(Template, HasTheFourMarkerRows)
{
    db::Recordset rs;
    rs.open(bank.DBCn, QStringLiteral("select 编号, id from tkbz order by 编号"));
    // An assertion, since the loop below reads exactly four rows.
    ASSERT_EQ(rs.recordCount(), 4);
    // Indexed by row - 1: keys 1 and 2 have an empty id, keys 3 and 4 have "1". A null QString
    // equals "", so the check does not tell a null id from empty text.
    const QStringList ids{"", "", "1", "1"};
    for (int row = 1; row <= 4; ++row, rs.moveNext()) {
        EXPECT_EQ(rs.value(0).toInt(), row);
        EXPECT_EQ(rs.value(1).toString(), ids[row - 1]) << row;
    }
}

TEST_F(Template, ListTablesHoldPresetsInListOrder)
{
    EXPECT_EQ(bank.DBCn.column(QStringLiteral("select 难度 from 难度 order by 编号")),
              (QVariantList{"容易", "较易", "中等", "较难", "困难"}));
    const QVariantList types = bank.DBCn.column(QStringLiteral("select 题型 from 题型 order by 编号"));
    EXPECT_TRUE(types.contains("选择题") && types.contains("填空题") && types.contains("解答题"));
    // SQL cannot bind a table name as a parameter, so it is joined into the text after going
    // through checkedTable().
    for (const char* table : {"考试类型", "年级", "科类", "试题属性"})
        EXPECT_GT(bank.DBCn.scalar(QStringLiteral("select count(*) from ") + bank.DBCn.checkedTable(table)).toInt(), 0)
            << table;
}

TEST_F(Template, KeysAreNeverReusedAndTextComparesWithoutCase)
{
    bank.DBCn.execute(QStringLiteral("insert into timu (教材版本) values ('PEP')"));
    const qint64 first = bank.DBCn.lastInsertId();
    bank.DBCn.execute(QStringLiteral("delete from timu"));
    // A plain SQLite integer key is the largest existing key plus one, so in the emptied table it
    // would be 1 again. A larger key than the deleted one shows that the count outlives its rows.
    bank.DBCn.execute(QStringLiteral("insert into timu (教材版本) values ('PEP')"));
    EXPECT_GT(bank.DBCn.lastInsertId(), first);
    EXPECT_EQ(bank.DBCn.scalar(QStringLiteral("select count(*) from timu where 教材版本=?"), {"pep"}).toInt(), 1);
}

TEST_F(Template, TreeQueriesUseAnIndex)
{
    // Returns the detail text, column 3, of each step in SQLite's plan. Two values are always
    // bound, so the condition passed in needs exactly two placeholders.
    const auto plan = [&](const QString& where) {
        db::Recordset rs;
        rs.open(bank.DBCn, QStringLiteral("explain query plan select * from timu where ") + where, {"x", "y"});
        QString text;
        for (; !rs.eof(); rs.moveNext())
            text += rs.value(3).toString() + QLatin1Char('\n');
        return text;
    };
    EXPECT_TRUE(plan(QStringLiteral("教材版本=? and 章=?")).contains("INDEX")) << plan("教材版本=? and 章=?").toStdString();
    EXPECT_TRUE(plan(QStringLiteral("试题来源=? or 试题来源=?")).contains("INDEX"));
    // SQLite uses indexes for an "or" only when both sides can be searched by one; otherwise it
    // scans the table. This therefore needs an index for each of the two columns.
    EXPECT_TRUE(plan(QStringLiteral("知识点=? or 题型=?")).contains("INDEX"));
}

} // namespace
} // namespace quor::test
