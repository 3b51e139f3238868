// Importing a resource package into the open bank: rows, blocks and records, names settled against
// the bank, repeated packages, hostile values, and failures and kills that must leave the bank as it
// was.
#include "exchange/PackageImport.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/SearchIndex.h"
#include "core/bank/TimuColumns.h"

#include "PackageFixture.h"
#include "support/FreshProgram.h"
#include "support/KilledChild.h"
#include "support/KilledSave.h"
#include "support/ProgramBank.h"

#include "platform/db/Jet.h"
#include "platform/os/FileBytes.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <memory>
#include <tuple>

using namespace quor;
using test::ProgramBank;
using namespace quor::exchange;
using test::docBytes;
using test::PkgItem;
using test::TestPackage;

namespace {

const QString kWid = QStringLiteral("GZWL20261214{6B29FC40-CA47-1067-B31D-00DD010662DA}");

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetProgramFolder();
        ASSERT_TRUE(bank.open());
    }
    void TearDown() override { FileFault = nullptr; }

    QString pkgPath(const QString& name = QStringLiteral("物理资源.udb")) const { return pkgDir.filePath(name); }

    // Imports p (reopened read-only); replace answers the repeated-package question.
    ImportOutcome run(TestPackage& p, PaperClash clash = PaperClash::Rename, bool replace = true,
                      const QString& wid = kWid, int* asked = nullptr)
    {
        p.reopenReadOnly();
        ImportRequest r;
        r.package = &p.db();
        r.packagePath = p.path();
        r.kmid = bank.shape.subjectId;
        r.weiYiBZ = wid;
        r.clash = clash;
        r.confirmReplace = [=] {
            if (asked)
                ++*asked;
            return replace;
        };
        return ImportPackage(ProgramBank(), r);
    }

    qint64 addBankRow(const QString& table, const QString& source)
    {
        ProgramBank().DBCn.execute(QStringLiteral("insert into %1 (试题来源, 题目文本) values (?, '原有')").arg(table), {source});
        return ProgramBank().DBCn.lastInsertId();
    }

    QStringList column(const QString& sql, const QVariantList& v = {})
    {
        QStringList out;
        for (const QVariant& x : ProgramBank().DBCn.column(sql, v))
            out << x.toString();
        return out;
    }

    test::FixtureStoreBank bank;
    QTemporaryDir pkgDir;
};

// A dated name: value, then the date and time in full-width brackets.
bool isDated(const QString& name, const QString& value)
{
    static const QRegularExpression re(QStringLiteral("^(.*)（\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}）$"));
    const auto m = re.match(name);
    return m.hasMatch() && m.captured(1) == value;
}

TEST_F(ImportTest, RowsBlocksAndRecordsOfQuestionsAndPapers)
{
    TestPackage p(pkgPath());
    PkgItem a{.source = QStringLiteral("2024北京卷"), .edition = QStringLiteral("人教版"), .chapter = QStringLiteral("力"),
              .section = QStringLiteral("重力"), .ti = docBytes(300, 1), .da = docBytes(120, 2), .seed = 11};
    PkgItem b = a;
    b.ti = docBytes(90, 3); // short enough to be stored unscrambled
    b.da.clear();
    b.seed = 200;
    PkgItem paper{.source = QStringLiteral("2024北京卷"), .ti = docBytes(500, 4), .da = docBytes(40, 5), .seed = 3};
    const qint64 na = p.add(QStringLiteral("timu"), a);
    const qint64 nb = p.add(QStringLiteral("timu"), b);
    const qint64 np = p.add(QStringLiteral("sjk"), paper);

    const ImportOutcome o = run(p);
    ASSERT_EQ(o.status, ImportStatus::Done) << o.message.toStdString();
    EXPECT_EQ(o.packageName, QStringLiteral("物理资源"));
    EXPECT_EQ(o.questions, 2);
    EXPECT_EQ(o.papers, 1);

    const auto rows = ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 升级包, 升级包序号, 试题来源, 题目文本, 自定义4 from timu order by 升级包序号"));
    ASSERT_EQ(rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rows[i][1].toString(), QStringLiteral("物理资源"));
        EXPECT_EQ(rows[i][2].toLongLong(), i == 0 ? na : nb);
        EXPECT_EQ(rows[i][3].toString(), QStringLiteral("2024北京卷"));
        EXPECT_EQ(rows[i][4].toString(), QStringLiteral("题"));
        EXPECT_TRUE(rows[i][5].isNull()) << "a question's column 28 is not copied";
    }
    // The imported questions sort by their type's key, as every write of a type keeps it.
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu where 题型序 is zh_key('选择题')")).toInt(), 2);
    EXPECT_EQ(test::fetched(StoreKind::Dat, rows[0][0].toLongLong()), test::asFetched(a.ti, a.da));
    EXPECT_EQ(test::fetched(StoreKind::Dat, rows[1][0].toLongLong()), test::asFetched(b.ti, QByteArray()));
    const DocIndexRecord rb = ReadIdxRec(ProgramBank(), StoreKind::Dat, rows[1][0].toLongLong());
    EXPECT_EQ(rb.daLen, 0.0);
    EXPECT_EQ(rb.daPos, 0.0);
    EXPECT_EQ(rb.stamp, 0);
    EXPECT_EQ(rb.seed, 200);

    const auto prow = ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 升级包, 升级包序号, 自定义4 from sjk"));
    ASSERT_EQ(prow.size(), 1);
    EXPECT_EQ(prow[0][2].toLongLong(), np);
    EXPECT_EQ(prow[0][3].toInt(), 42) << "a paper's column 28 is copied";
    EXPECT_EQ(test::fetched(StoreKind::Sjk, prow[0][0].toLongLong()), test::asFetched(paper.ti, paper.da));

    // One 整卷 row for the source, from the first package row of it.
    EXPECT_EQ(ProgramBank().DBCn.rows(QStringLiteral("select 考试类型, 试题来源, 考试时间 from 整卷")),
              (QList<QVariantList>{{QStringLiteral("期中"), QStringLiteral("2024北京卷"), QStringLiteral("2024")}}));
    // The update record holds the completion time, not "正在导入".
    const auto up = ProgramBank().DBCn.rows(QStringLiteral("select sjbbz, sjbmc, sjzt from 升级"));
    ASSERT_EQ(up.size(), 1);
    EXPECT_EQ(up[0][0].toString(), kWid);
    EXPECT_EQ(up[0][1].toString(), QStringLiteral("物理资源"));
    EXPECT_TRUE(db::parseDateTime(up[0][2].toString()).has_value()) << up[0][2].toString().toStdString();
}

