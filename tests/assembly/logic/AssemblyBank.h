#pragma once
// A fresh bank opened as the program's bank, with a dozen questions of three types and helpers to
// read the paper tables back. The paper state of the program starts empty in every test.
#include "assembly/PaperSetup.h"
#include "core/bank/OpenBank.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <gtest/gtest.h>

namespace quor::test {

inline void resetPaperState()
{
    ClearOpenPaper(ProgramPaper());
}

class AssemblyBank : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitProgramPaths();
        ASSERT_TRUE(fresh.openDB());
        resetPaperState();
    }
    void TearDown() override { resetPaperState(); }

    static void exec(const QString& sql, const QVariantList& values = {}) { ProgramBank().DBCn.execute(sql, values); }
    static QVariant scalar(const QString& sql, const QVariantList& values = {}) { return ProgramBank().DBCn.scalar(sql, values); }
    static int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }

    // 5 选择题 (ids 1-5), 4 填空题 (6-9), 3 解答题 (10-12); use counts: odd ids never used (null),
    // even ids used twice.
    static void addDozen()
    {
        const char* types[] = {"选择题", "选择题", "选择题", "选择题", "选择题", "填空题",
                               "填空题", "填空题", "填空题", "解答题", "解答题", "解答题"};
        for (int id = 1; id <= 12; ++id)
            exec(QStringLiteral("insert into timu (库编号, 题型, 题目文本, 难度, 引用次数) values (?, ?, ?, '中等', ?)"),
                 {id, QString::fromUtf8(types[id - 1]), QStringLiteral("题目%1").arg(id),
                  id % 2 ? QVariant() : QVariant(2)});
    }

    static SetupRow row(const QString& numeral, const QString& name, const QString& note, const QString& types,
                        const QString& n)
    {
        return {numeral, name, note, types, n, QString()};
    }

    // A new paper's form with the given rows and a valid time.
    static SetupForm newForm(const QString& name, std::vector<SetupRow> rows)
    {
        SetupForm f;
        f.name = name;
        f.note = QStringLiteral("期中");
        f.author = QStringLiteral("张老师");
        f.paperType = QStringLiteral("期中考试");
        f.time = QStringLiteral("2024-05-06 08:30:00");
        f.rows = std::move(rows);
        return f;
    }

    // Rows of the paper table, every table of the bank's paper side, and timu's usage: what a
    // refused command must leave as it was.
    static QString bankImage()
    {
        QString out;
        for (const char* sql : {"select * from 组卷 order by 编号", "select 库编号, 最后引用, 引用次数 from timu order by 库编号",
                                "select * from 组卷设置 order by 编号", "select * from dtxx order by id"})
            for (const QVariantList& r : ProgramBank().DBCn.rows(QString::fromUtf8(sql))) {
                for (const QVariant& v : r)
                    out += (v.isNull() ? QStringLiteral("<null>") : v.toString()) + u'|';
                out += u'\n';
            }
        return out;
    }

    FreshBank fresh{DatabaseOnly()};
    OpenBank& bank = fresh.bank;
    // Any box a test did not script fails it instead of waiting for a click.
    ui::ScriptedMessageBoxes boxes;
};

} // namespace quor::test
