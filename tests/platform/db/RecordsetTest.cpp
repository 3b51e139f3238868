#include "platform/db/Recordset.h"
#include "DbFixture.h"
#include "platform/db/Internal.h"

#include <sqlite3.h>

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
    EXPECT_EQ(rs.liveRowCount(), 4); // the row moved out of the condition is still in the table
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
    EXPECT_EQ(rs.liveRowCount(), 3);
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
        if (!c.keyset) {
            EXPECT_THROW(rs.setValue(0, 1), DbError) << c.sql;
        }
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

namespace quor::db::test {

// Large lists read their keys in chunks (the first 1,000 at open, then more as visits need them):
// the rows, their order and the count must be those of one plain read of the statement.
class ChunkedRecordsetTest : public DbFixture {
protected:
    // 2,600 rows: sort keys with many ties, NULLs, and case variants that NOCASE and zh take as equal.
    void SetUp() override
    {
        DbFixture::SetUp();
        Transaction t(db);
        const QStringList types{QStringLiteral("选择题"), QStringLiteral("abc"), QStringLiteral("ABC"),
                                QStringLiteral("填空题"), QStringLiteral("解答题")};
        for (int i = 1; i <= kRows; ++i)
            db.execute(QStringLiteral("INSERT INTO timu (题型, 题号, 题目文本) VALUES (?, ?, ?)"),
                       {i % 11 == 0 ? QVariant() : QVariant(types[i % types.size()]),
                        i % 13 == 0 ? QVariant() : QVariant(i % 7), QStringLiteral("第%1题").arg(i)});
        t.commit();
    }
    static constexpr int kRows = 2600;

    // The ids in the recordset's order, walked with moveNext across the chunk boundaries.
    static QVariantList walk(Recordset& rs)
    {
        QVariantList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.value(QStringLiteral("库编号"));
        return out;
    }
};

TEST_F(ChunkedRecordsetTest, SameRowsAndOrderAsOnePlainRead)
{
    struct Case {
        const char* where;
        const char* order;
    } cases[] = {
        {"", "order by 库编号"},
        {"", "order by 题号"},            // seven values: every chunk ends inside a tie
        {"", "order by 题号 desc, 题型"}, // NULLs last descending
        {"", "order by 题型 collate zh desc, 题号 desc"},
        {"", "order by +题型 ASC"}, // the settings' form
        {"where 题号>? ", "order by +题型 ASC, 题号"},
        {"where 题型 is not null and 题号<>? ", "order by 题目文本 desc"},
        {"where 题型 is null or 题号<>? ", "order by 题号 desc, 题型 collate zh"},
        {"where 题型>=? ", "order by +题型, 题号"}, // indexed: the condition's index gives the order
        {"", ""},                                   // no order: by rowid
    };
    // Without an index a filtered list's keys come in one pass (a count would read every row again);
    // with indexes that answer its count, in chunks.
    for (const bool indexed : {false, true}) {
        if (indexed) {
            db.execute(QStringLiteral("CREATE INDEX timu_题号 ON timu (题号, 题型)"));
            db.execute(QStringLiteral("CREATE INDEX timu_题型 ON timu (题型, 题号)"));
        }
        for (const Case& c : cases) {
            const QString where = QString::fromUtf8(c.where);
            const QVariantList values = where.contains(QLatin1Char('?')) ? QVariantList{2} : QVariantList{};
            const QString sql = QStringLiteral("select * from timu ") + where + QString::fromUtf8(c.order);
            SCOPED_TRACE(sql.toStdString() + (indexed ? " (indexed)" : ""));
            // The engine leaves ties in any order: the plain read breaks them by rowid, as the chunks do.
            const QString plain = QStringLiteral("select 库编号 from timu ") + where
                + (QString::fromUtf8(c.order).isEmpty() ? QStringLiteral("order by rowid")
                                                        : QString::fromUtf8(c.order) + QStringLiteral(", rowid"));
            const QVariantList expected = db.column(plain, values);
            ASSERT_GT(expected.size(), 1000);
            Recordset rs;
            rs.open(db, sql, values);
            ASSERT_TRUE(rs.isKeyset());
            EXPECT_EQ(rs.recordCount(), expected.size()); // exact before any key past the first chunk
            EXPECT_EQ(walk(rs), expected);
            // Positions far ahead, then back across a boundary.
            rs.setAbsolutePosition(int(expected.size()));
            EXPECT_EQ(rs.value(0), expected.back());
            rs.move(-int(expected.size()) + 999);
            EXPECT_EQ(rs.value(0), expected[998]);
            rs.moveNext();
            rs.moveNext();
            EXPECT_EQ(rs.value(0), expected[1000]);
        }
    }
}

TEST_F(ChunkedRecordsetTest, JumpsPastUnreadChunksAndEdits)
{
    const QVariantList expected = db.column(QStringLiteral("select 库编号 from timu order by 题号 desc, rowid"));
    Recordset rs;
    rs.open(db, QStringLiteral("select * from timu order by 题号 desc"));
    // Straight to the end: moveLast reads every key, EOF follows.
    rs.moveLast();
    EXPECT_EQ(rs.value(0), expected.back());
    rs.moveNext();
    EXPECT_TRUE(rs.eof());

    rs.open(db, QStringLiteral("select * from timu order by 题号 desc"));
    // Deleting the last row of the first chunk: the next chunk still starts after it.
    rs.setAbsolutePosition(1000);
    EXPECT_EQ(rs.value(0), expected[999]);
    rs.deleteCurrent();
    EXPECT_EQ(rs.recordCount(), kRows - 1);
    rs.moveNext();
    EXPECT_EQ(rs.value(0), expected[1000]);
    // Someone else deletes a row not read yet; a new row is added here.
    db.execute(QStringLiteral("DELETE FROM timu WHERE 库编号=?"), {expected[2000]});
    rs.addNew();
    const QVariant added = rs.value(0);
    rs.setValue(QStringLiteral("题号"), 100); // would sort first: still appended, not read twice
    rs.update();
    EXPECT_EQ(rs.recordCount(), kRows);
    EXPECT_EQ(rs.absolutePosition(), kRows);

    QVariantList seen;
    int gone = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.isDeleted())
            ++gone;
        else
            seen << rs.value(0);
    }
    QVariantList want = expected;
    want.removeAt(2000);
    want.removeAt(999);
    want << added;
    EXPECT_EQ(seen, want);
    EXPECT_EQ(gone, 1); // the row deleted meanwhile shows as deleted, as on a visit
}

