// Direct assembly (draws, count check, one transaction) and the hand-over's made.
#include "AssemblyBank.h"

#include "assembly/AssemblyDraws.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/OpenBank.h"
#include "platform/db/Jet.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QDate>

#include <set>

using namespace quor;
using test::AssemblyBank;
using test::ProgramBank;
using test::ProgramPaper;

namespace {

// Gives each test the twelve-question bank, a ZDZJPaper holding just a default header, and a fixed
// seed. DirectAssembly reads the format from that header, draws by the form's rows and leaves the
// paper in ZJZJPaper, with the header at index 0 and the questions from 1. The hand-over instead
// replaces ZDZJPaper with empty slots. The expected ids follow from the dozen: 1 to 5 are 选择题, 6
// to 9 填空题, 10 to 12 解答题.
class Draws : public AssemblyBank {
protected:
    void SetUp() override
    {
        AssemblyBank::SetUp();
        addDozen();
        ProgramPaper().ZDZJPaper = {DefaultPaperHeader()};
        // The engine is shared program state, so without a fixed seed the draws would depend on
        // which tests ran before.
        RandomEngine().seed(20240506);
    }
    // 2 选择题 + 3 of 选择题 or 填空题.
    SetupForm twoBig(const QString& name = QStringLiteral("直接卷"))
    {
        // The second row draws from ids 1 to 9, which include the five of the first row, so one
        // question may turn up in both big questions. The paper has 2 + 3 = 5 questions in all.
        return newForm(name, {row("一", "选择题", "每题3分", "选择题", "2"), row("二", "综合", "", "选择题+填空题", "3")});
    }
    QList<qint64> drawn() const
    {
        QList<qint64> ids;
        // Element 0 is the header and holds no question, so the ids start at 1.
        for (size_t k = 1; k < ProgramPaper().ZJZJPaper.size(); ++k)
            ids << ProgramPaper().ZJZJPaper[k].values[0].toLongLong();
        return ids;
    }
};

TEST_F(Draws, MatchingQuestionsAndCounts)
{
    EXPECT_EQ(MatchingQuestions(ProgramBank(), QStringLiteral("填空题")), (QList<qint64>{6, 7, 8, 9}));
    // The order of the types in the text does not matter: 解答题 is named first, yet the ids come
    // back ascending.
    EXPECT_EQ(MatchingQuestions(ProgramBank(), QStringLiteral("解答题+填空题")),
              (QList<qint64>{6, 7, 8, 9, 10, 11, 12}));
    // No type at all means no restriction, so the whole dozen matches.
    EXPECT_EQ(MatchingQuestions(ProgramBank(), QString()).size(), 12);
    // The empty part after the trailing + must not count as "no restriction": the answer is the 5
    // 选择题, not all 12.
    EXPECT_EQ(AvailableCount(ProgramBank(), QStringLiteral("选择题+")), 5);
    // The quote must reach the query as plain text; a type nobody has gives 0 rather than an SQL
    // error.
    EXPECT_EQ(AvailableCount(ProgramBank(), QStringLiteral("没有'这种")), 0);
    EXPECT_EQ(AvailableCount(ProgramBank(), QString()), 12);
}

TEST(DrawPositions, DistinctReproducibleAndUniform)
{
    // Two engines with the same seed stay in step only while they make the same draws, so the
    // comparison comes first, before a is used alone.
    std::mt19937 a(7), b(7);
    const auto first = DrawPositions(10, 10, a);
    EXPECT_EQ(first, DrawPositions(10, 10, b));
    // Ten positions out of ten must be a full permutation; one repeat would shrink the set below
    // 10.
    EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 10u);
    EXPECT_EQ(DrawPositions(1, 1, a), std::vector<int>{0});
    EXPECT_TRUE(DrawPositions(0, 0, a).empty());