TEST_F(ImportTest, ChaptersMappedThroughTheBanksOriginalNames)
{
    const auto map = [](const char* ed, const char* ch, const char* se, const char* oed, const char* och, const char* ose) {
        ProgramBank().DBCn.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节, 原教材, 原章, 原节) values (?,?,?,?,?,?)"),
                     {QString::fromUtf8(ed), QString::fromUtf8(ch), QString::fromUtf8(se), QString::fromUtf8(oed),
                      QString::fromUtf8(och), QString::fromUtf8(ose)});
    };
    map("本库版", "第一章", "第一节", "人教版", "力", "重力");
    map("本库版", "第九章", "第九节", "人教版", "别的章", "重力"); // a second match of the section: not taken
    map("本库版", "第二章", "第三节", "人教版", "运动", "");
    struct Case {
        const char* name;
        const char* chapter;
        const char* section;
        QStringList expected; // 教材版本, 章, 节 after the import
    };
    const Case cases[] = {
        {"by section, the first row; the chapter plays no part", "无关", "重力", {"本库版", "第一章", "第一节"}},
        {"empty section: by chapter, the section kept", "运动", "", {"本库版", "第二章", ""}},
        {"no match: copied", "运动", "摩擦", {"人教版", "运动", "摩擦"}},
    };
    TestPackage p(pkgPath());
    for (const Case& c : cases)
        p.add(QStringLiteral("timu"), {.source = QString::fromUtf8(c.name), .edition = QStringLiteral("人教版"),
                                       .chapter = QString::fromUtf8(c.chapter), .section = QString::fromUtf8(c.section)});
    ASSERT_EQ(run(p).status, ImportStatus::Done);
    for (const Case& c : cases) {
        const auto r = ProgramBank().DBCn.rows(QStringLiteral("select 教材版本, 章, 节 from timu where 试题来源=?"), {QString::fromUtf8(c.name)});
        ASSERT_EQ(r.size(), 1) << c.name;
        EXPECT_EQ((QStringList{r[0][0].toString(), r[0][1].toString(), r[0][2].toString()}), c.expected) << c.name;
    }
}

