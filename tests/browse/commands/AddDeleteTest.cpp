// The main window's commands that add the grid's question to the current paper or slide set, delete
// questions and clear their usage; checked on the bank's rows and on what the grid and the boxes show.
#include "browse/Formmain.h"
#include "core/links/AssemblyLinks.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "core/bank/SettingsStore.h"
#include "platform/db/Recordset.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/FreshProgram.h"
#include "support/GridColumn.h"
#include "support/ProgramBank.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using ui::Answer;
using ui::Buttons;

namespace {

class BrowseCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank.open());
        DFTSet[cMeiYeTiShu].value1 = 20;
        exec("delete from timu");
        exec("delete from 组卷");
        exec("delete from 投影片");
        resetAssembly();
        // The paper-structure window as these commands see it.
        AssemblyLinks& links = assemblyLinks();
        links.SelDaTi = [this] { return selDaTi; };
        links.ShowSJXX = [this] { ++treeRebuilds; };
        w.Notice = [this](const QString& text) { notices << text; };
    }
    void TearDown() override
    {
        resetAssembly();
        test::closeBank();
    }

    static void resetAssembly()
    {
        assemblyLinks() = {};
        ProgramPaper().CurSJName.clear();
        ProgramPaper().CurWPTName.clear();
        ProgramPaper().CurBigQuestion = QVariant();
        ProgramPaper().SDZJPaper.clear();
        ProgramPaper().BigQuestions.clear();
        ProgramPaper().ZJMode = QStringLiteral("SDZJ");
    }

    void exec(const char* sql, const QVariantList& values = {}) { ProgramBank().DBCn.execute(QString::fromUtf8(sql), values); }

    // n questions with distinct attributes and no question text; every second one has no section.
    // Each has been used k times. Shows page 1.
    void addQuestions(int n)
    {
        for (int k = 1; k <= n; ++k)
            exec("insert into timu (教材版本, 章, 节, 题型, 知识点, 难度, 考试类型, 最后引用, 引用次数) "
                 "values (?, ?, ?, ?, ?, ?, ?, '2024-03-01 08:00:00', ?)",
                 {QStringLiteral("人教版"), QStringLiteral("第%1章").arg(k),
                  k % 2 ? QVariant(QStringLiteral("%1.1").arg(k)) : QVariant(), QStringLiteral("选择题"),
                  QStringLiteral("知识点%1").arg(k), QStringLiteral("中等"), QStringLiteral("期中考试"), k});
        showGrid();
    }
    void showGrid()
    {
        CloseRS(ProgramBank().rsList);
        ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu order by 库编号"));
        w.ShowRS(1, true);
        grid().setTextMatrix(0, 0, QStringLiteral("库编号"));
    }
    ui::FlexGrid& grid() { return *w.MSFlexGrid1; }
    qint64 idAt(int row) { return grid().textMatrix(row, 0).toLongLong(); }
    QStringList column0() { return test::gridColumn(grid()); }

    // A paper with big questions "大题1".. and notes "说明1"..; made current as the set-up makes it.
    void openPaper(const QString& name, int bigCount)
    {
        QString names, notes;
        for (int b = 1; b <= bigCount; ++b) {
            names += QStringLiteral("'大题%1").arg(b);
            notes += QStringLiteral("'说明%1").arg(b);
        }
        exec("insert into 组卷 (试卷名, 库编号, 大题号, 大题名和大题说明, 试卷格式) values (?, 0, ?, ?, '12121')",
             {name, bigCount, names + QChar(3) + notes});
        ProgramPaper().CurSJName = name;
        DuQuShiJuan(ProgramBank(), ProgramPaper(), name);
        ProgramPaper().CurBigQuestion = 1;
        selDaTi = -1;
    }
    void paperRow(int big, int small, qint64 id)
    {
        exec("insert into 组卷 (试卷名, 库编号, 大题号, 小题号) values (?, ?, ?, ?)",
             {ProgramPaper().CurSJName, id, big, small});
    }
    // Picks in the paper-structure tree: a question node by its position in the paper, or a big
    // question's node.
    void pickQuestion(int position)
    {
        ProgramPaper().CurBigQuestion = ProgramPaper().SDZJPaper.at(size_t(position)).bigNo;
        selDaTi = position;
    }
    void pickBig(int big)
    {
        ProgramPaper().CurBigQuestion = big;
        selDaTi = -1;
    }
    void addToPaper(int gridRow, QAction* item = nullptr)
    {
        w.SelGridRow = gridRow;
        (item ? item : w.mtJiaRuShiJuan)->trigger();
    }
    // The paper's question rows as "big.small=label", in paper order; labels from the grid rows.
    QStringList paperLayout(const std::map<qint64, QString>& labels)
    {
        db::Recordset rs;
        rs.open(ProgramBank().DBCn,
                QStringLiteral("select 大题号, 小题号, 库编号 from 组卷 where 试卷名=? and 库编号>0 "
                               "order by 大题号, 小题号, 编号"),
                {ProgramPaper().CurSJName});
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            const auto it = labels.find(rs.value(2).toLongLong());
            out << QStringLiteral("%1.%2=%3")
                       .arg(rs.value(0).toInt())
                       .arg(rs.value(1).toInt())
                       .arg(it == labels.end() ? QStringLiteral("?") : it->second);
        }
        return out;
    }

    test::FixtureStoreBank bank; // rows without documents: the preview fetches nothing
    ui::ScriptedMessageBoxes boxes;
    Formmain w{ProgramBank(), ProgramPaper(), false};
    int selDaTi = -1;
    int treeRebuilds = 0;
    QStringList notices;
};

