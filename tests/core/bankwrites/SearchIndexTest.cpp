// The bank's search index: the rows it finds are exactly those of the substring match it narrows,
// every write of the open bank keeps it, and an opening builds it when it is missing or stale.
#include "BankRows.h"

#include "core/bank/MdlTiMu.h"
#include "core/bank/MdlTree.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/TimuColumns.h"
#include "core/windows/BankBoxes.h"
#include "platform/db/Like.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxes.h"
#include "support/AtPoints.h"
#include "support/CaseSpellings.h"
#include "support/ProgramBank.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// The stock sqlite3 shell, another tool writing the bank.
void shell(const QString& path, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << sql.toStdString() << ": " << p.readAllStandardError().toStdString();
}

// The stock shell runs sql on the program's bank, open in the program or closed for it (then opened
// again; progress gets the opening's index build).
void shellOnBank(const QString& path, bool open, const QString& sql, const std::function<void(int)>& progress = {})
{
    if (!open)
        CloseDB(ProgramBank());
    shell(path, sql);
    if (!open) {
        ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, progress).opened);
    }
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

// What the index holds (each term's rows per column) equals what it would hold made anew from timu,
// and the engine finds it whole.
void expectIndexAgrees(db::Database& db)
{
    EXPECT_TRUE(SearchIndexFresh(db));
    const QStringList names = db.columns(QStringLiteral("timu"));
    QStringList columns, values;
    for (const int c : SearchIndexedColumns()) {
        columns << QStringLiteral("c%1").arg(c);
        values << QStringLiteral("\"%1\" || char(1, 1)").arg(names.value(c));
    }
    db.execute(QStringLiteral("create virtual table temp.made using fts5(") + columns.join(QStringLiteral(", "))
               + QStringLiteral(", content='', columnsize=0, tokenize='trigram', detail='column')"));
    db.execute(QStringLiteral("insert into temp.made(rowid, ") + columns.join(QStringLiteral(", "))
               + QStringLiteral(") select rowid, ") + values.join(QStringLiteral(", ")) + QStringLiteral(" from timu"));
    db.execute(QStringLiteral("create virtual table temp.made_terms using fts5vocab(temp, made, 'col')"));
    db.execute(QStringLiteral("create virtual table temp.kept_terms using fts5vocab(main, timu_search, 'col')"));
    const auto terms = [&](const QString& table) {
        QStringList out;
        for (const QVariantList& r :
             db.rows(QStringLiteral("select term, col, doc from ") + table + QStringLiteral(" order by 1, 2")))
            out << r.value(0).toString() + u'|' + r.value(1).toString() + u'|' + r.value(2).toString();
        return out;
    };
    EXPECT_EQ(terms(QStringLiteral("temp.kept_terms")), terms(QStringLiteral("temp.made_terms")));
    for (const char* t : {"kept_terms", "made_terms", "made"})
        db.execute(QStringLiteral("drop table temp.") + QLatin1String(t));
    EXPECT_NO_THROW(db.execute(QStringLiteral("insert into timu_search(timu_search) values ('integrity-check')")));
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
        // Either column narrowed by the index against the bare comparison of 模糊搜索.
        for (const int column : {colQuestionText, colPoints}) {
            const QString name = column == colPoints ? QStringLiteral("知识点") : QStringLiteral("题目文本");
            const db::Query contains = db::textContains(name, word);
            const std::optional<db::Query> rows = SearchCandidates(column, word);
            ASSERT_TRUE(rows.has_value());
            EXPECT_EQ(ids(bank,
                          db::Query(rows->sql + QStringLiteral(" and ") + contains.sql,
                                    rows->values + contains.values)),
                      ids(bank, contains));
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
        expectIndexAgrees(bank.DBCn);
        const QString found = QString::fromUtf8(c.found);
        EXPECT_EQ(ids(bank, KnowledgePointListed(ProgramBank(), found)),
                  ids(bank, db::Query(QStringLiteral("contains_text(知识点, ?)"), {found})));
        EXPECT_FALSE(ids(bank, KnowledgePointListed(ProgramBank(), found)).isEmpty());
    }
}

// What a knowledge-point click and 模糊搜索 list for word equals what the rows hold, and is not empty.
void expectSearchesTellTheTruth(OpenBank& bank, const QString& word)
{
    const QStringList points = ids(bank, db::Query(QStringLiteral("contains_text(知识点, ?)"), {word}));
    const QStringList texts = ids(bank, db::likeContains(QStringLiteral("题目文本"), word));
    EXPECT_FALSE(points.isEmpty() && texts.isEmpty());
    EXPECT_EQ(ids(bank, KnowledgePointListed(ProgramBank(), word)), points);
    // 模糊搜索 narrows by the index when the bank's searches use it.
    if (!SearchIndexInUse(bank.DBCn))
        return;
    if (const std::optional<db::Query> rows = SearchCandidates(colQuestionText, word)) {
        const db::Query like = db::likeContains(QStringLiteral("题目文本"), word);
        EXPECT_EQ(ids(bank, db::Query(rows->sql + QStringLiteral(" and ") + like.sql, rows->values + like.values)),
                  texts);
    }
}

