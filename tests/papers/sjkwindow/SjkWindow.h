#pragma once
// The library window without the office, on a fresh bank with its store files: papers are added
// as rows; they have no stored documents, so a fetch succeeds with nothing to show.
#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "papers/FormSJK.h"
#include "platform/db/Database.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/FreshProgram.h"
#include "support/ProgramBank.h"

#include <gtest/gtest.h>
#include <memory>

namespace quor::test {

class SjkWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramFolder();
        ASSERT_TRUE(bank.open());
        ProgramBank().FieldNames = ProgramBank().DBCn.columns(QStringLiteral("timu"));
        ProgramBank().FieldNames[1] = QStringLiteral("版本名"); // headers come from the question table's names
        ProgramBank().DBCn.execute(QStringLiteral("delete from 年级"));
        ProgramBank().DBCn.execute(QStringLiteral("delete from 考试类型"));
        for (const char* g : {"初一", "初二"})
            ProgramBank().DBCn.execute(QStringLiteral("insert into 年级 (年级) values (?)"), {QString::fromUtf8(g)});
        for (const char* t : {"期中考试", "期末考试"})
            ProgramBank().DBCn.execute(QStringLiteral("insert into 考试类型 (考试类型) values (?)"), {QString::fromUtf8(t)});
    }
    void TearDown() override
    {
        form.reset();
    }

    static qint64 paper(const QVariant& grade, const QVariant& type = {}, const QVariant& time = {},
                        const QVariant& region = {})
    {
        ProgramBank().DBCn.execute(QStringLiteral("insert into sjk (年级, 考试类型, 时间, 地区, 题目文本, 答案文本) values (?, ?, ?, ?, 'q', 'a')"),
                     {grade, type, time, region});
        return ProgramBank().DBCn.lastInsertId();
    }
    FormSJK& open()
    {
        form = std::make_unique<FormSJK>(ProgramBank(), nullptr, false);
        form->resize(1000, 700);
        form->Form_Load();
        form->show();
        // Every column in sight, so clicks reach any of them.
        for (int c = 0; c < form->MSFlexGrid1->cols(); ++c)
            form->MSFlexGrid1->setColWidth(c, 360);
        return *form;
    }
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 1; r < form->MSFlexGrid1->rows(); ++r)
            out << form->MSFlexGrid1->textMatrix(r, col);
        return out;
    }

    FreshBank bank;
    std::unique_ptr<FormSJK> form;
};

} // namespace quor::test