// How a source's name is settled: free, held by a bank question, by a bank paper, shared by the
// package's questions and paper, empty; with rename and with skip.
TEST_F(ImportTest, SourceNamesRenamedOrSkipped)
{
    enum Held { Free, ByQuestion, ByPaper, ByListOnly };
    struct Case {
        const char* name;
        Held held;
        PaperClash clash;
        bool questions, paper; // the package has questions / a paper of the source
        int questionsIn, papersIn;
        bool dated;       // the imported rows carry the dated name
        int newListRows;  // 整卷 rows added
    };
    const Case cases[] = {
        {"free, rename", Free, PaperClash::Rename, true, true, 1, 1, false, 1},
        {"free, skip: the paper of the questions' source keeps its name", Free, PaperClash::Skip, true, true, 1, 1, false, 1},
        {"question source taken, rename", ByQuestion, PaperClash::Rename, true, true, 1, 1, true, 1},
        {"question source taken, skip: nothing of it, no 整卷 row", ByQuestion, PaperClash::Skip, true, true, 0, 0, false, 0},
        {"a paper's name does not hold a question source", ByPaper, PaperClash::Skip, true, false, 1, 0, false, 1},
        {"paper name taken by a paper, rename", ByPaper, PaperClash::Rename, false, true, 0, 1, true, 0},
        {"paper name taken by a paper, skip", ByPaper, PaperClash::Skip, false, true, 0, 0, false, 0},
        {"paper name taken by a question, skip", ByQuestion, PaperClash::Skip, false, true, 0, 0, false, 0},
        {"整卷 already lists the source: no second row", ByListOnly, PaperClash::Rename, true, false, 1, 0, false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramBank().DBCn.execute(QStringLiteral("delete from timu"));
        ProgramBank().DBCn.execute(QStringLiteral("delete from sjk"));
        ProgramBank().DBCn.execute(QStringLiteral("delete from 整卷"));
        const QString src = QStringLiteral("甲卷");
        if (c.held == ByQuestion)
            addBankRow(QStringLiteral("timu"), src);
        if (c.held == ByPaper)
            addBankRow(QStringLiteral("sjk"), src);
        if (c.held == ByListOnly)
            ProgramBank().DBCn.execute(QStringLiteral("insert into 整卷 (试题来源) values (?)"), {src});
        const int listBefore = ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 整卷")).toInt();

        TestPackage p(pkgPath(QStringLiteral("m%1.udb").arg(++n)));
        if (c.questions) {
            p.add(QStringLiteral("timu"), {.source = src, .ti = docBytes(200, 1)});
            p.add(QStringLiteral("timu"), {.source = src, .ti = docBytes(210, 2)});
            p.add(QStringLiteral("timu"), {.source = QString(), .ti = docBytes(220, 3)}); // always in, no 整卷 row
        }
        if (c.paper)
            p.add(QStringLiteral("sjk"), {.source = src, .ti = docBytes(230, 4)});
        const ImportOutcome o = run(p, c.clash, true, kWid + QString::number(n));
        ASSERT_EQ(o.status, ImportStatus::Done) << o.message.toStdString();

        const QStringList qs = column(QStringLiteral("select 试题来源 from timu where 升级包=? and 试题来源 is not null"), {o.packageName});
        const QStringList ps = column(QStringLiteral("select 试题来源 from sjk where 升级包=?"), {o.packageName});
        EXPECT_EQ(qs.size(), c.questionsIn ? 2 : 0);
        EXPECT_EQ(ps.size(), c.papersIn);
        for (const QString& s : qs + ps)
            EXPECT_TRUE(c.dated ? isDated(s, src) : s == src) << s.toStdString();
        if (c.questions) {
            EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu where 升级包=? and 试题来源 is null"), {o.packageName}).toInt(), 1);
        }
        const QStringList list = column(QStringLiteral("select 试题来源 from 整卷 order by 编号"));
        ASSERT_EQ(list.size(), listBefore + c.newListRows);
        if (c.newListRows) {
            EXPECT_TRUE(c.dated ? isDated(list.last(), src) : list.last() == src) << list.last().toStdString();
        }
        EXPECT_EQ(o.skippedSources.isEmpty(), c.questionsIn + c.papersIn > 0 || (!c.questions && !c.paper));
    }
}

// Imported questions take the numbers the engine gives: after the highest ever used, so a deleted
// question's number is not given again; each row's documents are found by its number, and the
// search index finds the rows (its triggers ran for them).
TEST_F(ImportTest, QuestionsNumberedAfterTheHighestEverUsedAndIndexed)
{
    db::Database& conn = ProgramBank().DBCn;
    const qint64 kept = addBankRow(QStringLiteral("timu"), QStringLiteral("原卷"));
    const qint64 gone = addBankRow(QStringLiteral("timu"), QStringLiteral("原卷"));
    conn.execute(QStringLiteral("delete from timu where 库编号=?"), {gone});

    TestPackage p(pkgPath());
    PkgItem a{.source = QStringLiteral("卷甲"), .ti = docBytes(300, 1), .da = docBytes(60, 2), .seed = 5,
              .text = QStringLiteral("导入甲题弹簧振子")};
    PkgItem b{.source = QStringLiteral("卷甲"), .ti = docBytes(200, 3), .seed = 9, .text = QStringLiteral("导入乙题单摆")};
    p.add(QStringLiteral("timu"), a);
    p.add(QStringLiteral("timu"), b);
    ASSERT_EQ(run(p).status, ImportStatus::Done);

    EXPECT_EQ(column(QStringLiteral("select 库编号 from timu order by 库编号")),
              (QStringList{QString::number(kept), QString::number(gone + 1), QString::number(gone + 2)}));
    EXPECT_EQ(column(QStringLiteral("select 题目文本 from timu where 库编号>? order by 库编号"), {kept}),
              (QStringList{a.text, b.text}));
    EXPECT_EQ(test::fetched(StoreKind::Dat, gone + 1), test::asFetched(a.ti, a.da));
    EXPECT_EQ(test::fetched(StoreKind::Dat, gone + 2), test::asFetched(b.ti, QByteArray()));
    ASSERT_TRUE(SearchIndexInUse(conn));
    for (const auto& [word, id] : {std::pair{QStringLiteral("弹簧振"), gone + 1}, {QStringLiteral("题单摆"), gone + 2}}) {
        const std::optional<db::Query> rows = SearchCandidates(colQuestionText, word);
        ASSERT_TRUE(rows.has_value());
        EXPECT_EQ(column(QStringLiteral("select 库编号 from timu where ") + rows->sql, rows->values),
                  QStringList{QString::number(id)});
    }
    // The next question stored takes the number after them.
    EXPECT_EQ(addBankRow(QStringLiteral("timu"), QString()), gone + 3);
}

TEST_F(ImportTest, GetDBWeiYiNameTriesTheDatedNameToo)
{
    EXPECT_EQ(GetDBWeiYiName(ProgramBank().DBCn, QStringLiteral("升级"), QStringLiteral("sjbmc"), QString()), QString());
    EXPECT_EQ(GetDBWeiYiName(ProgramBank().DBCn, QStringLiteral("升级"), QStringLiteral("sjbmc"), QStringLiteral("包")), QStringLiteral("包"));
    ProgramBank().DBCn.execute(QStringLiteral("insert into 升级 (sjbmc) values ('包')"));
    const QString dated = GetDBWeiYiName(ProgramBank().DBCn, QStringLiteral("升级"), QStringLiteral("sjbmc"), QStringLiteral("包"));
    EXPECT_TRUE(isDated(dated, QStringLiteral("包"))) << dated.toStdString();
    // The dated name taken as well (same second): numbered until free.
    ProgramBank().DBCn.execute(QStringLiteral("insert into 升级 (sjbmc) values (?)"), {dated});
    ProgramBank().DBCn.execute(QStringLiteral("insert into 升级 (sjbmc) values (?)"), {dated + QStringLiteral("（2）")});
    const QString again = GetDBWeiYiName(ProgramBank().DBCn, QStringLiteral("升级"), QStringLiteral("sjbmc"), QStringLiteral("包"));
    if (again.startsWith(dated)) {
        EXPECT_EQ(again, dated + QStringLiteral("（3）"));
    } else {
        EXPECT_TRUE(isDated(again, QStringLiteral("包"))) << "the clock moved on";
    }
    // Names from data are checked against the schema.
    EXPECT_THROW(GetDBWeiYiName(ProgramBank().DBCn, QStringLiteral("升级 where 1=1 --"), QStringLiteral("sjbmc"), QStringLiteral("x")), db::DbError);
    EXPECT_THROW(GetDBWeiYiName(ProgramBank().DBCn, QStringLiteral("升级"), QStringLiteral("sjbmc='x' or 1"), QStringLiteral("x")), db::DbError);
}

TEST_F(ImportTest, RepeatedPackageNoChangesNothingYesGivesTheFirstImportsBank)
{
    addBankRow(QStringLiteral("timu"), QStringLiteral("乙卷")); // makes the package's 乙卷 dated
    TestPackage p(pkgPath());
    p.add(QStringLiteral("timu"), {.source = QStringLiteral("甲卷"), .ti = docBytes(200, 1), .da = docBytes(150, 2)});
    p.add(QStringLiteral("timu"), {.source = QStringLiteral("乙卷"), .ti = docBytes(210, 3)});
    p.add(QStringLiteral("sjk"), {.source = QStringLiteral("丙卷"), .ti = docBytes(300, 4)});
    p.add(QStringLiteral("sjk"), {.source = QStringLiteral("乙卷"), .ti = docBytes(310, 5)});
    int asked = 0;
    ASSERT_EQ(run(p, PaperClash::Rename, true, kWid, &asked).status, ImportStatus::Done);
    EXPECT_EQ(asked, 0);

    // What the user sees of the bank, without the numbers and times that each import gives anew.
    const auto view = [&] {
        QStringList out;
        for (const char* t : {"timu", "sjk"}) {
            const auto rows = ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 试题来源, 升级包, 升级包序号 from %1 order by 升级包序号, 库编号").arg(QLatin1String(t)));
            for (const auto& r : rows) {
                const auto docs = test::fetched(t == QLatin1String("timu") ? StoreKind::Dat : StoreKind::Sjk, r[0].toLongLong());
                out << QStringLiteral("%1|%2|%3|%4|%5").arg(QLatin1String(t), r[1].toString(), r[2].toString(), r[3].toString(),
                                                               QString::number(qHash(docs.first) ^ qHash(docs.second)));
            }
        }
        out << column(QStringLiteral("select 试题来源 from 整卷 order by 编号"));
        out << column(QStringLiteral("select sjbbz || sjbmc from 升级"));
        return out;
    };
    const QStringList first = view();
    const test::BankSnapshot before = test::BankSnapshot::take();

    EXPECT_EQ(run(p, PaperClash::Rename, false, kWid, &asked).status, ImportStatus::Declined);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(test::BankSnapshot::take(), before);

    ASSERT_EQ(run(p, PaperClash::Rename, true, kWid, &asked).status, ImportStatus::Done);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(view(), first);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from timu where 试题来源='乙卷'")).toInt(), 1) << "the bank's own question stays";
}

TEST_F(ImportTest, TwoPackagesOfOneFileNameKeepTheirOwnRows)
{
    QTemporaryDir other;
    TestPackage p1(pkgPath(QStringLiteral("同名.udb")));
    p1.add(QStringLiteral("timu"), {.source = QStringLiteral("一"), .ti = docBytes(200, 1)});
    TestPackage p2(other.filePath(QStringLiteral("同名.udb")));
    p2.add(QStringLiteral("timu"), {.source = QStringLiteral("二"), .ti = docBytes(200, 2)});
    p2.add(QStringLiteral("timu"), {.source = QStringLiteral("二"), .ti = docBytes(200, 3)});
    const QString wid2 = kWid + QStringLiteral("2");

    const ImportOutcome o1 = run(p1);
    const ImportOutcome o2 = run(p2, PaperClash::Rename, true, wid2);
    ASSERT_EQ(o2.status, ImportStatus::Done);
    EXPECT_EQ(o1.packageName, QStringLiteral("同名"));
    EXPECT_TRUE(isDated(o2.packageName, QStringLiteral("同名"))) << o2.packageName.toStdString();

    for (int round = 0; round < 2; ++round) {
        const ImportOutcome r1 = run(p1);
        const ImportOutcome r2 = run(p2, PaperClash::Rename, true, wid2);
        EXPECT_EQ(r1.packageName, o1.packageName) << "the recorded name is kept";
        EXPECT_EQ(r2.packageName, o2.packageName);
        EXPECT_EQ(column(QStringLiteral("select 试题来源 from timu where 升级包=?"), {o1.packageName}), QStringList{QStringLiteral("一")});
        EXPECT_EQ(column(QStringLiteral("select 试题来源 from timu where 升级包=?"), {o2.packageName}),
                  (QStringList{QStringLiteral("二"), QStringLiteral("二")}));
        EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select count(*) from 升级")).toInt(), 2);
    }
}

TEST_F(ImportTest, HostileTextsStayTexts)
{
    addBankRow(QStringLiteral("timu"), QStringLiteral("我的题")); // must survive the re-import's delete
    const QStringList sources{QStringLiteral("O'Brien's 卷"), QStringLiteral("100%_满分"), QStringLiteral("../../etc/passwd"),
                              QStringLiteral("a/b\\c;d")};
    TestPackage p(pkgPath(QStringLiteral("x' or '1'='1.udb")));
    for (const QString& s : sources)
        p.add(QStringLiteral("timu"), {.source = s, .edition = s, .chapter = s, .section = s, .ti = docBytes(150, 1)});
    p.add(QStringLiteral("sjk"), {.source = sources.first(), .ti = docBytes(150, 2)});
    ProgramBank().DBCn.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节, 原教材, 原节) values ('本库', '章', '节', ?, ?)"),
                 {sources[0], sources[0]});
    const QString wid = QStringLiteral("' or '1'='1");

    for (int round = 0; round < 2; ++round) {
        const ImportOutcome o = run(p, PaperClash::Rename, true, wid);
        ASSERT_EQ(o.status, ImportStatus::Done) << o.message.toStdString();
        EXPECT_EQ(o.packageName, QStringLiteral("x' or '1'='1"));
        QStringList got = column(QStringLiteral("select 试题来源 from timu where 升级包=? order by 升级包序号"), {o.packageName});
        EXPECT_EQ(got, sources);
        EXPECT_EQ(column(QStringLiteral("select 节 from timu where 升级包=? order by 升级包序号"), {o.packageName}).first(),
                  QStringLiteral("节"));
        EXPECT_EQ(column(QStringLiteral("select 试题来源 from sjk")), QStringList{sources.first()});
        EXPECT_EQ(column(QStringLiteral("select 试题来源 from timu where 升级包 is null")), QStringList{QStringLiteral("我的题")});
    }
    // No block went anywhere but the bank's own containers.
    EXPECT_EQ(QDir(bank.dir()).entryList({QStringLiteral("*.bin")}, QDir::Files),
              (QStringList{QStringLiteral("dat1.bin"), QStringLiteral("sjk1.bin")}));
}

