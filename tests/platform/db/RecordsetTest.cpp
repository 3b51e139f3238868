#include "DbFixture.h"
#include "platform/db/Recordset.h"

namespace quor::db::test {

using RecordsetTest = DbFixture;

namespace {
QVariantList numbers(Recordset& rs)
{
    QVariantList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.value(0);
    return out;
}
} // namespace

TEST_F(RecordsetTest, RowSetIsFixedAtOpenAndValuesReadOnVisit)
{
    addQuestions(5);
    Recordset rs;
    rs.open(db, Query(QStringLiteral("select *  from timu where 题型=?"), {QStringLiteral("选择题")})
                    .withOrderBy(QStringLiteral(" Order By 题号 desc")));
    ASSERT_TRUE(rs.isKeyset());
    EXPECT_EQ(rs.recordCount(), 5);
    EXPECT_EQ(rs.value(0).toInt(), 5);

    // Someone else adds a row, changes one, moves one out of the condition, deletes one.
    db.execute(QStringLiteral("INSERT INTO timu (题型, 题号) VALUES ('选择题', 99)"));
    db.execute(QStringLiteral("UPDATE timu SET 题目文本='改过' WHERE 库编号=4"));
    db.execute(QStringLiteral("UPDATE timu SET 题型='填空题' WHERE 库编号=3"));
    db.execute(QStringLiteral("DELETE FROM timu WHERE 库编号=2"));

    EXPECT_EQ(rs.recordCount(), 5); // the set stays as it opened
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("题目文本")).toString(), QStringLiteral("改过"));
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("题型")).toString(), QStringLiteral("填空题"));
    rs.moveNext();
    EXPECT_TRUE(rs.isDeleted());
    EXPECT_TRUE(rs.value(0).isNull());
    EXPECT_THROW(rs.setValue(1, QStringLiteral("x")), DbError);
    rs.moveNext();
    EXPECT_FALSE(rs.isDeleted());
    EXPECT_EQ(rs.value(0).toInt(), 1);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.moveNext(), DbError);
    EXPECT_THROW(rs.value(0), DbError);
}

TEST_F(RecordsetTest, PagesByPosition)
{
    addQuestions(120);
    Recordset rs;
    rs.open(db, QStringLiteral("select * from timu order by 题号"));
    EXPECT_TRUE(rs.bof() == false && rs.eof() == false);
    EXPECT_EQ(rs.absolutePosition(), 1);
    // Page 3 of 50: rows 101..120, read as the grid reads them (one Move from the first row).
    rs.moveFirst();
    rs.move(100);
    QVariantList page;
    for (int i = 0; i < 50 && !rs.eof(); ++i, rs.moveNext())
        page << rs.value(QStringLiteral("题号"));
    ASSERT_EQ(page.size(), 20);
    EXPECT_EQ(page.front().toInt(), 101);
    EXPECT_EQ(page.back().toInt(), 120);

    rs.setAbsolutePosition(60);
    EXPECT_EQ(rs.value(2).toInt(), 60);
    rs.move(-100);
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.absolutePosition(), 0);
    EXPECT_THROW(rs.movePrevious(), DbError);
    rs.moveLast();
    EXPECT_EQ(rs.absolutePosition(), 120);
    rs.move(5);
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.absolutePosition(), 121);

    Recordset empty;
    empty.open(db, QStringLiteral("select * from timu where 题号 > ?"), {1000});
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_TRUE(empty.bof());
    EXPECT_TRUE(empty.eof());
}

TEST_F(RecordsetTest, FieldsByPositionAndName)
{
    addQuestions(1);
    Recordset rs;
    rs.open(db, QStringLiteral("select 题号 AS Num, 题型, 库编号 from timu t where t.题号 >= ?"), {1});
    ASSERT_TRUE(rs.isKeyset());
    EXPECT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.fieldName(0), QStringLiteral("Num"));
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("NUM")), 0);
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("库编号")), 2);
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("题目文本")), -1);
    EXPECT_EQ(rs.value(QStringLiteral("num")).toInt(), 1);
    EXPECT_EQ(rs.value(1).toString(), QStringLiteral("选择题"));
    EXPECT_THROW(rs.value(QStringLiteral("nosuch")), DbError);
    EXPECT_THROW(rs.value(3), DbError);
    EXPECT_THROW(rs.fieldName(-1), DbError);
    // Writing through an alias writes the base column.
    rs.setValue(QStringLiteral("num"), 7);
    rs.update();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 题号 FROM timu")).toInt(), 7);
}

