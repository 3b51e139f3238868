// Conditions typed into the query windows, each run on the bank and judged by the rows it finds;
// values that could break a pasted statement; statements typed by hand.
#include "QueryFixture.h"

#include "core/bank/ContentDocs.h"
#include "core/bank/OpenBank.h"
#include "core/bank/RowDocs.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/TimuColumns.h"
#include "core/bank/TypeKeys.h"
#include "maintenance/Compaction.h"
#include "platform/db/Like.h"
#include "platform/db/Typed.h"
#include "platform/ui/MessageBoxes.h"
#include "query/OwnSchema.h"
#include "support/CaseSpellings.h"
#include "support/FileBytes.h"
#include "support/FixtureStore.h"
#include "support/ProgramBank.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <vector>

using namespace quor;
using namespace quor::test;

namespace {

using ui::Answer;

// What the window says when it refuses a typed statement.
const QString kRefused = QStringLiteral(
    "查询窗口不能建立视图、触发器、虚拟表或临时表，也不能执行PRAGMA、ATTACH、DETACH和事务语句。"
    "本程序自己的表、列、索引和触发器不能删除或改名，本程序自己保存的表（搜索索引、存储记录、题库标记）不能写入，"
    "索引中也不能使用本程序的函数。本程序的表上的索引只能由列组成；执行后本程序不能再打开题库的语句（例如在表或索引中"
    "使用JSON函数）也不能执行。");
// What the window asks before a statement that may change the bank.
const QString kDangerQuestion = QStringLiteral("当前执行的SQL语句可能会破坏数据库，是否执行？");

struct Case {
    const char* name;
    bool papers;                                 // the paper window (sjk) instead of the question window
    std::vector<std::pair<int, const char*>> rows; // row, text
    std::vector<int> allWords;                   // rows whose "与" is ticked
    bool fuzzy = true;
    bool anyRow = false;                         // Check1 unticked
    bool allRows = false;                        // Check2
    const char* separator = nullptr;             // CheckFGF ticked with this separator
    const char* shown = nullptr;                 // the statement box, when the case checks it
    Ids found;
};

const Case kCases[] = {
    {"example",
     false,
     {{1, "人教版"}, {4, ">3 <8"}, {6, "选择题 填空题"}},
     {4},
     true,
     false,
     false,
     nullptr,
     "select *  from timu where(教材版本 like '%人教版%') and (题号>3 and 题号<8) and (题型 like '%选择题%' or 题型 "
     "like '%填空题%')",
     {2, 4}},
    {"numeric equal", false, {{4, "4"}}, {}, true, false, false, nullptr, "select *  from timu where(题号=4)", {2}},
    {"numeric not equal", false, {{4, "<>4"}}, {}, true, false, false, nullptr, "select *  from timu where(题号<>4)",
     {1, 3, 4, 5, 6, 7}},
    {"numeric bang", false, {{4, "!4"}}, {}, true, false, false, nullptr, "select *  from timu where(题号<>4)",
     {1, 3, 4, 5, 6, 7}},
    {"numeric with and", false, {{4, ">=2 5"}}, {4}, true, false, false, nullptr,
     "select *  from timu where(题号>=2 and 题号=5)", {3}},
    {"numeric with or", false, {{4, "<2 >6"}}, {}, true, false, false, nullptr, nullptr, {1, 5, 7}},
    {"key row", false, {{0, "3 5"}}, {}, true, false, false, nullptr, "select *  from timu where(库编号=3 or 库编号=5)",
     {3, 5}},
    {"numeric field 5", false, {{5, "=2"}}, {}, true, false, false, nullptr, nullptr, {1, 4}},
    {"quoted exact", false, {{1, "人教版"}}, {}, false, false, false, nullptr,
     "select *  from timu where(教材版本 = '人教版')", {1, 2}},
    {"quoted fuzzy", false, {{1, "人教"}}, {}, true, false, false, nullptr, nullptr, {1, 2, 4}},
    {"quoted own not equal", false, {{1, "<>人教版"}}, {}, true, false, false, nullptr,
     "select *  from timu where(教材版本 <> '人教版')", {3, 4, 5, 7}},
    {"quoted own equal in fuzzy mode", false, {{1, "=人教版"}}, {}, true, false, false, nullptr, nullptr, {1, 2}},
    {"quoted own bang", false, {{1, "!北师大版"}}, {}, true, false, false, nullptr, nullptr, {1, 2, 4}},
    {"quoted own greater", false, {{11, ">中等"}}, {}, true, false, false, nullptr, nullptr, {1, 3, 5, 7}},
    {"separator option", false, {{6, ",,选择题,,判断题,"}}, {}, true, false, false, ",",
     "select *  from timu where(题型 like '%选择题%' or 题型 like '%判断题%')", {1, 3, 4, 5}},
    {"separator off: one word", false, {{6, "选择题,判断题"}}, {}, true, false, false, nullptr, nullptr, {}},
    {"blanks around words", false, {{6, "  判断题   解答题 "}}, {}, true, false, false, nullptr,
     "select *  from timu where(题型 like '%判断题%' or 题型 like '%解答题%')", {5, 7}},
    {"row of separators only", false, {{6, "   "}, {11, "容易"}}, {}, true, false, false, nullptr,
     "select *  from timu where(难度 like '%容易%')", {1, 5}},
    {"rows joined with or", false, {{11, "困难"}, {6, "判断题"}}, {}, true, true, false, nullptr,
     "select *  from timu where(题型 like '%判断题%') or (难度 like '%困难%')", {3, 5}},
    {"words joined with and", false, {{7, "函数 性质"}}, {7}, true, false, false, nullptr, nullptr, {2}},
    {"words joined with or", false, {{7, "函数 性质"}}, {}, true, false, false, nullptr, nullptr, {1, 2}},
    {"all rows and (Check2)", false, {{7, "函数 性质"}, {1, "人教 版"}}, {}, true, false, true, nullptr, nullptr, {2}},
    {"rows 27 and 28 left out", false, {{6, "判断题"}, {27, "1"}, {28, "x"}}, {}, true, false, false, nullptr,
     "select *  from timu where(题型 like '%判断题%')", {5}},
    {"papers fuzzy", true, {{19, "2021"}}, {}, true, false, false, nullptr,
     "select *  from sjk where(试题来源 like '%2021%')", {2, 3}},
    {"papers two rows", true, {{1, "人教版"}, {19, "北京"}}, {}, false, false, false, nullptr, nullptr, {}},
    {"papers two rows fuzzy", true, {{1, "人教版"}, {19, "北京"}}, {}, true, false, false, nullptr, nullptr, {1, 3}},
    {"papers key", true, {{0, ">1"}}, {}, true, false, false, nullptr, "select *  from sjk where(库编号>1)", {2, 3}},
};

class ConditionRun : public QueryFixture {
protected:
    // Sets the window's rows and options as the case says; every other row empty.
    static void enter(frmquer& w, const Case& c)
    {
        w.Check2->setChecked(false);
        for (int k = 0; k < ConditionRowCount; ++k) {
            w.TextCX[k]->clear();
            w.Check3[k]->setChecked(false);
        }
        w.Check4->setChecked(c.fuzzy);
        w.Check1->setChecked(!c.anyRow); // "各项条件同时满足" ticked: rows joined with and
        w.CheckFGF->setChecked(c.separator != nullptr);
        w.TextFGF->setText(c.separator ? QString::fromUtf8(c.separator) : QStringLiteral(","));
        for (const auto& [row, text] : c.rows)
            w.TextCX[row]->setText(QString::fromUtf8(text));
        for (int row : c.allWords)
            w.Check3[row]->setChecked(true);
        w.Check2->setChecked(c.allRows);
        w.sqlCMD(); // the paper window rebuilds on key and mouse releases, not on text changes
    }
};

TEST_F(ConditionRun, EachCaseFindsItsRows)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        frmquer& w = c.papers ? paperWindow() : questionWindow();
        db::Recordset& rs = c.papers ? ProgramBank().rsSjk : ProgramBank().rsList;
        enter(w, c);
        if (c.shown) {
            EXPECT_EQ(w.Text1->toPlainText(), QString::fromUtf8(c.shown));
        }
        const int shownBefore = c.papers ? paperListShown : questionListShown;
        ui::ScriptedMessageBoxes boxes;
        if (c.found.empty())
            boxes.answer(Answer::Ok);
        w.Command1_Click();
        EXPECT_EQ(ids(rs), c.found);
        EXPECT_EQ(boxes.pending(), 0);
        if (c.found.empty()) {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("没有找到匹配的题目！"));
        } else {
            EXPECT_EQ((c.papers ? paperListShown : questionListShown), shownBefore + 1);
        }
        EXPECT_TRUE(w.Command1->isEnabled());
    }
}

// Quotes, percent signs, underscores and semicolons are values like any other: they find the rows
// holding them literally and change nothing.
TEST_F(ConditionRun, AwkwardValuesFindExactlyTheirRows)
{
    struct Value {
        const char* text;
        bool fuzzy;
        Ids found;
    } const values[] = {
        {"O'Neil说：50%;", true, {4}},
        {"50%", true, {3, 4}}, // not 7 ("500道题"): the percent sign is no wildcard
        {"a_b", true, {5}},    // not 6 ("axb")
        {"O'Neil说：50%; 对", false, {4}},
        {"x' or '1'='1", true, {}},
        {"'; delete from timu; --", false, {}},
    };
    frmquer& w = questionWindow();
    w.CheckFGF->setChecked(true);
    w.TextFGF->setText(QStringLiteral("|"));
    const QString before = timuDump();
    for (const Value& v : values) {
        SCOPED_TRACE(v.text);
        w.Check4->setChecked(v.fuzzy);
        w.TextCX[7]->setText(QString::fromUtf8(v.text));
        ui::ScriptedMessageBoxes boxes;
        if (v.found.empty())
            boxes.answer(Answer::Ok);
        w.Command1_Click();
        EXPECT_EQ(ids(ProgramBank().rsList), v.found);
        EXPECT_EQ(boxes.pending(), 0);
    }
    EXPECT_EQ(timuDump(), before);
    // The statement box reads as valid SQL with the quote doubled and the wildcard escaped.
    w.Check4->setChecked(true);
    w.TextCX[7]->setText(QStringLiteral("O'Neil说：50%;"));
    EXPECT_EQ(w.Text1->toPlainText(),
              QStringLiteral("select *  from timu where(题目文本 like '%O''Neil说：50\\%;%' escape '\\')"));
}