int count(const char* sql, const QVariantList& values = {})
{
    return ProgramBank().DBCn.scalar(QString::fromUtf8(sql), values).toInt();
}

const QString kInPaper = QStringLiteral("此题已经加入到当前试卷中，不能再加入！");
const QString kInSlides = QStringLiteral("此题已经加入到当前幻灯片中，不能再加入！");

// ---------------------------------------------------------------- adding to the paper

TEST_F(BrowseCommands, AddsTheQuestionOfTheGridRowWithItsShownAttributes)
{
    addQuestions(4);
    openPaper(QStringLiteral("期中卷"), 2);
    pickBig(2);
    addToPaper(2); // its section is empty in the grid

    db::Recordset rs;
    rs.open(ProgramBank().DBCn, QStringLiteral("select 试卷名, 大题号, 小题号, 大题名称, 大题说明, 题型, 教材版本, 章, 节, 知识点, "
                                 "考试类型, 难度 from 组卷 where 库编号=?"),
            {idAt(2)});
    ASSERT_EQ(rs.recordCount(), 1);
    const QStringList expected{"期中卷", "2", "1", "大题2", "说明2", "选择题", "人教版", "第2章", "", "知识点2",
                               "期中考试", "中等"};
    for (int f = 0; f < expected.size(); ++f) {
        EXPECT_FALSE(rs.isNull(f)) << f; // an empty cell is written as an empty text
        EXPECT_EQ(rs.value(f).toString(), expected[f]) << f;
    }
    rs.close();
    // The paper was read again and the structure tree rebuilt; the question's use is not recorded.
    ASSERT_EQ(ProgramPaper().SDZJPaper.size(), 2u);
    EXPECT_EQ(ProgramPaper().SDZJPaper[1].values[0].toLongLong(), idAt(2));
    EXPECT_EQ(treeRebuilds, 1);
    EXPECT_EQ(count("select 引用次数 from timu where 库编号=?", {idAt(2)}), 2);
    EXPECT_TRUE(boxes.shown().isEmpty());

    // The main menu's twin adds the same way: the big question's node picked again gives number 2.
    pickBig(2);
    addToPaper(3, w.mzJiaRuShiJuan);
    EXPECT_EQ(paperLayout({{idAt(2), "q2"}, {idAt(3), "q3"}}), (QStringList{"2.1=q2", "2.2=q3"}));

    // The header row and a row beyond the last name no question: nothing is added.
    addToPaper(0);
    addToPaper(grid().rows());
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号>0"), 2);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(BrowseCommands, AQuestionStandsOnceInAPaperWhateverTheBigQuestion)
{
    addQuestions(2);
    openPaper(QStringLiteral("甲卷"), 2);
    addToPaper(1);
    pickBig(2);
    boxes.answer(Answer::Ok);
    addToPaper(1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kInPaper);
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号=?", {idAt(1)}), 1);
    EXPECT_EQ(treeRebuilds, 1);

    // Another paper may hold it too.
    openPaper(QStringLiteral("乙卷"), 1);
    addToPaper(1);
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号=? and 试卷名='乙卷'", {idAt(1)}), 1);
}

// The small number is counted inside the big question: behind the picked question, or after the
// last one of the big question when its node is picked.
TEST_F(BrowseCommands, NumbersTheNewQuestionInsideItsBigQuestion)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> existing; // big, small of q1, q2, ...
        std::vector<int> picks;                     // before each addition: a position, or -big
        QStringList expected;
    };
    const std::vector<std::pair<int, int>> fivePlusTwo{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 1}, {2, 2}};
    const std::vector<std::pair<int, int>> threePlusTwo{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}};
    const Case cases[] = {
        {"first into an empty big question, then behind it", {{1, 1}}, {-2, -2}, {"1.1=q1", "2.1=n1", "2.2=n2"}},
        {"third of five picked", fivePlusTwo, {3},
         {"1.1=q1", "1.2=q2", "1.3=q3", "1.4=n1", "1.5=q4", "1.6=q5", "2.1=q6", "2.2=q7"}},
        {"third picked twice", {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, {3, 3},
         {"1.1=q1", "1.2=q2", "1.3=q3", "1.4=n2", "1.5=n1", "1.6=q4", "1.7=q5"}},
        {"first of the second big question picked", threePlusTwo, {4},
         {"1.1=q1", "1.2=q2", "1.3=q3", "2.1=q4", "2.2=n1", "2.3=q5"}},
        {"last of the second big question picked", threePlusTwo, {5},
         {"1.1=q1", "1.2=q2", "1.3=q3", "2.1=q4", "2.2=q5", "2.3=n1"}},
        {"numbers running through the paper", {{1, 1}, {1, 2}, {2, 3}, {2, 4}}, {3},
         {"1.1=q1", "1.2=q2", "2.3=q3", "2.4=n1", "2.5=q4"}},
        {"big question node picked", threePlusTwo, {-1},
         {"1.1=q1", "1.2=q2", "1.3=q3", "1.4=n1", "2.1=q4", "2.2=q5"}},
    };
    addQuestions(10);
    int paperNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openPaper(QStringLiteral("卷%1").arg(++paperNo), 2);
        std::map<qint64, QString> labels;
        int row = 1;
        for (const auto& [big, small] : c.existing) {
            paperRow(big, small, idAt(row));
            labels[idAt(row)] = QStringLiteral("q%1").arg(row);
            ++row;
        }
        DuQuShiJuan(ProgramBank(), ProgramPaper(), ProgramPaper().CurSJName);
        for (size_t k = 0; k < c.picks.size(); ++k, ++row) {
            if (c.picks[k] > 0)
                pickQuestion(c.picks[k]);
            else
                pickBig(-c.picks[k]);
            labels[idAt(row)] = QStringLiteral("n%1").arg(k + 1);
            addToPaper(row);
        }
        EXPECT_EQ(paperLayout(labels), c.expected);
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(BrowseCommands, AfterAnAdditionTheLastBigQuestionReceivesTheNext)
{
    addQuestions(5);
    openPaper(QStringLiteral("三大题卷"), 3);
    paperRow(1, 1, idAt(1));
    paperRow(1, 2, idAt(2));
    paperRow(3, 1, idAt(3));
    DuQuShiJuan(ProgramBank(), ProgramPaper(), ProgramPaper().CurSJName);
    pickQuestion(1);
    addToPaper(4);
    // Reading the paper again leaves big question 3 current; the pick in big question 1 no longer
    // names a question of it, so the next one is appended there.
    EXPECT_EQ(ProgramPaper().CurBigQuestion.toInt(), 3);
    addToPaper(5);
    EXPECT_EQ(paperLayout({{idAt(1), "q1"}, {idAt(2), "q2"}, {idAt(3), "q3"}, {idAt(4), "n1"}, {idAt(5), "n2"}}),
              (QStringList{"1.1=q1", "1.2=n1", "1.3=q2", "3.1=q3", "3.2=n2"}));
}

TEST_F(BrowseCommands, AFailedAdditionLeavesTheNumbersAsTheyWere)
{
    addQuestions(4);
    openPaper(QStringLiteral("卷"), 1);
    for (int k = 1; k <= 3; ++k)
        paperRow(1, k, idAt(k));
    DuQuShiJuan(ProgramBank(), ProgramPaper(), ProgramPaper().CurSJName);
    exec("create trigger refuse before insert on 组卷 when new.库编号>0 begin select raise(abort, '拒绝'); end");
    boxes.answer(Answer::Cancel);
    pickQuestion(1);
    addToPaper(4);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(quor::db::kDbRefusedText));
    EXPECT_EQ(paperLayout({{idAt(1), "q1"}, {idAt(2), "q2"}, {idAt(3), "q3"}}),
              (QStringList{"1.1=q1", "1.2=q2", "1.3=q3"}));
    EXPECT_EQ(treeRebuilds, 0);
}

