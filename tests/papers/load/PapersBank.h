#pragma once
// A fresh bank opened as the program's bank, with helpers that write questions, paper rows and
// whole papers the way the program stores them. Any message box a test did not script fails it.
#include "core/bank/OpenBank.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "papers/PaperLoad.h"
#include "platform/db/Database.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <gtest/gtest.h>

namespace quor::test {

class PapersBank : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitProgramPaths();
        ASSERT_TRUE(bank.openDB());
        ProgramPaper().SJZXPaper.clear();
        ProgramPaper().ReplaceRow = 0;
        grid.setCols(papers::kPaperGridCols);
        grid.setRows(1);
    }
    void TearDown() override
    {
        ProgramPaper().SJZXPaper.clear();
        ProgramPaper().ReplaceRow = 0;
    }

    static void exec(const QString& sql, const QVariantList& values = {}) { ProgramBank().DBCn.execute(sql, values); }
    static int count(const QString& sql, const QVariantList& values = {})
    {
        return ProgramBank().DBCn.scalar(sql, values).toInt();
    }

    // A question with its attributes; the text is what the duplicate check compares.
    static void question(qint64 id, const QString& text, const QString& type = QStringLiteral("选择题"),
                         const QVariant& number = QVariant(), const QString& source = QString())
    {
        exec(QStringLiteral("insert into timu (库编号, 教材版本, 章, 节, 题号, 题型, 题目文本, 答案文本, 难度, 试题来源) "
                            "values (?, '人教版', '第一章', '第二节', ?, ?, ?, ?, '中等', ?)"),
             {id, number, type, text, QStringLiteral("答%1").arg(id), source.isEmpty() ? QVariant() : source});
    }
    // The header row of a paper (库编号 0).
    static qint64 header(const QString& paper, const QVariant& format = QStringLiteral("12112"),
                         const QString& time = QStringLiteral("2024-05-06 08:30:00"))
    {
        exec(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 试卷格式, 出卷时间) values (?, 0, 2, ?, ?)"),
             {paper, format, time});
        return ProgramBank().DBCn.lastInsertId();
    }
    // A question row with the attribute copies a paper keeps (as the assembly writes them).
    static qint64 row(const QString& paper, qint64 id, int big, int small, const QString& bigName = QString(),
                      const QString& bigNote = QString())
    {
        exec(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号, 大题名称, 大题说明, 题型, 教材版本, 章, 节, "
                            "知识点, 考试类型, 难度) values (?, ?, ?, ?, ?, ?, '填空题', '北师版', '三', '四', '函数', "
                            "'月考', '较难')"),
             {paper, id, big, small, bigName, bigNote});
        return ProgramBank().DBCn.lastInsertId();
    }
    static void wholePaper(const QString& source, const QVariant& examType, const QString& time)
    {
        exec(QStringLiteral("insert into 整卷 (考试类型, 试题来源, 考试时间) values (?, ?, ?)"), {examType, source, time});
    }

    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 1; r < grid.rows(); ++r)
            out << grid.textMatrix(r, c);
        return out;
    }
    QList<qint64> storedIds() const
    {
        QList<qint64> out;
        for (int r = 1; r < grid.rows(); ++r)
            out << papers::RowId(grid, r).storedId;
        return out;
    }

    FreshBank bank{DatabaseOnly()};
    ui::FlexGrid grid;
    ui::ScriptedMessageBoxes boxes;
};

} // namespace quor::test