// = (typed, or an exact word) and 模糊搜索 find every spelling of the value's case, as a tree node
// does; <> finds the rest; the statement box reads as the word was typed.
TEST_F(ConditionRun, EqualsFindsEverySpellingOfTheCase)
{
    exec("delete from timu");
    const QList<QStringList> groups = caseSpellingGroups(QStringLiteral("型"));
    qint64 id = 0;
    QList<Ids> ofGroup;
    for (const QStringList& g : groups) {
        ofGroup << Ids{};
        for (const QString& s : g) {
            exec("insert into timu (库编号, 题型) values (?, ?)", {++id, s});
            ofGroup.back().insert(id);
        }
    }
    frmquer& w = questionWindow();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        for (const QString& s : groups[g]) {
            SCOPED_TRACE(s.toStdString());
            Ids others;
            for (qint64 i = 1; i <= id; ++i)
                if (!ofGroup[g].count(i))
                    others.insert(i);
            const struct {
                QString word;
                bool fuzzy;
                Ids found;
            } words[] = {{QLatin1Char('=') + s, true, ofGroup[g]},
                         {s, false, ofGroup[g]},
                         {s, true, ofGroup[g]},
                         {QStringLiteral("<>") + s, true, others}};
            for (const auto& word : words) {
                w.Check4->setChecked(word.fuzzy);
                w.TextCX[6]->setText(word.word);
                ui::ScriptedMessageBoxes boxes;
                w.Command1_Click();
                EXPECT_EQ(ids(ProgramBank().rsList), word.found) << word.word.toStdString();
                EXPECT_EQ(boxes.pending(), 0);
            }
        }
    }
    w.Check4->setChecked(false);
    w.TextCX[6]->setText(QStringLiteral("Ä型"));
    w.sqlCMD();
    EXPECT_EQ(w.Text1->toPlainText(), QStringLiteral("select *  from timu where(题型 = 'Ä型')"));
}

// A word the statement cannot compare is reported when the statement runs; nothing runs.
TEST_F(ConditionRun, UncomparableWordsAreReportedNotRun)
{
    frmquer& w = questionWindow();
    ProgramBank().rsList.open(ProgramBank().DBCn, QStringLiteral("select * from timu where 库编号=1"));
    for (const char* text : {"=>3", "abc", ">"}) {
        SCOPED_TRACE(text);
        w.TextCX[4]->setText(QString::fromUtf8(text));
        ui::ScriptedMessageBoxes boxes{Answer::Cancel};
        w.Command1_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("错误"));
        EXPECT_EQ(ids(ProgramBank().rsList), Ids{1});
        EXPECT_EQ(questionListShown, 0);
    }
}

// 模糊搜索 in the question text and the knowledge points reads the rows the search index names and
// finds exactly the rows that hold the word (case folded), however long the word; the statement box
// shows the like.
TEST_F(ConditionRun, FuzzyWordsInIndexedRowsFindTheRowsOfTheLike)
{
    qint64 id = 90;
    for (const char* text : {"Ä型 σ章", "ä型 ς章", "ΣΣς章"})
        exec("insert into timu (库编号, 题目文本) values (?, ?)", {++id, QString::fromUtf8(text)});
    exec("update timu set 知识点=题目文本");
    ASSERT_TRUE(SearchIndexInUse(ProgramBank().DBCn));
    const ConditionTable t = CheckedConditionTable(ProgramBank().DBCn, QStringLiteral("timu"), ProgramBank().DBCn.columns(QStringLiteral("timu")));
    ASSERT_TRUE(t.searchIndexed);
    for (const int row : {colQuestionText, colPoints}) {
        for (const char* word :
             {"函", "数", "c", "C", "%", "_", "'", "函数", "A_B", "50%", "的性质", "O'NEIL", "X", "Ä", "σ章", "ΣΣΣ"}) {
            SCOPED_TRACE(std::to_string(row) + " " + word);
            QList<ConditionRow> rows(ConditionRowCount);
            rows[row].text = QString::fromUtf8(word);
            const ConditionSql s = BuildConditionSql(t, rows, {});
            EXPECT_TRUE(s.query.sql.contains(kSearchIndex)) << s.query.sql.toStdString();
            EXPECT_FALSE(s.text.contains(kSearchIndex));
            const db::Query like = db::textContains(t.sqlColumns[row], QString::fromUtf8(word));
            QString found = s.query.sql;
            found.replace(QStringLiteral("select *"), QStringLiteral("select 库编号"));
            EXPECT_EQ(ProgramBank().DBCn.column(found + QStringLiteral(" order by 1"), s.query.values),
                      ProgramBank().DBCn.column(QStringLiteral("select 库编号 from timu where ") + like.sql + QStringLiteral(" order by 1"),
                                  like.values));
        }
    }
}

