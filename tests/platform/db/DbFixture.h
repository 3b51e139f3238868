#pragma once
// A fresh database file with a small question-like table for each test.
#include "platform/db/Database.h"
#include "support/PrintQt.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quor::db::test {

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("bank.tdb"));
        db.open(path, true);
        db.execute(QStringLiteral("CREATE TABLE timu (库编号 INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "题型 TEXT COLLATE NOCASE, 题号 INTEGER DEFAULT 0, "
                                  "题目文本 TEXT COLLATE NOCASE, 最后引用 TEXT)"));
    }

    // Adds questions of the given type numbered 1..n (题号 = 库编号 order).
    void addQuestions(int n, const QString& type = QStringLiteral("选择题"))
    {
        Transaction t(db);
        for (int i = 1; i <= n; ++i)
            db.execute(QStringLiteral("INSERT INTO timu (题型, 题号, 题目文本) VALUES (?, ?, ?)"),
                       {type, i, QStringLiteral("第%1题").arg(i)});
        t.commit();
    }

    QTemporaryDir dir;
    QString path;
    Database db;
};

} // namespace quor::db::test