TEST_F(RecordsetTest, AddNewNumberReadableAtOnceAndNeverReused)
{
    addQuestions(3);
    Recordset rs;
    rs.open(db, QStringLiteral("select * from timu"));
    rs.addNew();
    const int first = rs.value(QStringLiteral("库编号")).toInt();
    EXPECT_EQ(first, 4);
    EXPECT_EQ(rs.value(QStringLiteral("题号")).toInt(), 0); // the column default
    EXPECT_EQ(rs.recordCount(), 4);
    rs.setValue(QStringLiteral("题型"), QStringLiteral("填空题"));
    rs.setValue(3, QStringLiteral("新题"));
    rs.update();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 题型 || 题目文本 FROM timu WHERE 库编号=?"), {first}).toString(),
              QStringLiteral("填空题新题"));

    // Taken back: the row goes, its number stays used.
    rs.addNew();
    const int cancelled = rs.value(0).toInt();
    EXPECT_EQ(cancelled, 5);
    rs.cancelUpdate();
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.value(0).toInt(), first); // back on the row current before addNew
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT 1 FROM timu WHERE 库编号=5")).isNull());
    EXPECT_FALSE(db.inTransaction());

    // Nor is the number of a deleted last row given again, nor one left unsaved at close.
    db.execute(QStringLiteral("DELETE FROM timu WHERE 库编号=?"), {first});
    rs.addNew();
    EXPECT_EQ(rs.value(0).toInt(), 6);
    rs.close();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT max(库编号) FROM timu")).toInt(), 3);
    rs.open(db, QStringLiteral("select * from timu"));
    rs.addNew();
    EXPECT_EQ(rs.value(0).toInt(), 7);
    rs.moveFirst(); // moving off saves the new row
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM timu WHERE 库编号=7")).toInt(), 1);
}

