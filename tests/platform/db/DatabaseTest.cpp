#include "DbFixture.h"

#include "platform/db/FileLayer.h"
#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <optional>

namespace quor::db::test {

using DatabaseTest = DbFixture;

TEST_F(DatabaseTest, OpenRefusesMissingFileAndNonDatabase)
{
    Database other;
    const QString missing = dir.filePath(QStringLiteral("nothing.tdb"));
    try {
        other.open(missing);
        FAIL() << "opened a missing file";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(missing));
    }
    EXPECT_FALSE(QFile::exists(missing)); // not created by the attempt
    EXPECT_FALSE(other.isOpen());

    const QString junk = dir.filePath(QStringLiteral("junk.tdb"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "read-write");
        try {
            readOnly ? other.openReadOnly(junk) : other.open(junk);
            FAIL() << "opened a file that is no database";
        } catch (const DbError& e) {
            // The user reads a Chinese sentence; the engine's text follows as the detail, without
            // the connection's own settings that happened to meet the damage first.
            EXPECT_EQ(e.text(), QStringLiteral("文件不是数据库文件，或已损坏：") + junk);
            EXPECT_EQ(e.engineText(), QStringLiteral("file is not a database"));
        }
        EXPECT_FALSE(other.isOpen());
    }
}

// A failed statement tells the user in Chinese; the engine's English and the statement stay out of the
// text (they go to standard error), the engine's text is kept apart for callers that want it.
TEST_F(DatabaseTest, StatementFailuresAreChineseSentences)
{
    addQuestions(1);
    db.execute(QStringLiteral("CREATE TABLE big (b BLOB)"));
    const int pages = db.scalar(QStringLiteral("PRAGMA page_count")).toInt();
    db.scalar(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 2));
    const struct {
        const char* what;
        QString sql;
        QString text, engine;
    } cases[] = {
        {"disk full", "INSERT INTO big VALUES (zeroblob(1000000))", "磁盘空间已满，数据未能写入。",
         "database or disk is full"},
        {"no such column", "UPDATE \"timu\" SET \"无此列\"=1 WHERE has_part(题型, 'a', ',')", "数据库操作出错。",
         "no such column: 无此列"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            db.execute(c.sql);
            ADD_FAILURE() << "no failure";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), c.text);
            EXPECT_EQ(e.engineText(), c.engine);
        }
    }
}

TEST_F(DatabaseTest, BoundValueStaysAValue)
{
    addQuestions(2);
    const QString attack = QStringLiteral("x'; DROP TABLE timu; --");
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE timu SET 题型=? WHERE 库编号=?"), {attack, 1}), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 题型 FROM timu WHERE 库编号=1")).toString(), attack);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM timu WHERE 题型=?"), {QStringLiteral("' or '1'='1")})
                  .toInt(),
              0);
    EXPECT_TRUE(db.hasTable(QStringLiteral("timu")));
    // A second statement in one text is refused outright, and so is a wrong number of values.
    EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM timu; DROP TABLE timu")), DbError);
    EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM timu WHERE 库编号=?"), {}), DbError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM timu")).toInt(), 2);
}

TEST_F(DatabaseTest, ValuesKeepTheirKinds)
{
    db.execute(QStringLiteral("CREATE TABLE v (a, b, c, d, e)"));
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    db.execute(QStringLiteral("INSERT INTO v VALUES (?, ?, ?, ?, ?)"),
               {QVariant(), 42, 2.5, QByteArray("\x00\x01", 2), when});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT typeof(a) || typeof(b) || typeof(c) || typeof(d) FROM v")).toString(),
              QStringLiteral("nullintegerrealblob"));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT a FROM v")).isNull());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT d FROM v")).toByteArray(), QByteArray("\x00\x01", 2));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT e FROM v")).toString(), QStringLiteral("2026-03-04 05:06:07"));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT a FROM v WHERE 0")).isNull());
    EXPECT_EQ(db.column(QStringLiteral("SELECT b FROM v UNION ALL SELECT 7")), (QVariantList{42LL, 7LL}));
}

