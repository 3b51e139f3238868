// The reorder document in the office: built from a paper loaded into the grid, read back by a
// monitor pass, its marker lines rewritten in place.
#include "core/bank/OpenBank.h"
#include "core/bank/MDLWord.h"
#include "core/bank/ProgramState.h"
#include "papers/OrderDoc.h"
#include "papers/PaperLoad.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "support/FixtureStore.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"
#include "support/StoreDoc.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;
using namespace quor::papers;
using office::WordDoc;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

const QString kPaper = QStringLiteral("期中卷");
const QString kXZ = QStringLiteral("选择题");
const QString kTK = QStringLiteral("填空题");

QString paras(const QStringList& list)
{
    QString s;
    for (const QString& p : list)
        s += p + QLatin1Char('\r');
    return s;
}

// An RTF question: a paragraph, a 1 x 2 table (cells 表1, 表2), a paragraph.
QByteArray tableQuestion()
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Noto Serif CJK SC;}}\n"
           "\\u19993?\\u39064?\\par\n"
           "\\trowd\\cellx2000\\cellx4000\\intbl \\u34920?1\\cell\\intbl \\u34920?2\\cell\\row\n"
           "\\pard \\u23614?\\par\n}\n";
}

class OrderDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitProgramPaths();
        ASSERT_TRUE(bank.open());
        ProgramPaper().SJZXPaper.clear();
        grid.setCols(kPaperGridCols);
        grid.setRows(1);
        jia = add(kXZ, QStringLiteral("甲题干"), QStringLiteral("甲答案"), {});
        yi = add(kXZ, QStringLiteral("乙题干\r乙选项"), {}, QStringLiteral("乙答案文本"));
        bing = add(kTK, QStringLiteral("丙题干"), QStringLiteral("丙答案"), {});
    }
    void TearDown() override
    {
        doc.close();
        ProgramPaper().SJZXPaper.clear();
    }

    qint64 add(const QString& type, const QString& ti, const QString& da, const QString& daText)
    {
        const qint64 id = bank.addRow(QStringLiteral("timu"), daText);
        ProgramBank().DBCn.execute(QStringLiteral("update timu set 题型=? where 库编号=?"), {type, id});
        test::storeDoc(id, QStringLiteral("ti"), ti);
        if (!da.isEmpty())
            test::storeDoc(id, QStringLiteral("da"), da);
        return id;
    }
    static void paperRow(qint64 id, int big, int small)
    {
        ProgramBank().DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号, 题型) values (?, ?, ?, ?, '填空题')"),
                     {kPaper, id, big, small});
    }
    // The paper of these questions (库编号, 大题号, 小题号), loaded into the grid.
    void loadPaper(std::initializer_list<std::array<qint64, 3>> questions,
                   const QString& format = QStringLiteral("12112"))
    {
        ProgramBank().DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号, 试卷格式, 大题号) values (?, 0, ?, 2)"),
                     {kPaper, format});
        for (const auto& q : questions)
            paperRow(q[0], int(q[1]), int(q[2]));
        ui::ScriptedMessageBoxes none;
        ASSERT_TRUE(ShowShiJuan(ProgramBank(), ProgramPaper(), grid, kPaper));
    }
    // 甲 and 乙 in big question 1, 丙 and a question gone from timu (99) in big question 2.
    void standardPaper(const QString& format = QStringLiteral("12112"))
    {
        loadPaper({{jia, 1, 1}, {yi, 1, 2}, {bing, 2, 1}, {99, 2, 2}}, format);
    }
    QStringList build()
    {
        rows = OrderRowsFromGrid(ProgramBank(), grid, kPaper);
        if (doc.isNull())
            doc = WordDoc::createHidden();
        return BuildOrderDoc(doc, rows, rec, QuietFetcher(ProgramBank()));
    }
    // The document the standard paper gives.
    QString standardText() const
    {
        return paras({"", BigMarker(1), WordPaiXuInfo(1, kXZ, jia), "甲题干", "答案：甲答案", WordPaiXuInfo(2, kXZ, yi),
                      "乙题干", "乙选项", "答案：乙答案文本", BigMarker(2), WordPaiXuInfo(3, kTK, bing), "丙题干",
                      "答案：丙答案", WordPaiXuInfo(4, kTK, 99), kDeletedNote});
    }

    test::FixtureStoreBank bank;
    ui::FlexGrid grid;
    WordDoc doc;
    DocFetch rec;
    std::vector<OrderRow> rows;
    qint64 jia = 0, yi = 0, bing = 0;
};

TEST_F(OrderDocTest, BuildsMarkersInformationLinesQuestionsAndAnswers)
{
    standardPaper();
    EXPECT_EQ(build(), QStringList());
    EXPECT_EQ(doc.text(), standardText());

    // A reused document is emptied first; the same question twice in a row is written twice.
    EXPECT_EQ(build(), QStringList());
    EXPECT_EQ(doc.text(), standardText());

    // The first pass over a document just built finds the paper in order and rewrites nothing.
    const OrderPass pass = PassOverDoc(doc, rows);
    EXPECT_TRUE(pass.complete());
    EXPECT_TRUE(pass.rewrites.empty());
    EXPECT_EQ(pass.entries, (std::vector<OrderEntry>{{1, jia, kXZ}, {1, yi, kXZ}, {2, bing, kTK}, {2, 99, kTK}}));
}

