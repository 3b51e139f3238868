// The category rows behind the trees: list and delete conditions, renames and deletes.
#include "BankRows.h"

#include "core/bank/MdlTree.h"
#include "support/CaseSpellings.h"
#include "support/ProgramBank.h"

#include <QProcess>

namespace quor::test {
namespace {

// Tests insert their rows with plain SQL, call the bank function on ProgramBank() and then read
// the tables back, so a function is judged by the rows it leaves as well as by what it returns.
class TreeRows : public BankRows {
protected:
    // 库编号 1.. with the given 知识点 values.
    void questionsWithPoints(const QList<const char*>& points)
    {
        // Counted up before use, so the first point becomes question 1 and the ids a test expects
        // are 1-based positions in its list. Fixed numbers also let a test empty timu and refill
        // it with the same ids.
        qint64 id = 0;
        for (const char* p : points)
            exec(QStringLiteral("insert into timu (库编号, 知识点) values (?, ?)"), {++id, text(p)});
    }
};

// The whole 知识点 must equal the point (as the bank compares text: without case); wildcards and
// the escape character are ordinary characters; null stands for the questions without a point.
TEST_F(TreeRows, AKnowledgePointDeletesOnlyTheQuestionsFiledUnderItAlone)
{
    // Near misses sit next to each target. Read as a LIKE pattern, "_" would match each
    // one-character point (6, 8 and 10) instead of question 8 alone, and "%" would take every
    // point that is not null. Null (5) and the empty text (13) are separate questions and must not
    // stand in for each other.
    const QList<const char*> points = {"函数", "函数性质", "A点，函数", "A点", nullptr, "%", "50%", "_", "a_b",
                                       "\\", "abc", "ABC", ""};
    struct Case {
        const char* point;
        QStringList gone;
    } cases[] = {
        {"函数", {"1"}},   {"A点", {"4"}},       {nullptr, {"5"}}, {"%", {"6"}},
        {"_", {"8"}},       {"\\", {"10"}},       {"abc", {"11", "12"}},
        {"", {"13"}},       {"不存在", {}},
    };
    // Every case starts from emptied tables, because the case before it has deleted rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point ? c.point : "<null>");
        exec(QStringLiteral("delete from timu"));
        exec(QStringLiteral("delete from 知识点"));
        questionsWithPoints(points);
        // The category list holds the point to delete and one neighbour that must survive. For the
        // null case this stores a null row, which "=" can never match in SQL, so ValueCondition
        // has to find it some other way.
        exec(QStringLiteral("insert into 知识点 (知识点) values (?), ('其它')"), {text(c.point)});
        const QStringList before = questionIds();

        // One condition serves both the count and the delete, so a number counted beforehand is
        // the number of questions that will go.
        const db::Query exact = KnowledgePointExact(text(c.point));
        EXPECT_EQ(CountQuestions(ProgramBank(), exact), c.gone.size());
        // The result counts deleted questions, not category rows: for "不存在" it is 0 although that
        // point's category row is removed.
        const int deleted = DeleteCategory(ProgramBank(), QStringLiteral("知识点"), ValueCondition(QStringLiteral("知识点"), text(c.point)),
                                           exact);
        EXPECT_EQ(deleted, c.gone.size());
        // What remains is worked out from the rows before the delete, so a question lost by
        // mistake shows up as well as one wrongly kept.
        QStringList expected = before;
        for (const QString& id : c.gone)
            expected.removeOne(id);
        EXPECT_EQ(questionIds(), expected);
        EXPECT_EQ(texts(QStringLiteral("select 知识点 from 知识点")), QStringList{"其它"});
    }
}

TEST_F(TreeRows, AKnowledgePointListsTheQuestionsHoldingItLiterally)
{
    // Ids follow the positions: "a_b" is 8 and "axb" is 9. The case "a_b" expects 8 alone, which
    // fails if the underscore matches any character. "函数" also finds 2 and 3, because listing
    // looks inside the point where deleting compares the whole of it.
    questionsWithPoints({"函数", "函数性质", "A点，函数", nullptr, "%", "50%", "_", "a_b", "axb", "\\", "C:\\x"});
    struct Case {
        const char* point;
        QStringList ids;
    } cases[] = {
        {"函数", {"1", "2", "3"}}, {"%", {"5", "6"}}, {"_", {"7", "8"}}, {"a_b", {"8"}}, {"\\", {"10", "11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        const db::Query q = KnowledgePointListed(ProgramBank(), QString::fromUtf8(c.point));
        // The condition is an SQL fragment with its values kept apart. The values have to be bound
        // with it, and the ordering makes the list comparable.
        EXPECT_EQ(texts(QStringLiteral("select 库编号 from timu where ") + q.sql + QStringLiteral(" order by 库编号"),
                        q.values),
                  c.ids);
    }
}

TEST_F(TreeRows, WithoutQuestionsADeleteKeepsThemAndAFailureKeepsEverything)
{
    questionsWithPoints({"函数", "函数"});
    exec(QStringLiteral("insert into 知识点 (知识点) values ('函数'), ('集合')"));
    const db::Query rows = ValueCondition(QStringLiteral("知识点"), QStringLiteral("函数"));
    // With nullopt for the questions, only the category row goes and the count is 0, even though
    // two questions carry that point.
    EXPECT_EQ(DeleteCategory(ProgramBank(), QStringLiteral("知识点"), rows, std::nullopt), 0);
    EXPECT_EQ(questionIds(), (QStringList{"1", "2"}));
    EXPECT_EQ(texts(QStringLiteral("select 知识点 from 知识点")), QStringList{"集合"});

    // The first delete removed this row. It is put back so that the failing delete below has a
    // category row it could lose.
    exec(QStringLiteral("insert into 知识点 (知识点) values ('函数')"));
    // In SQLite, raise(abort) undoes the failing statement but leaves earlier ones in an open
    // transaction. If the category row was deleted first, it comes back only when the whole delete
    // is rolled back.
    exec(QStringLiteral("create trigger 拒绝 before delete on timu begin select raise(abort, '拒绝删除'); end"));
    EXPECT_ANY_THROW(DeleteCategory(ProgramBank(), QStringLiteral("知识点"), rows, KnowledgePointExact(QStringLiteral("函数"))));
    EXPECT_EQ(questionIds(), (QStringList{"1", "2"}));
    // The row put back was inserted after 集合, so the order is stated instead of relying on
    // insertion.
    EXPECT_EQ(texts(QStringLiteral("select 知识点 from 知识点 order by 知识点")), (QStringList{"函数", "集合"}));
}

TEST_F(TreeRows, ARenameChangesTheCategoryAndItsQuestionsTogether)
{
    // Both editions have a chapter with the same name, so a rename that looked at 章 alone would
    // change the second edition too.
    exec(QStringLiteral("insert into 章节 (教材版本, 章, 节) values ('人教版', '第一章', '1.1'), ('北师大版', '第一章', '1.1')"));
    exec(QStringLiteral("insert into timu (库编号, 教材版本, 章) values (1, '人教版', '第一章'), (2, '北师大版', '第一章')"));
    // RenameCategory applies this condition to the category table and to timu alike, so it may
    // name only columns that both tables have.
    const db::Query where(QStringLiteral("教材版本=? and 章=?"), {QStringLiteral("人教版"), QStringLiteral("第一章")});
    RenameCategory(ProgramBank(), QStringLiteral("章节"), QStringLiteral("章"), where, QStringLiteral("第1章"));
    EXPECT_EQ(texts(QStringLiteral("select 章 from 章节 order by 编号")), (QStringList{"第1章", "第一章"}));
    EXPECT_EQ(texts(QStringLiteral("select 章 from timu order by 库编号")), (QStringList{"第1章", "第一章"}));

    // The question table refuses: the chapter table keeps its rows too.
    exec(QStringLiteral("create trigger 拒绝 before update on timu begin select raise(abort, '拒绝修改'); end"));
    // After the first rename, 第一章 is left in the 北师大版 rows of both tables. The question row
    // matters: the trigger runs per updated row, so without a match nothing would be refused.
    EXPECT_ANY_THROW(RenameCategory(ProgramBank(), QStringLiteral("章节"), QStringLiteral("章"),
                                    ValueCondition(QStringLiteral("章"), QStringLiteral("第一章")), QStringLiteral("X")));
    EXPECT_EQ(texts(QStringLiteral("select 章 from 章节 order by 编号")), (QStringList{"第1章", "第一章"}));
    // A column the table lacks is refused before anything runs.
    EXPECT_ANY_THROW(RenameCategory(ProgramBank(), QStringLiteral("章节"), QStringLiteral("章; drop table timu"), where,
                                    QStringLiteral("X")));
}

// A value finds every spelling that folds as it does and no other, on the column's index; a rename
// through it leaves every index in the order the stock engine checks.
TEST_F(TreeRows, AValueFindsEverySpellingOfItsCaseOnTheIndex)
{
    const QList<QStringList> groups = caseSpellingGroups(QStringLiteral("章"));
    for (const QStringList& g : groups)
        for (const QString& s : g)
            exec(QStringLiteral("insert into timu (教材版本, 章) values ('版', ?)"), {s});
    // Each spelling takes its turn as the search value and must bring back its whole group, itself
    // included.
    for (const QStringList& g : groups) {
        for (const QString& s : g) {
            SCOPED_TRACE(s.toStdString());
            const db::Query where = ValueCondition(QStringLiteral("章"), s);
            QStringList found = texts(QStringLiteral("select 章 from timu where 教材版本='版' and ") + where.sql,
                                      QVariantList{} + where.values);
            // The query states no order, so both sides are sorted before they are compared.
            found.sort();
            QStringList expected = g;
            expected.sort();
            EXPECT_EQ(found, expected);
            // The fourth column of "explain query plan" holds the description of a step. "SCAN
            // timu" there means a walk through the whole table, while a lookup by index reads
            // "SEARCH".
            QString plan;
            for (const QVariantList& step : ProgramBank().DBCn.rows(
                     QStringLiteral("explain query plan select * from timu where 教材版本='版' and ") + where.sql,
                     where.values))
                plan += step.value(3).toString() + u'\n';
            EXPECT_FALSE(plan.contains(QStringLiteral("SCAN timu"))) << plan.toStdString();
        }
    }
    // Searching by one spelling must rename the whole group. The new name is built from the
    // group's own last spelling, which keeps the groups apart after the rename.
    for (const QStringList& g : groups)
        RenameCategory(ProgramBank(), QStringLiteral("章节"), QStringLiteral("章"),
                       ValueCondition(QStringLiteral("章"), g.last()), g.last() + QStringLiteral("改"));
    EXPECT_EQ(texts(QStringLiteral("select count(*) from timu where 章 like '%改'")).value(0), QStringLiteral("24"));
    // The check runs in a separate process on the database file, so the order of the indexes is
    // judged by the system's sqlite3 and not by the program's own connection.
    QProcess shell;
    shell.start(QStringLiteral("/usr/bin/sqlite3"),
                {QStringLiteral("-bail"), ProgramBank().DBPath, QStringLiteral("pragma integrity_check")});
    // Also false when the shell cannot be started, which ends the test before its output is read.
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()).trimmed(), QStringLiteral("ok"))
        << shell.readAllStandardError().toStdString();
}

TEST_F(TreeRows, APaperSourceGoesWithItsQuestions)
{
    exec(QStringLiteral("insert into 整卷 (试题来源) values ('P1'), ('P2')"));
    exec(QStringLiteral("insert into timu (库编号, 试题来源) values (1, 'P1'), (2, 'P2'), (3, 'P1')"));
    // A single condition selects in both tables, 整卷 and timu, since both have the column 试题来源.
    DeletePaperSource(ProgramBank(), ValueCondition(QStringLiteral("试题来源"), QStringLiteral("P1")));
    EXPECT_EQ(texts(QStringLiteral("select 试题来源 from 整卷")), QStringList{"P2"});
    EXPECT_EQ(questionIds(), QStringList{"2"});
}

TEST_F(TreeRows, UpdatingKnowledgePointsAddsEachNewPartOnce)
{
    exec(QStringLiteral("insert into 知识点 (知识点) values ('二元方程'), ('函数')"));
    // Parts are split at commas, semicolons and "、" and trimmed. 集合 occurs twice but is added
    // once; 方程 is not expected, as the listed 二元方程 already contains it. The quote in 杨's定理 must
    // survive as data, and the last two values yield no part.
    for (const char* p : {"方程,函数,集合", "集合;数列、 复数", "杨's定理", "", " ;、"})
        exec(QStringLiteral("insert into timu (知识点) values (?)"), {text(p)});
    exec(QStringLiteral("insert into timu (知识点) values (null)"));
    // In no particular order: the questions' values are read as a set.
    QStringList added = UpdateKnowledgePoints(ProgramBank());
    added.sort();
    QStringList expected{"集合", "数列", "复数", "杨's定理"};
    expected.sort();
    EXPECT_EQ(added, expected);
    QStringList listed = texts(QStringLiteral("select 知识点 from 知识点"));
    listed.sort();
    expected << QStringLiteral("二元方程") << QStringLiteral("函数");
    expected.sort();
    EXPECT_EQ(listed, expected);
    // A second run finds every part listed already and adds nothing, so the update can be
    // repeated.
    EXPECT_TRUE(UpdateKnowledgePoints(ProgramBank()).isEmpty());

    // A refused point leaves the list as it was.
    exec(QStringLiteral("insert into timu (知识点) values ('几何,坏点')"));
    // Only one of the two new parts is refused, so 几何 could get in before 坏点 fails.
    exec(QStringLiteral("create trigger refuse before insert on 知识点 when new.知识点='坏点' "
                        "begin select raise(abort, 'refused'); end"));
    EXPECT_ANY_THROW(UpdateKnowledgePoints(ProgramBank()));
    // Six is the two points from the start plus the four added above; seven would mean that 几何 had
    // stayed.
    EXPECT_EQ(texts(QStringLiteral("select count(*) from 知识点")), QStringList{"6"});
}

} // namespace
} // namespace quor::test