TEST_F(BrowseCommands, NearlyIdenticalQuestionsInThePaperAreReported)
{
    addQuestions(3);
    const QString text = QStringLiteral("已知二次函数的图像经过点A和点B，且对称轴为直线x等于一，求这个二次函数的解析式");
    exec("update timu set 题目文本=? where 库编号=?", {text, idAt(1)});
    exec("update timu set 题目文本=? where 库编号=?", {text + QStringLiteral("。"), idAt(3)});
    openPaper(QStringLiteral("卷"), 1);
    addToPaper(1);
    addToPaper(2);
    EXPECT_TRUE(boxes.shown().isEmpty());
    boxes.answer(Answer::Ok);
    addToPaper(3);
    ASSERT_EQ(boxes.shown().size(), 1);
    const QString shown = boxes.shown()[0].text;
    EXPECT_TRUE(boxes.shown()[0].scrolling); // a long paper's list scrolls
    EXPECT_TRUE(shown.startsWith(QStringLiteral("下列题目相似度极高，可能是重题 \n\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("（库编号%1）").arg(idAt(1)))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("（库编号%1）").arg(idAt(3)))) << shown.toStdString();
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号>0"), 3); // the question is added all the same
}

TEST_F(BrowseCommands, WithoutAPaperTheUserIsToldAndTheSetUpOpens)
{
    addQuestions(1);
    assemblyLinks() = {}; // no paper windows at all
    boxes.answer(Answer::Ok).answer(Answer::Ok);
    addToPaper(1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("当前没有打开的试卷！"));

    int setUps = 0;
    assemblyLinks().ShowManualAssembly = [&] { ++setUps; }; // modeless: returns before a paper exists
    addToPaper(1);
    EXPECT_EQ(setUps, 1);
    EXPECT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(count("select count(*) from 组卷"), 0);

    // Once the teacher has confirmed the paper, the next use adds the question.
    openPaper(QStringLiteral("新卷"), 1);
    addToPaper(1);
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号=?", {idAt(1)}), 1);
    EXPECT_EQ(boxes.shown().size(), 2);
}

// ---------------------------------------------------------------- adding to the slide set

TEST_F(BrowseCommands, AddsToTheSlideSetOnceAndSaysSo)
{
    addQuestions(3);
    ProgramPaper().CurWPTName = QStringLiteral("投影一");
    w.SelGridRow = 2;
    w.mtJiaRuTouYing->trigger();

    db::Recordset rs;
    rs.open(ProgramBank().DBCn, QStringLiteral("select 幻灯片名, 题型, 教材版本, 章, 节, 知识点, 考试类型, 难度 from 投影片 where 库编号=?"),
            {idAt(2)});
    ASSERT_EQ(rs.recordCount(), 1);
    const QStringList expected{"投影一", "选择题", "人教版", "第2章", "", "知识点2", "期中考试", "中等"};
    for (int f = 0; f < expected.size(); ++f)
        EXPECT_EQ(rs.value(f).toString(), expected[f]) << f;
    rs.close();
    EXPECT_EQ(notices, QStringList{QStringLiteral("题目 %1 已加入到投影").arg(idAt(2))});
    EXPECT_TRUE(boxes.shown().isEmpty());

    // Again, through the main menu's twin: refused.
    boxes.answer(Answer::Ok);
    w.mwJiaRu->trigger();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, kInSlides);
    EXPECT_EQ(notices.size(), 1);

    // Another set may hold it too; the header row adds nothing.
    ProgramPaper().CurWPTName = QStringLiteral("投影二");
    w.mwJiaRu->trigger();
    w.SelGridRow = 0;
    w.mtJiaRuTouYing->trigger();
    EXPECT_EQ(count("select count(*) from 投影片 where 库编号=?", {idAt(2)}), 2);
    EXPECT_EQ(count("select count(*) from 投影片"), 2);
    EXPECT_EQ(boxes.shown().size(), 1);
}

TEST_F(BrowseCommands, WithoutASlideSetTheUserIsToldAndTheDialogOpens)
{
    addQuestions(1);
    boxes.answer(Answer::Ok).answer(Answer::Ok);
    w.SelGridRow = 1;
    w.mtJiaRuTouYing->trigger();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("当前没有打开的幻灯片！"));

    // The dialog makes a set current; the question goes in with the next use only.
    int dialogs = 0;
    assemblyLinks().ShowOpenWPT = [&] {
        ++dialogs;
        ProgramPaper().CurWPTName = QStringLiteral("新投影");
    };
    w.mtJiaRuTouYing->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(count("select count(*) from 投影片"), 0);
    w.mtJiaRuTouYing->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(count("select count(*) from 投影片 where 幻灯片名='新投影'"), 1);
    EXPECT_EQ(boxes.shown().size(), 2);
}

// ---------------------------------------------------------------- deleting

TEST_F(BrowseCommands, DeletesTheQuestionOfTheSelectedRowOnly)
{
    addQuestions(5);
    const QStringList before = column0();
    const qint64 id = idAt(3);
    openPaper(QStringLiteral("卷"), 1);
    paperRow(1, 1, id);
    boxes.answer(Answer::Ok).answer(Answer::Ok);
    w.SelGridRow = 3;
    w.mtDelSti->trigger();

    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("删除题目"));
    EXPECT_EQ(boxes.shown()[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("当前要删除的题目库编号为： %1\n\n确实要删除吗？  删除后不可恢复！！！").arg(id));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("成功删除 库编号为 %1 的题目").arg(id));
    EXPECT_EQ(column0(), (QStringList{before[0], before[1], before[3], before[4]}));
    EXPECT_EQ(count("select count(*) from timu"), 4);
    EXPECT_EQ(count("select count(*) from timu where 库编号=?", {id}), 0);
    EXPECT_EQ(count("select count(*) from 组卷 where 库编号=?", {id}), 1); // the paper keeps its row
}

