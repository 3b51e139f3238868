/*
 * Seeds a bank before each case, builds the two query windows against it on demand, and turns
 * recordsets into id sets that cases can compare. Windows reach the bank through the global
 * ProgramBank() and report back through the global queryLinks(), so both must be set up before a
 * window runs a statement. The links are taken down again after each case.
 */
#pragma once
// A small bank for the query windows: questions and original papers whose ids the cases name, a
// chapter table with a section left NULL, and the windows loaded from it.
#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "core/links/QueryLinks.h"
#include "platform/db/Recordset.h"
#include "query/frmquer.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace quor::test {

using Ids = std::set<qint64>;

class QueryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed open returns from here, so nothing below runs against a closed bank; gtest then
        // skips the case body but still calls TearDown.
        ASSERT_TRUE(bank.open());
        // Only these three tables are emptied, so ids and chapter lists depend solely on the rows
        // below; other lookup tables stay as the bank brings them.
        exec("delete from timu");
        exec("delete from sjk");
        exec("delete from 章节");
        // 库编号, 教材版本, 章, 节, 题号, 题数, 题型, 题目文本, 难度
        const char* const rows[][9] = {
            {"1", "人教版", "第一章", "1.1", "1", "2", "选择题", "函数的概念", "容易"},
            {"2", "人教版", "第一章", "1.2", "4", "3", "填空题", "函数的性质", "中等"},
            {"3", "北师大版", "第二章", "2.1", "5", "1", "选择题", "方程50%的解", "困难"},
            {"4", "人教版新版", "第二章", "2.2", "6", "2", "选择题", "O'Neil说：50%; 对", "中等"},
            {"5", "北师大版", "第一章", "1.1", "9", "4", "判断题", "a_b与c", "容易"},
            {"6", nullptr, nullptr, nullptr, "2", "0", "填空题", "axb与c", "中等"},
            {"7", "北师大版", "第三章", "3.1", "7", "5", "解答题", "500道题", "较难"},
        };
        // The texts separate literal characters from LIKE wildcards: an unescaped '%a_b%' would
        // match rows 5 and 6, and '%50%%' would match row 7 besides 3 and 4.
        for (const auto& q : rows) {
            QVariantList v;
            for (const char* f : q)
                v << (f ? QVariant(QString::fromUtf8(f)) : QVariant());
            // Positions 0, 4 and 5 follow the column order of the insert and are bound as
            // integers, not text.
            v[0] = v[0].toLongLong();
            v[4] = v[4].toLongLong();
            v[5] = v[5].toLongLong();
            exec("insert into timu (库编号, 教材版本, 章, 节, 题号, 题数, 题型, 题目文本, 难度) "
                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 v);
        }
        exec("insert into sjk (库编号, 教材版本, 题型, 试题来源) values "
             "(1, '人教版', '试卷', '2020年北京中考'), (2, '北师大版', '试卷', '2021年上海中考'), "
             "(3, '人教版', '试卷', '2021年北京模拟')");
        // Row order matters: with no chapter named, the section list is expected as 1.1, 1.2, 1.1,
        // 2.1, 3.1.
        const char* const chapters[][3] = {
            {"人教版", "第一章", "1.1"},   {"人教版", "第一章", "1.2"},   {"人教版", "第二章", nullptr},
            {"北师大版", "第一章", "1.1"}, {"人教版", "第二章", "2.1"},   {"北师大版", "第三章", "3.1"},
        };
        for (const auto& c : chapters)
            exec("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)",
                 {QString::fromUtf8(c[0]), QString::fromUtf8(c[1]),
                  c[2] ? QVariant(QString::fromUtf8(c[2])) : QVariant()});
        queryLinks().showQuestionList = [this] { ++questionListShown; };
        queryLinks().showPaperList = [this] { ++paperListShown; };
    }

    void TearDown() override
    {
        // The lambdas capture this fixture, so they must not outlive it in the global links.
        queryLinks().showQuestionList = nullptr;
        queryLinks().showPaperList = nullptr;
        questions.reset();
        papers.reset();
    }

    void exec(const char* sql, const QVariantList& values = {}) { ProgramBank().DBCn.execute(QString::fromUtf8(sql), values); }

    // The windows, loaded on first use (after the test's own rows are in).
    frmquer& questionWindow()
    {
        if (!questions)
            questions = std::make_unique<frmquer>(ProgramBank());
        return *questions;
    }
    frmquer& paperWindow()
    {
        if (!papers)
            papers = std::make_unique<frmquerSJK>(ProgramBank());
        return *papers;
    }

    // 库编号 of every row of an open recordset.
    static Ids ids(db::Recordset& rs)
    {
        // A closed recordset and an empty one both give an empty set. Column 0 must be 库编号, and
        // the cursor is left at the end.
        Ids out;
        if (!rs.isOpen())
            return out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out.insert(rs.value(0).toLongLong());
        return out;
    }

    // Every value of timu, to tell that a run changed nothing.
    QString timuDump()
    {
        // quote() turns NULL into text; otherwise row 6's missing 教材版本 would make its whole
        // concatenation NULL and drop it from the dump.
        return ProgramBank().DBCn
            .scalar(QStringLiteral("select group_concat(quote(库编号) || quote(教材版本) || quote(题号) || quote(题型) "
                                   "|| quote(题目文本) || quote(难度), '|') from (select * from timu order by 库编号)"))
            .toString();
    }

    // Declared before the windows, so it is destroyed after them.
    FreshBank bank;
    int questionListShown = 0;
    int paperListShown = 0;

private:
    std::unique_ptr<frmquer> questions;
    std::unique_ptr<frmquer> papers;
};

} // namespace quor::test
