// Opening a package as untrusted input: read-only, its header read once, the whole file checked.
#include "PackageTestSupport.h"

#include "core/bank/OpenBank.h"
#include "exchange/Package.h"
#include "platform/os/Error.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

using namespace quor;
using namespace quor::exchange;
using namespace quor::test;

namespace {

// Exports a small bank to good.udb before each test. The tests open that package as it is or spoil
// a copy of it, so the damage in a case is the one difference from a package known to pass.
class PackageCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank.open());
        // The lengths all differ, so statements in the cases can pick one question by m1=900 or
        // m1=700.
        addItem(bank, QStringLiteral("timu"), 900, 90, QStringLiteral("甲"));
        addItem(bank, QStringLiteral("timu"), 700, std::nullopt);
        addItem(bank, QStringLiteral("sjk"), 1000, 100);
        ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu"));
        ProgramBank().rsSjk.open(ProgramBank().DBCn, QStringLiteral("select * from sjk"));
        info.KMID = 24;
        info.TMXX = QStringLiteral("说明");
        info.TMS = 2; // the header counts what the package holds
        info.SJS = 1;
        info.WeiYiBZ = newWeiYiBZ("CZWL");
        setPassword(info, QStringLiteral("pw"));
        good = out.filePath(QStringLiteral("good.udb"));
        ExportPackage(ProgramBank(), good, packageTemplate(), info, QStringLiteral("初中物理"), &ProgramBank().rsList,
                      &ProgramBank().rsSjk);
    }

    // A copy of the good package changed by statements.
    QString changed(const QString& name, const QStringList& statements)
    {
        const QString path = out.filePath(name);
        // QFile::copy does not overwrite, so a file of that name has to go first.
        QFile::remove(path);
        // A function that returns a value cannot use ASSERT_TRUE, so a failed copy is only
        // recorded here.
        EXPECT_TRUE(QFile::copy(good, path));
        // The copy takes over the permissions of its source; this makes it writable for the
        // statements.
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        db::Database db;
        db.open(path);
        for (const QString& s : statements)
            db.execute(s);
        return path;
    }

    FreshBank bank;
    QTemporaryDir out;
    UDBinfo info;
    QString good;
};

} // namespace

TEST_F(PackageCheck, GoodPackageOpensReadOnlyAndPasses)
{
    // Compared at the end, to show that opening, checking and the refused DELETE leave the file as
    // it was, byte for byte.
    const QByteArray before = fileBytes(good);
    Package pkg;
    pkg.open(good);
    EXPECT_EQ(pkg.path(), good);
    // Equal to the info given to the export because its counts, 2 questions and 1 paper, already
    // match what was added.
    EXPECT_EQ(pkg.header().toBytes(), info.toBytes());
    EXPECT_EQ(pkg.subjectName(), QStringLiteral("初中物理"));
    EXPECT_TRUE(pkg.check().isEmpty());
    // Each stored block is one byte longer than its document, so 900 counts as 901, and the sum is
    // 2795. The question without an answer adds nothing for it.
    EXPECT_EQ(pkg.blockBytes(), 901 + 91 + 701 + 1001 + 101);
    EXPECT_THROW(pkg.db().execute(QStringLiteral("DELETE FROM timu")), Error);
    pkg.close();
    EXPECT_FALSE(pkg.isOpen());
    EXPECT_EQ(fileBytes(good), before);
}