// Rows and words joined with and and or become one query of the index that finds the rows of the
// like; a row the index cannot take (an exact word, a number) is left to the like where rows are
// joined with and, and keeps the index out where they are joined with or.
TEST_F(ConditionRun, RowsJoinedFindTheRowsOfTheLike)
{
    const ConditionTable t = CheckedConditionTable(ProgramBank().DBCn, QStringLiteral("timu"), ProgramBank().DBCn.columns(QStringLiteral("timu")));
    ASSERT_TRUE(t.searchIndexed);
    // Rows that name the columns in another order would search the index's columns of other rows.
    QStringList swapped = ProgramBank().DBCn.columns(QStringLiteral("timu"));
    swapped.swapItemsAt(colQuestionText, colPoints);
    EXPECT_FALSE(CheckedConditionTable(ProgramBank().DBCn, QStringLiteral("timu"), swapped).searchIndexed);
    const struct {
        const char* name;
        std::vector<std::pair<int, const char*>> rows;
        std::vector<int> allWords;
        bool anyRow;
        bool indexed;
    } cases[] = {
        {"three rows", {{1, "人教"}, {6, "选择题 填空题"}, {7, "函数"}}, {}, false, true},
        {"words with and", {{7, "函数 概念"}}, {7}, false, true},
        {"rows with or", {{1, "北师"}, {7, "c"}}, {}, true, true},
        {"a number row with and", {{4, ">3"}, {7, "函"}}, {}, false, true},
        {"a number row with or", {{4, ">3"}, {7, "函"}}, {}, true, false},
        {"an exact word", {{1, "=人教版"}, {6, "题"}}, {}, false, true},
        {"no match", {{1, "人教"}, {7, "方程"}}, {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ConditionRow> rows(ConditionRowCount);
        for (const auto& [row, text] : c.rows)
            rows[row].text = QString::fromUtf8(text);
        for (const int row : c.allWords)
            rows[row].allWords = true;
        ConditionOptions options;
        options.anyRow = c.anyRow;
        ConditionTable bare = t;
        bare.searchIndexed = false;
        const ConditionSql indexed = BuildConditionSql(t, rows, options);
        const ConditionSql like = BuildConditionSql(bare, rows, options);
        EXPECT_EQ(indexed.query.sql.contains(kSearchIndex), c.indexed);
        EXPECT_EQ(indexed.text, like.text);
        const auto found = [](const db::Query& q) {
            QString sql = q.sql;
            sql.replace(QStringLiteral("select *"), QStringLiteral("select 库编号"));
            return ProgramBank().DBCn.column(sql + QStringLiteral(" order by 1"), q.values);
        };
        EXPECT_EQ(found(indexed.query), found(like.query));
    }
}

// Column and table names are the schema's: a name the searched table lacks never reaches a statement.
TEST_F(ConditionRun, NamesTheTableLacksAreRefused)
{
    const ConditionTable t = CheckedConditionTable(ProgramBank().DBCn, QStringLiteral("SJK"), {QStringLiteral("库编号"), QStringLiteral("x\" or 1=1 --")});
    EXPECT_EQ(t.sqlName, QStringLiteral("\"sjk\""));
    EXPECT_EQ(t.sqlColumns, (QStringList{QStringLiteral("\"库编号\""), QString()}));
    const ConditionSql s = BuildConditionSql(t, {{QStringLiteral("1")}, {QStringLiteral("a")}}, {});
    EXPECT_TRUE(s.error.contains(QStringLiteral("x\" or 1=1 --")));
    EXPECT_EQ(BuildConditionSql(t, {{QStringLiteral("1")}}, {}).query,
              db::Query(QStringLiteral("select * from \"sjk\" where(\"库编号\"=?)"), {1}));

    const ConditionTable missing = CheckedConditionTable(ProgramBank().DBCn, QStringLiteral("nosuch"), {QStringLiteral("库编号")});
    EXPECT_TRUE(missing.sqlName.isEmpty());
    EXPECT_FALSE(BuildConditionSql(missing, {{QStringLiteral("1")}}, {}).error.isEmpty());
}

class HandTyped : public QueryFixture {
protected:
    // Types the statement into the box and runs it.
    void run(const char* sql, std::initializer_list<Answer> answers, ui::ScriptedMessageBoxes*& out)
    {
        boxes.reset(); // the service it installed goes first
        boxes = std::make_unique<ui::ScriptedMessageBoxes>(answers);
        out = boxes.get();
        questionWindow().Text1->setPlainText(QString::fromUtf8(sql));
        questionWindow().Command1_Click();
    }
    std::unique_ptr<ui::ScriptedMessageBoxes> boxes;
};

TEST_F(HandTyped, ReadOnlyStatementsRunWithoutAsking)
{
    ui::ScriptedMessageBoxes* b = nullptr;
    for (const char* sql : {"select * from timu where 题型='选择题'", "SELECT * FROM timu WHERE 题型 = '选择题'",
                            "  select * from timu where 题型='选择题';",
                            "with t as (select * from timu) select * from t "
                            "where 题型='选择题'",
                            "with t /* 全部 */ as (select * from timu) select * from t where 题型='选择题'"}) {
        SCOPED_TRACE(sql);
        run(sql, {}, b);
        EXPECT_TRUE(b->shown().isEmpty());
        EXPECT_EQ(ids(ProgramBank().rsList), (Ids{1, 3, 4}));
    }
    EXPECT_EQ(questionListShown, 5);
}

TEST_F(HandTyped, ChangingStatementsAskAndReportTheirCount)
{
    const QString before = timuDump();
    ui::ScriptedMessageBoxes* b = nullptr;
    for (const char* sql : {"update timu set 难度='难' where 题型='选择题'", "/* x */ delete from timu where 库编号=6",
                            "insert into timu (题型) select 题型 from timu"}) {
        SCOPED_TRACE(sql);
        run(sql, {Answer::No}, b);
        ASSERT_EQ(b->shown().size(), 1);
        EXPECT_EQ(b->shown()[0].title, QStringLiteral("危险提示"));
        EXPECT_EQ(b->shown()[0].text, QStringLiteral("当前执行的SQL语句可能会破坏数据库，是否执行？"));
    }
    EXPECT_EQ(timuDump(), before);

    run("update timu set 难度='难' where 题型='选择题'", {Answer::Yes, Answer::Ok}, b);
    ASSERT_EQ(b->shown().size(), 2);
    EXPECT_EQ(b->shown()[1].text, QStringLiteral("SQL语句已执行，3 条记录被修改。"));
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu where 难度='难'")).toInt(), 3);
    EXPECT_FALSE(ProgramBank().rsList.isOpen());
    EXPECT_EQ(questionListShown, 0);
    EXPECT_TRUE(questionWindow().Command1->isEnabled());
}

// A typed statement that retypes or adds questions keeps their type order key, as the program's
// own writes do: the sorted list places them at once.
TEST_F(HandTyped, ChangingStatementsKeepTheTypeOrderKey)
{
    const auto stale = [] {
        return ProgramBank()
            .DBCn.scalar(QStringLiteral("select count(*) from timu where 题型序 is not zh_key(题型)"))
            .toInt();
    };
    KeepTypeKeys(ProgramBank().DBCn, db::Query(QStringLiteral("1"))); // as the program's writes keep them
    ASSERT_EQ(stale(), 0);
    ui::ScriptedMessageBoxes* b = nullptr;
    for (const char* sql : {"update timu set 题型='阿题' where 库编号=2", "insert into timu (题型) values ('啊')",
                            "insert into timu (题型) select 题型 || 'x' from timu where 库编号<4",
                            "update timu set 题型=null where 库编号=3"}) {
        SCOPED_TRACE(sql);
        run(sql, {Answer::Yes, Answer::Ok}, b);
        EXPECT_EQ(stale(), 0);
    }
}

// A typed write may find the search index left behind (its trigger dropped by another program): the
// next search checks the index first, and finds the row by its new text.
TEST_F(HandTyped, SearchesAfterATypedWriteFindWhatItWrote)
{
    ASSERT_TRUE(SearchIndexInUse(ProgramBank().DBCn));
    ui::ScriptedMessageBoxes* b = nullptr;
    exec("drop trigger timu_search_update");
    run("update timu set 题目文本='移号点Qz' where 库编号=6", {Answer::Yes, Answer::Ok}, b);
    const ConditionTable t = CheckedConditionTable(ProgramBank().DBCn, QStringLiteral("timu"),
                                                   ProgramBank().DBCn.columns(QStringLiteral("timu")));
    QList<ConditionRow> rows(ConditionRowCount);
    rows[colQuestionText].text = QStringLiteral("移号点");
    const ConditionSql found = BuildConditionSql(t, rows, {});
    QString sql = found.query.sql;
    sql.replace(QStringLiteral("select *"), QStringLiteral("select 库编号"));
    EXPECT_EQ(ProgramBank().DBCn.column(sql, found.query.values), QVariantList{6});
}

// What would leave a bank the program refuses to open, or break the open one, is refused before it
// runs; tables and indexes are made as before, and the bank opens again with its lists and writes.
TEST_F(HandTyped, StatementsThatWouldBreakTheBankAreRefused)
{
    ui::ScriptedMessageBoxes* b = nullptr;
    run("create table typed_log (x)", {Answer::Yes, Answer::Ok}, b);
    run("create index typed_i on timu (难度)", {Answer::Yes, Answer::Ok}, b);
    const QString before = timuDump();
    for (const char* sql : {"create view typed_v as select 库编号, 题型 from timu where 库编号 < 5",
                            "create trigger typed_t after insert on timu begin insert into typed_log values (1); end",
                            "create temp table timu (库编号, 题型)", "create temp view typed_v as select 1",
                            "create table temp.typed_x (x)", "drop table temp.timu_search_vocab",
                            "create virtual table typed_words using fts5(w)", "pragma trusted_schema=off",
                            "PRAGMA main.query_only = 1", "attach ':memory:' as typed", "begin", "savepoint typed"}) {
        SCOPED_TRACE(sql);
        run(sql, {Answer::Ok}, b);
        ASSERT_EQ(b->shown().size(), 1);
        EXPECT_EQ(b->shown()[0].text, kRefused);
    }
    EXPECT_EQ(timuDump(), before);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select group_concat(name) from sqlite_temp_master")).toString(),
              QStringLiteral("timu_search_vocab"));
    EXPECT_FALSE(ProgramBank().DBCn.inTransaction());
    run("insert into timu (题型) values ('选择题')", {Answer::Yes, Answer::Ok}, b);
    run("select * from timu where 题型='选择题'", {}, b);
    EXPECT_EQ(ids(ProgramBank().rsList), (Ids{1, 3, 4, 8}));
    CloseRS(ProgramBank().rsList);
    closeBank(ProgramBank());
    ASSERT_TRUE(bank.open());
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from typed_log")).toInt(), 0);
}

// Answers the boxes as a teacher who runs whatever the window asks about: Yes to its question
// before a changing statement, OK (or no) to anything else.
class GoingOn : public ui::MessageBoxes {
public:
    GoingOn() : m_previous(install(this)) {}
    ~GoingOn() override { install(m_previous); }
    GoingOn(const GoingOn&) = delete;
    GoingOn& operator=(const GoingOn&) = delete;
    Answer show(const ui::MessageBox& box) override
    {
        shown << box.text;
        if (box.text == QStringLiteral("当前执行的SQL语句可能会破坏数据库，是否执行？"))
            return Answer::Yes;
        return ui::offers(box.buttons, Answer::Ok) ? Answer::Ok : Answer::No;
    }
    QStringList shown;

private:
    ui::MessageBoxes* m_previous;
};

// After a typed statement the program's own work goes on: a question stored with its row, lists of
// the rows a word is in (through the search index) against the rows themselves, the bank opened
// again.
class TypedThenProgram : public HandTyped {
protected:
    // The boxes shown while the statement runs.
    QStringList type(const QString& sql)
    {
        GoingOn going;
        questionWindow().Text1->setPlainText(sql);
        questionWindow().Command1_Click();
        return going.shown;
    }

    void storeQuestion()
    {
        const QString text = QStringLiteral("存入的函数题%1").arg(++stored);
        try {
            const qint64 id = bank.addRow(QStringLiteral("timu"));
            StoreDocWithRow(ProgramBank(), StoreKind::Dat, id, QStringLiteral("ti"), docBytes(300, char(stored)), text,
                            true);
            EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select 题目文本 from timu where 库编号=?"), {id}),
                      text);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "store: " << e.what();
        }
    }

    // A new question as the program's own writes add one: the count brought past what is kept, the
    // row added and its document stored in one commit. Its number; a refusal throws.
    qint64 storeNewQuestion()
    {
        RowDocsWrite write(ProgramBank(), NewRows::Added);
        const qint64 id = bank.addRow(QStringLiteral("timu"));
        StoreItemDocs(ProgramBank(), StoreKind::Dat, id, docBytes(300, 'n'), std::nullopt, 0);
        write.commit();
        return id;
    }

    // What the window says of a typed statement, and what it says after its question.
    std::string shown(const QString& sql) { return type(sql).join(QLatin1Char('\n')).toStdString(); }
    static std::string asked(const QString& answer)
    {
        return (kDangerQuestion + QLatin1Char('\n') + answer).toStdString();
    }

    qint64 topQuestion()
    {
        return ProgramBank().DBCn.scalar(QStringLiteral("select max(库编号) from timu")).toLongLong();
    }

    // Another tool's statement, with the bank open.
    void otherTool(const QString& sql, const QVariantList& values = {})
    {
        db::Database other;
        other.open(bank.path());
        ASSERT_TRUE(TrustSearchIndex(other)); // keeps the search index, as the stock shell does
        other.execute(sql, values);
    }

    void expectListsAsRows()
    {
        for (const char* word : {"函数", "与c", "存入", "性质"}) {
            SCOPED_TRACE(word);
            try {
                Ids oracle;
                for (const QVariant& id :
                     ProgramBank().DBCn.column(QStringLiteral("select 库编号 from timu where instr(题目文本, ?) > 0"),
                                               {QString::fromUtf8(word)}))
                    oracle.insert(id.toLongLong());
                frmquer& w = questionWindow();
                w.Text1->clear();
                for (QLineEdit* t : w.TextCX)
                    t->clear();
                w.TextCX[colQuestionText]->setText(QString::fromUtf8(word));
                w.sqlCMD();
                GoingOn going;
                w.Command1_Click();
                EXPECT_EQ(ids(ProgramBank().rsList), oracle) << going.shown.join(QLatin1Char('\n')).toStdString();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "list: " << e.what();
            }
        }
    }

    // A store, lists, 压缩题库, an opening, a store and lists again.
    void expectBankWhole()
    {
        storeQuestion();
        expectListsAsRows();
        try {
            const CompactionCheck check = CheckCompaction(ProgramBank());
            EXPECT_EQ(CompactionRefusal(ProgramBank(), check).toStdString(), "");
            CompactBank(ProgramBank(), check, [] {
                CloseRS(ProgramBank().rsList);
                CloseDB(ProgramBank(), true);
            });
        } catch (const std::exception& e) {
            ADD_FAILURE() << "compaction: " << e.what();
        }
        CloseRS(ProgramBank().rsList);
        closeBank(ProgramBank());
        GoingOn going;
        ASSERT_TRUE(bank.open()) << "the bank does not open again";
        expectListsAsRows();
        storeQuestion();
        expectListsAsRows();
    }

    std::string schema()
    {
        return ProgramBank()
            .DBCn
            .scalar(QStringLiteral("select group_concat(type || name || ifnull(sql, ''), '|') "
                                   "from (select * from sqlite_master order by name)"))
            .toString()
            .toStdString();
    }

    int stored = 0;
};

struct RefusedCase {
    const char* before; // typed first, and runs
    const char* sql;
    bool afterAStore = false; // the program stores a question first (its notes table is made then)
    bool afterRunning = false; // refused by the schema it leaves: the window asks first
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.sql;
}

class OwnSchemaTyped : public TypedThenProgram, public ::testing::WithParamInterface<RefusedCase> {};