TEST_F(RecordsetTest, AddNewAcrossATransaction)
{
    Recordset rs;
    rs.open(db, QStringLiteral("select * from timu"));
    rs.addNew();
    const int number = rs.value(0).toInt();
    {
        Transaction t(db); // begun while the new row is unsaved
        db.execute(QStringLiteral("INSERT INTO timu (题型) VALUES ('判断题')"));
        rs.setValue(1, QStringLiteral("选择题"));
        rs.update();
        t.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    Database other;
    other.open(path);
    EXPECT_EQ(other.column(QStringLiteral("SELECT 题型 FROM timu ORDER BY 库编号")),
              (QVariantList{QStringLiteral("选择题"), QStringLiteral("判断题")}));
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT 库编号 FROM timu WHERE 题型='选择题'")).toInt(), number);
}

TEST_F(RecordsetTest, EditsAndDeletes)
{
    addQuestions(4);
    Recordset rs;
    rs.open(db, QStringLiteral("select * from timu order by 库编号"));
    rs.setValue(QStringLiteral("题号"), 40);
    EXPECT_EQ(rs.value(2).toInt(), 40); // the edited value shows before update
    EXPECT_TRUE(rs.isEditing());
    rs.moveNext(); // saves
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 题号 FROM timu WHERE 库编号=1")).toInt(), 40);

    rs.setValue(2, 99);
    rs.cancelUpdate();
    EXPECT_EQ(rs.value(2).toInt(), 2);

    rs.deleteCurrent(); // row 2
    EXPECT_TRUE(rs.isDeleted());
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM timu WHERE 库编号=2")).toInt(), 0);
    rs.moveNext();
    EXPECT_EQ(rs.value(0).toInt(), 3);
    rs.moveLast();
    rs.deleteCurrent(); // the last row: the next move reaches EOF
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(numbers(rs), (QVariantList{1LL, 3LL}));
}

TEST_F(RecordsetTest, ActionStatementLeavesItClosed)
{
    addQuestions(3);
    Recordset rs;
    rs.open(db, QStringLiteral("select * from timu"));
    EXPECT_EQ(rs.open(db, QStringLiteral("update timu set 题号=? where 库编号>?"), {0, 1}), 2);
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(rs.open(db, QStringLiteral("delete * from timu where 库编号=?"), {3}), 1);
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(rs.open(db, QStringLiteral("create index ix on timu(题号)")), 0); // not the delete's 1
    EXPECT_THROW(rs.recordCount(), DbError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT sum(题号) FROM timu")).toInt(), 1);
}

TEST_F(RecordsetTest, OtherQueriesOpenAsSnapshots)
{
    addQuestions(3, QStringLiteral("选择题"));
    addQuestions(2, QStringLiteral("填空题"));
    db.execute(QStringLiteral("CREATE TABLE 组卷 (id INTEGER PRIMARY KEY, 试卷名 TEXT, 库编号 INTEGER)"));
    db.execute(QStringLiteral("INSERT INTO 组卷 (试卷名, 库编号) VALUES ('卷一', 2), ('卷一', 4)"));
    struct Case {
        const char* sql;
        bool keyset;
        int count;
    };
    const Case cases[] = {
        {"select * from timu where 题号 in (select 库编号 from 组卷)", true, 2},
        {"select 题型, 库编号 from timu order by 2 desc", true, 5},
        {"select distinct 题型 from timu", false, 2},
        {"select 题型 from timu group by 题型", false, 2},
        {"select count(*) from timu", false, 1},
        {"select 库编号, 题号 * 2 from timu", false, 5},
        {"select timu.* from timu, 组卷 where timu.库编号 = 组卷.库编号", false, 2},
        {"select t.* from timu t join 组卷 z on t.库编号 = z.库编号", false, 2},
        {"select * from (select * from timu)", false, 5},
        {"select 库编号 from timu union select 库编号 from 组卷", false, 5},
    };
    for (const Case& c : cases) {
        Recordset rs;
        rs.open(db, QString::fromUtf8(c.sql));
        EXPECT_EQ(rs.isKeyset(), c.keyset) << c.sql;
        EXPECT_EQ(rs.recordCount(), c.count) << c.sql;
        if (!c.keyset)
            EXPECT_THROW(rs.setValue(0, 1), DbError) << c.sql;
    }
    // ORDER BY a list position or an alias keeps its meaning in a keyset.
    Recordset rs;
    rs.open(db, QStringLiteral("select 题号, 库编号 from timu order by 1, 2 desc"));
    ASSERT_TRUE(rs.isKeyset());
    EXPECT_EQ(numbers(rs), (QVariantList{1LL, 1LL, 2LL, 2LL, 3LL}));
    rs.moveFirst();
    EXPECT_EQ(rs.value(1).toInt(), 4);
    rs.open(db, QStringLiteral("select 题号 as 库编号 from timu where 库编号 > 0 order by 库编号, 题型"));
    ASSERT_TRUE(rs.isKeyset());
    EXPECT_EQ(numbers(rs), (QVariantList{1LL, 1LL, 2LL, 2LL, 3LL}));
}

TEST(QueryTest, OrderByPieces)
{
    const Query q(QStringLiteral("select * from timu where 章=?"), {QStringLiteral("第一章")});
    EXPECT_EQ(q.withOrderBy(QStringLiteral(" Order By 题号,库编号 desc")).sql,
              QStringLiteral("select * from timu where 章=? Order By 题号,库编号 desc"));
    EXPECT_EQ(q.withOrderBy(QStringLiteral("题号")).sql, QStringLiteral("select * from timu where 章=? ORDER BY 题号"));
    EXPECT_EQ(q.withOrderBy(QStringLiteral("  ")), q);
    Query built(QStringLiteral("select * from timu"));
    built.append(QStringLiteral(" where 题型=?"), {QStringLiteral("选择题")}).append(QStringLiteral(" and 题号>?"), {3});
    EXPECT_EQ(built.sql, QStringLiteral("select * from timu where 题型=? and 题号>?"));
    EXPECT_EQ(built.values, (QVariantList{QStringLiteral("选择题"), 3}));
}

TEST_F(RecordsetTest, ClosingTheDatabaseClosesItsRecordsets)
{
    addQuestions(2);
    Recordset rs;
    rs.open(db, QStringLiteral("select * from timu"));
    rs.addNew();
    db.close();
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(rs.database(), nullptr);
    db.open(path);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM timu")).toInt(), 2);
}

} // namespace quor::db::test