TEST_F(PackageCheck, FileThatIsNoPackageIsRefusedAtOpen)
{
    const QString text = out.filePath(QStringLiteral("text.udb"));
    // Repeated to 3800 bytes, so the file is refused for what it holds and not for being too short
    // to have a database header.
    writeFile(text, QByteArray("这不是资源包\n").repeated(200));
    const struct {
        const char* what;
        QString path;
        // Filled in where the message must also name the object found, such as 视图 sjbbz.
        const char* says = ""; // what the message names, beside the path
    } cases[] = {
        {"text file", text},
        {"no sjbbz", changed(QStringLiteral("a.udb"), {QStringLiteral("DROP TABLE sjbbz")})},
        {"empty sjbbz", changed(QStringLiteral("b.udb"), {QStringLiteral("DELETE FROM sjbbz")})},
        {"1,458-byte header",
         changed(QStringLiteral("c.udb"), {QStringLiteral("UPDATE sjbbz SET info=substr(info, 1, 1458)")})},
        {"header as text", changed(QStringLiteral("d.udb"), {QStringLiteral("UPDATE sjbbz SET info=hex(info)")})},
        {"sjbbz as a view",
         changed(QStringLiteral("e.udb"),
                 {QStringLiteral("ALTER TABLE sjbbz RENAME TO s2"),
                  QStringLiteral("CREATE VIEW sjbbz AS SELECT * FROM s2")}),
         "视图 sjbbz"},
        {"view named timu",
         changed(QStringLiteral("f.udb"),
                 {QStringLiteral("DROP TABLE timu"), QStringLiteral("CREATE VIEW timu AS SELECT * FROM sjk")}),
         "视图 timu"},
        {"trigger",
         changed(QStringLiteral("g.udb"),
                 {QStringLiteral("CREATE TRIGGER t AFTER INSERT ON timu "
                                 "BEGIN DELETE FROM sjk; END")}),
         "触发器 t"},
        {"recursive view",
         changed(QStringLiteral("h.udb"),
                 {QStringLiteral("CREATE VIEW loop AS WITH RECURSIVE c(n) AS "
                                 "(SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c")}),
         "视图 loop"},
        {"a bank's search index",
         changed(QStringLiteral("i.udb"),
                 {QStringLiteral("CREATE VIRTUAL TABLE timu_search USING fts5(c7, c9, "
                                 "tokenize='trigram', detail='column')")}),
         "检索索引（虚拟表） timu_search"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Package pkg;
        // The good package is opened first on the same object, so the refused one has something to
        // clear away.
        pkg.open(good);
        try {
            pkg.open(c.path);
            // Reached only when open does not throw; without it an accepted package would pass
            // unnoticed.
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("资源包已损坏，不能导入！\n") + c.path)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
            // The message must say which of the two was found, not fall back on the phrase that
            // covers both.
            EXPECT_FALSE(e.text().contains(QStringLiteral("视图或触发器"))) << e.text().toStdString();
        }
        EXPECT_FALSE(pkg.isOpen());
        EXPECT_EQ(pkg.header().toBytes(), UDBinfo().toBytes()); // nothing of the earlier package stays
    }
}

