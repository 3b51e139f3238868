#pragma once
// A fresh bank from the template, opened as the program's bank (DBPath, DBCn).
#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "support/FixtureBank.h"

#include <gtest/gtest.h>

namespace quor::test {

class OpenBank : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentBank().DBPath = bank.path();
        OpenDB(CurrentBank());
        ASSERT_TRUE(CurrentBank().DBCn.isOpen());
    }

    // Adds a question row with the given 库编号 and 题目文本.
    void addQuestion(qint64 id, const QString& text = QString())
    {
        CurrentBank().DBCn.execute(QStringLiteral("insert into timu (库编号, 题型, 题目文本) values (?, '选择题', ?)"), {id, text});
    }

    QVariant questionValue(qint64 id, const QString& column)
    {
        return CurrentBank().DBCn.scalar(QStringLiteral("select ") + CurrentBank().DBCn.checkedColumn(QStringLiteral("timu"), column)
                               + QStringLiteral(" from timu where 库编号=?"),
                           {id});
    }

    FixtureBank bank;
};

} // namespace quor::test
