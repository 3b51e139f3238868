// The sentences of what the engine reports in another's words (used-up row numbers, a VACUUM INTO
// target that exists).
#include "DbFixture.h"

#include "platform/db/FileLayer.h"

#include <QFile>
#include <cerrno>

namespace quor::db::test {

using TypedTest = DbFixture;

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
