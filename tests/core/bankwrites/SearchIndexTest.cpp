// The bank's search index: the rows it finds are exactly those of the substring match it narrows,
// every write of the open bank keeps it, and an opening builds it when it is missing or stale.
#include "BankRows.h"

#include "core/bank/MdlTiMu.h"
#include "core/bank/MdlTree.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Like.h"
#include "platform/db/Recordset.h"
#include "support/ProgramBank.h"

#include <functional>

namespace quor::test {
namespace {

using SearchIndex = BankRows;

// Question texts and knowledge points with the characters a pattern can trip on: wildcards, quotes,
// the escape character, Latin of both cases, a word at the very end, a cased letter outside ASCII.
const char* const kRows[][2] = {
    {"二次函数的图像", "二次函数"},
    {"一次函数与方程", "一次函数，方程"},
    {"函", "函"},
    {"100%正确", "百分数%"},
    {"a_b 下划线", "下_划线"},
    {"It's O'Neil", "引号'"},
    {"反斜杠\\在此", "斜杠\\"},
    {"ABC abc", "Latin"},
    {"Ωmega", "ω"},
    {"xyz", ""},
    {nullptr, nullptr},
    {"图像", "图像"},
};

QVariant text(const char* s)
{
    return s ? QVariant(QString::fromUtf8(s)) : QVariant();
}

void fill(OpenBank& bank)
{
    qint64 id = 0;
    for (const auto& r : kRows)
        bank.DBCn.execute(QStringLiteral(
                              "insert into timu (库编号, 题型, 题目文本, 知识点) values (?, '选择题', ?, ?)"),
                          {++id, text(r[0]), text(r[1])});
}

QStringList ids(OpenBank& bank, const db::Query& where)
{
    QStringList out;
    for (const QVariant& v : bank.DBCn.column(QStringLiteral("select 库编号 from timu where ") + where.sql
                                                  + QStringLiteral(" order by 库编号"),
                                              where.values))
        out << v.toString();
    return out;
}

// What the index holds equals what it would hold made anew from timu, and the engine finds it whole.
void expectIndexAgrees(OpenBank& bank)
{
    EXPECT_TRUE(SearchIndexFresh(bank.DBCn));
    const QStringList names = bank.DBCn.columns(QStringLiteral("timu"));
    QString indexed = QStringLiteral("select rowid");
    QString made = QStringLiteral("select rowid");
    for (const int c : SearchIndexedColumns()) {
        indexed += QStringLiteral(", c%1").arg(c);
        made += QStringLiteral(", \"%1\" || char(1, 1)").arg(names.value(c));
    }
    EXPECT_EQ(bank.DBCn.rows(indexed + QStringLiteral(" from timu_search order by 1")),
              bank.DBCn.rows(made + QStringLiteral(" from timu order by 1")));
    EXPECT_NO_THROW(
        bank.DBCn.execute(QStringLiteral("insert into timu_search(timu_search) values ('integrity-check')")));
}

TEST_F(SearchIndex, FindsExactlyTheRowsOfTheSubstringMatch)
{
    fill(bank);
    ASSERT_TRUE(SearchIndexInUse(bank.DBCn));
    const char* const patterns[] = {"函", "数", "像", "图像", "函数", "次函数", "二次函数的图像", "函数的图像还",
                                    "%",  "_",  "'",  "s O'", "\\",   "\\在",   "a",              "A",
                                    "ab", "AB", "Bc", "ABC A", "a_b", "0%正",   "Ω",              "ω",
                                    "ΩM", "ωmega", "x",  "xyz", "\"",  "斜杠\\", "划线",           "下_"};
    for (const char* p : patterns) {
        const QString word = QString::fromUtf8(p);
        SCOPED_TRACE(p);
        // The knowledge-point node's list against today's statement.
        EXPECT_EQ(ids(bank, KnowledgePointListed(ProgramBank(), word)),
                  ids(bank, db::Query(QStringLiteral("contains_text(知识点, ?)"), {word})));
        // Either column narrowed by the index against the bare like of 模糊搜索.
        for (const int column : {colQuestionText, colPoints}) {
            const QString name = column == colPoints ? QStringLiteral("知识点") : QStringLiteral("题目文本");
            const db::Query like = db::likeContains(name, word);
            const std::optional<db::Query> rows = SearchCandidates(column, word);
            const bool caseOutsideAscii = word.startsWith(u'Ω') || word.startsWith(u'ω');
            EXPECT_EQ(rows.has_value(), !caseOutsideAscii || word.size() >= 3);
            if (rows) {
                EXPECT_EQ(ids(bank,
                              db::Query(rows->sql + QStringLiteral(" and ") + like.sql, rows->values + like.values)),
                          ids(bank, like));
            }
        }
    }
    // The rows a word names come from the index, not from reading every row.
    for (const char* p : {"函数", "二次函数"}) {
        const db::Query listed = KnowledgePointListed(ProgramBank(), QString::fromUtf8(p));
        for (const QVariantList& step :
             bank.DBCn.rows(QStringLiteral("explain query plan select * from timu where ") + listed.sql,
                            listed.values)) {
            const QString detail = step.last().toString();
            EXPECT_FALSE(detail == QLatin1String("SCAN timu") || detail.startsWith(QLatin1String("SCAN timu USING")))
                << p << ": " << detail.toStdString();
        }
    }
    EXPECT_FALSE(SearchCandidates(colPoints, QString()).has_value()); // an empty word matches every text
    for (const int column : {colQuestionNo, colUseCount})
        EXPECT_FALSE(SearchCandidates(column, QStringLiteral("12")).has_value());
}

TEST_F(SearchIndex, KeptByEveryWriteOfTheOpenBank)
{
    fill(bank);
    ASSERT_TRUE(SearchIndexInUse(bank.DBCn));
    const struct {
        const char* what;
        std::function<void()> write;
        const char* found; // a point the write leaves in the bank, found through the index
    } cases[] = {
        {"insert outside a transaction",
         [] { exec(QStringLiteral("insert into timu (库编号, 题目文本, 知识点) values (20, '新题', '新知识点')")); },
         "新知识点"},
        {"insert in a transaction",
         [&] {
             db::Transaction t(bank.DBCn);
             exec(QStringLiteral("insert into timu (库编号, 知识点) values (21, '事务中')"));
             exec(QStringLiteral("update timu set 知识点='事务中改' where 库编号=21"));
             t.commit();
         },
         "事务中改"},
        {"a new row of a recordset",
         [&] {
             db::Recordset rs;
             rs.open(bank.DBCn, QStringLiteral("select * from timu where 0"));
             rs.addNew();
             rs.setValue(colPoints, QStringLiteral("录入的点"));
             rs.update();
         },
         "录入的点"},
        {"a cell edited", [] { SaveEditCell(ProgramBank(), 1, colPoints, QStringLiteral("改过的点")); }, "改过的点"},
        {"a row of a recordset edited",
         [&] {
             db::Recordset rs;
             rs.open(bank.DBCn, QStringLiteral("select * from timu where 库编号=2"));
             rs.setValue(colQuestionText, QStringLiteral("另一道题"));
             rs.update();
         },
         "一次函数"},
        {"a category renamed",
         [] {
             RenameCategory(ProgramBank(), QStringLiteral("知识点"), QStringLiteral("知识点"),
                            ValueCondition(QStringLiteral("知识点"), QStringLiteral("函")), QStringLiteral("改名"));
         },
         "改名"},
        {"questions deleted",
         [] {
             DeleteQuestions(ProgramBank(), {3, 4});
         },
         "图像"},
        {"a category deleted with its questions",
         [] {
             DeleteCategory(ProgramBank(), QStringLiteral("知识点"), ValueCondition(QStringLiteral("知识点"), QStringLiteral("Latin")),
                            KnowledgePointExact(QStringLiteral("Latin")));
         },
         "图像"},
        {"a recordset row deleted",
         [&] {
             db::Recordset rs;
             rs.open(bank.DBCn, QStringLiteral("select * from timu where 库编号=5"));
             rs.deleteCurrent();
         },
         "图像"},
        {"usage cleared (no indexed column)", [] { ClearUsage(ProgramBank()); }, "图像"},
        {"a rolled-back change",
         [&] {
             db::Transaction t(bank.DBCn);
             exec(QStringLiteral("update timu set 知识点='撤销' where 库编号=6"));
             exec(QStringLiteral("delete from timu where 库编号=12"));
         },
         "图像"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        expectIndexAgrees(bank);
        const QString found = QString::fromUtf8(c.found);
        EXPECT_EQ(ids(bank, KnowledgePointListed(ProgramBank(), found)),
                  ids(bank, db::Query(QStringLiteral("contains_text(知识点, ?)"), {found})));
        EXPECT_FALSE(ids(bank, KnowledgePointListed(ProgramBank(), found)).isEmpty());
    }
}

TEST_F(SearchIndex, AnOpeningBuildsAMissingOrStaleIndex)
{
    fill(bank);
    const struct {
        const char* what;
        QStringList elsewhere; // run on a connection of another tool, which keeps no index
    } cases[] = {
        {"none", {QStringLiteral("drop table timu_search"), QStringLiteral("drop table timu_search_state")}},
        {"a row added", {QStringLiteral("insert into timu (库编号, 知识点) values (30, '别处加的')")}},
        {"the last row deleted", {QStringLiteral("delete from timu where 库编号=30")}},
        {"a row deleted and one added under another number",
         {QStringLiteral("delete from timu where 库编号=1"),
          QStringLiteral("insert into timu (库编号, 知识点) values (31, '别处加的')")}},
        {"another format", {QStringLiteral("update timu_search_state set format=0")}},
        {"the state gone", {QStringLiteral("drop table timu_search_state")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CloseDB(ProgramBank());
        {
            db::Database other;
            other.open(fresh.path());
            for (const QString& st : c.elsewhere)
                other.execute(st);
        }
        int last = -1;
        ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int percent) { last = percent; }).opened);
        EXPECT_EQ(last, 100); // built, with its progress
        expectIndexAgrees(bank);
        EXPECT_EQ(ids(bank, KnowledgePointListed(ProgramBank(), QStringLiteral("别处"))),
                  ids(bank, db::Query(QStringLiteral("contains_text(知识点, ?)"), {QStringLiteral("别处")})));
    }
    // A fresh index is left as it is.
    CloseDB(ProgramBank());
    int calls = 0;
    ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int) { ++calls; }).opened);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(SearchIndexInUse(bank.DBCn));
}

} // namespace
} // namespace quor::test