// Another tool writing the bank, closed or open in the program: the next click or search lists the
// rows as they are now.
TEST_F(SearchIndex, WritesOfTheStockShellAreFound)
{
    fill(bank);
    const struct {
        const char* what;
        const char* sql;
        const char* found;
    } cases[] = {
        {"知识点 updated", "update timu set 知识点='外改点Qz' where 库编号=6", "外改点Qz"},
        {"题目文本 updated", "update timu set 题目文本='外改文本Wv' where 库编号=2", "外改文本"},
        {"deleted and inserted under the same number",
         "delete from timu where 库编号=3; insert into timu (库编号, 题目文本, 知识点) values (3, '重插Kx', "
         "'重插点Kx')",
         "重插"},
        {"replaced", "insert or replace into timu (库编号, 题目文本, 知识点) values (4, '替换Rj', '替换点Rj')", "替换"},
        {"two rows changed, a word of one character",
         "update timu set 知识点='另', 题目文本='另' where 库编号 in (1, 12)", "另"},
    };
    for (const bool open : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (open ? ", bank open" : ", bank closed"));
            shellOnBank(fresh.path(), open, QString::fromUtf8(c.sql));
            expectSearchesTellTheTruth(bank, QString::fromUtf8(c.found));
        }
        CloseDB(ProgramBank());
        shell(fresh.path(), QStringLiteral("delete from timu"));
        ASSERT_TRUE(OpenDB(ProgramBank()).opened);
        fill(bank);
    }
}

// A damaged index, met by a search of the open bank or found at an opening: the search answers from
// the rows, never an engine error, and the index is made anew by the next opening at the latest.
TEST_F(SearchIndex, ADamagedIndexIsNeverBelievedAndIsRebuilt)
{
    fill(bank);
    const struct {
        const char* what;
        const char* sql;
    } cases[] = {
        {"structure garbled", "update timu_search_data set block=x'0102' where id=10"},
        {"averages garbled", "update timu_search_data set block=x'ffffffff' where id=1"},
        {"leaves garbled", "update timu_search_data set block=randomblob(length(block)) where id>10"},
        {"leaves gone", "delete from timu_search_data where id>10"},
        {"everything in _data gone", "delete from timu_search_data"},
        {"_idx emptied", "delete from timu_search_idx"},
        {"_idx gone", "drop table timu_search_idx"},
        {"_config garbled", "update timu_search_config set v=99 where k='version'"},
        {"_config gone", "drop table timu_search_config"},
        {"_data gone", "drop table timu_search_data"},
    };
    const QString words[] = {QStringLiteral("函数"), QStringLiteral("图像"), QStringLiteral("二次函数"),
                             QStringLiteral("斜杠")};
    for (const bool open : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (open ? ", bank open" : ", bank closed"));
            int last = -1;
            const auto progress = [&](int percent) { last = percent; };
            shellOnBank(fresh.path(), open, QString::fromUtf8(c.sql), progress);
            for (const QString& w : words)
                EXPECT_NO_THROW(expectSearchesTellTheTruth(bank, w)) << w.toStdString();
            CloseDB(ProgramBank());
            ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, progress).opened);
            EXPECT_EQ(last, 100); // made anew at one of the openings, with its progress
            EXPECT_TRUE(SearchIndexFresh(bank.DBCn));
            EXPECT_TRUE(SearchIndexInUse(bank.DBCn));
            for (const QString& w : words)
                EXPECT_NO_THROW(expectSearchesTellTheTruth(bank, w)) << w.toStdString();
        }
    }
}

// A build merges its segments only at its end: the index it leaves merges again as writes add to
// it (FTS5's own settings), and holds what it would hold made anew, also after later writes.
TEST_F(SearchIndex, ABuildLeavesTheIndexMergingAsWritesGoOn)
{
    fill(bank);
    BuildSearchIndex(bank.DBCn);
    const struct {
        const char* key;
        int value; // FTS5's default
    } settings[] = {{"automerge", 4}, {"crisismerge", 16}};
    for (const auto& s : settings) {
        const QVariant v = bank.DBCn.scalar(QStringLiteral("select v from timu_search_config where k=?"),
                                            {QString::fromLatin1(s.key)});
        EXPECT_TRUE(v.isNull() || v.toInt() == s.value) << s.key << " = " << v.toString().toStdString();
    }
    for (int i = 0; i < 20; ++i)
        bank.DBCn.execute(QStringLiteral("insert into timu (题型, 知识点) values ('选择题', ?)"),
                          {QStringLiteral("后加%1").arg(i)});
    expectIndexAgrees(bank.DBCn);
}