TEST_F(ChunkedRecordsetTest, PageReadAheadGivesTheRowsOfRowByRow)
{
    Recordset rs;
    rs.open(db, QStringLiteral("select * from timu order by 题型 collate zh, 题号"));
    auto page = [&](bool ahead) {
        QList<QVariantList> rows;
        rs.setAbsolutePosition(950);
        if (ahead)
            rs.readAhead(500);
        for (int r = 0; r < 500 && !rs.eof(); ++r, rs.moveNext()) {
            QVariantList row;
            for (int c = 0; c < rs.fieldCount(); ++c)
                row << rs.value(c);
            rows << row;
        }
        return rows;
    };
    const QList<QVariantList> plain = page(false);
    ASSERT_EQ(plain.size(), 500);
    EXPECT_EQ(page(true), plain);

    // A change after the read ahead is seen on the visit, as without it.
    rs.setAbsolutePosition(950);
    rs.readAhead(500);
    const QVariant id = rs.value(0);
    db.execute(QStringLiteral("UPDATE timu SET 题目文本='改过' WHERE 库编号=?"), {id});
    rs.moveNext();
    rs.movePrevious();
    EXPECT_EQ(rs.value(QStringLiteral("题目文本")).toString(), QStringLiteral("改过"));
    rs.moveNext();
    db.execute(QStringLiteral("DELETE FROM timu WHERE 库编号=?"), {rs.value(0)});
    rs.movePrevious();
    rs.readAhead(3);
    rs.moveNext();
    EXPECT_TRUE(rs.isDeleted());
}

// A list filtered by another index's many ranges (a chapter of many case spellings in a textbook)
// and by the order's own column (the type box) keeps the order's unary plus: without it the engine
// would walk every row of the type along the order's index and test each against the ranges. The
// engine's own count of the steps it ran tells the walk.
TEST_F(RecordsetTest, ManyRangesOfAnotherIndexKeepTheOrdersUnaryPlus)
{
    {
        Transaction t(db);
        for (int i = 1; i <= 20000; ++i)
            db.execute(QStringLiteral("INSERT INTO timu (题型, 题号, 题目文本) VALUES (?, ?, ?)"),
                       {i % 3 ? QStringLiteral("选择题") : QStringLiteral("填空题"), i % 4,
                        QStringLiteral("ch%1").arg(i % 400, 3, 10, QLatin1Char('0'))});
        db.execute(QStringLiteral("CREATE INDEX timu_题型 ON timu (题型)"));
        db.execute(QStringLiteral("CREATE INDEX timu_题号 ON timu (题号, 题目文本)"));
        t.commit();
    }
    db.analyze();
    QString where = QStringLiteral("题型=? and 题号=? and (");
    QVariantList values{QStringLiteral("选择题"), 1};
    for (int j = 0; j < 64; ++j) {
        where += QLatin1String(j ? " or " : "") + QStringLiteral("(题目文本>=? and 题目文本<?)");
        values << QStringLiteral("ch%1").arg(j, 3, 10, QLatin1Char('0'))
               << QStringLiteral("ch%1").arg(j + 1, 3, 10, QLatin1Char('0'));
    }
    where += QLatin1Char(')');
    const QVariantList expected =
        db.column(QStringLiteral("select 库编号 from timu where ") + where + QStringLiteral(" order by +题型, rowid"),
                  values);
    ASSERT_GT(expected.size(), 500);

    Recordset rs;
    long long steps = 0;
    {
        const EngineSteps counted(db);
        rs.open(db, QStringLiteral("select * from timu where ") + where + QStringLiteral(" order by +题型"), values);
        steps = counted.count();
    }
    EXPECT_EQ(numbers(rs), expected);
    // Reading its rows off the ranges takes some 15,000 steps; walking the type's 13,000 rows and
    // testing each against the ranges, some 900,000.
    EXPECT_LT(steps, 200000);
}

} // namespace quor::db::test
