#pragma once
// A fresh bank from the template, opened as the program's bank with OpenDB alone.
#include "core/bank/OpenBank.h"
#include "support/FreshBank.h"

#include <gtest/gtest.h>

namespace quor::test {

class OpenedBank : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fresh.openDB()); }

    // Adds a question row with the given 库编号 and 题目文本.
    void addQuestion(qint64 id, const QString& text = QString())
    {
        bank.DBCn.execute(QStringLiteral("insert into timu (库编号, 题型, 题目文本) values (?, '选择题', ?)"),
                          {id, text});
    }

    QVariant questionValue(qint64 id, const QString& column)
    {
        return bank.DBCn.scalar(QStringLiteral("select ") + bank.DBCn.checkedColumn(QStringLiteral("timu"), column)
                                    + QStringLiteral(" from timu where 库编号=?"),
                                {id});
    }

    FreshBank fresh{DatabaseOnly()};
    OpenBank& bank = fresh.bank;
};

} // namespace quor::test