    // One of five, 10,000 times: every position within 10% of 2,000.
    std::mt19937 engine(12345);
    // The expected share is 10,000 / 5 = 2,000 with a standard deviation of sqrt(10,000 * 0.2 *
    // 0.8) = 40, so the limits lie five deviations away. The fixed seed keeps the outcome the same
    // on every run.
    int hits[5] = {};
    for (int i = 0; i < 10000; ++i)
        ++hits[DrawPositions(5, 1, engine).at(0)];
    for (int p = 0; p < 5; ++p) {
        EXPECT_GT(hits[p], 1800) << p;
        EXPECT_LT(hits[p], 2200) << p;
    }
}

TEST_F(Draws, DirectAssemblyDrawsDistinctReproducibleQuestions)
{
    QString joined;
    // An empty message means success; a refusal comes back as the text to show.
    ASSERT_EQ(DirectAssembly(ProgramBank(), ProgramPaper(), twoBig(), joined), QString());
    const QList<qint64> once = drawn();
    ASSERT_EQ(once.size(), 5);
    for (int k = 0; k < 2; ++k)
        EXPECT_LE(once[k], 5); // 选择题
    // Questions must differ within one big question only, so the two groups are checked apart and
    // not as one set of five.
    EXPECT_EQ(QSet<qint64>(once.begin(), once.begin() + 2).size(), 2);
    EXPECT_EQ(QSet<qint64>(once.begin() + 2, once.end()).size(), 3);
    for (int k = 2; k < 5; ++k)
        EXPECT_LE(once[k], 9);

    // The same seed draws the same paper.
    exec("delete from 组卷");
    // The first run moved the engine on; seeding again puts it back where SetUp left it.
    RandomEngine().seed(20240506);
    ASSERT_EQ(DirectAssembly(ProgramBank(), ProgramPaper(), twoBig(), joined), QString());
    EXPECT_EQ(drawn(), once);
}

TEST_F(Draws, DirectAssemblyBuildsThePaperInTheRecordedFormat)
{
    // The format is set in the header of ZDZJPaper, from where DirectAssembly must carry it into
    // the new paper and the stored row.
    SJGSFromCode(QStringLiteral("22321"), ProgramPaper().ZDZJPaper[0]);
    QString joined;
    ASSERT_EQ(DirectAssembly(ProgramBank(), ProgramPaper(), twoBig(QStringLiteral("  格式卷 ")), joined), QString());
    EXPECT_EQ(ProgramPaper().CurSJName, QStringLiteral("格式卷"));
    ASSERT_EQ(ProgramPaper().ZJZJPaper.size(), 6u);
    const PaperItem& h = ProgramPaper().ZJZJPaper[0];
    // In the header of the paper in memory bigNo is the number of questions, 2 + 3 = 5, while the
    // stored header row has the number of big questions, 2, in 大题号.
    EXPECT_EQ(h.bigNo, 5);
    EXPECT_EQ(h.name, QStringLiteral("格式卷"));
    EXPECT_EQ(SJGSToCode(h), QStringLiteral("22321"));
    // The form's row says 一, but the recorded format asks for Roman numerals, so the numeral is
    // made anew from the position of the big question.
    EXPECT_EQ(ProgramPaper().ZJZJPaper[1].seqText, QStringLiteral("Ⅰ"));
    EXPECT_EQ(ProgramPaper().ZJZJPaper[1].note, QStringLiteral("每题3分"));
    // Elements 1 and 2 belong to the first big question, so 3 is the first question of the second.
    EXPECT_EQ(ProgramPaper().ZJZJPaper[3].seqText, QStringLiteral("Ⅱ"));
    EXPECT_EQ(ProgramPaper().ZJZJPaper[3].name, QStringLiteral("综合"));
    EXPECT_EQ(ProgramPaper().ZJZJPaper[3].bigNo, 2);
    const qint64 id = ProgramPaper().ZJZJPaper[1].values[0].toLongLong();
    // The text must belong to the id in the same element, which shows that the values were read
    // from that question's own row.
    EXPECT_EQ(ProgramPaper().ZJZJPaper[1].values[7].toString(), QStringLiteral("题目%1").arg(id));
    // Only the header row is stored, with the trimmed name and the recorded format.
    const auto rows = ProgramBank().DBCn.rows(QStringLiteral("select 试卷名, 库编号, 试卷格式, 大题号 from 组卷"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("格式卷"));
    // 库编号 0 marks the header row; questions have ids from 1.
    EXPECT_EQ(rows[0][1].toInt(), 0);
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("22321"));
    EXPECT_EQ(rows[0][3].toInt(), 2);
}