TEST_F(BrowseCommands, DeletingTheSelectedRowChangesNothingWithoutAQuestionOrConsent)
{
    addQuestions(3);
    const QStringList before = column0();
    // Cancel.
    boxes.answer(Answer::Cancel);
    w.SelGridRow = 2;
    w.mtDelSti->trigger();
    EXPECT_EQ(boxes.shown().size(), 1);
    // The header row and a row beyond the last: not even asked.
    for (int row : {0, grid().rows()}) {
        w.SelGridRow = row;
        w.mtDelSti->trigger();
    }
    EXPECT_EQ(boxes.shown().size(), 1);
    // A question gone from the bank meanwhile: asked, then nothing happens.
    exec("delete from timu where 库编号=?", {idAt(1)});
    boxes.answer(Answer::Ok);
    w.SelGridRow = 1;
    w.mtDelSti->trigger();
    EXPECT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(column0(), before);
    EXPECT_EQ(count("select count(*) from timu"), 2);
}

TEST_F(BrowseCommands, DeletingThePageReportsTheRowsDeletedAndEmptiesTheGrid)
{
    addQuestions(25); // page 1 shows 20
    const qint64 firstOfPage2 = idAt(20) + 1;
    exec("delete from timu where 库编号=?", {idAt(7)}); // gone meanwhile
    boxes.answer(Answer::Ok).answer(Answer::Ok);
    w.mtDelAll->trigger();

    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("删除当前页题目"));
    EXPECT_EQ(boxes.shown()[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("确实要删除当前页的所有题目？ \n\n删除后不可恢复！！！"));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("共删除 19道题目。"));
    EXPECT_EQ(grid().rows(), 1);
    EXPECT_EQ(count("select count(*) from timu"), 5);
    EXPECT_EQ(count("select min(库编号) from timu"), firstOfPage2);

    // The empty page still asks, and reports 0; Cancel deletes nothing.
    boxes.answer(Answer::Ok).answer(Answer::Ok);
    w.mtDelAll->trigger();
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("共删除 0道题目。"));
    showGrid();
    boxes.answer(Answer::Cancel);
    w.mtDelAll->trigger();
    EXPECT_EQ(boxes.shown().size(), 5);
    EXPECT_EQ(grid().rows(), 6);
    EXPECT_EQ(count("select count(*) from timu"), 5);
}