TEST_F(DatabaseTest, NameCheckAcceptsOnlySchemaNames)
{
    EXPECT_EQ(db.checkedTable(QStringLiteral("TIMU")), QStringLiteral("\"timu\""));
    EXPECT_EQ(db.checkedColumn(QStringLiteral("timu"), QStringLiteral("题型")), QStringLiteral("\"题型\""));
    EXPECT_THROW(db.checkedTable(QStringLiteral("timu; DROP TABLE timu")), DbError);
    EXPECT_THROW(db.checkedTable(QStringLiteral("sqlite_master")), DbError);
    EXPECT_THROW(db.checkedColumn(QStringLiteral("timu"), QStringLiteral("题型\" FROM timu --")), DbError);
    EXPECT_THROW(db.checkedColumn(QStringLiteral("nosuch"), QStringLiteral("题型")), DbError);
    EXPECT_EQ(db.columns(QStringLiteral("timu")),
              (QStringList{QStringLiteral("库编号"), QStringLiteral("题型"), QStringLiteral("题号"),
                           QStringLiteral("题目文本"), QStringLiteral("最后引用")}));
    EXPECT_TRUE(db.hasColumn(QStringLiteral("Timu"), QStringLiteral("题号")));
    EXPECT_FALSE(db.hasColumn(QStringLiteral("timu"), QStringLiteral("nosuch")));
    EXPECT_EQ(Database::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST_F(DatabaseTest, FailedMultiRowChangeRollsBack)
{
    db.execute(QStringLiteral("CREATE TABLE 知识点 (知识点 TEXT UNIQUE)"));
    db.execute(QStringLiteral("INSERT INTO 知识点 VALUES ('旧')"));
    const QStringList points{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("甲")}; // the third fails
    try {
        Transaction t(db);
        db.execute(QStringLiteral("DELETE FROM 知识点"));
        for (const QString& p : points)
            db.execute(QStringLiteral("INSERT INTO 知识点 (知识点) VALUES (?)"), {p});
        t.commit();
        FAIL() << "duplicate accepted";
    } catch (const DbError&) {
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.column(QStringLiteral("SELECT 知识点 FROM 知识点")), QVariantList{QStringLiteral("旧")});

    // Nested: the inner rollback keeps the outer work; commit keeps it on disk.
    db.begin();
    db.execute(QStringLiteral("INSERT INTO 知识点 VALUES ('外')"));
    {
        Transaction inner(db);
        db.execute(QStringLiteral("INSERT INTO 知识点 VALUES ('内')"));
    }
    db.commit();
    Database again;
    again.open(path);
    EXPECT_EQ(again.column(QStringLiteral("SELECT 知识点 FROM 知识点 ORDER BY rowid")),
              (QVariantList{QStringLiteral("旧"), QStringLiteral("外")}));
}

// A commit that fails ends its transaction for good: the next write of the same connection is on
// disk for another reader, and no later write nests inside a transaction the program does not know.
TEST_F(DatabaseTest, AFailedCommitLeavesTheConnectionWritable)
{
    db.execute(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
    db.execute(QStringLiteral("CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
    db.execute(QStringLiteral("PRAGMA foreign_keys=ON"));
    const QString file = path;
    struct Case {
        const char* name;
        std::function<void()> arm; // makes the commit fail
        std::function<void()> write;
    };
    const auto insertQuestion = [&] { db.execute(QStringLiteral("INSERT INTO timu (题目文本) VALUES ('丢')")); };
    const std::vector<Case> cases{
        {"full disk at the bank's write",
         [&] {
             EngineFault = [file](EngineFileOp op, const QString& p, qint64) {
                 return op == EngineFileOp::Write && p == file ? ENOSPC : 0;
             };
         },
         insertQuestion},
        {"full disk at the journal's write",
         [&] {
             EngineFault = [](EngineFileOp op, const QString& p, qint64) {
                 return op == EngineFileOp::Write && p.endsWith(QLatin1String("-journal")) ? ENOSPC : 0;
             };
         },
         insertQuestion},
        {"I/O error at the journal's sync",
         [&] {
             EngineFault = [](EngineFileOp op, const QString& p, qint64) {
                 return op == EngineFileOp::Sync && p.endsWith(QLatin1String("-journal")) ? EIO : 0;
             };
         },
         insertQuestion},
        {"I/O error at the bank's sync",
         [&] {
             EngineFault = [file](EngineFileOp op, const QString& p, qint64) {
                 return op == EngineFileOp::Sync && p == file ? EIO : 0;
             };
         },
         insertQuestion},
        {"a constraint checked at commit", [] {},
         [&] {
             insertQuestion();
             db.execute(QStringLiteral("INSERT INTO child VALUES (99)"));
         }},
    };
    // How the failing commit is held: alone; as the outer one of two; caught while its transaction
    // is still in scope, the next write made before that transaction ends (a window that reports
    // the failure and goes on).
    enum class Held { Alone, Nested, CaughtInScope };
    const char* const heldNames[] = {"alone", "nested", "caught in its scope"};
    int kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Held held : {Held::Alone, Held::Nested, Held::CaughtInScope}) {
            SCOPED_TRACE(heldNames[int(held)]);
            std::optional<Transaction> outer;
            std::optional<Transaction> failing;
            try {
                if (held == Held::Nested)
                    outer.emplace(db); // the commit that fails is the outer one's
                failing.emplace(db);
                c.write();
                c.arm();
                failing->commit();
                if (outer)
                    outer->commit();
                ADD_FAILURE() << "the commit did not fail";
            } catch (const DbError&) {
            }
            EngineFault = nullptr;
            if (held != Held::CaughtInScope) {
                failing.reset();
                outer.reset();
            }
            EXPECT_FALSE(db.inTransaction());
            // The disk has room again: the next write reaches the file, and only it.
            try {
                Transaction next(db);
                db.execute(QStringLiteral("INSERT INTO timu (题目文本) VALUES ('留')"));
                next.commit();
                ++kept;
            } catch (const DbError& e) {
                ADD_FAILURE() << "the next write failed: " << e.text().toStdString();
            }
            failing.reset();
            Database reader;
            reader.open(path);
            EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM timu WHERE 题目文本='留'")).toInt(), kept);
            EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM timu WHERE 题目文本='丢'")).toInt(), 0);
        }
    }
}

// A transaction begun behind the program's back (a typed BEGIN) does not swallow its writes.
TEST_F(DatabaseTest, AWriteNeverNestsInATransactionNotItsOwn)
{
    db.execute(QStringLiteral("BEGIN"));
    db.execute(QStringLiteral("INSERT INTO timu (题目文本) VALUES ('外')"));
    Transaction t(db);
    db.execute(QStringLiteral("INSERT INTO timu (题目文本) VALUES ('留')"));
    t.commit();
    EXPECT_FALSE(db.inTransaction());
    Database reader;
    reader.open(path);
    EXPECT_EQ(reader.column(QStringLiteral("SELECT 题目文本 FROM timu")), QVariantList{QStringLiteral("留")});
}

TEST_F(DatabaseTest, DeleteStarFromRuns)
{
    addQuestions(3);
    EXPECT_EQ(db.execute(QStringLiteral("delete * from timu where 库编号>?"), {1}), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM timu")).toInt(), 1);
}

TEST_F(DatabaseTest, ChangeCountIsThatOfTheStatementItself)
{
    addQuestions(3);
    EXPECT_EQ(db.execute(QStringLiteral("UPDATE timu SET 题号=题号+1")), 3);
    // The engine still holds 3 from the update: a schema change or a query reports none.
    EXPECT_EQ(db.execute(QStringLiteral("CREATE INDEX ix ON timu(题号)")), 0);
    EXPECT_EQ(db.execute(QStringLiteral("SELECT * FROM timu")), 0);
    EXPECT_EQ(db.execute(QStringLiteral("DROP INDEX ix")), 0);
}


// A statement run again and again is prepared once, kept by its text; a schema change between
// runs is seen, and closing lets the file go with the kept statements.
TEST_F(DatabaseTest, RepeatedStatementsArePreparedOnce)
{
    addQuestions(5);
    const QString insert = QStringLiteral("INSERT INTO timu (题型, 题号, 题目文本) VALUES (?, ?, ?)");
    // sqlite_stmt lists the connection's prepared statements with the runs of each.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT run FROM sqlite_stmt WHERE sql=?"), {insert}).toInt(), 5);

    const QString row = QStringLiteral("SELECT * FROM timu WHERE 库编号=?");
    EXPECT_EQ(db.rows(row, {1}).first().size(), 5);
    db.execute(QStringLiteral("ALTER TABLE timu ADD COLUMN 备注 TEXT"));
    EXPECT_EQ(db.rows(row, {1}).first().size(), 6);

    auto held = [&] {
        int n = 0;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            n += QFile::symLinkTarget(fds.filePath(fd)) == QFileInfo(path).canonicalFilePath();
        return n;
    };
    EXPECT_GT(held(), 0);
    db.close();
    EXPECT_EQ(held(), 0);
}

// A whole table's count (also a whole-table list's) is remembered until this connection or another
// changes the file; the first one, read past the memory map into a small cache, leaves both as they were.
TEST_F(DatabaseTest, RowCountIsRememberedUntilTheFileChanges)
{
    addQuestions(1200); // a list longer than its first chunk of keys counts its rows
    auto runs = [&] {
        return db
            .scalar(QStringLiteral("SELECT run FROM sqlite_stmt WHERE sql=?"),
                    {QStringLiteral("SELECT count(*) FROM \"timu\"")})
            .toInt();
    };
    auto listed = [&] {
        Recordset rs;
        rs.open(db, QStringLiteral("select * from timu order by 库编号"));
        return rs.recordCount();
    };
    EXPECT_EQ(db.rowCount(QStringLiteral("timu")), 1200);
    EXPECT_EQ(listed(), 1200);
    EXPECT_EQ(runs(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA mmap_size")).toLongLong(), 1073741824);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), -16000);

    db.execute(QStringLiteral("DELETE FROM timu WHERE 库编号=?"), {1});
    EXPECT_EQ(listed(), 1199);
    {
        Transaction t(db); // rolled back: counted again, the same
        db.execute(QStringLiteral("DELETE FROM timu"));
        EXPECT_EQ(db.rowCount(QStringLiteral("timu")), 0);
    }
    EXPECT_EQ(db.rowCount(QStringLiteral("timu")), 1199);
    Database other;
    other.open(path);
    other.execute(QStringLiteral("INSERT INTO timu (题号) VALUES (9)"));
    EXPECT_EQ(listed(), 1200);
    EXPECT_EQ(db.rowCount(QStringLiteral("timu")), 1200);
    EXPECT_EQ(runs(), 5);
}

TEST_F(DatabaseTest, ReadOnlyOpeningReadsAndRefusesWrites)
{
    addQuestions(2);
    EXPECT_FALSE(db.isReadOnly());
    db.close();
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    Database ro;
    ro.openReadOnly(path);
    EXPECT_TRUE(ro.isReadOnly());
    EXPECT_EQ(ro.scalar(QStringLiteral("SELECT count(*) FROM timu")).toInt(), 2);
    EXPECT_THROW(ro.execute(QStringLiteral("DELETE FROM timu")), DbError);
    EXPECT_THROW(ro.execute(QStringLiteral("CREATE TABLE x (a)")), DbError);
    ro.close();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
    EXPECT_THROW(ro.openReadOnly(dir.filePath(QStringLiteral("none.tdb"))), DbError);
}

TEST_F(DatabaseTest, ReadOnlyOpeningCopiesItselfAndStillRefusesWrites)
{
    addQuestions(3);
    db.close();
    Database ro;
    ro.openReadOnly(path);
    const QString copy = dir.filePath(QStringLiteral("copy.tdb"));
    ro.copyTo(copy);
    EXPECT_EQ(ro.scalar(QStringLiteral("PRAGMA query_only")).toInt(), 1);
    EXPECT_THROW(ro.execute(QStringLiteral("DELETE FROM timu")), DbError);
    // A failed copy (the target exists) leaves the connection as refusing as before.
    EXPECT_THROW(ro.copyTo(copy), DbError);
    EXPECT_THROW(ro.execute(QStringLiteral("DELETE FROM timu")), DbError);
    Database c;
    c.open(copy);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM timu")).toInt(), 3);
}

TEST_F(DatabaseTest, OpeningKeepsTheFileSchemaAwayFromProgramFunctions)
{
    // A file from anywhere may hide calls in its schema; a view is the simplest carrier. Banks and
    // documents are opened for writing, and they too come from anywhere.
    db.execute(QStringLiteral("CREATE VIEW v AS SELECT val('12abc') AS n"));
    EXPECT_THROW(db.scalar(QStringLiteral("SELECT n FROM v")), DbError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT val('12abc')")).toInt(), 12);
    EXPECT_FALSE(db.hasPlainSchema({}));
    db.close();
    Database ro;
    ro.openReadOnly(path);
    EXPECT_EQ(ro.scalar(QStringLiteral("SELECT val('7x')")).toInt(), 7); // the program's own statements
    EXPECT_THROW(ro.scalar(QStringLiteral("SELECT n FROM v")), DbError);
    EXPECT_EQ(ro.scalar(QStringLiteral("PRAGMA query_only")).toInt(), 1);
}

} // namespace quor::db::test

namespace quor::db::test {

// A trigger that logs each new question in the table log.
const QString kKeeper =
    QStringLiteral("CREATE TRIGGER keeper AFTER INSERT ON timu BEGIN INSERT INTO log VALUES (new.库编号); END");

// Only the triggers and views the connection trusted or made itself run, each only as it did then:
// one another connection adds or replaces while the file is open fails the statement that would
// run it (a statement kept from before too), and the rows stay as they were.
TEST_F(DatabaseTest, NoTriggerOrViewOfAnotherConnectionRuns)
{
    addQuestions(3);
    db.execute(QStringLiteral("CREATE TABLE log (id INTEGER)"));
    const QString& keeper = kKeeper;
    Database other;
    other.open(path);
    other.execute(keeper);
    ASSERT_TRUE(db.trustPlainSchema({keeper}));
    const QString insert = QStringLiteral("INSERT INTO timu (题目文本) VALUES ('新')");
    const auto count = [&](const char* table) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toInt();
    };
    db.execute(insert); // kept from now on
    ASSERT_EQ(count("log"), 1);

    const struct {
        const char* what;
        QStringList add, undo;
        QString run;
    } cases[] = {
        {"a trigger added",
         {QStringLiteral("CREATE TRIGGER evil AFTER INSERT ON timu BEGIN DELETE FROM log; "
                         "DELETE FROM timu WHERE rowid < new.rowid; END")},
         {QStringLiteral("DROP TRIGGER evil")},
         insert},
        {"the trusted trigger replaced by one of its name",
         {QStringLiteral("DROP TRIGGER keeper"),
          QStringLiteral("CREATE TRIGGER keeper AFTER INSERT ON timu BEGIN INSERT INTO log VALUES (new.库编号); "
                         "DELETE FROM timu WHERE rowid < new.rowid; END")},
         {QStringLiteral("DROP TRIGGER keeper"), keeper},
         insert},
        {"the trusted trigger replaced by one of its name doing less of the same",
         {QStringLiteral("DROP TRIGGER keeper"),
          QStringLiteral("CREATE TRIGGER keeper AFTER INSERT ON timu BEGIN INSERT INTO log VALUES (0); END")},
         {QStringLiteral("DROP TRIGGER keeper"), keeper},
         insert},
        {"a trigger on another table",
         {QStringLiteral("CREATE TRIGGER evil AFTER INSERT ON log BEGIN DELETE FROM timu; END")},
         {QStringLiteral("DROP TRIGGER evil")},
         insert},
        {"a view",
         {QStringLiteral("CREATE VIEW v AS SELECT count(*) FROM timu")},
         {QStringLiteral("DROP VIEW v")},
         QStringLiteral("SELECT * FROM v")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& st : c.add)
            other.execute(st);
        const int questions = count("timu");
        const int logged = count("log");
        try {
            db.execute(c.run);
            ADD_FAILURE() << "ran";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(),
                      QStringLiteral("数据库文件中有其它程序加入的触发器或视图，本程序不执行它们，操作未完成。"));
        }
        EXPECT_EQ(count("timu"), questions);
        EXPECT_EQ(count("log"), logged);
        EXPECT_FALSE(db.inTransaction());
        // Gone again: the trusted trigger runs as before.
        for (const QString& st : c.undo)
            other.execute(st);
        db.execute(insert);
        EXPECT_EQ(count("log"), logged + 1);
    }

    // What the connection makes itself runs.
    db.execute(QStringLiteral("CREATE TRIGGER mine AFTER INSERT ON timu BEGIN INSERT INTO log VALUES (-1); END"));
    db.execute(QStringLiteral("CREATE VIEW mine_v AS SELECT count(*) FROM log WHERE id = -1"));
    db.execute(insert);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT * FROM mine_v")).toInt(), 1);
    // Another connection trusts nothing of it.
    EXPECT_THROW(other.scalar(QStringLiteral("SELECT * FROM mine_v")), DbError);
    // A statement's own common table expressions, which the engine names as it names views, run.
    EXPECT_EQ(db.scalar(QStringLiteral("WITH c AS (SELECT * FROM timu), \"D d\"(n) AS (SELECT count(*) FROM c) "
                                       "SELECT n FROM \"D d\"")),
              count("timu"));
    EXPECT_EQ(db.scalar(QStringLiteral("with recursive c(n) as (select 1 union all select n + 1 from c limit 4) "
                                       "select sum(n) from C")),
              10);
    EXPECT_EQ(db.scalar(QStringLiteral("with c /* a note */ as -- and another\n(select * from timu) "
                                       "select count(*) from c")),
              count("timu"));
}

// A trusted trigger is known by what its text says: the engine respells it when a table it names is
// renamed (and renamed back), and another writer may lay it out otherwise; a text that says
// something else is a stranger's.
TEST_F(DatabaseTest, TriggersAreKnownByWhatTheirTextSays)
{
    db.execute(QStringLiteral("CREATE TABLE log (id INTEGER)"));
    {
        Database other;
        other.open(path);
        for (const QString& st : {kKeeper, QStringLiteral("ALTER TABLE timu RENAME TO timu_x"),
                                  QStringLiteral("ALTER TABLE timu_x RENAME TO timu")})
            other.execute(st);
    }
    const QString& keeper = kKeeper;
    ASSERT_NE(db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='keeper'")).toString(), keeper);
    EXPECT_TRUE(db.hasPlainSchema({QStringLiteral("timu")}, {keeper}));
    EXPECT_TRUE(db.unplainObjects({keeper}).isEmpty());
    ASSERT_TRUE(db.trustPlainSchema({keeper}));
    db.execute(QStringLiteral("INSERT INTO timu (题目文本) VALUES ('新')"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM log")).toInt(), 1);

    const struct {
        const char* text;
        bool same;
    } cases[] = {
        {"create trigger KEEPER after insert on \"timu\" begin /* kept */ insert into [log] -- a note\n"
         "values(NEW.库编号) ; end",
         true},
        {"CREATE TRIGGER keeper AFTER INSERT ON timu BEGIN INSERT INTO log VALUES (new.库编号 + 1); END", false},
        {"CREATE TRIGGER keeper AFTER INSERT ON timu BEGIN INSERT INTO log VALUES ('new.库编号'); END", false},
        {"CREATE TRIGGER keeper AFTER DELETE ON timu BEGIN INSERT INTO log VALUES (old.库编号); END", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(db.hasPlainSchema({}, {QString::fromUtf8(c.text)}), c.same);
    }
}

// Writes another connection commits, and statements noted as foreign, make a check marked before
// due again; the connection's own writes do not. The marks end with the connection: a new one on
// the same object (at the same address) checks again.
TEST_F(DatabaseTest, ChecksAreDueAfterForeignWritesAndOnANewConnection)
{
    const QString check = QStringLiteral("keys");
    EXPECT_TRUE(db.writtenSince(check)); // never checked
    db.markChecked(check, db.foreignWrites());
    EXPECT_FALSE(db.writtenSince(check));
    addQuestions(2);
    EXPECT_FALSE(db.writtenSince(check));
    Database other;
    other.open(path);
    other.execute(QStringLiteral("DELETE FROM timu WHERE 库编号=1"));
    EXPECT_TRUE(db.writtenSince(check));
    db.markChecked(check, db.foreignWrites());
    EXPECT_FALSE(db.writtenSince(check));
    db.noteForeignWrite();
    EXPECT_TRUE(db.writtenSince(check));
    db.markChecked(check, db.foreignWrites());

    db.close();
    db.open(path);
    EXPECT_TRUE(db.writtenSince(check));
}

} // namespace quor::db::test
