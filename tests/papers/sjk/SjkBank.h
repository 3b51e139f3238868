#pragma once
// A fresh bank opened as the program's bank, with its lookup tables set to small known lists and
// helpers that add original papers.
#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "platform/db/Database.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <gtest/gtest.h>

namespace quor::test {

class SjkBank : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitProgramPaths();
        ASSERT_TRUE(bank.openDB());
        for (const char* t : {"年级", "考试类型", "题型", "知识点", "难度", "科类", "试题属性", "章节"})
            exec(QStringLiteral("delete from %1").arg(QString::fromUtf8(t)));
        for (const char* g : {"初一", "初二", "七年级"})
            exec(QStringLiteral("insert into 年级 (年级) values (?)"), {QString::fromUtf8(g)});
        for (const char* t : {"期中考试", "期末考试", "月考"})
            exec(QStringLiteral("insert into 考试类型 (考试类型) values (?)"), {QString::fromUtf8(t)});
    }

    static void exec(const QString& sql, const QVariantList& values = {}) { ProgramBank().DBCn.execute(sql, values); }
    // A paper with grade, exam type and time (a null QVariant stores Null); returns its 库编号.
    static qint64 paper(const QVariant& grade, const QVariant& type, const QVariant& time,
                        const QString& source = QStringLiteral("卷"))
    {
        exec(QStringLiteral("insert into sjk (年级, 考试类型, 时间, 试题来源, 题目文本, 答案文本) values (?, ?, ?, ?, 'q', 'a')"),
             {grade, type, time, source});
        return ProgramBank().DBCn.lastInsertId();
    }
    static int count(const QString& sql, const QVariantList& values = {}) { return ProgramBank().DBCn.scalar(sql, values).toInt(); }

    FreshBank bank{DatabaseOnly()};
};

} // namespace quor::test