TEST_F(ImportTest, OtherSubjectChangesNothing)
{
    TestPackage p(pkgPath());
    p.add(QStringLiteral("timu"), {.source = QStringLiteral("甲"), .ti = docBytes(200, 1)});
    p.reopenReadOnly();
    const test::BankSnapshot before = test::BankSnapshot::take();
    ImportRequest r;
    r.package = &p.db();
    r.packagePath = p.path();
    r.kmid = qint16(bank.shape.subjectId + 1);
    r.weiYiBZ = kWid;
    const ImportOutcome o = ImportPackage(ProgramBank(), r);
    EXPECT_EQ(o.status, ImportStatus::OtherSubject);
    EXPECT_EQ(o.message, QStringLiteral("资源包的科目与当前题库的科目不一致，停止导入！\n") + p.path());
    EXPECT_EQ(test::BankSnapshot::take(), before);
}

TEST_F(ImportTest, RollOverPutsBothBlocksOfAnItemIntoTheNewContainer)
{
    TestPackage p(pkgPath());
    const QByteArray ti = docBytes(400, 1), da = docBytes(300, 2);
    p.add(QStringLiteral("timu"), {.source = QStringLiteral("甲"), .ti = docBytes(100, 3)});
    p.add(QStringLiteral("timu"), {.source = QStringLiteral("甲"), .ti = ti, .da = da});
    // The first item's blocks cross the threshold: the second item starts dat2.bin.
    ProgramBank().BinRollOverAt = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size() + 50;
    ASSERT_EQ(run(p).status, ImportStatus::Done);
    EXPECT_EQ(ProgramBank().DatBinNo, 2);
    EXPECT_EQ(ProgramBank().DBCn.scalar(QStringLiteral("select id from tkbz where 编号=3")).toString().trimmed(), QStringLiteral("2"));
    const auto ids = ProgramBank().DBCn.column(QStringLiteral("select 库编号 from timu order by 升级包序号"));
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ReadIdxRec(ProgramBank(), StoreKind::Dat, ids[0].toLongLong()).binNo, 1);
    const DocIndexRecord rec = ReadIdxRec(ProgramBank(), StoreKind::Dat, ids[1].toLongLong());
    EXPECT_EQ(rec.binNo, 2);
    EXPECT_EQ(QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 2)).size(), (rec.daPos - ProgramBank().DatPosShift) + da.size());
    EXPECT_EQ(test::fetched(StoreKind::Dat, ids[1].toLongLong()), test::asFetched(ti, da));
}