// An opening of a bank nobody changed since it was closed leaves its index alone, whatever its last
// row holds, also when no row holds any text: no build, no progress window.
TEST_F(SearchIndex, AnUnchangedBankIsNeverIndexedAgain)
{
    fill(bank);
    const struct {
        const char* what;
        const char* sql;    // the bank's last row (statements joined by "; ")
        bool built = false; // by the first opening after sql
    } cases[] = {
        {"empty texts before a text", "insert into timu (库编号, 教材版本, 章, 知识点) values (50, '', '', '点')"},
        {"only empty texts", "insert into timu (库编号, 教材版本, 章, 题目文本) values (51, '', '', '')"},
        {"no texts at all", "insert into timu (库编号) values (52)"},
        {"no text in any row, the index made anew",
         "delete from timu where 库编号 <> 52; update timu_search_state set format=0", true},
        {"one character", "insert into timu (库编号, 教材版本) values (53, '甲')"},
        {"a quote and a letter outside ASCII", "insert into timu (库编号, 教材版本) values (54, '\"Ω')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& statement : QString::fromUtf8(c.sql).split(QStringLiteral("; ")))
            exec(statement);
        for (int opening = 0; opening < 3; ++opening) {
            CloseDB(ProgramBank());
            int calls = 0;
            ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int) { ++calls; }).opened);
            EXPECT_EQ(calls > 0, c.built && opening == 0) << "opening " << opening;
            EXPECT_TRUE(SearchIndexInUse(bank.DBCn));
        }
        expectIndexAgrees(bank.DBCn);
    }
}

// Statements of another tool that renumber a row, meet a number in use, or number a row -1: a
// question's terms follow it (bank closed or open in the program), and the index stays as it
// would be made anew, so no opening rebuilds it.
TEST_F(SearchIndex, AQuestionsTermsFollowItWhateverTheStatement)
{
    const struct {
        const char* what;
        const char* sql; // run by the stock shell; the last statement may fail
        const char* point;
        const char* listed; // 库编号 whose 知识点 holds point
    } cases[] = {
        {"renumbered by rowid",
         "update timu set 知识点='移号点Qz' where 库编号=6; delete from timu where 库编号=7; "
         "update timu set rowid=7 where 库编号=6",
         "移号点Qz", "7"},
        {"renumbered by _rowid_",
         "update timu set 知识点='移号点Qy' where 库编号=1; update timu set _rowid_=40 where 库编号=1", "移号点Qy",
         "40"},
        {"renumbered by oid", "update timu set 知识点='移号点Qx', oid=41 where 库编号=2", "移号点Qx", "41"},
        {"insert or ignore onto a number in use",
         "update timu set 知识点='留下点Qa' where 库编号=3; insert or ignore into timu (库编号, 知识点) values (3, "
         "'没来')",
         "留下点Qa", "3"},
        {"on conflict do nothing",
         "update timu set 知识点='留下点Qb' where 库编号=4; "
         "insert into timu (库编号, 知识点) values (4, '没来') on conflict do nothing",
         "留下点Qb", "4"},
        {"on conflict do update of another column",
         "update timu set 知识点='留下点Qc' where 库编号=5; "
         "insert into timu (库编号, 知识点) values (5, '没来') on conflict do update set 引用次数=3",
         "留下点Qc", "5"},
        {"on conflict do update of an indexed column",
         "insert into timu (库编号, 知识点) values (5, '没来') on conflict do update set 知识点='改成点Qd'", "改成点Qd",
         "5"},
        {"replaced after an ignored insert",
         "update timu set 知识点='旧点Qe' where 库编号=8; insert or ignore into timu (库编号, 知识点) values (8, "
         "'没来'); "
         "insert or replace into timu (库编号, 知识点) values (8, '替换点Qe')",
         "替换点Qe", "8"},
        {"insert or fail onto a number in use",
         "update timu set 知识点='留下点Qf' where 库编号=9; insert or fail into timu (库编号, 知识点) values (9, "
         "'没来')",
         "留下点Qf", "9"},
        {"a question numbered -1, then rows numbered by the engine",
         "insert into timu (库编号, 知识点) values (-1, '负一点Qg'); insert into timu (知识点) values ('引擎编号'); "
         "insert or replace into timu (知识点) values ('引擎编号')",
         "负一点Qg", "-1"},
    };
    for (const bool open : {false, true}) {
        fill(bank);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (open ? ", bank open" : ", bank closed"));
            if (!open)
                CloseDB(ProgramBank());
            QProcess p;
            p.start(QStringLiteral("sqlite3"), {fresh.path(), QString::fromUtf8(c.sql)});
            ASSERT_TRUE(p.waitForFinished(60000));
            {
                // The triggers kept the index as a build would make it...
                db::Database own;
                own.open(fresh.path());
                expectIndexAgrees(own);
            }
            // ...yet the program believes it again only once an opening has made it anew.
            int calls = 0;
            if (!open) {
                ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int) { ++calls; }).opened);
            }
            const QString point = QString::fromUtf8(c.point);
            EXPECT_EQ(ids(bank, KnowledgePointListed(ProgramBank(), point)).join(u','), QString::fromUtf8(c.listed));
            EXPECT_EQ(SearchIndexInUse(bank.DBCn), !open);
            EXPECT_EQ(calls > 0, !open);
            if (open) {
                CloseDB(ProgramBank());
                ASSERT_TRUE(OpenDB(ProgramBank()).opened);
            }
        }
        // The program's own store of a row the engine numbers leaves question -1's terms.
        exec(QStringLiteral("insert into timu (知识点) values ('程序存的')"));
        EXPECT_EQ(ids(bank, KnowledgePointListed(ProgramBank(), QStringLiteral("负一点Qg"))), QStringList{"-1"});
        exec(QStringLiteral("delete from timu"));
    }
}