// The list is not read again, but the counts, the current row and the preview follow the rows the
// grid keeps: the row that moved up (or the last one) becomes current and is previewed.
TEST_F(BrowseCommands, AfterADeleteTheCountsTheRowAndThePreviewFollowTheGrid)
{
    addQuestions(3);
    const QStringList ids = column0();
    struct Step {
        int row;          // the row deleted (and previewed before)
        QString label;    // what the page label says after
        int current;      // the current row after
        qint64 previewed; // the question the preview fetched after (0: emptied)
    };
    const Step steps[] = {
        {3, QStringLiteral("2/2  共1页，2 题"), 2, ids[1].toLongLong()},
        {1, QStringLiteral("1/1  共1页，1 题"), 1, ids[1].toLongLong()},
        {1, QStringLiteral("0/0  共0页，0 题"), 0, 0},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.label.toStdString());
        w.SelGridRow = st.row;
        w.XianShiTi();
        ASSERT_EQ(w.PreviewFetch.id, idAt(st.row));
        boxes.answer(Answer::Ok).answer(Answer::Ok);
        w.mtDelSti->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.Label1->text(), st.label);
        EXPECT_EQ(w.Text2->text(), QStringLiteral("%1 题").arg(grid().rows() - 1));
        EXPECT_EQ(w.SelGridRow, st.current);
        if (st.current > 0)
            EXPECT_EQ(grid().row(), st.current);
        EXPECT_EQ(w.PreviewFetch.id, st.previewed);
    }

    // The whole page: the list's count loses what went, and the preview is emptied.
    addQuestions(25); // page 1 shows 20
    w.XianShiTi();
    boxes.answer(Answer::Ok).answer(Answer::Ok);
    w.mtDelAll->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("0/0  共1页，5 题"));
    EXPECT_EQ(w.Text2->text(), QStringLiteral("0 题"));
    EXPECT_EQ(w.SelGridRow, 0);
    EXPECT_EQ(w.PreviewFetch.id, 0);
}

TEST_F(BrowseCommands, ClearingUsageResetsEveryQuestionOfTheBank)
{
    addQuestions(25); // five of them are not on the page
    boxes.answer(Answer::Cancel);
    w.mzQCXX->trigger();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("清除信息"));
    EXPECT_EQ(boxes.shown()[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("确实要清除试题的使用信息吗？\n\n清除后不能恢复。"));
    EXPECT_EQ(count("select count(*) from timu where 最后引用 is not null"), 25);
    EXPECT_EQ(count("select sum(引用次数) from timu"), 25 * 26 / 2);

    boxes.answer(Answer::Ok).answer(Answer::Ok);
    w.mzQCXX->trigger();
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown()[2].text, QStringLiteral("清除信息成功！"));
    EXPECT_EQ(count("select count(*) from timu where 最后引用 is null and 引用次数=0"), 25);
}

} // namespace