// A failure anywhere before the commit leaves rows, 升级, tkbz, containers and index files as they were.
TEST_F(ImportTest, FailureBeforeTheCommitLeavesTheBankAsItWas)
{
    const qint64 own = addBankRow(QStringLiteral("timu"), QStringLiteral("我的题"));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, own, QStringLiteral("ti"), docBytes(500, 9));
    TestPackage p(pkgPath());
    {
        db::Transaction tx(p.db());
        for (int i = 0; i < 520; ++i)
            p.add(QStringLiteral("timu"), {.source = QStringLiteral("卷%1").arg(i / 100), .ti = docBytes(120, char(i)), .da = docBytes(100, 1)});
        p.add(QStringLiteral("sjk"), {.source = QStringLiteral("卷"), .ti = docBytes(120, 5)});
        tx.commit();
    }
    // An earlier import of the package, which the failed repeat must not lose.
    {
        TestPackage small(pkgDir.filePath(QStringLiteral("小.udb")));
        small.add(QStringLiteral("timu"), {.source = QStringLiteral("旧"), .ti = docBytes(130, 6)});
        ASSERT_EQ(run(small).status, ImportStatus::Done);
    }
    const qint64 roll = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size() + 20000;

    struct Case {
        const char* name;
        std::function<void()> arm;
    };
    const Case cases[] = {
        {"a trigger refuses the 500th question, after a roll-over",
         [&] {
             ProgramBank().BinRollOverAt = roll;
             ProgramBank().DBCn.execute(QStringLiteral("create trigger fail500 before insert on timu when (select count(*) from timu where 升级包 is not null) >= 499 "
                                         "begin select raise(abort, '第500题被拒绝'); end"));
         }},
        {"a read-only paper container (the questions are in by then)",
         [&] {
             FileFault = [](FileOp op, const QString& path) {
                 return op == FileOp::Write && path.endsWith(QLatin1String("sjk1.bin")) ? EROFS : 0;
             };
         }},
        {"the data sync fails",
         [&] {
             FileFault = [](FileOp op, const QString& path) {
                 return op == FileOp::Sync && path.endsWith(QLatin1String(".bin")) ? 5 : 0;
             };
         }},
        {"the roll-over's new container is made but its mark cannot be set",
         [&] {
             ProgramBank().BinRollOverAt = roll;
             FileFault = [](FileOp op, const QString&) { return op == FileOp::Marker ? EIO : 0; };
         }},
        {"the question index is full",
         [&] {
             FileFault = [](FileOp op, const QString& path) {
                 return op == FileOp::Write && path.endsWith(QLatin1String("dat.cdx")) ? ENOSPC : 0;
             };
         }},
        {"the paper index is full, after a roll-over",
         [&] {
             ProgramBank().BinRollOverAt = roll;
             FileFault = [](FileOp op, const QString& path) {
                 return op == FileOp::Write && path.endsWith(QLatin1String("sjk.cdx")) ? ENOSPC : 0;
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::BankSnapshot before = test::BankSnapshot::take();
        const QByteArray ownDocs = test::fetched(StoreKind::Dat, own).first;
        c.arm();
        const ImportOutcome o = run(p);
        FileFault = nullptr;
        ProgramBank().BinRollOverAt = DefaultBinRollOverAt;
        ProgramBank().DBCn.execute(QStringLiteral("drop trigger if exists fail500"));
        EXPECT_EQ(o.status, ImportStatus::Failed);
        EXPECT_FALSE(o.message.isEmpty());
        EXPECT_EQ(test::BankSnapshot::take(), before);
        EXPECT_FALSE(QFileInfo::exists(BinPath(ProgramBank(), StoreKind::Dat, 2)));
        EXPECT_EQ(test::fetched(StoreKind::Dat, own).first, ownDocs);
    }
    // The bank still takes the package afterwards.
    const ImportOutcome o = run(p);
    ASSERT_EQ(o.status, ImportStatus::Done) << o.message.toStdString();
    EXPECT_EQ(o.questions, 520);
}

// Blocks that do not match their length fields stop the import before anything is written.
TEST_F(ImportTest, BlocksThatDoNotMatchTheirLengthsAreRefused)
{
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"t2 one byte short", "update timu set t2=substr(t2, 1, length(t2) - 1) where 库编号=2"},
        {"m1 of 3e9", "update timu set m1=3e9 where 库编号=2"},
        {"m0 above 255", "update timu set m0=256 where 库编号=2"},
        {"t3 missing for an m2", "update timu set t3=null where 库编号=2"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPackage p(pkgPath(QStringLiteral("坏%1.udb").arg(++n)));
        p.add(QStringLiteral("timu"), {.source = QStringLiteral("甲"), .ti = docBytes(150, 1)});
        p.add(QStringLiteral("timu"), {.source = QStringLiteral("甲"), .ti = docBytes(150, 2), .da = docBytes(120, 3)});
        p.db().execute(QString::fromUtf8(c.sql));
        const test::BankSnapshot before = test::BankSnapshot::take();
        const ImportOutcome o = run(p);
        EXPECT_EQ(o.status, ImportStatus::Failed);
        EXPECT_TRUE(o.message.startsWith(QStringLiteral("资源包已损坏，不能导入！"))) << o.message.toStdString();
        EXPECT_EQ(test::BankSnapshot::take(), before);
    }
}

TEST_F(ImportTest, MissingFirstContainerStopsBeforeAnything)
{
    TestPackage p(pkgPath());
    p.add(QStringLiteral("timu"), {.source = QStringLiteral("甲"), .ti = docBytes(150, 1)});
    QFile::remove(BinPath(ProgramBank(), StoreKind::Dat, 1));
    const test::BankSnapshot before = test::BankSnapshot::take();
    const ImportOutcome o = run(p);
    EXPECT_EQ(o.status, ImportStatus::MissingContainer);
    EXPECT_EQ(o.message, QStringLiteral("dat1.bin文件丢失！") + BinPath(ProgramBank(), StoreKind::Dat, 1));
    EXPECT_EQ(test::BankSnapshot::take(), before);
}

TEST_F(ImportTest, ProgressCountsEveryRow)
{
    TestPackage p(pkgPath());
    for (int i = 0; i < 3; ++i)
        p.add(QStringLiteral("timu"), {.source = QStringLiteral("甲"), .ti = docBytes(150, char(i))});
    p.add(QStringLiteral("sjk"), {.source = QStringLiteral("乙"), .ti = docBytes(150, 9)});
    p.reopenReadOnly();
    QList<QPair<int, int>> seen;
    ImportRequest r;
    r.package = &p.db();
    r.packagePath = p.path();
    r.kmid = bank.shape.subjectId;
    r.weiYiBZ = kWid;
    r.progress = [&](int done, int total) { seen.append({done, total}); };
    ASSERT_EQ(ImportPackage(ProgramBank(), r).status, ImportStatus::Done);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), qMakePair(0, 4));
    EXPECT_EQ(seen.last(), qMakePair(4, 4));
}