TEST_F(Draws, UseRecordsCountEveryDraw)
{
    // Both big questions take every 解答题: each is drawn twice.
    QString joined;
    // There are just three 解答题 and each row asks for three, so the result does not depend on the
    // random order.
    ASSERT_EQ(DirectAssembly(ProgramBank(), ProgramPaper(),
                             newForm("两次", {row("一", "", "", "解答题", "3"), row("二", "", "", "解答题", "3")}),
                             joined),
              QString());
    const QString today = db::dateTimeText(QDate::currentDate());
    const auto rows = ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 引用次数, 最后引用 from timu where 题型='解答题' order by 库编号"));
    ASSERT_EQ(rows.size(), 3);
    for (const QVariantList& r : rows) {
        const int id = r[0].toInt();
        // Questions 10 and 12 go from 2 to 4, and 11 goes from null to 2. Counting a question once
        // for the whole paper would give 3 and 1.
        EXPECT_EQ(r[1].toInt(), id % 2 ? 2 : 4) << id; // null counts as 0
        EXPECT_EQ(r[2].toString(), today) << id;
    }
    // Question 1 is no 解答题, so its use record must stay untouched.
    EXPECT_TRUE(scalar("select 最后引用 from timu where 库编号=1").isNull());
}

TEST_F(Draws, RefusalsWriteNothing)
{
    exec("insert into 组卷 (试卷名, 库编号) values ('已有', 0)");
    SetupForm noCount = twoBig();
    // Text without a leading number reads as a count of 0, which is refused with the number of the
    // big question at fault.
    noCount.rows[1].count = QStringLiteral("abc");
    const struct {
        const char* what;
        SetupForm form;
        QString message;
    } cases[] = {
        {"stored name", twoBig(QStringLiteral("已有")), MsgNameUnusable},
        {"no big question", newForm("空", {}), MsgNoBigQuestion},
        {"no count", noCount, QStringLiteral("请设置第二大题的  小题数目。")},
        {"shortage", newForm("缺", {row("一", "", "", "选择题", "2"), row("二", "", "", "填空题+判断题", "6.5")}),
         QStringLiteral("第二大题需要 6 题，题库中符合条件的题目只有 4 道，请修改小题数！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The image is taken for each case, so a write is blamed on the case that made it.
        const QString before = bankImage();
        QString joined;
        EXPECT_EQ(DirectAssembly(ProgramBank(), ProgramPaper(), c.form, joined), c.message);
        EXPECT_EQ(bankImage(), before);
        EXPECT_TRUE(ProgramPaper().ZJZJPaper.empty());
        EXPECT_TRUE(ProgramPaper().CurSJName.isEmpty());
    }
}

TEST_F(Draws, AFailureInsideTheWritesLeavesTheBankUnchanged)
{
    // The trigger makes the database fail halfway through the assembly. Asking for all three 解答题
    // makes sure that question 11 is among those updated, whatever the order.
    exec("create trigger fail_use after update of 引用次数 on timu when new.库编号=11 "
         "begin select raise(abort, 'no'); end");
    const QString before = bankImage();
    QString joined;
    EXPECT_ANY_THROW(
        DirectAssembly(ProgramBank(), ProgramPaper(), newForm("失败", {row("一", "", "", "解答题", "3")}), joined));
    // The rollback must also undo the writes that went through before the failure, such as the use
    // record of another question.
    EXPECT_EQ(bankImage(), before);
    EXPECT_TRUE(ProgramPaper().CurSJName.isEmpty());
}

TEST_F(Draws, HandOverSlots)
{
    PaperItem header = DefaultPaperHeader();
    SJGSFromCode(QStringLiteral("21221"), header);
    // The counts 2, 3 and 1.9 give 2 + 3 + 1 = 6 slots, and with the header 7 elements.
    const Paper made = HandOverSlots({row("一", "A", "a", "选择题", "2"), row("二", "B", "", "填空题+解答题", "3"),
                                       row("三", "C", "c", "", "1.9")},
                                      header, QStringLiteral("自动卷"));
    ASSERT_EQ(made.size(), 7u);
    EXPECT_EQ(made[0].bigNo, 6);
    EXPECT_EQ(made[0].name, QStringLiteral("自动卷"));
    EXPECT_EQ(SJGSToCode(made[0]), QStringLiteral("21221"));
    // The big question of each slot, in order; smallNo in contrast runs on through the whole paper
    // and does not restart at 1.
    const int big[] = {1, 1, 2, 2, 2, 3};
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(made[size_t(k)].bigNo, big[k - 1]) << k;
        EXPECT_EQ(made[size_t(k)].smallNo, k) << k;
        // A slot has no question yet: its id stays an invalid value, not 0.
        EXPECT_FALSE(made[size_t(k)].values[0].isValid());
    }
    // Unlike DirectAssembly, the slots keep the numeral typed in the row, though the format code
    // also begins with 2.
    EXPECT_EQ(made[3].seqText, QStringLiteral("二"));
    EXPECT_EQ(made[3].extraText, QStringLiteral("填空题+解答题"));
    EXPECT_EQ(made[6].note, QStringLiteral("c"));
    // 2.7 is cut to 2 and not rounded to 3, so there are 2 slots and the header.
    EXPECT_EQ(HandOverSlots({row("一", "", "", "", "2.7")}, header, {}).size(), 3u);
}

TEST_F(Draws, HandOverWritesTheHeaderAndKeepsTheFormat)
{
    // ZDZJPaper is both source and target here: its header supplies the format, then the whole
    // list is replaced, so the format has to be carried over.
    SJGSFromCode(QStringLiteral("31312"), ProgramPaper().ZDZJPaper[0]);
    QString joined;
    ASSERT_EQ(HandOverToAutomatic(ProgramBank(), ProgramPaper(),
                                  newForm(" 自动 ", {row("一", "A", "", "", "2"), row("二", "B", "", "", "1")}),
                                  joined),
              QString());
    ASSERT_EQ(ProgramPaper().ZDZJPaper.size(), 4u);
    EXPECT_EQ(SJGSToCode(ProgramPaper().ZDZJPaper[0]), QStringLiteral("31312"));
    EXPECT_EQ(ProgramPaper().ZDZJPaper[0].name, QStringLiteral("自动"));
    const auto rows = ProgramBank().DBCn.rows(QStringLiteral("select 试卷名, 试卷格式, 库编号 from 组卷"));
    // The slots hold no questions, so the header is the one row to store.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("自动"));
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("31312"));

    // All three texts give a count of 0. The name 另一 is still free and the first row is in order,
    // so the second row alone causes the refusal.
    for (const char* bad : {"0", "", "题"}) {
        SCOPED_TRACE(bad);
        const QString before = bankImage();
        const Paper paperBefore = ProgramPaper().ZDZJPaper;
        EXPECT_EQ(HandOverToAutomatic(ProgramBank(), ProgramPaper(),
                                      newForm("另一", {row("一", "", "", "", "1"), row("二", "", "", "", bad)}),
                                      joined),
                  QStringLiteral("请设置第二大题的  小题数目。"));
        EXPECT_EQ(bankImage(), before);
        EXPECT_EQ(ProgramPaper().ZDZJPaper.size(), paperBefore.size());
    }
}

} // namespace