// A package left in WAL mode, on a folder that cannot be written: it opens and reads whole, and
// nothing appears beside it.
TEST_F(PackageCheck, WalPackageOnAReadOnlyFolderOpensWithoutFilesBesideIt)
{
    // A folder of its own, because the lists of files below must show wal.udb alone.
    QTemporaryDir media;
    const QString path = media.filePath(QStringLiteral("wal.udb"));
    ASSERT_TRUE(QFile::copy(good, path));
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // The block ends the connection before the bytes are read. When the last connection
        // closes, SQLite moves the log into the file and removes the files beside it.
        db::Database db;
        db.open(path);
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString(), QStringLiteral("wal"));
    }
    ASSERT_EQ(fileBytes(path).mid(18, 2), QByteArray("\x02\x02")); // the header says WAL
    // The folder can still be entered and listed, but nothing can be created in it. Reading a WAL
    // database normally needs further files beside it.
    ASSERT_TRUE(QFile(media.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        Package pkg;
        pkg.open(path);
        EXPECT_EQ(pkg.header().toBytes(), info.toBytes());
        EXPECT_TRUE(pkg.check().isEmpty());
        // Looked at while the package is open and again after it is closed, since a file could
        // appear at either time.
        EXPECT_EQ(QDir(media.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("wal.udb")});
    }
    EXPECT_EQ(QDir(media.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("wal.udb")});
    // Write permission comes back so that QTemporaryDir can delete the folder.
    QFile(media.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// These packages still open; the damage comes out only in check(). An exception from open would
// fail the test, as nothing catches it.
TEST_F(PackageCheck, DamagedRowsAndSchemaAreNamed)
{
    // Expected lengths follow from the row: m1 is 900, so t2 must have 901 bytes, and cutting one
    // leaves 900. For m0 the values 256 and -1 lie just outside the range on either side.
    const struct {
        const char* what;
        QStringList statements;
        QString reported;
    } cases[] = {
        {"column missing", {QStringLiteral("ALTER TABLE sjk DROP COLUMN t3")}, QStringLiteral("表 sjk 的列不对")},
        {"t2 one byte short", {QStringLiteral("UPDATE timu SET t2=substr(t2, 1, length(t2) - 1) WHERE m1=900")},
         QStringLiteral("t2 应有 901 字节，实有 900 字节")},
        {"t3 as text", {QStringLiteral("UPDATE sjk SET t3='x'")}, QStringLiteral("t3 应有 101 字节")},
        {"m1 of 3e9", {QStringLiteral("UPDATE timu SET m1=3e9 WHERE m1=700")}, QStringLiteral("m1 不是有效的长度")},
        {"m2 fraction", {QStringLiteral("UPDATE timu SET m2=90.5")}, QStringLiteral("m2 不是有效的长度")},
        {"m2 null", {QStringLiteral("UPDATE sjk SET m2=NULL")}, QStringLiteral("m2 不是有效的长度")},
        {"m0 of 256", {QStringLiteral("UPDATE sjk SET m0=256")}, QStringLiteral("m0 不在 0 到 255 之间")},
        {"m0 negative", {QStringLiteral("UPDATE timu SET m0=-1")}, QStringLiteral("m0 不在 0 到 255 之间")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Package pkg;
        pkg.open(changed(QStringLiteral("p%1.udb").arg(++n), c.statements));
        const QStringList problems = pkg.check();
        // Only the expected line has to be among the problems, as one change may cause several.
        EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(c.reported)) << problems.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(PackageCheck, DamagedPagesAreFound)
{
    // Garbage over the middle of the file, and a free block of the question table's page pointing off
    // the page: refused when opened or by the check, never accepted.
    QByteArray torn = fileBytes(good);
    // The garbage covers offsets 65536 to 69631, so the file must be well over that size for it to
    // hit the middle.
    ASSERT_GT(torn.size(), 3 * 65536);
    for (int i = 65536; i < 65536 + 4096; ++i)
        torn[i] = char(i * 13);
    QByteArray freeBlock = fileBytes(good);
    {
        db::Database db;
        // The position is looked up in the good file; the damage goes into the copy in memory.
        db.openReadOnly(good);
        const qint64 root =
            db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='timu'")).toLongLong();
        const qint64 pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        // Page 1 begins with the file header, so its page header would lie elsewhere and the
        // offsets below would not fit.
        ASSERT_GT(root, 1);
        // Pages count from 1: root 3 with pages of 4096 bytes starts at 8192. Bytes 1 and 2 of a
        // table page hold the offset of its first free block, high byte first, here 0xff00 or
        // 65280.
        freeBlock[(root - 1) * pageSize + 1] = char(0xff);
        freeBlock[(root - 1) * pageSize + 2] = char(0x00);
    }
    for (const QByteArray& bytes : {torn, freeBlock}) {
        const QString path = out.filePath(QStringLiteral("torn.udb"));
        writeFile(path, bytes);
        Package pkg;
        QString said;
        // Either stage may find the damage, so the exception text and the list of problems end up
        // in the same string.
        try {
            pkg.open(path);
            said = pkg.check().join(QLatin1Char('\n'));
        } catch (const Error& e) {
            said = e.text();
        }
        // Has to come before the path is removed below, which changes said itself. The path is
        // taken out there because it contains Latin letters of its own.
        EXPECT_FALSE(said.isEmpty());
        // In the teacher's words only: the engine's English lines are not shown.
        EXPECT_FALSE(said.remove(path).contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << said.toStdString();
    }
}