// A package import killed at any moment, a repeated import too: when the bank opens again it holds
// the whole import (rows and documents) or none of it, the earlier import with its documents.

// Documents of a package's items by their number in the package.
using Docs = QMap<qint64, QPair<QByteArray, QByteArray>>;

struct Imported {
    Docs questions, papers;
};

// The bank's rows of the package, read by their number in the package, with the documents they fetch.
Imported importedRows(const QString& packageName)
{
    Imported out;
    for (const auto& [table, kind, docs] : {std::tuple{QStringLiteral("timu"), StoreKind::Dat, &out.questions},
                                            std::tuple{QStringLiteral("sjk"), StoreKind::Sjk, &out.papers}}) {
        const auto rows = ProgramBank().DBCn.rows(
            QStringLiteral("select 升级包序号, 库编号 from %1 where 升级包=? order by 升级包序号").arg(table),
            {packageName});
        for (const QVariantList& r : rows)
            docs->insert(r[0].toLongLong(), test::fetched(kind, r[1].toLongLong()));
    }
    return out;
}

// Adds items to the package and returns what a fetch gives of each.
Docs addItems(TestPackage& p, const QString& table, const QList<PkgItem>& items)
{
    Docs out;
    for (const PkgItem& it : items)
        out.insert(p.add(table, it), test::asFetched(it.ti, it.da));
    return out;
}