// What would drop, rename or make anew what the program's schema holds, or write what the program keeps
// for itself, is refused before it runs, as the engine's refusals are: the program works on.
TEST_P(OwnSchemaTyped, IsRefusedAndTheProgramWorksOn)
{
    ASSERT_TRUE(SearchIndexInUse(ProgramBank().DBCn));
    if (GetParam().afterAStore)
        storeQuestion();
    if (GetParam().before) {
        EXPECT_EQ(type(QString::fromUtf8(GetParam().before)).size(), 2);
    }
    const std::string before = schema();
    const QString rows = timuDump();
    const QStringList expected =
        GetParam().afterRunning ? QStringList{kDangerQuestion, kRefused} : QStringList{kRefused};
    EXPECT_EQ(type(QString::fromUtf8(GetParam().sql)).join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
    try {
        EXPECT_EQ(schema(), before);
        EXPECT_EQ(timuDump(), rows);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    expectBankWhole();
}

const RefusedCase kRefusedCases[] = {
    {nullptr, "alter table timu rename to timu_x"},
    {nullptr, "ALTER TABLE \"TIMU\" RENAME COLUMN 自定义1 TO 自定义1x"},
    {nullptr, "alter table timu drop column 自定义1"},
    {nullptr, "alter table sjk rename to 试卷"},
    {nullptr, "drop table timu_search"},
    {nullptr, "drop table timu_search_replaced"},
    {nullptr, "drop table if exists timu_search_state"},
    {nullptr, "drop table 升级"},
    {nullptr, "drop index timu_章节"},
    {nullptr, "drop trigger timu_search_insert"},
    {nullptr, "insert into timu_search(rowid, c7) values (99, '性质')"},
    {nullptr, "insert into timu_search_data values (99, x'00')"},
    {nullptr, "update timu_search_state set format = 1"},
    {nullptr, "/* 清空 */ delete from store_notes", true},
    {nullptr, "delete from tkbz where 编号=3"},
    // The store's identity: another key there would refuse the bank's own files.
    {nullptr, "update store_identity set key_block = randomblob(64)"},
    {nullptr, "drop table store_identity"},
    {"create table typed_log (x)", "alter table store_identity rename to typed_log2"},
    {nullptr, "create table \"STORE_NOTES\" (x)"},
    {"create table typed_log (x)", "alter table typed_log rename to store_notes"},
    {nullptr, "create index typed_k on timu (zh_key(题型))"},
    {nullptr, "create index typed_k on timu (题型) where zh_key(题型) > ''"},
    // Columns added to the program's tables: a row number hidden, values no row can have.
    {nullptr, "alter table timu add column rowid integer"},
    {nullptr, "alter table timu add column g1 as (abs(-9223372036854775807 - 1))"},
    {nullptr, "alter table timu add column z1 check (库编号 <= 3002)"},
    {nullptr, "ALTER TABLE [组卷设置] ADD z1 CHECK (1 = 0)"},
    {"create table tt(x integer primary key, y text)", "alter table tt rename to 'store_notes'"},
    // Collations of the program's, which the stock tools lack.
    {nullptr, "create index tz on timu(题型 collate zh)"},
    {nullptr, "create index tz on timu(题型) where 题目文本 > 'a' collate \"UNOCASE\""},
    // What the engine itself refuses on the program's objects.
    {nullptr, "delete from timu_search_data"},
    {nullptr, "delete from timu_search_idx where 1"},
    {nullptr, "update timu_search_config set v=1"},
    {"create table typed_log (x)", "alter table typed_log rename to timu"},
    {nullptr, "create table main.\"timu_search_config\"(x)"},
    // No index of the teacher's on a table only the program writes: its writes would meet it.
    {nullptr, "create index bad on timu_search_data(json(case when id <= 100000 then '1' else 'x' end))"},
    {nullptr, "create index bad on timu_search_idx(segid) where segid <= 100000"},
    {nullptr, "create unique index bad on timu_search_data(length(block), id)"},
    {nullptr, "create index bad on store_notes(kind)", true},
    {nullptr, "create index bad on tkbz(id)"},
    // The program's temporary vocabulary of the index would hide a table of its name.
    {nullptr, "create table timu_search_vocab (x)"},
    // On the program's other tables an index of plain columns only, so that no value fails it.
    {nullptr, "create index typed_e on timu(难度 || 题型)", false, true},
    {nullptr, "create index typed_p on timu(难度) where 题型 = '选择题'", false, true},
    {nullptr, "create index typed_c on sjk(abs(库编号 - 1))", false, true},
    // A schema the next opening cannot read: the engine runs no JSON function of a file's schema there.
    {nullptr, "create table 我的表(a text check (json_valid(a) or a is null))", false, true},
    {nullptr, "create table 我的表(a, b as (json_extract(a, '$.x')))", false, true},
    {nullptr, "create table 我的表(a check (a ->> '$.x' is not null))", false, true},
    {"create table 我的表(a)", "create index tj on 我的表(json_valid(a))", false, true},
    {"create table 我的表(a)", "create index tj on 我的表(a) where json_valid(a)", false, true},
    {"create table 我的表(a)", "alter table 我的表 add column j check (json_valid(j))", false, true},
    {nullptr, "create index tj on timu(json_valid(自定义1))", false, true},
};

INSTANTIATE_TEST_SUITE_P(Statements, OwnSchemaTyped, ::testing::ValuesIn(kRefusedCases));

// The index's rows forgotten and made up through its own table, so its count stays the table's.
TEST_F(TypedThenProgram, WritesIntoTheSearchIndexAreRefused)
{
    ASSERT_TRUE(SearchIndexInUse(ProgramBank().DBCn));
    const QStringList names = ProgramBank().DBCn.columns(QStringLiteral("timu"));
    QStringList columns;
    QStringList values;
    for (const int c : SearchIndexedColumns()) {
        columns << QStringLiteral("c%1").arg(c);
        values << db::Database::quoteIdentifier(names.value(c)) + QStringLiteral(" || char(1, 1)");
    }
    const QString forget = QStringLiteral("insert into timu_search(timu_search, rowid, %1) select 'delete', rowid, %2 "
                                          "from timu where 库编号=2")
                               .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    EXPECT_EQ(type(forget).join(QLatin1Char('\n')).toStdString(), kRefused.toStdString());
    EXPECT_EQ(type(QStringLiteral("insert into timu_search(rowid, c7) values (99, 'zz')"))
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              kRefused.toStdString());
    expectBankWhole();
}

// Whatever a bank holds when the program has made it, stored into it and indexed it is the program's
// own: none of it can be dropped or renamed from the window.
TEST_F(TypedThenProgram, EveryObjectOfAUsedBankIsTheProgramsOwn)
{
    ASSERT_TRUE(SearchIndexInUse(ProgramBank().DBCn));
    storeQuestion();
    QStringList own;
    for (const QString& name : BankOwnSchema().objects)
        own << name.toCaseFolded();
    const QVariantList names =
        ProgramBank().DBCn.column(QStringLiteral("select name from sqlite_master where name not like 'sqlite%'"));
    ASSERT_GT(names.size(), 40);
    for (const QVariant& name : names)
        EXPECT_TRUE(own.contains(name.toString().toCaseFolded())) << name.toString().toStdString();
    for (const QString& table : BankOwnSchema().keptTables)
        EXPECT_TRUE(own.contains(table.toCaseFolded())) << table.toStdString();
}

// What a teacher does with the rows and with tables and indexes of the teacher's own still runs.
TEST_F(TypedThenProgram, TheTeachersStatementsStillRun)
{
    ASSERT_TRUE(SearchIndexInUse(ProgramBank().DBCn));
    EXPECT_TRUE(
        type(QStringLiteral("with t /* 全部 */ as (select * from timu -- 行\n) select * from t where 题型='选择题' "
                            "/* 完 */"))
            .isEmpty());
    EXPECT_EQ(ids(ProgramBank().rsList), (Ids{1, 3, 4}));
    expectBankWhole();
    const struct {
        const char* sql;
        const char* check; // 1 once the statement ran
    } steps[] = {
        {"update timu set 难度='难' where 库编号=1", "select 难度='难' from timu where 库编号=1"},
        {"delete from timu where 库编号=6", "select count(*) = 0 from timu where 库编号=6"},
        {"insert into timu (题型, 题目文本) values ('选择题', '新加的函数题')",
         "select count(*) = 1 from timu where 题目文本='新加的函数题'"},
        {"create table typed_log (x)", "select count(*) from sqlite_master where name='typed_log'"},
        {"insert into typed_log select 库编号 from timu", "select count(*) > 0 from typed_log"},
        {"create index typed_i on timu (难度, 题型 collate nocase)",
         "select count(*) from sqlite_master where name='typed_i'"},
        {"create index typed_k on typed_log (abs(x)) where x > 0",
         "select count(*) from sqlite_master where name='typed_k'"},
        {"create index typed_j on typed_log (x)", "select count(*) from sqlite_master where name='typed_j'"},
        {"alter table typed_log add column 备注 text collate nocase",
         "select count(*) from pragma_table_info('typed_log') where name='备注'"},
        {"alter table typed_log rename to typed_log2", "select count(*) from sqlite_master where name='typed_log2'"},
        {"alter table typed_log2 rename column x to y",
         "select count(*) from pragma_table_info('typed_log2') where name='y'"},
        {"drop index typed_i", "select count(*) = 0 from sqlite_master where name='typed_i'"},
        {"drop table typed_log2", "select count(*) = 0 from sqlite_master where name like 'typed%'"},
        {"insert into timu (库编号, 题型) values (1, '选择题') on conflict(库编号) do update set 难度 = '易'",
         "select 难度 = '易' from timu where 库编号 = 1"},
        {"update timu set 难度 = t.x from (select 2 as id, '中' as x) as t where timu.库编号 = t.id",
         "select 难度 = '中' from timu where 库编号 = 2"},
        {"delete from timu where 库编号 = 5 returning 库编号", "select count(*) = 0 from timu where 库编号 = 5"},
        {"replace into timu (库编号, 题型, 题目文本) select 4000, 题型, 题目文本 from timu where 库编号 = 3",
         "select count(*) = 1 from timu where 库编号 = 4000"},
        {"reindex", "select 1"},
        {"analyze", "select count(*) > 0 from sqlite_stat1"},
        {"vacuum", "select count(*) > 0 from timu"},
        // The schema read anew: the index's table is connected again as the statement is looked at.
        {"update timu set 知识点 = 知识点 || '' where 库编号 < 3", "select count(*) > 0 from timu where 库编号 < 3"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sql);
        const QStringList shown = type(QString::fromUtf8(step.sql));
        EXPECT_FALSE(shown.contains(kRefused));
        EXPECT_TRUE(shown.filter(QStringLiteral("出错")).isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ProgramBank().DBCn.scalar(QString::fromUtf8(step.check)).toInt(), 1);
        expectBankWhole();
    }
}

// After the schema was read anew (a typed VACUUM, a column of a teacher's table, another program's
// change) the engine connects the index's table again while a typed statement is looked at: only
// the typed statement is judged.
TEST_F(TypedThenProgram, StatementsRunAfterTheSchemaWasReadAnew)
{
    ASSERT_TRUE(SearchIndexInUse(ProgramBank().DBCn));
    EXPECT_EQ(type(QStringLiteral("create table typed_own (x)")).size(), 2);
    int added = 0;
    const std::function<void()> readAnew[] = {
        [&] { EXPECT_TRUE(type(QStringLiteral("vacuum")).filter(QStringLiteral("出错")).isEmpty()); },
        [&] { EXPECT_EQ(type(QStringLiteral("alter table typed_own add column y%1").arg(++added)).size(), 2); },
        [&] {
            db::Database other;
            other.open(bank.path());
            other.execute(QStringLiteral("create table other_tool%1 (x)").arg(++added));
        },
    };
    for (const auto& anew : readAnew) {
        for (const char* sql :
             {"update timu set 知识点 = 知识点 || '' where 库编号 < 3",
              "insert into timu (题型, 题目文本) values ('选择题', '函数的值')", "delete from timu where 库编号 = 7",
              "select * from timu where rowid in (select rowid from timu_search where timu_search match '函数的')"}) {
            SCOPED_TRACE(sql);
            anew();
            const QStringList shown = type(QString::fromUtf8(sql));
            EXPECT_FALSE(shown.contains(kRefused));
            EXPECT_TRUE(shown.filter(QStringLiteral("出错")).isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
        }
    }
    EXPECT_EQ(
        ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu where 题目文本 = '函数的值'")).toInt(), 3);
    expectBankWhole();
}

// A column another tool added to timu is the teacher's: it may be renamed and dropped; the
// program's columns may not.
TEST_F(TypedThenProgram, AnotherToolsColumnOfTimuIsTheTeachers)
{
    {
        db::Database other;
        other.open(bank.path());
        other.execute(QStringLiteral("alter table timu add column 备注 text"));
    }
    const int columns = int(ProgramBank().DBCn.columns(QStringLiteral("timu")).size());
    for (const char* sql : {"alter table timu rename column 自定义1 to 备注1", "alter table timu drop column 题型序",
                            "alter table timu add column 备注3"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(type(QString::fromUtf8(sql)).join(QLatin1Char('\n')).toStdString(), kRefused.toStdString());
    }
    EXPECT_EQ(type(QStringLiteral("alter table timu rename column 备注 to 备注2")).size(), 2);
    EXPECT_TRUE(ProgramBank().DBCn.hasColumn(QStringLiteral("timu"), QStringLiteral("备注2")));
    expectBankWhole();
    EXPECT_EQ(type(QStringLiteral("alter table timu drop column 备注2")).size(), 2);
    EXPECT_EQ(ProgramBank().DBCn.columns(QStringLiteral("timu")).size(), columns - 1);
    expectBankWhole();
}

// VACUUM INTO a teacher's path writes the copy; into a file that exists it says so. A mistake of
// the statement itself keeps the common error box.
TEST_F(TypedThenProgram, VacuumIntoAFileThatExistsSaysSo)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("副本.db"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    writeFile(notes, QByteArray(4096, 'n'));
    const auto vacuumInto = [&](const QString& path) {
        return type(QStringLiteral("vacuum into '%1'").arg(path)).join(QLatin1Char('\n'));
    };
    EXPECT_FALSE(vacuumInto(copy).contains(QStringLiteral("出错")));
    EXPECT_TRUE(QFileInfo(copy).size() > 0);
    // In the window's own box, as its refusals come: no 重试 would change it.
    const QString exists = kDangerQuestion + QLatin1Char('\n') + db::kTargetExistsText;
    EXPECT_EQ(vacuumInto(copy), exists);
    EXPECT_EQ(vacuumInto(notes), exists);
    EXPECT_EQ(QFileInfo(notes).size(), 4096);
    const QStringList typo = type(QStringLiteral("vacuum int '%1'").arg(copy));
    ASSERT_EQ(typo.size(), 1);
    EXPECT_TRUE(typo[0].contains(QStringLiteral("Command1_Click"))) << typo[0].toStdString();
}

// VACUUM INTO may not make a file the program gives meaning to beside the bank, however the target is
// spelled (relative to the working folder, a URI, another case, through a link): the window refuses
// it and nothing is written. A copy under another name, in the bank's folder too, is the teacher's.
TEST_F(TypedThenProgram, VacuumIntoTheProgramsFileNamesIsRefused)
{
    const QString dir = QFileInfo(bank.path()).absolutePath();
    const QString name = QFileInfo(bank.path()).fileName();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(dir, elsewhere.filePath(QStringLiteral("题库链接"))));
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/.x.TDB.replace"), elsewhere.filePath(QStringLiteral("copy.db"))));
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir));
    const struct {
        const char* target;  // %1 the bank's folder, %2 the bank's file name, %3 another folder
        const char* written; // where a copy would be
    } refused[] = {
        {"%1/.%2.replace", "%1/.%2.replace"},
        {".%2.replace.tmp", "%1/.%2.replace.tmp"},
        {"file:%1/.其它.TDB.replace?cache=private", "%1/.其它.TDB.replace"},
        {"%1/.%2.REPLACE", "%1/.%2.REPLACE"},
        {"%3/题库链接/%2-wal", "%1/%2-wal"},
        {"%3/copy.db", "%1/.x.TDB.replace"},
        {"%1/sub/../%2-journal", "%1/%2-journal"},
        {"%2-shm", "%1/%2-shm"},
        {"%1/.%2.search", "%1/.%2.search"},
        {"%1/DAT9.BIN", "%1/DAT9.BIN"},
        {"%1/sjk2.bin", "%1/sjk2.bin"},
        {"%1/新题库.tdb", "%1/新题库.tdb"},
        {"%1/.新题库.TDB.lock", "%1/.新题库.TDB.lock"},
        {"%1/%2.bak", "%1/%2.bak"},
        {"file:%1/副本.db?vfs=unix", "%1/副本.db"},
    };
    QDir(dir).mkdir(QStringLiteral("sub"));
    const auto path = [&](const char* pattern) {
        return QString::fromUtf8(pattern)
            .replace(QStringLiteral("%1"), dir)
            .replace(QStringLiteral("%2"), name)
            .replace(QStringLiteral("%3"), elsewhere.path());
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.target);
        // The file as the engine would have made it is named; another layer's file is no file of ours.
        const QString said = QString::fromUtf8(c.target).contains(QStringLiteral("vfs="))
            ? kRefused
            : db::TargetRefusedText(path(c.written));
        EXPECT_EQ(type(QStringLiteral("vacuum into '%1'").arg(path(c.target))).join(QLatin1Char('\n')).toStdString(),
                  (kDangerQuestion + QLatin1Char('\n') + said).toStdString());
        EXPECT_FALSE(QFileInfo::exists(path(c.written)));
    }
    for (const char* target : {"%1/副本.db", "%3/题库链接/副本2.db", "file:%1/.%2.copy"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(type(QStringLiteral("vacuum into '%1'").arg(path(target))).size(), 2);
    }
    EXPECT_GT(QFileInfo(dir + QStringLiteral("/副本2.db")).size(), 0);
    EXPECT_GT(QFileInfo(dir + QStringLiteral("/.") + name + QStringLiteral(".copy")).size(), 0);
    QDir::setCurrent(cwd);
    expectBankWhole();
}

// The names the program gives meaning to are refused in every folder a VACUUM INTO writes into: in
// another bank's folder a lock, a journal, a log or a store file of ours would be that bank's. The
// window names the file and another way; nothing is written, and another name goes.
TEST_F(TypedThenProgram, VacuumIntoTheProgramsNamesInAnotherFolderIsRefused)
{
    test::FixtureStoreBank other;
    for (const char* name :
         {".其它.TDB.lock", ".其它.TDB.replace", "其它.TDB-wal", "dat5.bin", "DAT.CDX", ".sjk2.bin.new", "备份.tdb"}) {
        SCOPED_TRACE(name);
        const QString target = other.dir() + u'/' + QString::fromUtf8(name);
        EXPECT_EQ(type(QStringLiteral("vacuum into '%1'").arg(target)).join(QLatin1Char('\n')).toStdString(),
                  (kDangerQuestion + QLatin1Char('\n') + db::TargetRefusedText(target)).toStdString());
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    EXPECT_EQ(type(QStringLiteral("vacuum into '%1/备份.db'").arg(other.dir())).size(), 2);
    EXPECT_GT(QFileInfo(other.dir() + QStringLiteral("/备份.db")).size(), 0);
    expectBankWhole();
}

// Files another program left under the names of the replacement journal and its temporary are not
// the program's: every bank of the folder opens, lists and stores, and they stay as they were;
// 压缩题库 names the one in its way instead of writing over it, and works once it is moved.
TEST_F(TypedThenProgram, AnotherProgramsFileUnderTheJournalsNameIsLeftAlone)
{
    const QString dir = QFileInfo(bank.path()).absolutePath();
    const QString name = QFileInfo(bank.path()).fileName();
    const QString journal = dir + QStringLiteral("/.") + name + QStringLiteral(".replace");
    const QString foreign[] = {journal, journal + QStringLiteral(".tmp"), dir + QStringLiteral("/.其它.TDB.replace"),
                               dir + QStringLiteral("/.") + name.toUpper() + QStringLiteral(".REPLACE")};
    ProgramBank().DBCn.copyTo(foreign[0]);
    ProgramBank().DBCn.copyTo(foreign[1]);
    writeFile(foreign[2], QByteArray("{\"phase\": \"building\"}"));
    writeFile(foreign[3], QByteArray("老师的笔记"));
    QMap<QString, QByteArray> bytes;
    for (const QString& f : foreign)
        bytes.insert(f, fileBytes(f));
    CloseRS(ProgramBank().rsList);
    closeBank(ProgramBank());
    {
        GoingOn going;
        ASSERT_TRUE(bank.open()) << going.shown.join(QLatin1Char('\n')).toStdString();
    }
    storeQuestion();
    expectListsAsRows();
    try {
        const CompactionCheck check = CheckCompaction(ProgramBank());
        CompactBank(ProgramBank(), check, [] {
            CloseRS(ProgramBank().rsList);
            CloseDB(ProgramBank(), true);
        });
        ADD_FAILURE() << "compacted over another program's file";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(foreign[0]))) << e.text().toStdString();
    }
    for (const QString& f : foreign)
        EXPECT_EQ(fileBytes(f), bytes.value(f)) << f.toStdString();
    ASSERT_TRUE(QFile::rename(foreign[0], dir + QStringLiteral("/老师的副本.db")));
    ASSERT_TRUE(QFile::rename(foreign[1], dir + QStringLiteral("/老师的副本2.db")));
    if (!ProgramBank().DBCn.isOpen()) {
        GoingOn going;
        ASSERT_TRUE(bank.open());
    }
    expectBankWhole();
    for (const QString& f : {foreign[2], foreign[3]})
        EXPECT_EQ(fileBytes(f), bytes.value(f)) << f.toStdString();
}

// A bank another tool gave an index (or a check) calling a JSON function is sound, and the program
// does not run such a function from a file: the opening says what the bank holds, not that it is
// damaged; without it, the bank opens and works.
TEST_F(TypedThenProgram, AJsonFunctionInAnotherToolsSchemaIsNamedAtTheOpening)
{
    const struct {
        const char* add;
        const char* says;
        const char* drop;
    } cases[] = {
        {"create index 其它索引 on timu(json_extract(自定义1, '$.a'))", "索引“其它索引”用到了JSON函数json_extract()",
         "drop index 其它索引"},
        {"create table 其它表(a check (json_valid(a)))", "表“其它表”用到了JSON函数json_valid()", "drop table 其它表"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.add);
        CloseRS(ProgramBank().rsList);
        closeBank(ProgramBank());
        const QByteArray before = fileBytes(bank.path());
        {
            db::Database other; // as a tool that trusts the file's schema
            other.open(bank.path());
            other.execute(QStringLiteral("PRAGMA trusted_schema=ON"));
            other.execute(QString::fromUtf8(c.add));
        }
        {
            GoingOn going;
            EXPECT_FALSE(bank.open());
            const QString shown = going.shown.join(QLatin1Char('\n'));
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.says))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("本程序不运行"))) << shown.toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("损坏"))) << shown.toStdString();
        }
        writeFile(bank.path(), before); // the other tool's index or table gone
        GoingOn going;
        ASSERT_TRUE(bank.open());
    }
    expectBankWhole();
}