// A garbled leaf met by a list of the windows (a recordset): the list comes from the rows, and the
// next opening makes the index anew.
TEST_F(SearchIndex, AListThatMeetsAGarbledLeafIsReadFromTheRows)
{
    fill(bank);
    const QString word = QStringLiteral("函数");
    const QStringList expected = ids(bank, db::Query(QStringLiteral("contains_text(知识点, ?)"), {word}));
    ASSERT_FALSE(expected.isEmpty());
    // The list's statement reads the index (made before the damage, as a leaf the opening's checks
    // do not read is damaged).
    const db::Query listed = KnowledgePointListed(ProgramBank(), word);
    shell(fresh.path(), QStringLiteral("update timu_search_data set block=randomblob(length(block)) where id>10"));
    db::Recordset rs;
    ASSERT_NO_THROW(
        rs.open(bank.DBCn,
                QStringLiteral("select * from timu where ") + listed.sql + QStringLiteral(" order by 库编号"),
                listed.values));
    QStringList got;
    for (; !rs.eof(); rs.moveNext())
        got << rs.value(QStringLiteral("库编号")).toString();
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(SearchIndexInUse(bank.DBCn));
    rs.close();
    CloseDB(ProgramBank());
    int last = -1;
    ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int percent) { last = percent; }).opened);
    EXPECT_EQ(last, 100);
    expectIndexAgrees(bank.DBCn);
}

// A leaf of the index (not its averages or structure) in the middle of its leaves.
qint64 middleLeaf(OpenBank& bank)
{
    return bank.DBCn
        .scalar(QStringLiteral("select id from timu_search_data where id > 10 order by id limit 1 offset (select "
                               "count(*) / 2 from timu_search_data where id > 10)"))
        .toLongLong();
}

// The statement of the stock shell that writes the middle leaf with some of its bytes changed.
QString changedLeaf(OpenBank& bank, const std::function<void(QByteArray&)>& change)
{
    const qint64 id = middleLeaf(bank);
    QByteArray block =
        bank.DBCn.scalar(QStringLiteral("select block from timu_search_data where id=?"), {id}).toByteArray();
    change(block);
    return QStringLiteral("update timu_search_data set block=x'%1' where id=%2")
        .arg(QString::fromLatin1(block.toHex()))
        .arg(id);
}

// Enough rows for an index of many leaves.
void manyRows(OpenBank& bank)
{
    bank.DBCn.execute(QStringLiteral("delete from timu"));
    bank.DBCn.execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                                     "insert into timu (库编号, 题目文本, 知识点) select i, '第' || i || '题函数图像', "
                                     "'点' || (i % 97) || '函数' from n"));
}

// The lists of knowledge-point clicks and text searches for words of manyRows (and of rows changed
// behind the index) are those of the rows.
void expectListsRight(OpenBank& bank)
{
    const QString words[] = {QStringLiteral("函数"),   QStringLiteral("点4"),  QStringLiteral("点61函"),
                             QStringLiteral("题函数"), QStringLiteral("第15"), QStringLiteral("改点"),
                             QStringLiteral("改第"),   QStringLiteral("图像")};
    for (const QString& w : words) {
        const QStringList points = ids(bank, db::Query(QStringLiteral("contains_text(知识点, ?)"), {w}));
        EXPECT_EQ(ids(bank, KnowledgePointListed(ProgramBank(), w)), points) << w.toStdString();
        if (const std::optional<db::Query> found = SearchCandidates(colQuestionText, w);
            found && SearchIndexInUse(bank.DBCn)) {
            const db::Query contains = db::textContains(QStringLiteral("题目文本"), w);
            EXPECT_EQ(ids(bank,
                          db::Query(found->sql + QStringLiteral(" and ") + contains.sql,
                                    found->values + contains.values)),
                      ids(bank, contains))
                << w.toStdString();
        }
    }
}

