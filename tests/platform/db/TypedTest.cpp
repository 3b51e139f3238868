// A typed statement judged by the schema it leaves; the sentences of what the engine reports in
// another's words (used-up row numbers, a VACUUM INTO target that exists).
#include "DbFixture.h"

#include "platform/db/FileLayer.h"
#include "platform/db/Typed.h"

#include <QFile>
#include <cerrno>

namespace quor::db::test {

namespace {

class TypedTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        own.objects = QStringList{QStringLiteral("timu"), QStringLiteral("notes")};
        // The program knows every column of timu but the last, which another tool added.
        own.columns.insert(QStringLiteral("timu"),
                           {QStringLiteral("库编号"), QStringLiteral("题型"), QStringLiteral("题号"),
                            QStringLiteral("题目文本")});
        own.shapes.insert(QStringLiteral("notes"), QStringLiteral("create table notes (kind integer primary key)"));
        own.reservedColumns = QStringList{QStringLiteral("rowid"), QStringLiteral("oid")};
        db.execute(QStringLiteral("CREATE TABLE teachers (x)"));
        db.execute(QStringLiteral("CREATE INDEX teachers_no ON timu (题号)"));
    }

    QString schema()
    {
        return db
            .scalar(QStringLiteral("SELECT group_concat(name || ':' || ifnull(sql, ''), '|') FROM "
                                   "(SELECT * FROM sqlite_master ORDER BY name)"))
            .toString();
    }

    OwnSchema own;
};

} // namespace

// Whatever its spelling gets past the look before it runs, a statement that leaves the program's
// schema other than the program's check wants is undone and refused; the teacher's changes run.
TEST_F(TypedTest, AChangeOfTheSchemaIsJudgedByTheSchemaItLeaves)
{
    addQuestions(2);
    const QString before = schema();
    for (const char* sql : {
             "ALTER TABLE timu ADD COLUMN g AS (abs(-9223372036854775807 - 1))", // gains a column
             "alter table timu rename column 题号 to n",                         // a program column renamed
             "alter table timu drop column 题目文本",
             "alter table timu rename column 最后引用 to \"RowId\"", // another's column, a reserved name
             "create table notes (x)",                               // not the program's shape
             "create index typed_z on timu (题型 collate zh)",       // the program's collation
             "create table typed_t (a text collate \"UNOCASE\")",
             "create table typed_t (a default (val('1')))", // the program's function
             "drop index teachers_no",                      // a kept statement needs it
         }) {
        SCOPED_TRACE(sql);
        db.scalar(QStringLiteral("SELECT count(*) FROM timu INDEXED BY teachers_no WHERE 题号 > 0"));
        EXPECT_EQ(runTypedChange(db, QString::fromUtf8(sql), own), std::nullopt);
        EXPECT_EQ(schema(), before);
        EXPECT_FALSE(db.inTransaction());
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM timu")).toInt(), 2);

    // The last column is another tool's: the teacher's to rename and drop.
    EXPECT_EQ(runTypedChange(db, QStringLiteral("alter table timu rename column 最后引用 to 备注"), own), 0);
    EXPECT_TRUE(db.hasColumn(QStringLiteral("timu"), QStringLiteral("备注")));
    EXPECT_EQ(runTypedChange(db, QStringLiteral("alter table timu drop column 备注"), own), 0);
    EXPECT_EQ(runTypedChange(db, QStringLiteral("create table notes (kind integer primary key)"), own), 0);
    EXPECT_EQ(runTypedChange(db, QStringLiteral("alter table teachers add column y text collate nocase"), own), 0);
    EXPECT_EQ(runTypedChange(db, QStringLiteral("update timu set 题型 = '填空题'"), own), 2);
    EXPECT_EQ(runTypedChange(db, QStringLiteral("vacuum"), own), 0);
    EXPECT_EQ(db.columns(QStringLiteral("timu")).size(), 4);
    EXPECT_TRUE(db.hasColumn(QStringLiteral("teachers"), QStringLiteral("y")));
}

// Used-up AUTOINCREMENT numbers fail a new row as a full disk does; the sentence tells them apart.
TEST_F(TypedTest, UsedUpNumbersAreNotAFullDisk)
{
    addQuestions(1);
    const auto insertFails = [&] {
        try {
            db.execute(QStringLiteral("INSERT INTO timu (题型) VALUES ('x')"));
        } catch (const DbError& e) {
            return e.text();
        }
        return QString();
    };
    db.execute(QStringLiteral("CREATE TABLE other (id INTEGER PRIMARY KEY AUTOINCREMENT)"));
    db.execute(QStringLiteral("INSERT INTO other VALUES (9223372036854775807)"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM timu")).toInt(), 1);
    // Another table's numbers are used up, this one's are not: the disk is full.
    const QString file = path;
    EngineFault = [file](EngineFileOp op, const QString&, qint64) { return op == EngineFileOp::Write ? ENOSPC : 0; };
    EXPECT_EQ(insertFails(), QStringLiteral("磁盘空间已满，数据未能写入。"));
    EngineFault = nullptr;

    db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'timu'"));
    EXPECT_EQ(insertFails(), kNumbersUsedUpText);
    db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = 5 WHERE name = 'timu'"));
    db.execute(QStringLiteral("INSERT INTO timu (库编号, 题型) VALUES (9223372036854775807, 'y')"));
    db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = 5 WHERE name = 'timu'"));
    EXPECT_EQ(insertFails(), kNumbersUsedUpText); // the largest row number counts too
}

TEST_F(TypedTest, VacuumIntoAFileThatExistsSaysSo)
{
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    db.execute(QStringLiteral("VACUUM INTO ?"), {copy});
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 't'));
    f.close();
    for (const QString& target : {copy, text}) {
        try {
            db.execute(QStringLiteral("VACUUM INTO ?"), {target});
            ADD_FAILURE() << "written over";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), kTargetExistsText);
        }
    }
}

} // namespace quor::db::test