// No typed statement leaves the program without a next number: a count or a row number pushed past
// the numbers it holds (to the end of the engine's, or to 2^32 + 3, once fetched as 3) is refused,
// and the bank stays as it was.
TEST_F(TypedThenProgram, NoTypedStatementUsesUpTheNumbers)
{
    storeQuestion();
    const QString refused = kDangerQuestion + QLatin1Char('\n') + db::NoNextNumberText(MaxItemId);
    for (const char* sql : {"update sqlite_sequence set seq = 9223372036854775807 where name = 'timu'",
                            "update sqlite_sequence set seq = 9000000000000000000 where name = 'sjk'",
                            "insert into timu (库编号, 题型) values (9223372036854775807, '选择题')",
                            "insert into timu (库编号, 题型) values (4294967299, '选择题')",
                            "insert into sjk (库编号, 题型) values (1000000, '试卷')"}) {
        SCOPED_TRACE(sql);
        const QString before = timuDump()
            + ProgramBank().DBCn.scalar(QStringLiteral("select group_concat(seq) from sqlite_sequence")).toString();
        EXPECT_EQ(type(QString::fromUtf8(sql)).join(QLatin1Char('\n')).toStdString(), refused.toStdString());
        EXPECT_EQ(
            timuDump()
                + ProgramBank().DBCn.scalar(QStringLiteral("select group_concat(seq) from sqlite_sequence")).toString(),
            before);
    }
    expectBankWhole();
}