// A change of the texts that prefixes them: knowledge points 改点…, question texts 改第….
const QString kPrefixedTexts = QStringLiteral("知识点='改' || 知识点, 题目文本='改' || 题目文本");

// The stock shell's statements that change every seventh row (by change) while the index's update
// trigger is away: an index of other texts, whole to every look.
QString rowsChangedBehindTheIndex(OpenBank& bank, const QString& change = kPrefixedTexts)
{
    const QString trigger =
        bank.DBCn.scalar(QStringLiteral("select sql from sqlite_master where name='timu_search_update'")).toString();
    return QStringLiteral("drop trigger timu_search_update; update timu set ") + change
        + QStringLiteral(" where 库编号 % 7 = 0; ") + trigger;
}

// Damage the engine does not report (a search just lists short): made by another program while the
// bank is open in the program or closed for it, the lists stay right while it is open and at the
// next opening, which makes the index anew.
TEST_F(SearchIndex, DamageNoReadReportsIsNeverBelieved)
{
    const std::function<QString(OpenBank&)> cases[] = {
        // a leaf zeroed
        [](OpenBank& b) {
            return QStringLiteral("update timu_search_data set block=zeroblob(length(block)) where id=%1")
                .arg(middleLeaf(b));
        },
        // one bit flipped in a leaf
        [](OpenBank& b) {
            return changedLeaf(b, [](QByteArray& x) { x[x.size() / 2] = char(x[x.size() / 2] ^ 0x10); });
        },
        // eight bytes changed in a leaf
        [](OpenBank& b) {
            return changedLeaf(b, [](QByteArray& x) {
                for (int i = 0; i < 8; ++i)
                    x[x.size() / 3 + i] = char(x[x.size() / 3 + i] + 1 + i);
            });
        },
        // half the page map gone (FTS5's own integrity check still says ok)
        [](OpenBank&) {
            return QStringLiteral("delete from timu_search_idx where (segid, term) in (select segid, term from "
                                  "timu_search_idx order by segid, term limit -1 offset (select count(*) / 2 from "
                                  "timu_search_idx))");
        },
        // an index of other texts: rows changed while the update trigger was away, the trigger made again
        [](OpenBank& b) { return rowsChangedBehindTheIndex(b); },
    };
    const auto rows = [] { manyRows(ProgramBank()); };
    const auto expectRight = [&] { expectListsRight(bank); };
    for (const bool open : {true, false}) {
        for (size_t k = 0; k < std::size(cases); ++k) {
            SCOPED_TRACE(QStringLiteral("case %1, bank %2").arg(k).arg(open ? "open" : "closed").toStdString());
            rows();
            CloseDB(ProgramBank());
            ASSERT_TRUE(OpenDB(ProgramBank()).opened);
            ASSERT_TRUE(SearchIndexInUse(bank.DBCn));
            const QString damage = cases[k](bank);
            int last = -1;
            shellOnBank(fresh.path(), open, damage, [&](int percent) { last = percent; });
            if (!open)
                EXPECT_EQ(last, 100); // made anew at the opening, with its progress
            expectRight();
            CloseDB(ProgramBank());
            last = -1;
            ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int percent) { last = percent; }).opened);
            EXPECT_EQ(last, open ? 100 : -1); // written by another program since this one had it open
            EXPECT_TRUE(SearchIndexInUse(bank.DBCn));
            expectRight();
            expectIndexAgrees(bank.DBCn);
        }
    }
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The stamp beside the bank at path.
QString stampOf(const QString& path)
{
    const QFileInfo bank(path);
    return bank.absolutePath() + QStringLiteral("/.") + bank.fileName() + QStringLiteral(".search");
}