TEST_F(OrderDocTest, AStyleThreePaperKeepsItsBigQuestions)
{
    standardPaper(QStringLiteral("32112"));
    ASSERT_EQ(grid.textMatrix(1, 1), QString());
    EXPECT_EQ(build(), QStringList());
    EXPECT_EQ(doc.text(), standardText());
}

// A question stored above the first big question stands above every marker and reads back as 0.
TEST_F(OrderDocTest, AQuestionAboveTheFirstBigQuestionStaysThere)
{
    loadPaper({{jia, 0, 1}, {yi, 1, 2}, {bing, 2, 3}});
    EXPECT_EQ(build(), QStringList());
    EXPECT_EQ(doc.text(), paras({"", WordPaiXuInfo(1, kXZ, jia), "甲题干", "答案：甲答案", BigMarker(1),
                                 WordPaiXuInfo(2, kXZ, yi), "乙题干", "乙选项", "答案：乙答案文本", BigMarker(2),
                                 WordPaiXuInfo(3, kTK, bing), "丙题干", "答案：丙答案"}));
    const OrderPass pass = PassOverDoc(doc, rows);
    EXPECT_TRUE(pass.rewrites.empty());
    EXPECT_EQ(pass.entries, (std::vector<OrderEntry>{{0, jia, kXZ}, {1, yi, kXZ}, {2, bing, kTK}}));
}

TEST_F(OrderDocTest, AFailedFetchSpoilsOnlyItsOwnBlock)
{
    standardPaper();
    rows = OrderRowsFromGrid(ProgramBank(), grid, kPaper);
    doc = WordDoc::createHidden();
    const DocFetcher failYi = [&](DocFetch& r, qint64 id, const QString& folder) {
        if (id == yi) {
            r.msg = QStringLiteral("文件数据出错，打开文件失败！");
            return false;
        }
        return FetchDocQuietly(ProgramBank(), r, id, folder);
    };
    QList<int> steps;
    const QStringList failures = BuildOrderDoc(doc, rows, rec, failYi, [&](int i) { steps << i; });
    EXPECT_EQ(failures, QStringList({QStringLiteral("第2题（库编号%1）：文件数据出错，打开文件失败！").arg(yi)}));
    EXPECT_EQ(steps, QList<int>({1, 2, 3, 4}));
    QString expected = standardText();
    expected.replace(QStringLiteral("乙题干\r乙选项\r答案：乙答案文本\r"), QStringLiteral("文件数据出错，打开文件失败！\r"));
    EXPECT_EQ(doc.text(), expected);
}

TEST_F(OrderDocTest, APassRewritesTheMarkerParagraphsBehindATable)
{
    const qint64 table = bank.addRow(QStringLiteral("timu"));
    ProgramBank().DBCn.execute(QStringLiteral("update timu set 题型=? where 库编号=?"), {kTK, table});
    StoreDocBytes(ProgramBank(), StoreKind::Dat, table, QStringLiteral("ti"), tableQuestion());
    loadPaper({{table, 1, 1}, {jia, 2, 1}, {bing, 2, 2}});
    EXPECT_EQ(build(), QStringList());
    const QString built = doc.text();
    ASSERT_TRUE(built.contains(QStringLiteral("表1\r\x07表2\r\x07\r\x07")));

    // The user edits the second marker (the tag twice in it) and swaps the numbers of the two last
    // information lines.
    const QStringList lines = OrderLines(built);
    const int marker2 = int(lines.indexOf(BigMarker(2))) + 1;
    const int info2 = int(lines.indexOf(WordPaiXuInfo(2, kXZ, jia))) + 1;
    const int info3 = int(lines.indexOf(WordPaiXuInfo(3, kTK, bing))) + 1;
    ASSERT_GT(marker2, 0);
    doc.replaceParagraphTexts({{marker2, QStringLiteral("[题目标志：第二大题][题目标志：第二大题]")},
                               {info2, WordPaiXuInfo(7, kXZ, jia)},
                               {info3, WordPaiXuInfo(2, kTK, bing)}});
    EXPECT_NE(doc.text(), built);

    const OrderPass pass = PassOverDoc(doc, rows);
    EXPECT_TRUE(pass.complete());
    EXPECT_EQ(pass.rewrites.size(), 3u);
    EXPECT_EQ(doc.text(), built);
    EXPECT_TRUE(PassOverDoc(doc, rows).rewrites.empty());

    // A paragraph that is no marker any more is left alone.
    EXPECT_EQ(doc.replaceParagraphTexts({{marker2, QStringLiteral("x")}}, QStringLiteral("[题目标志：题号")), 0);
    EXPECT_EQ(doc.text(), built);
}

} // namespace
