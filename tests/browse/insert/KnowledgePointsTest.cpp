// "更新知识点": the knowledge points that the questions use and the list table lacks are added to it.
#include "browse/Formmain.h"

#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FreshBank.h"
#include "support/ProgramBank.h"

#include <QAction>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using ui::Answer;
using ui::ScriptedMessageBoxes;

namespace {

// Runs the menu command of a main window against a freshly opened bank, then compares the list
// table with the rows that should be there. A test fills the list and question tables through
// setUp, fires the command and reads the result back through listTable. Both sides are sorted
// before they are compared, so the order of insertion is free, but a duplicate or a stray row
// still fails.
const QString kDone = QStringLiteral("更新知识点完毕！");

class KnowledgePoints : public ::testing::Test {
protected:
    // googletest calls this after the members are built, so the window w exists before the
    // database is opened. A failed assertion here skips the test body.
    void SetUp() override
    {
        InitProgramPaths();
        ASSERT_TRUE(bank.openDB());
    }

    // Not the googletest hook, whose name differs only in case: the tests call this one
    // themselves. Each entry of used becomes one question row, so a single string may hold several
    // points with separators between them.
    void setUp(const QStringList& listed, const QStringList& used)
    {
        for (const QString& v : listed)
            ProgramBank().DBCn.execute(QStringLiteral("insert into 知识点 (知识点) values (?)"), {v});
        for (const QString& v : used)
            ProgramBank().DBCn.execute(QStringLiteral("insert into timu (知识点) values (?)"), {v});
    }
    QStringList listTable()
    {
        QStringList rows;
        for (const QVariant& v : ProgramBank().DBCn.column(QStringLiteral("select 知识点 from 知识点")))
            rows << v.toString();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Runs the command from its menu item; the one box must be the final message.
    void run()
    {
        ScriptedMessageBoxes boxes{Answer::Ok};
        w.msSouSuoXinXi->trigger();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, kDone);
    }

    test::FreshBank bank{test::DatabaseOnly()};
    Formmain w{ProgramBank(), ProgramPaper(), false};
};

struct Case {
    const char* what;
    QStringList listed;
    QStringList used;
    QStringList added;
};

TEST_F(KnowledgePoints, AddsEachNewPartOnceAndNothingElse)
{
    const Case cases[] = {
        {"an empty question table adds nothing", {}, {}, {}},
        {"separators in a row count as one",
         {},
         {QStringLiteral("函数;方程、 不等式"), QStringLiteral("几何\t代数，概率；统计,数列\r\n向量\n极限")},
         {"函数", "方程", "不等式", "几何", "代数", "概率", "统计", "数列", "向量", "极限"}},
        {"a known point and a part of a known point are skipped",
         {QStringLiteral("二元方程"), QStringLiteral("函数")},
         {QStringLiteral("方程,函数,集合")},
         {"集合"}},
        {"a quote is an ordinary character", {}, {QStringLiteral("杨's定理;O'Neil")}, {"杨's定理", "O'Neil"}},
        {"a new point used by two questions is added once",
         {},
         {QStringLiteral("集合,数列"), QStringLiteral("数列;集合 复数")},
         {"集合", "数列", "复数"}},
        {"empty and null values add nothing", {}, {QStringLiteral(""), QStringLiteral(" ;、")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramBank().DBCn.execute(QStringLiteral("delete from 知识点"));
        ProgramBank().DBCn.execute(QStringLiteral("delete from timu"));
        // Puts a null value beside the ordinary ones. The first case goes without it, so that its
        // question table is truly empty.
        if (!c.used.isEmpty())
            ProgramBank().DBCn.execute(QStringLiteral("insert into timu (知识点) values (null)"));
        setUp(c.listed, c.used);
        // In the third case 方程 is found inside the listed 二元方程 and 函数 is listed itself, so just 集合
        // joins the two listed points and three rows are expected.
        QStringList expected = c.listed + c.added;
        std::sort(expected.begin(), expected.end());

        run();
        EXPECT_EQ(listTable(), expected);
        // A second run finds everything known.
        run();
        EXPECT_EQ(listTable(), expected);
    }
}

TEST_F(KnowledgePoints, APointTheTableRefusesLeavesTheListAsItWas)
{
    setUp({QStringLiteral("函数")}, {QStringLiteral("集合,坏点,数列")});
    // The refused point stands between two good ones, so a 集合 kept from before the failure would
    // show up in the final list.
    ProgramBank().DBCn.execute(QStringLiteral("create trigger refuse before insert on 知识点 when new.知识点='坏点' "
                                "begin select raise(abort, 'refused'); end"));
    ScriptedMessageBoxes boxes{Answer::No};
    w.msSouSuoXinXi->trigger();

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(quor::db::kDbRefusedText));
    EXPECT_EQ(listTable(), QStringList{QStringLiteral("函数")});
}

} // namespace