// Another program's write that lands inside an opening (after the stamp was compared and before the
// index is proven; after the index was built and before it is believed) is never believed: the lists
// stay right in that session and after the next opening.
TEST_F(SearchIndex, AWriteInsideTheOpeningIsNeverBelieved)
{
    const struct {
        const char* what;
        bool stamped; // the opening finds the bank as this program left it
    } cases[] = {{"between the stamp's compare and the proof", true}, {"right after the build", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manyRows(bank);
        CloseDB(ProgramBank());
        ASSERT_TRUE(OpenDB(ProgramBank()).opened);
        ASSERT_TRUE(SearchIndexInUse(bank.DBCn));
        const QString write = rowsChangedBehindTheIndex(bank);
        CloseDB(ProgramBank());
        if (!c.stamped) {
            ASSERT_TRUE(QFile::remove(stampOf(fresh.path())));
        }
        bool written = false;
        const auto writeOnce = [&] {
            if (!std::exchange(written, true))
                shell(fresh.path(), write);
        };
        int last = -1;
        bool opened = false;
        {
            const test::AtPoints at([&](TestPoint p, const QString&, int) {
                if (c.stamped && p == TestPoint::SearchIndexProof)
                    writeOnce();
            });
            opened = OpenDB(ProgramBank(), RunStep, [&](int percent) {
                         last = percent;
                         // The build's last report, after its commit.
                         if (!c.stamped && percent == 100 && !bank.DBCn.inTransaction())
                             writeOnce();
                     }).opened;
        }
        ASSERT_TRUE(opened);
        ASSERT_TRUE(written);
        expectListsRight(bank);
        CloseDB(ProgramBank());
        ASSERT_TRUE(OpenDB(ProgramBank()).opened);
        EXPECT_TRUE(SearchIndexInUse(bank.DBCn));
        expectListsRight(bank);
        expectIndexAgrees(bank.DBCn);
    }
}

// The stamp holds the file's change time, which no program can set back: a bank changed by hand
// with its header and its modification time put back is not believed.
TEST_F(SearchIndex, AHandEditWithItsTimePutBackIsNotBelieved)
{
    manyRows(bank);
    CloseDB(ProgramBank());
    ASSERT_TRUE(OpenDB(ProgramBank()).opened);
    // Texts of the same length: nothing moves in the file.
    const QString write = rowsChangedBehindTheIndex(
        bank, QStringLiteral("知识点=replace(知识点, '函数', '图像'), 题目文本=replace(题目文本, '函数', '图像')"));
    CloseDB(ProgramBank());
    const QByteArray path = QFile::encodeName(fresh.path());
    struct stat before {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    QFile file(fresh.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(100);
    file.close();
    shell(fresh.path(), write);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(header), header.size());
    file.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.constData(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size); // the same file to every look but its change time

    int last = -1;
    ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int percent) { last = percent; }).opened);
    EXPECT_EQ(last, 100);
    expectListsRight(bank);
}

// A link in the stamp's place (a shared folder) is never written through and never believed: the
// opening makes the index anew, the close leaves the link's target alone and a stamp of its own in
// the link's place, which the next opening believes.
TEST_F(SearchIndex, ALinkInTheStampsPlaceIsNeitherFollowedNorBelieved)
{
    fill(bank);
    const QString stamp = stampOf(fresh.path());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("target"));
    const struct {
        const char* what;
        std::function<void()> place; // with the bank's own stamp beside it
    } cases[] = {
        {"to the bank's own stamp moved away", [&] { ASSERT_TRUE(QFile::rename(stamp, target)); }},
        {"to a teacher's file",
         [&] {
             QFile teacher(target);
             ASSERT_TRUE(teacher.open(QIODevice::WriteOnly));
             teacher.write("老师的文件");
         }},
        {"to nowhere", [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CloseDB(ProgramBank());
        QFile::remove(target);
        c.place();
        QFile::remove(stamp);
        ASSERT_TRUE(QFile::link(target, stamp));
        const QByteArray held = QFile::exists(target) ? readFile(target) : QByteArray();
        int calls = 0;
        ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int) { ++calls; }).opened);
        EXPECT_GT(calls, 0); // made anew
        CloseDB(ProgramBank());
        EXPECT_EQ(QFile::exists(target), !held.isNull());
        if (!held.isNull()) {
            EXPECT_EQ(readFile(target), held);
        }
        EXPECT_FALSE(QFileInfo(stamp).isSymLink());
        calls = 0;
        ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int) { ++calls; }).opened);
        EXPECT_EQ(calls, 0);
    }
}

// A hard link in the stamp's place (made while the bank is open, or of the bank's own stamp kept
// elsewhere) is a file of other names: never written through, never believed. The close puts a stamp
// of its own in its place, which the next opening believes.
TEST_F(SearchIndex, AHardLinkInTheStampsPlaceIsNeitherWrittenThroughNorBelieved)
{
    fill(bank);
    const QString stamp = stampOf(fresh.path());
    const QString other = fresh.file(QStringLiteral("notes.txt"));
    const struct {
        const char* what;
        bool whileOpen;
    } cases[] = {{"a teacher's notes linked while the bank is open", true},
                 {"the bank's own stamp linked before the opening", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CloseDB(ProgramBank());
        QFile::remove(other);
        if (c.whileOpen) {
            writeFile(other, "老师的笔记");
            ASSERT_TRUE(OpenDB(ProgramBank()).opened);
            QFile::remove(stamp);
        } else {
            ASSERT_TRUE(QFile::exists(stamp));
        }
        ASSERT_EQ(::link(QFile::encodeName(c.whileOpen ? other : stamp).constData(),
                         QFile::encodeName(c.whileOpen ? stamp : other).constData()),
                  0);
        const QByteArray held = readFile(other);
        if (!c.whileOpen) {
            int calls = 0;
            ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int) { ++calls; }).opened);
            EXPECT_GT(calls, 0); // made anew
        }
        addQuestion(100, QStringLiteral("新题")); // a store
        CloseDB(ProgramBank());
        EXPECT_EQ(readFile(other), held);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(stamp).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        int calls = 0;
        ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int) { ++calls; }).opened);
        EXPECT_EQ(calls, 0);
        bank.DBCn.execute(QStringLiteral("delete from timu where 库编号=100"));
    }
}

