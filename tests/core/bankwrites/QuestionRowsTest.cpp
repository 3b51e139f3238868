// Question and paper rows written for the main window's commands: deleting questions, clearing
// their usage, adding a question to a paper under manual assembly or to a slide set.
#include "BankRows.h"

#include "core/bank/MdlShiJuan.h"
#include "core/bank/MdlTiMu.h"
#include "core/bank/OpenBank.h"
#include "support/ProgramBank.h"

#include <map>
#include <vector>

namespace quor::test {
namespace {

using QuestionRows = BankRows;

// The ids left in the bank are read back after the calls, so the returned counts and the rows have
// to agree. The refusing trigger comes last because it stays in force for the rest of the test.
TEST_F(QuestionRows, DeletingQuestionsRemovesTheirRowsOnly)
{
    for (qint64 id = 1; id <= 5; ++id)
        addQuestion(id);
    // These rows go in before question 3 is deleted, so the counts further down show whether the
    // deletion reaches into either table.
    exec(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号) values ('卷', 3, 1, 1)"));
    exec(QStringLiteral("insert into 投影片 (幻灯片名, 库编号) values ('投影', 3)"));
    // An id no longer in the bank counts for nothing.
    EXPECT_EQ(DeleteQuestions(ProgramBank(), {3}), 1);
    EXPECT_EQ(DeleteQuestions(ProgramBank(), {3}), 0);
    // 9 was never added, so three ids give a count of 2. With 3 already gone, questions 2 and 4
    // remain.
    EXPECT_EQ(DeleteQuestions(ProgramBank(), {1, 9, 5}), 2);
    EXPECT_EQ(DeleteQuestions(ProgramBank(), {}), 0);
    EXPECT_EQ(questionIds(), (QStringList{"2", "4"}));
    // The paper and the slide set keep their rows naming the deleted question.
    EXPECT_EQ(texts(QStringLiteral("select count(*) from 组卷 where 库编号=3")), QStringList{"1"});
    EXPECT_EQ(texts(QStringLiteral("select count(*) from 投影片 where 库编号=3")), QStringList{"1"});

    // All or none: one refused row keeps every one.
    exec(QStringLiteral("create trigger 拒绝 before delete on timu when old.库编号=4 "
                        "begin select raise(abort, '拒绝删除'); end"));
    EXPECT_ANY_THROW(DeleteQuestions(ProgramBank(), {2, 4}));
    // The trigger refuses 4 alone, so finding 2 still here shows that the call as a whole took
    // nothing.
    EXPECT_EQ(questionIds(), (QStringList{"2", "4"}));
}

TEST_F(QuestionRows, ClearingUsageResetsEveryQuestionOfTheBank)
{
    for (qint64 id = 1; id <= 3; ++id) {
        addQuestion(id);
        // The id doubles as the use count: the questions start at 1, 2 and 3, so none already
        // holds the 0 checked for below.
        exec(QStringLiteral("update timu set 最后引用='2024-03-01 08:00:00', 引用次数=? where 库编号=?"), {id, id});
    }
    ClearUsage(ProgramBank());
    // Both columns sit in one condition, so a question with just one of them reset drops out and
    // the count falls below 3.
    EXPECT_EQ(texts(QStringLiteral("select count(*) from timu where 最后引用 is null and 引用次数=0")),
              QStringList{"3"});
}

// Paper rows as "big.small=label", in paper order.
QStringList paperLayout(OpenBank& bank, const QString& paper, const std::map<qint64, QString>& labels)
{
    QStringList out;
    db::Recordset rs;
    // Rows with a 库编号 of 0 or less are left out. 编号 settles the order of rows that share both
    // numbers, so a wrongly repeated number still gives a steady list to compare.
    rs.open(bank.DBCn,
            QStringLiteral("select 大题号, 小题号, 库编号 from 组卷 where 试卷名=? and 库编号>0 "
                           "order by 大题号, 小题号, 编号"),
            {paper});
    for (; !rs.eof(); rs.moveNext()) {
        // A question without a label is listed as "?", so a stray row fails the comparison instead
        // of going unseen.
        const auto it = labels.find(rs.value(2).toLongLong());
        out << QStringLiteral("%1.%2=%3")
                   .arg(rs.value(0).toInt())
                   .arg(rs.value(1).toInt())
                   .arg(it == labels.end() ? QStringLiteral("?") : it->second);
    }
    return out;
}

// The order is that of the columns from 题型 to 难度 in the selects below. The fourth value, 节, is
// null on purpose, to show that a null arrives as a null.
const QVariantList kAttributes = {QStringLiteral("选择题"), QStringLiteral("人教版"), QStringLiteral("第一章"),
                                  QVariant(),             QStringLiteral("函数"),   QStringLiteral("期中考试"),
                                  QStringLiteral("中等")};

// Behind a given small number only the later questions of that big question move; without one
// the question follows the big question's last.
TEST_F(QuestionRows, APaperQuestionIsNumberedInsideItsBigQuestion)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> existing;                // big, small of q1, q2, ...
        std::vector<std::pair<int, std::optional<int>>> additions; // big, behind
        std::vector<int> smalls;                                  // returned small numbers
        QStringList expected;
    };
    const std::vector<std::pair<int, int>> fivePlusTwo{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 1}, {2, 2}};
    // In "behind the third twice", n1 first takes 1.4 and q4 moves to 1.5; n2 then takes 1.4,
    // pushing n1 to 1.5 and q4 to 1.6. In the last case small numbers do not restart at big
    // question 2, so the place behind 2.3 is 2.4.
    const Case cases[] = {
        {"first into an empty big question, then after it", {{1, 1}}, {{2, {}}, {2, {}}}, {1, 2},
         {"1.1=q1", "2.1=n1", "2.2=n2"}},
        {"behind the third of five", fivePlusTwo, {{1, 3}}, {4},
         {"1.1=q1", "1.2=q2", "1.3=q3", "1.4=n1", "1.5=q4", "1.6=q5", "2.1=q6", "2.2=q7"}},
        {"behind the third twice", {{1, 1}, {1, 2}, {1, 3}, {1, 4}}, {{1, 3}, {1, 3}}, {4, 4},
         {"1.1=q1", "1.2=q2", "1.3=q3", "1.4=n2", "1.5=n1", "1.6=q4"}},
        {"after the last of the first big question", fivePlusTwo, {{1, {}}}, {6},
         {"1.1=q1", "1.2=q2", "1.3=q3", "1.4=q4", "1.5=q5", "1.6=n1", "2.1=q6", "2.2=q7"}},
        {"numbers running through the paper", {{1, 1}, {1, 2}, {2, 3}, {2, 4}}, {{2, 3}}, {4},
         {"1.1=q1", "1.2=q2", "2.3=q3", "2.4=n1", "2.5=q4"}},
    };
    const BigQuestion bq{QStringLiteral("选择题"), QStringLiteral("每题3分"), QString(), 0};
    int paperNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString paper = QStringLiteral("卷%1").arg(++paperNo);
        std::map<qint64, QString> labels;
        // Ids start from the paper's own hundred, so cases never share one: the first case has q1
        // as 101, n1 as 102 and n2 as 103.
        qint64 id = paperNo * 100;
        for (const auto& [big, small] : c.existing) {
            exec(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号) values (?, ?, ?, ?)"),
                 {paper, ++id, big, small});
            // The right side of an assignment is evaluated first, so the size is taken before
            // labels[id] adds its entry and the first row becomes q1.
            labels[id] = QStringLiteral("q%1").arg(labels.size() + 1);
        }
        std::vector<int> smalls;
        int n = 0;
        for (const auto& [big, behind] : c.additions) {
            labels[++id] = QStringLiteral("n%1").arg(++n);
            smalls.push_back(InsertPaperQuestion(ProgramBank(), paper, big, bq, behind, id, kAttributes));
        }
        EXPECT_EQ(smalls, c.smalls);
        EXPECT_EQ(paperLayout(bank, paper, labels), c.expected);
    }
    // The new row carries the big question's name and note and the question's attributes.
    db::Recordset rs;
    // 102 is n1 of the first case, the row that opened big question 2, so no earlier row there
    // could have supplied its name and note.
    rs.open(bank.DBCn,
            QStringLiteral("select 大题名称, 大题说明, 题型, 教材版本, 章, 节, 知识点, 考试类型, 难度 from 组卷 "
                           "where 试卷名='卷1' and 库编号=102"));
    ASSERT_EQ(rs.recordCount(), 1);
    const QVariantList expected = QVariantList{bq.name, bq.note} + kAttributes;
    for (int f = 0; f < expected.size(); ++f)
        EXPECT_EQ(rs.value(f).toString(), expected[f].toString()) << f;
    // A null reads as an empty text in the loop above, so it needs its own check. Name and note
    // take fields 0 and 1, which puts 节 at 2 + 3 = 5.
    EXPECT_TRUE(rs.isNull(5)); // no section
}