// A count another tool raised to the end: a new row says the numbers are used up, not that the disk
// is full; the window brings the count back down to the highest number the rows and the store use
// (no lower), and the stores go on.
TEST_F(TypedThenProgram, ACountRaisedToTheEndComesBackDown)
{
    storeQuestion();
    const qint64 top = ProgramBank().DBCn.scalar(QStringLiteral("select max(库编号) from timu")).toLongLong();
    {
        db::Database other;
        other.open(bank.path());
        other.execute(QStringLiteral("update sqlite_sequence set seq = 9223372036854775807 where name = 'timu'"));
    }
    try {
        bank.addRow(QStringLiteral("timu"));
        ADD_FAILURE() << "a row was added";
    } catch (const Error& e) {
        EXPECT_EQ(e.text().toStdString(), db::kNumbersUsedUpText.toStdString());
    }
    EXPECT_EQ(type(QStringLiteral("update sqlite_sequence set seq = %1 where name = 'timu'").arg(top - 1)),
              (QStringList{kDangerQuestion, db::kUsedNumberText}));
    EXPECT_EQ(type(QStringLiteral("update sqlite_sequence set seq = %1 where name = 'timu'").arg(top)),
              (QStringList{kDangerQuestion, QStringLiteral("SQL语句已执行，1 条记录被修改。")}));
    expectBankWhole();
}

// A count another tool raised far past what the program holds (10^7, 10^9) gives the next question
// no number: its store is refused with a sentence and the index file stays as it was, 压缩题库 runs
// and leaves small files; the window refuses such a count and brings it back down.
TEST_F(TypedThenProgram, AFarRaisedCountGrowsNoIndexFile)
{
    storeQuestion();
    qint64 top = topQuestion();
    const QString dir = QFileInfo(bank.path()).absolutePath();
    const auto storeSizes = [&] {
        qint64 sum = 0;
        for (const QString& name : QDir(dir).entryList({QStringLiteral("*.cdx"), QStringLiteral("*.bin")}, QDir::Files))
            sum += QFileInfo(dir + u'/' + name).size();
        return sum;
    };
    const qint64 small = storeSizes();
    for (const qint64 count : {qint64(10000000), qint64(1000000000)}) {
        SCOPED_TRACE(count);
        const QString raise = QStringLiteral("update sqlite_sequence set seq = %1 where name = 'timu'").arg(count);
        EXPECT_EQ(shown(raise), asked(db::NoNextNumberText(MaxItemId)));
        otherTool(raise);
        const qint64 index = QFileInfo(CdxPath(ProgramBank(), StoreKind::Dat)).size();
        try {
            ADD_FAILURE() << "stored under " << storeNewQuestion();
        } catch (const Error& e) {
            EXPECT_EQ(e.text().toStdString(), ItemIdPastLimitText(count + 1).toStdString());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(QFileInfo(CdxPath(ProgramBank(), StoreKind::Dat)).size(), index);
        const CompactionCheck check = CheckCompaction(ProgramBank());
        EXPECT_EQ(CompactionRefusal(ProgramBank(), check).toStdString(), "");
        CompactBank(ProgramBank(), check, [] {
            CloseRS(ProgramBank().rsList);
            CloseDB(ProgramBank(), true);
        });
        EXPECT_LT(storeSizes(), 2 * small);
        if (!ProgramBank().DBCn.isOpen()) {
            GoingOn going;
            ASSERT_TRUE(bank.open());
        }
        EXPECT_EQ(shown(QStringLiteral("update sqlite_sequence set seq = %1 where name = 'timu'").arg(top)),
                  asked(QStringLiteral("SQL语句已执行，1 条记录被修改。")));
        EXPECT_EQ(storeNewQuestion(), top + 1);
        top = topQuestion();
    }
    expectBankWhole();
}

// A number a paper under assembly or a slide set names stands for its question: the window lowers
// no count below it, and after another tool lowered the count the next question takes a number past
// it, never the paper's.
TEST_F(TypedThenProgram, TheCountStaysPastTheNumbersPapersName)
{
    storeQuestion();
    const struct {
        const char* table;
        const char* nameColumn;
    } papers[] = {{"组卷", "试卷名"}, {"投影片", "幻灯片名"}};
    for (const auto& p : papers) {
        SCOPED_TRACE(p.table);
        const qint64 top = topQuestion();
        const qint64 named = top + 5;
        const QString count = QStringLiteral("update sqlite_sequence set seq = %1 where name = 'timu'");
        const std::string ran = asked(QStringLiteral("SQL语句已执行，1 条记录被修改。"));
        EXPECT_EQ(shown(count.arg(named + 10)), ran);
        EXPECT_EQ(shown(QStringLiteral("insert into %1 (%2, 库编号) values ('基准试卷（100题）', %3)")
                            .arg(QString::fromUtf8(p.table), QString::fromUtf8(p.nameColumn))
                            .arg(named)),
                  ran);
        for (const qint64 lower : {top, named - 1}) {
            SCOPED_TRACE(lower);
            EXPECT_EQ(shown(count.arg(lower)), asked(db::kUsedNumberText));
        }
        EXPECT_EQ(shown(count.arg(named)), ran);
        otherTool(count.arg(top));
        EXPECT_GT(storeNewQuestion(), named);
    }
    expectBankWhole();
}

// Another tool lowered the count while the bank is open: a plain insert from the window takes a
// number past what the store keeps, as the program's own writes do; one naming a kept number stays
// refused.
TEST_F(TypedThenProgram, APlainInsertAfterAnotherToolLoweredTheCountRuns)
{
    storeQuestion();
    const qint64 top = topQuestion();
    otherTool(QStringLiteral("delete from timu where 库编号 = ?"), {top});
    otherTool(QStringLiteral("update sqlite_sequence set seq = ? where name = 'timu'"), {top - 1});
    EXPECT_EQ(shown(QStringLiteral("insert into timu (库编号, 题型) values (%1, '选择题')").arg(top)),
              asked(db::kUsedNumberText));
    EXPECT_EQ(shown(QStringLiteral("insert into timu (题型) values ('选择题')")),
              asked(QStringLiteral("SQL语句已执行，1 条记录被修改。")));
    EXPECT_GT(topQuestion(), top);
    expectBankWhole();
}

// A teacher's backup under a bank file's name goes into a folder that holds no bank, and is a copy of
// the bank. The store's names and what lies beside a bank stay refused there, and a bank file's name
// is refused in a folder holding a bank's files.
TEST_F(TypedThenProgram, ABackupGoesIntoAFolderWithoutABank)
{
    QTemporaryDir backups;
    const QString rows = timuDump();
    int folder = 0;
    const auto emptyFolder = [&] {
        const QString dir = backups.filePath(QString::number(++folder));
        EXPECT_TRUE(QDir().mkdir(dir));
        return dir;
    };
    for (const char* name : {"老师备份.TDB", "老师备份.mdb", "老师备份.TDB.bak", "老师备份.bak"}) {
        SCOPED_TRACE(name);
        const QString target = emptyFolder() + u'/' + QString::fromUtf8(name);
        EXPECT_EQ(shown(QStringLiteral("vacuum into '%1'").arg(target)),
                  asked(QStringLiteral("SQL语句已执行，0 条记录被修改。")));
        ASSERT_TRUE(QFileInfo::exists(target));
        db::Database copy;
        copy.openReadOnly(target, true);
        EXPECT_TRUE(IsBankSchema(copy));
        EXPECT_EQ(copy.scalar(QStringLiteral("select group_concat(库编号 || 题型, '|') from timu")),
                  ProgramBank().DBCn.scalar(QStringLiteral("select group_concat(库编号 || 题型, '|') from timu")));
    }
    for (const char* name : {"dat.cdx", "SJK2.BIN", ".老师备份.TDB.lock", "老师备份.TDB-wal", ".dat3.bin.new"}) {
        SCOPED_TRACE(name);
        const QString target = emptyFolder() + u'/' + QString::fromUtf8(name);
        EXPECT_EQ(shown(QStringLiteral("vacuum into '%1'").arg(target)), asked(db::TargetRefusedText(target)));
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    const QString withStore = emptyFolder();
    writeFile(withStore + QStringLiteral("/DAT.CDX"), QByteArray("CDX."));
    const QString target = withStore + QStringLiteral("/老师备份.TDB");
    EXPECT_EQ(shown(QStringLiteral("vacuum into '%1'").arg(target)), asked(db::TargetRefusedText(target)));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(timuDump(), rows);
}

// A typed write that finds the disk full says so in the window's box; the bank is as it was.
TEST_F(TypedThenProgram, AFullDiskIsNamedInTheWindowsBox)
{
    db::Database& db = ProgramBank().DBCn;
    const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    db.scalar(QStringLiteral("PRAGMA max_page_count=%1").arg(pages));
    const QString rows = timuDump();
    EXPECT_EQ(type(QStringLiteral("insert into timu (题型, 题目文本) values ('选择题', hex(zeroblob(200000)))")),
              (QStringList{kDangerQuestion, db::kDiskFullText}));
    EXPECT_EQ(timuDump(), rows);
}

// A bank another tool (or an earlier build) left with a column of timu that breaks the program's
// writes is mended from the window at any point of a session: the column dropped (or renamed, then
// dropped), and the next store, the lists, 压缩题库 and the next opening work.
struct MendCase {
    const char* other; // another tool's change of the file
    bool whileOpen;    // made while the bank is open (else before it opens)
    bool storeFirst;   // the program tries a store before the mend
    std::vector<const char*> mend;
};

void PrintTo(const MendCase& c, std::ostream* os)
{
    *os << c.other << (c.whileOpen ? " (while open)" : "") << (c.storeFirst ? " (after a store)" : "");
}

class MendedTyped : public TypedThenProgram, public ::testing::WithParamInterface<MendCase> {};

TEST_P(MendedTyped, FromTheWindow)
{
    const MendCase& c = GetParam();
    const auto otherTool = [&] {
        db::Database other;
        other.open(bank.path());
        other.execute(QString::fromUtf8(c.other));
    };
    if (c.whileOpen) {
        otherTool();
    } else {
        CloseRS(ProgramBank().rsList);
        closeBank(ProgramBank());
        otherTool();
        GoingOn going;
        ASSERT_TRUE(bank.open());
    }
    if (c.storeFirst) {
        try {
            StoreDocWithRow(ProgramBank(), StoreKind::Dat, bank.addRow(QStringLiteral("timu")), QStringLiteral("ti"),
                            docBytes(300, 'x'), QStringLiteral("函数"), true);
        } catch (const std::exception&) {
            // what the column breaks
        }
    }
    for (const char* sql : c.mend) {
        SCOPED_TRACE(sql);
        const QStringList shown = type(QString::fromUtf8(sql));
        ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shown[1].startsWith(QStringLiteral("SQL语句已执行"))) << shown[1].toStdString();
    }
    EXPECT_EQ(ProgramBank().DBCn.columns(QStringLiteral("timu")),
              BankOwnSchema().columns.value(QStringLiteral("timu")));
    expectBankWhole();
}

const MendCase kMendCases[] = {
    {"alter table timu add column rowid integer", false, false, {"alter table timu drop column rowid"}},
    {"alter table timu add column rowid integer", false, true, {"alter table timu drop column rowid"}},
    {"alter table timu add column g1 as (abs(-9223372036854775807 - 1))",
     false,
     true,
     {"alter table timu drop column g1"}},
    {"alter table timu add column g1 as (abs(-9223372036854775807 - 1))",
     true,
     false,
     {"alter table timu drop column g1"}},
    {"alter table timu add column z1 check (库编号 <= 7)",
     true,
     true,
     {"alter table timu rename column z1 to z2", "alter table timu drop column z2"}},
};

INSTANTIATE_TEST_SUITE_P(Columns, MendedTyped, ::testing::ValuesIn(kMendCases));

// A name the program gives a meaning to is no typed statement's new name: a row number's name for
// a column of the program's tables, the earlier build's type index for a table or an index. A
// column another tool gave a row number's name is dropped, not renamed; a column another tool adds
// while the bank is open is the teacher's at once. The bank works on after each.
struct NameCase {
    const char* other; // another tool's change of the file, before the bank opens (nullptr: none)
    bool whileOpen;    // the other tool's change made while the bank is open
    const char* sql;
    QStringList shown;
    std::vector<const char*> then; // typed next, each runs
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.sql << (c.whileOpen ? " (after a change while open)" : "");
}

const QString kNameRefused = QStringLiteral("rowid、oid和_rowid_是行号的名字，本程序的表中的列不能用它们命名；"
                                            "timu_题型_zh是本程序自己的索引名，表和索引也不能用它命名。");
const QString kRowNumberColumn =
    QStringLiteral("本程序的表中名为rowid、oid或_rowid_的列是另一个程序加上的，它遮住了行号，不能改名，只能删除：\n"
                   "alter table 表名 drop column 列名");
const QString kRan = QStringLiteral("SQL语句已执行，0 条记录被修改。");

class NamedTyped : public TypedThenProgram, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NamedTyped, IsTheProgramsMeaning)
{
    const NameCase& c = GetParam();
    if (c.whileOpen) // the window has looked at timu's columns in this session
        EXPECT_EQ(type(QStringLiteral("alter table timu drop column 自定义1")), QStringList{kRefused});
    if (c.other) {
        if (!c.whileOpen) {
            CloseRS(ProgramBank().rsList);
            closeBank(ProgramBank());
        }
        {
            db::Database other;
            other.open(bank.path());
            for (const QString& sql : QString::fromUtf8(c.other).split(QLatin1Char(';')))
                other.execute(sql);
        }
        if (!c.whileOpen) {
            GoingOn going;
            ASSERT_TRUE(bank.open());
        }
    }
    // Read only where it does not read the schema anew before the statement meets it.
    const std::string before = c.whileOpen ? std::string() : schema();
    const QStringList shown = type(QString::fromUtf8(c.sql));
    EXPECT_EQ(shown.join(QLatin1Char('\n')).toStdString(), c.shown.join(QLatin1Char('\n')).toStdString());
    if (c.shown.size() == 1)
        EXPECT_TRUE(schema() == before) << "the schema changed";
    for (const char* sql : c.then) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(type(QString::fromUtf8(sql)), (QStringList{kDangerQuestion, kRan}));
    }
    EXPECT_EQ(ProgramBank().DBCn.columns(QStringLiteral("timu")),
              BankOwnSchema().columns.value(QStringLiteral("timu")));
    EXPECT_EQ(ProgramBank().DBCn.columns(QStringLiteral("sjk")), BankOwnSchema().columns.value(QStringLiteral("sjk")));
    expectBankWhole();
    EXPECT_EQ(ProgramBank()
                  .DBCn.scalar(QStringLiteral("select count(*) from sqlite_master where name = 'timu_题型_zh'"))
                  .toInt(),
              0);
}