// A stale stamp that can be neither written nor removed (a folder in its place here; another user's
// file in a shared folder) makes every opening a build: each opening says so once, naming it.
TEST_F(SearchIndex, AStampThatCannotBeReplacedIsNamedAtEachOpening)
{
    fill(bank);
    const QString stamp = stampOf(fresh.path());
    CloseDB(ProgramBank());
    ASSERT_TRUE(QFile::remove(stamp));
    ASSERT_TRUE(QDir().mkpath(stamp + QStringLiteral("/held")));
    const QString sentence =
        QStringLiteral("题库旁的标记文件“%1”既不能改写也不能删除，每次打开题库都要重新建立搜索索引，"
                       "请将它删除后再打开题库。")
            .arg(QDir::toNativeSeparators(stamp));
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        ASSERT_TRUE(OpenDBInBoxes(ProgramBank()));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, sentence);
        EXPECT_TRUE(SearchIndexInUse(bank.DBCn));
        CloseDB(ProgramBank());
    }
    // Gone: the next close stamps the bank, and nothing is said.
    ASSERT_TRUE(QDir(stamp).removeRecursively());
    for (int opening = 0; opening < 2; ++opening) {
        int calls = 0;
        const BankOpenResult r = OpenDB(ProgramBank(), RunStep, [&](int) { ++calls; });
        ASSERT_TRUE(r.opened);
        EXPECT_EQ(calls > 0, opening == 0);
        EXPECT_TRUE(r.notice.isEmpty());
        CloseDB(ProgramBank());
    }
}

TEST_F(SearchIndex, AnOpeningBuildsAMissingOrStaleIndex)
{
    fill(bank);
    const QString columns = [] {
        QStringList out;
        for (const int c : SearchIndexedColumns())
            out << QStringLiteral("c%1").arg(c);
        return out.join(QStringLiteral(", "));
    }();
    const QString dropped = QStringLiteral("drop trigger timu_search_insert; drop trigger timu_search_delete; "
                                           "drop trigger timu_search_update; drop trigger timu_search_replace; "
                                           "drop table timu_search; drop table timu_search_state; ");
    // The index as earlier builds made it: a copy of every text, or its texts' sizes.
    const QString legacy = QStringLiteral("CREATE VIRTUAL TABLE timu_search USING fts5(") + columns
        + QStringLiteral(", tokenize='trigram', detail='column')");
    const QString withSizes = QStringLiteral("CREATE VIRTUAL TABLE timu_search USING fts5(") + columns
        + QStringLiteral(", content='', tokenize='trigram', detail='column'); "
                         "create table timu_search_state (format INTEGER); insert into timu_search_state values (5)");
    const struct {
        const char* what;
        QString elsewhere; // run by the stock shell
    } cases[] = {
        {"none",
         QStringLiteral("drop trigger timu_search_insert; drop trigger timu_search_delete; "
                        "drop trigger timu_search_update; drop trigger timu_search_replace; "
                        "drop table timu_search; drop table timu_search_state")},
        {"a trigger dropped, then a row added",
         QStringLiteral("drop trigger timu_search_insert; insert into timu (库编号, 知识点) values (30, '别处加的')")},
        {"a trigger dropped, then a row deleted and one added under its number",
         QStringLiteral("drop trigger timu_search_delete; delete from timu where 库编号=30; "
                        "insert into timu (库编号, 知识点) values (30, '别处又加')")},
        {"the index of an earlier format",
         dropped + legacy + QStringLiteral("; insert into timu (库编号, 知识点) values (31, '别处旧版')")},
        {"the index with its texts' sizes",
         dropped + withSizes + QStringLiteral("; insert into timu (库编号, 知识点) values (32, '别处有长度')")},
        {"another format", QStringLiteral("update timu_search_state set format=0")},
        {"the state gone", QStringLiteral("drop table timu_search_state")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CloseDB(ProgramBank());
        shell(fresh.path(), c.elsewhere);
        int last = -1;
        ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int percent) { last = percent; }).opened);
        EXPECT_EQ(last, 100); // built, with its progress
        expectIndexAgrees(bank.DBCn);
        EXPECT_EQ(ids(bank, KnowledgePointListed(ProgramBank(), QStringLiteral("别处"))),
                  ids(bank, db::Query(QStringLiteral("contains_text(知识点, ?)"), {QStringLiteral("别处")})));
    }
    // An index another tool's writes kept is made anew all the same: nothing tells it from one
    // that was not kept.
    CloseDB(ProgramBank());
    shell(fresh.path(),
          QStringLiteral("insert into timu (库编号, 知识点) values (40, '别处'); "
                         "update timu set 题目文本='别处' where 库编号=2"));
    int calls = 0;
    ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int) { ++calls; }).opened);
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(SearchIndexInUse(bank.DBCn));
    expectIndexAgrees(bank.DBCn);
}