TEST_F(QuestionRows, AFailedPaperInsertLeavesTheNumbersAsTheyWere)
{
    for (int k = 1; k <= 3; ++k)
        exec(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号) values ('卷', ?, 1, ?)"), {k, k});
    exec(QStringLiteral("create trigger refuse before insert on 组卷 when new.库编号>3 "
                        "begin select raise(abort, '拒绝'); end"));
    // Going in behind 1 means questions 2 and 3 must make room, so a shift left standing would
    // show in the layout.
    EXPECT_ANY_THROW(InsertPaperQuestion(ProgramBank(), QStringLiteral("卷"), 1, BigQuestion{}, 1, 4, kAttributes));
    EXPECT_EQ(paperLayout(bank, QStringLiteral("卷"), {{1, "q1"}, {2, "q2"}, {3, "q3"}}),
              (QStringList{"1.1=q1", "1.2=q2", "1.3=q3"}));
    // Attributes are seven values or nothing is written.
    EXPECT_ANY_THROW(InsertPaperQuestion(ProgramBank(), QStringLiteral("卷"), 1, BigQuestion{}, std::nullopt, 2, {}));
    // mid(1) leaves six values. The paper call above uses question 2, which the trigger lets
    // through, so its failure comes from the empty attribute list.
    EXPECT_ANY_THROW(InsertSlideQuestion(ProgramBank(), QStringLiteral("投影"), 2, kAttributes.mid(1)));
    EXPECT_EQ(texts(QStringLiteral("select count(*) from 组卷")), QStringList{"3"});
    EXPECT_EQ(texts(QStringLiteral("select count(*) from 投影片")), QStringList{"0"});
}

TEST_F(QuestionRows, ASlideSetRowCarriesTheQuestionsAttributes)
{
    // No question 7 is added to the bank here; the attributes expected below are those handed to
    // the call.
    InsertSlideQuestion(ProgramBank(), QStringLiteral("投影一"), 7, kAttributes);
    db::Recordset rs;
    rs.open(bank.DBCn,
            QStringLiteral("select 幻灯片名, 库编号, 题型, 教材版本, 章, 节, 知识点, 考试类型, 难度 from 投影片"));
    ASSERT_EQ(rs.recordCount(), 1);
    const QVariantList expected = QVariantList{QStringLiteral("投影一"), 7} + kAttributes;
    for (int f = 0; f < expected.size(); ++f)
        EXPECT_EQ(rs.value(f).toString(), expected[f].toString()) << f;
    EXPECT_TRUE(rs.isNull(5));
}

} // namespace
} // namespace quor::test