const NameCase kNameCases[] = {
    {"alter table timu add column 备注 text",
     false,
     "alter table timu rename column 备注 to rowid",
     {kNameRefused},
     {"alter table timu drop column 备注"}},
    {"alter table timu add column 备注 text",
     false,
     "ALTER TABLE timu RENAME 备注 TO \"ROWID\"",
     {kNameRefused},
     {"alter table timu drop column 备注"}},
    {"alter table timu add column g1 as (1)",
     false,
     "alter table timu rename column g1 to [_RowId_]",
     {kNameRefused},
     {"alter table timu drop column g1"}},
    {"alter table sjk add column 备注",
     false,
     "alter table main.sjk rename column 备注 to 'Oid'",
     {kNameRefused},
     {"alter table sjk drop column 备注"}},
    {nullptr, false, "create index timu_题型_zh on timu (题型)", {kNameRefused}, {}},
    {nullptr, false, "create index \"TIMU_题型_ZH\" on timu (难度)", {kNameRefused}, {}},
    {"create table 我的表 (x)", false, "create index timu_题型_zh on 我的表 (x)", {kNameRefused}, {}},
    {nullptr, false, "create table timu_题型_zh (x)", {kNameRefused}, {}},
    {"create table 我的表 (x)", false, "alter table 我的表 rename to timu_题型_zh", {kNameRefused}, {}},
    // Another tool's column named as a row number: renaming it would turn the program's triggers
    // onto it; dropping it mends the bank.
    {"alter table timu add column rowid integer",
     false,
     "alter table timu rename column rowid to 备注",
     {kRowNumberColumn},
     {"alter table timu drop column rowid"}},
    {"alter table sjk add column \"_ROWID_\" integer",
     false,
     "alter table sjk rename _rowid_ to 备注",
     {kRowNumberColumn},
     {"alter table sjk drop column _rowid_"}},
    // A teacher's own table is the teacher's to name: the program reads none of its columns.
    {"create table 我的表 (x)",
     false,
     "alter table 我的表 add column rowid",
     {kDangerQuestion, kRan},
     {"alter table 我的表 rename column rowid to 备注", "drop table 我的表"}},
    // Another tool's column, added while the bank is open, renamed and dropped at once.
    {"alter table timu add column 备注 text",
     true,
     "alter table timu rename column 备注 to 备注2",
     {kDangerQuestion, kRan},
     {"alter table timu drop column 备注2"}},
    {"alter table timu add column 备注 text", true, "alter table timu drop column 备注", {kDangerQuestion, kRan}, {}},
};

INSTANTIATE_TEST_SUITE_P(Names, NamedTyped, ::testing::ValuesIn(kNameCases));

// The program's own function in a teacher's CHECK or generated column is refused in the window's
// sentence, as in an index.
TEST_F(TypedThenProgram, TheProgramsFunctionsInATeachersTableAreRefused)
{
    for (const char* sql :
         {"create table 我的表 (a check (zh_key(a) is not null))", "create table 我的表 (a, b as (zh_key(a)))"}) {
        SCOPED_TRACE(sql);
        const QStringList shown = type(QString::fromUtf8(sql));
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().toStdString(), kRefused.toStdString());
        EXPECT_EQ(ProgramBank()
                      .DBCn.scalar(QStringLiteral("select count(*) from sqlite_master where name = '我的表'"))
                      .toInt(),
                  0);
    }
    expectBankWhole();
}

// A table of the teacher's own under the name an earlier build gave the program's temporary table
// is read and written as any other.
TEST_F(TypedThenProgram, ATeachersTableIsNotHiddenByTheProgramsOwn)
{
    EXPECT_EQ(type(QStringLiteral("create table timu_search_terms (x)")).size(), 2);
    EXPECT_EQ(type(QStringLiteral("insert into timu_search_terms values ('词')")),
              (QStringList{kDangerQuestion, QStringLiteral("SQL语句已执行，1 条记录被修改。")}));
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select group_concat(x) from main.timu_search_terms")),
              QStringLiteral("词"));
    expectBankWhole();
}

// A row at the last number a row can have (another tool's: the window refuses it) holds no documents:
// 压缩题库 keeps it and goes on.
TEST_F(TypedThenProgram, CompactionKeepsTheLastRowNumber)
{
    storeQuestion();
    {
        db::Database other;
        other.open(bank.path());
        ASSERT_TRUE(TrustSearchIndex(other));
        other.execute(QStringLiteral("insert into timu (库编号, 题型) values (9223372036854775807, '选择题')"));
    }
    const CompactionCheck check = CheckCompaction(ProgramBank());
    EXPECT_EQ(CompactionRefusal(ProgramBank(), check).toStdString(), "");
    CompactBank(ProgramBank(), check, [] {
        CloseRS(ProgramBank().rsList);
        CloseDB(ProgramBank(), true);
    });
    CloseRS(ProgramBank().rsList);
    closeBank(ProgramBank());
    GoingOn going;
    ASSERT_TRUE(bank.open());
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select max(库编号) from timu")).toLongLong(),
              std::numeric_limits<qint64>::max());
    expectListsAsRows();
}