// The stamp beside the bank says this program closed it last; a bank new to the program (a copy
// elsewhere, its stamp gone, a stamp of another file) has its index made anew at the opening.
TEST_F(SearchIndex, OnlyABankThisProgramClosedLastIsBelievedAtOnce)
{
    fill(bank);
    const QString copy =
        QFileInfo(fresh.path()).absolutePath() + QStringLiteral("/copied/") + QFileInfo(fresh.path()).fileName();
    const QString stamp = QFileInfo(fresh.path()).absolutePath() + QStringLiteral("/.")
        + QFileInfo(fresh.path()).fileName() + QStringLiteral(".search");
    const struct {
        const char* what;
        std::function<QString()> change; // done while the bank is closed; the bank to open
        bool built;
    } cases[] = {
        {"closed by the program", [&] { return fresh.path(); }, false},
        {"its stamp gone",
         [&] {
             QFile::remove(stamp);
             return fresh.path();
         },
         true},
        {"copied elsewhere",
         [&] {
             QDir().mkpath(QFileInfo(copy).absolutePath());
             for (const QString& name : QDir(QFileInfo(fresh.path()).absolutePath()).entryList(QDir::Files))
                 QFile::copy(QFileInfo(fresh.path()).absolutePath() + u'/' + name,
                             QFileInfo(copy).absolutePath() + u'/' + name);
             return copy;
         },
         true},
        {"the copy closed by the program", [&] { return copy; }, false},
        {"another file with this one's stamp",
         [&] {
             QFile::remove(stamp);
             QFile::copy(QFileInfo(copy).absolutePath() + QStringLiteral("/.") + QFileInfo(copy).fileName()
                             + QStringLiteral(".search"),
                         stamp);
             return fresh.path();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CloseDB(ProgramBank());
        ProgramBank().DBPath = c.change();
        int calls = 0;
        ASSERT_TRUE(OpenDB(ProgramBank(), RunStep, [&](int) { ++calls; }).opened);
        EXPECT_EQ(calls > 0, c.built);
        EXPECT_TRUE(SearchIndexInUse(bank.DBCn));
    }
    CloseDB(ProgramBank());
    ProgramBank().DBPath = fresh.path();
    ASSERT_TRUE(OpenDB(ProgramBank()).opened);
}

// Every letter is found in each of its cases (caseKey's rule) by a knowledge-point click through
// the index, also letters the index's tokenizer keeps apart (ᲀ and в, Ა and ა).
TEST_F(SearchIndex, EveryCaseOfALetterIsFoundThroughTheIndex)
{
    QList<QStringList> groups = caseSpellingGroups(QString());
    groups << QStringList{QStringLiteral("в"), QStringLiteral("В"), QStringLiteral("\u1C80")}
           << QStringList{QStringLiteral("\u10D0"), QStringLiteral("\u1C90")};
    qint64 id = 0;
    QList<QStringList> ofGroup;
    for (const QStringList& g : groups) {
        ofGroup << QStringList{};
        for (const QString& s : g) {
            exec(QStringLiteral("insert into timu (库编号, 知识点) values (?, ?)"),
                 {++id, QStringLiteral("前") + s + QStringLiteral("型号")});
            ofGroup.back() << QString::number(id);
        }
    }
    ASSERT_TRUE(SearchIndexInUse(bank.DBCn));
    for (qsizetype g = 0; g < groups.size(); ++g) {
        for (const QString& s : groups[g]) {
            for (const QString& word : {s, s + QStringLiteral("型"), s + QStringLiteral("型号"),
                                        QStringLiteral("前") + s + QStringLiteral("型")}) {
                SCOPED_TRACE(word.toStdString());
                const db::Query listed = KnowledgePointListed(ProgramBank(), word);
                EXPECT_TRUE(listed.sql.contains(kSearchIndex)) << listed.sql.toStdString();
                EXPECT_EQ(ids(bank, listed), ofGroup[g]);
            }
        }
    }
}

} // namespace
} // namespace quor::test