void copyFiles(const QString& from, const QString& to)
{
    for (const QString& n : QDir(to).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(to + u'/' + n);
    for (const QString& n : QDir(from).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(from + u'/' + n, to + u'/' + n)) << n.toStdString();
}

class KilledImport : public ImportTest {
protected:
    // Imports the package at path in a child that kills itself at its n-th event (a file write,
    // creation or sync, a tkbz mark, a progress report); true when the child was killed, false when
    // the import ended first.
    bool importKilledAt(const QString& path, int n, qint64 rollOverAt)
    {
        const auto events = std::make_shared<int>(0);
        const auto event = [events, n] {
            if ((*events)++ == n)
                raise(SIGKILL);
        };
        const pid_t child = test::ForkCommand(
            [&] {
                if (!test::openInChild(bank))
                    return false;
                ProgramBank().BinRollOverAt = rollOverAt;
                FileFault = [event](FileOp, const QString&) {
                    event();
                    return 0;
                };
                return true;
            },
            [&] {
                db::Database pkg;
                pkg.openReadOnly(path);
                ImportRequest r;
                r.package = &pkg;
                r.packagePath = path;
                r.kmid = bank.shape.subjectId;
                r.weiYiBZ = kWid;
                r.progress = [event](int, int) { event(); };
                const ImportOutcome o = ImportPackage(ProgramBank(), r);
                if (o.status != ImportStatus::Done)
                    throw Error(o.message);
            });
        EXPECT_GT(child, 0);
        const int status = test::WaitStatus(child);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "event " << n << ": status " << status;
        return WIFSIGNALED(status);
    }

    QTemporaryDir saved;
};

TEST_F(KilledImport, KeepsTheWholeImportOrTheEarlierOne)
{
    const qint64 own = bank.addRow(QStringLiteral("timu"));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, own, QStringLiteral("ti"), docBytes(400, 9));
    const auto ownDocs = test::fetched(StoreKind::Dat, own);

    // The earlier import of the package, in place before every kill.
    TestPackage earlier(pkgPath(QStringLiteral("资源.udb")));
    Imported before;
    before.questions = addItems(earlier, QStringLiteral("timu"),
                                {{.source = QStringLiteral("旧卷"), .ti = docBytes(300, 1), .da = docBytes(200, 2)},
                                 {.source = QStringLiteral("旧卷"), .ti = docBytes(250, 3)}});
    before.papers =
        addItems(earlier, QStringLiteral("sjk"), {{.source = QStringLiteral("旧卷"), .ti = docBytes(350, 4)}});
    const ImportOutcome o = run(earlier);
    ASSERT_EQ(o.status, ImportStatus::Done) << o.message.toStdString();
    ASSERT_EQ(importedRows(o.packageName).questions, before.questions);
    earlier.db().close();

    // The package again, in a later version: more items, other documents, a roll-over among them.
    QTemporaryDir later;
    TestPackage again(later.filePath(QStringLiteral("资源.udb")));
    Imported after;
    after.questions =
        addItems(again, QStringLiteral("timu"),
                 {{.source = QStringLiteral("新卷"), .ti = docBytes(320, 11), .da = docBytes(210, 12), .seed = 40},
                  {.source = QStringLiteral("新卷"), .ti = docBytes(90, 13)},
                  {.source = QStringLiteral("新卷")},
                  {.source = QStringLiteral("另卷"), .ti = docBytes(500, 14), .da = docBytes(130, 15)},
                  {.ti = docBytes(260, 16), .da = docBytes(140, 17)}});
    after.papers = addItems(again, QStringLiteral("sjk"),
                            {{.source = QStringLiteral("新卷"), .ti = docBytes(600, 18), .da = docBytes(100, 19)},
                             {.source = QStringLiteral("第三卷"), .ti = docBytes(450, 20)}});
    again.db().close();
    const qint64 rollOverAt = QFileInfo(BinPath(ProgramBank(), StoreKind::Dat, 1)).size() + 900;

    CloseDB(ProgramBank());
    copyFiles(bank.dir(), saved.path());
    int kills = 0;
    bool finished = false;
    // Every event of the import in turn, up to the report of the total right after the commit.
    for (int n = 0; n < 400 && !finished; ++n) {
        SCOPED_TRACE(n);
        copyFiles(saved.path(), bank.dir());
        finished = !importKilledAt(again.path(), n, rollOverAt);
        kills += !finished;
        // Opened as the program opens it: a note of records left after the commit is settled.
        ASSERT_TRUE(bank.open());

        const Imported now = importedRows(o.packageName);
        const bool replaced = now.questions == after.questions && now.papers == after.papers;
        EXPECT_TRUE(replaced || (now.questions == before.questions && now.papers == before.papers))
            << now.questions.size() << " questions, " << now.papers.size() << " papers";
        EXPECT_TRUE(!finished || replaced);
        EXPECT_EQ(test::fetched(StoreKind::Dat, own), ownDocs);
        const QString state =
            ProgramBank().DBCn.scalar(QStringLiteral("select sjzt from 升级 where sjbbz=?"), {kWid}).toString();
        EXPECT_TRUE(db::parseDateTime(state).has_value()) << state.toStdString();
        // A row that another tool adds now finds no document of an import that did not happen, at
        // the next number or at a number the killed import had reserved.
        for (const auto& [table, kind] :
             {std::pair{QStringLiteral("timu"), StoreKind::Dat}, std::pair{QStringLiteral("sjk"), StoreKind::Sjk}}) {
            const qint64 top =
                ProgramBank().DBCn.scalar(QStringLiteral("select max(库编号) from %1").arg(table)).toLongLong();
            ProgramBank().DBCn.execute(QStringLiteral("insert into %1 (题目文本) values ('外来')").arg(table));
            const qint64 next = ProgramBank().DBCn.lastInsertId();
            EXPECT_EQ(test::fetched(kind, next), test::asFetched({}, {})) << table.toStdString();
            if (replaced)
                continue;
            for (qint64 id = top + 1; id <= top + 8; ++id) {
                if (id == next)
                    continue;
                ProgramBank().DBCn.execute(
                    QStringLiteral("insert into %1 (库编号, 题目文本) values (?, '外来')").arg(table), {id});
                EXPECT_EQ(test::fetched(kind, id), test::asFetched({}, {})) << table.toStdString() << " " << id;
            }
        }
        CloseDB(ProgramBank());
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(kills, 20);
}

// An index file that fails once the rows are committed loses nothing: the import is whole, its rows
// fetch their documents meanwhile, and the next opening writes the records.
TEST_F(ImportTest, AnIndexFailingAfterTheCommitLeavesTheImportWhole)
{
    TestPackage p(pkgPath());
    p.add(QStringLiteral("timu"), {.source = QStringLiteral("卷"), .ti = docBytes(120, 3), .da = docBytes(100, 4)});
    p.add(QStringLiteral("sjk"), {.source = QStringLiteral("卷"), .ti = docBytes(130, 5)});
    FileFault = [](FileOp op, const QString& path) {
        return op == FileOp::Sync && path.endsWith(QLatin1String("sjk.cdx")) ? EIO : 0;
    };
    const ImportOutcome o = run(p);
    ASSERT_EQ(o.status, ImportStatus::Done) << o.message.toStdString();
    const Docs questions{{1, test::asFetched(docBytes(120, 3), docBytes(100, 4))}};
    const Docs papers{{1, test::asFetched(docBytes(130, 5), {})}};
    EXPECT_EQ(importedRows(o.packageName).questions, questions);
    EXPECT_EQ(importedRows(o.packageName).papers, papers);
    FileFault = nullptr;
    CloseDB(ProgramBank());
    ASSERT_TRUE(bank.open());
    EXPECT_TRUE(ProgramBank().storeBatch.settling.isEmpty());
    EXPECT_EQ(importedRows(o.packageName).questions, questions);
    EXPECT_EQ(importedRows(o.packageName).papers, papers);
}

} // namespace