// A CHECK whose verdict hangs on the moment holds when its rows are written and fails when 压缩题库
// checks the copy: the window refuses it. A CHECK of fixed verdict, and a moment's function outside
// a CHECK, are the teacher's.
TEST_F(TypedThenProgram, ChecksThatHangOnTheMomentAreRefused)
{
    EXPECT_EQ(type(QStringLiteral("create table 我的表2 (a)")).size(), 2);
    EXPECT_EQ(type(QStringLiteral("insert into 我的表2 values (1), (2)")).size(), 2);
    const std::string before = schema();
    for (const char* sql :
         {"create table 我的表 (a check (random() % 2 = 0))", "CREATE TABLE 我的表 (a, CHECK (Changes() > 0))",
          "create table 我的表 (a check (a < current_timestamp))",
          "alter table 我的表2 add column b check (last_insert_rowid() >= 0)"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(type(QString::fromUtf8(sql)).join(QLatin1Char('\n')).toStdString(),
                  (kDangerQuestion + QLatin1Char('\n') + db::kMomentCheckText).toStdString());
        EXPECT_TRUE(schema() == before);
    }
    for (const char* sql : {"create table 我的表 (a check (abs(a) < 100), b default (random()), "
                            "c text check (length(c) < 9))",
                            "insert into 我的表 (a, c) values (1, 'x'), (2, 'y')"}) {
        SCOPED_TRACE(sql);
        const QStringList shown = type(QString::fromUtf8(sql));
        ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shown[1].startsWith(QStringLiteral("SQL语句已执行"))) << shown[1].toStdString();
    }
    expectBankWhole();
}

// A bank another tool gave such a CHECK still compacts: the copy's check is of what the program owns,
// and the teacher's table comes along with its rows.
TEST_F(TypedThenProgram, AnotherToolsCheckOnTheMomentDoesNotStopCompaction)
{
    {
        db::Database other;
        other.open(bank.path());
        other.execute(QStringLiteral("create table 工具表 (a check (changes() > 0))"));
        other.execute(QStringLiteral("create table 工具记录 (x)"));
        other.execute(QStringLiteral("insert into 工具记录 values (1)"));
        other.execute(QStringLiteral("insert into 工具表 values (1)"));
    }
    expectBankWhole();
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 工具表")).toInt(), 1);
    EXPECT_EQ(type(QStringLiteral("update timu set 难度 = '难' where 库编号 = 1")).size(), 2);
    EXPECT_EQ(type(QStringLiteral("drop table 工具表")).size(), 2);
}

// A number a row of timu or sjk once had is never given again from the window, and a row keeps its
// number: a deleted row's documents stay under its number until 压缩题库, and no other row shows
// them. A refused statement changes nothing.
struct NumberCase {
    const char* name;
    StoreKind kind;                 // the table of the row stored with documents
    std::vector<const char*> steps; // typed in order; %1 is that row's number
    int refused;                    // the step refused, -1 for none
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class UsedNumbers : public TypedThenProgram, public ::testing::WithParamInterface<NumberCase> {
protected:
    static QString table(StoreKind kind)
    {
        return kind == StoreKind::Dat ? QStringLiteral("timu") : QStringLiteral("sjk");
    }

    qint64 storedRow(StoreKind kind)
    {
        if (kind == StoreKind::Dat) {
            storeQuestion();
            return ProgramBank().DBCn.scalar(QStringLiteral("select max(库编号) from timu")).toLongLong();
        }
        const qint64 id = bank.addRow(QStringLiteral("sjk"));
        StoreDocWithRow(ProgramBank(), StoreKind::Sjk, id, QStringLiteral("ti"), docBytes(400, 'p'),
                        QStringLiteral("存入的试卷"), true);
        return id;
    }

    // The table's rows and its count of given numbers.
    QString rowsAndCount(StoreKind kind)
    {
        return ProgramBank()
                   .DBCn
                   .scalar(QStringLiteral("select group_concat(quote(库编号) || quote(题目文本), '|') "
                                          "from (select * from %1 order by 库编号)")
                               .arg(table(kind)))
                   .toString()
            + ProgramBank()
                  .DBCn
                  .scalar(QStringLiteral("select group_concat(seq) from sqlite_sequence where name = ?"), {table(kind)})
                  .toString();
    }

    // Every row shows the documents stored with it and no others.
    void expectOwnDocumentsOnly()
    {
        for (const StoreKind kind : {StoreKind::Dat, StoreKind::Sjk}) {
            for (const QVariantList& row :
                 ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 题目文本 from %1").arg(table(kind)))) {
                const QString text = row[1].toString();
                const int own = kind == StoreKind::Dat ? (text.startsWith(QStringLiteral("存入的函数题")) ? 300 : 0)
                                                       : (text == QStringLiteral("存入的试卷") ? 400 : 0);
                const DocIndexRecord rec = ReadIdxRec(ProgramBank(), kind, row[0].toLongLong());
                EXPECT_EQ(rec.tiPos > 0 ? qint64(rec.tiLen) : 0, own)
                    << table(kind).toStdString() << " row " << row[0].toLongLong();
            }
        }
    }
};

TEST_P(UsedNumbers, AreNotGivenAgainFromTheWindow)
{
    const NumberCase& c = GetParam();
    const qint64 id = storedRow(c.kind);
    for (int k = 0; k < int(c.steps.size()); ++k) {
        const QString sql = QString::fromUtf8(c.steps[k]).arg(id);
        SCOPED_TRACE(sql.toStdString());
        const QString before = rowsAndCount(c.kind);
        const QStringList shown = type(sql);
        if (k == c.refused) {
            EXPECT_EQ(shown.join(QLatin1Char('\n')).toStdString(),
                      (kDangerQuestion + QLatin1Char('\n') + db::kUsedNumberText).toStdString());
            EXPECT_EQ(rowsAndCount(c.kind), before);
        } else {
            ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(shown[1].startsWith(QStringLiteral("SQL语句已执行"))) << shown[1].toStdString();
        }
    }
    expectOwnDocumentsOnly();
    expectBankWhole();
    expectOwnDocumentsOnly();
}

const NumberCase kNumberCases[] = {
    {"count lowered",
     StoreKind::Dat,
     {"delete from timu where 库编号 = %1", "update sqlite_sequence set seq = %1 - 1 where name = 'timu'",
      "insert into timu (题型) values ('选择题')"},
     1},
    {"count forgotten",
     StoreKind::Dat,
     {"delete from timu where 库编号 = %1", "delete from sqlite_sequence where name = 'timu'",
      "insert into timu (题型) values ('选择题')"},
     1},
    {"deleted number typed",
     StoreKind::Dat,
     {"delete from timu where 库编号 = %1", "insert into timu (库编号, 题型) values (%1, '选择题')"},
     1},
    {"deleted number through an upsert",
     StoreKind::Dat,
     {"delete from timu where 库编号 = %1",
      "insert into timu (库编号, 题型) values (%1, '选择题') on conflict (库编号) do nothing"},
     1},
    {"live row replaced", StoreKind::Dat, {"replace into timu (库编号, 题型) values (%1, '选择题')"}, 0},
    {"row moved onto a deleted number",
     StoreKind::Dat,
     {"delete from timu where 库编号 = %1", "update timu set 库编号 = %1 where 库编号 = 2"},
     1},
    {"row moved off its documents", StoreKind::Dat, {"update timu set rowid = rowid + 1000 where 库编号 = %1"}, 0},
    {"numbers above the count",
     StoreKind::Dat,
     {"delete from timu where 库编号 = %1", "insert into timu (库编号, 题型) values (%1 + 100, '选择题')",
      "insert into timu (题型) values ('选择题')"},
     -1},
    {"paper's deleted number typed",
     StoreKind::Sjk,
     {"delete from sjk where 库编号 = %1", "insert into sjk (库编号, 题型) values (%1, '试卷')"},
     1},
    {"papers' count lowered",
     StoreKind::Sjk,
     {"delete from sjk where 库编号 = %1", "update sqlite_sequence set seq = 0 where name = 'sjk'",
      "insert into sjk (题型) values ('试卷')"},
     1},
};

INSTANTIATE_TEST_SUITE_P(Steps, UsedNumbers, ::testing::ValuesIn(kNumberCases));

TEST_F(HandTyped, TwoStatementsAreRefused)
{
    const QString before = timuDump();
    ui::ScriptedMessageBoxes* b = nullptr;
    run("select * from timu; delete from timu", {Answer::No}, b);
    ASSERT_EQ(b->shown().size(), 1);
    EXPECT_EQ(b->shown()[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(b->shown()[0].text.contains(QStringLiteral("一次只能执行一条语句")));
    EXPECT_EQ(timuDump(), before);
    EXPECT_EQ(questionListShown, 0);
}

// Emptying every row takes the statement built from them out of the box, so 查询 does not run
// conditions that are no longer shown; a statement typed by hand stays and runs.
TEST_F(HandTyped, EmptyRowsDoNotRerunAStaleStatement)
{
    frmquer& w = questionWindow();
    w.TextCX[6]->setText(QStringLiteral("判断题"));
    {
        ui::ScriptedMessageBoxes none;
        w.Command1_Click();
    }
    EXPECT_EQ(ids(ProgramBank().rsList), Ids{5});
    w.TextCX[6]->clear();
    EXPECT_TRUE(w.Text1->toPlainText().isEmpty());
    {
        ui::ScriptedMessageBoxes none;
        w.Command1_Click();
        EXPECT_TRUE(none.shown().isEmpty());
    }
    EXPECT_EQ(questionListShown, 1);

    w.Text1->setPlainText(QStringLiteral("select * from timu where 库编号=2"));
    w.TextCX_MouseUp(0); // rebuilds with no row taking part
    EXPECT_EQ(w.Text1->toPlainText(), QStringLiteral("select * from timu where 库编号=2"));
    ui::ScriptedMessageBoxes none;
    w.Command1_Click();
    EXPECT_EQ(ids(ProgramBank().rsList), Ids{2});
}

TEST_F(HandTyped, PaperResultWithoutItsLibraryShowsTheCount)
{
    queryLinks().showPaperList = nullptr;
    frmquer& w = paperWindow();
    w.show();
    w.TextCX[19]->setText(QStringLiteral("2021"));
    w.sqlCMD();
    ui::ScriptedMessageBoxes scripted{Answer::Ok};
    w.Command1_Click();
    ASSERT_EQ(scripted.shown().size(), 1);
    EXPECT_EQ(scripted.shown()[0].text, QStringLiteral("找到 2 条记录。"));
    EXPECT_EQ(ids(ProgramBank().rsSjk), (Ids{2, 3}));
    EXPECT_FALSE(w.isMinimized());

    queryLinks().showPaperList = [this] { ++paperListShown; };
    w.Command1_Click();
    EXPECT_EQ(paperListShown, 1);
    EXPECT_TRUE(w.isMinimized());
}

} // namespace
