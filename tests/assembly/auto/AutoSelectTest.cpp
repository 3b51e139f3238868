// The selection run: one question per slot in 库编号 order, the stop at a slot without a question,
// and the uses and paper rows written together or not at all.
#include "AutoBank.h"

#include "assembly/AutoSelect.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/OpenBank.h"
#include "platform/db/Jet.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

using namespace quor;
using namespace quor::test;

namespace {

class AutoSelect : public AutoBank {
protected:
    // A paper of n slots in two big questions (the first half in 一, the rest in 二).
    static Paper paper(int n, const QString& name = QStringLiteral("自动卷"))
    {
        // Entry 0 is the paper's header, with the name and, in bigNo, the number of slots. Slots
        // start at 1, hence the extra element.
        Paper p(size_t(n) + 1);
        p[0].name = name;
        p[0].bigNo = qint16(n);
        for (int i = 1; i <= n; ++i) {
            // Rounding up gives an odd slot to the first big question: it gets slots 1 and 2 out
            // of 3, and also 1 and 2 out of 4.
            const bool first = i <= (n + 1) / 2;
            p[size_t(i)].bigNo = first ? 1 : 2;
            p[size_t(i)].smallNo = qint16(i);
            p[size_t(i)].name = first ? QStringLiteral("选择题") : QStringLiteral("解答题");
            p[size_t(i)].note = first ? QStringLiteral("每题3分") : QStringLiteral("每题10分");
        }
        // The stored header row has 库编号 0, which sets it apart from question rows; a run must
        // leave it in place.
        exec(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号) values (?, 0, 1)"), {name});
        return p;
    }
    static QList<qint64> chosen(const Paper& p, int upTo)
    {
        QList<qint64> out;
        // values[0] is the question's 库编号, so upTo must not go past the slots the run has filled.
        for (int i = 1; i <= upTo; ++i)
            out << p[size_t(i)].values[0].toLongLong();
        return out;
    }
    static QList<QVariantList> paperRows(const QString& name)
    {
        return ProgramBank().DBCn.rows(QStringLiteral("select 大题号, 小题号, 大题名称, 大题说明, 库编号, 题型, 知识点 from 组卷 "
                                        "where 试卷名=? and 库编号>0 order by 小题号"),
                         {name});
    }
    static const SlotCells single() { return {QStringLiteral("单选题"), {}, {}, {}, {}}; }
};

TEST_F(AutoSelect, SlotsTakeTheFirstUnchosenQuestionsAndTheRunIsStored)
{
    Paper p = paper(4);
    const std::vector<SlotCells> cells{single(), single(), {QStringLiteral("解答题"), {}, {}, {}, {}}, single()};
    // Read before the run, so that no recorded last use may sort before it.
    const QString before = db::nowText();
    // Each slot takes the lowest id that fits and is not yet taken: slot 2 gets 17 because 1 is
    // gone, slot 3 gets 14 as the first 解答题, and slot 4 goes on with 24.
    const SelectionOutcome out = SelectQuestions(ProgramBank(), p, cells, {UsageNeverUsed, {}}, kToday);
    EXPECT_TRUE(out.stored);
    // 0 means that no slot came up short; slots count from 1.
    EXPECT_EQ(out.shortSlot, 0);
    EXPECT_EQ(out.filled, 4);
    EXPECT_EQ(ItemCount, 4);
    // Never-used 单选题 are 1, 17, 24, 27; never-used 解答题 14, 16, 21.
    EXPECT_EQ(chosen(p, 4), (QList<qint64>{1, 17, 14, 24}));
    // values[7] is the question's text and values[6] its type.
    EXPECT_EQ(p[2].values[7].toString(), QStringLiteral("第17题"));
    EXPECT_EQ(p[3].values[6].toString(), QStringLiteral("解答题"));

    // Uses recorded: the count from empty to 1, the date now.
    for (qint64 id : chosen(p, 4)) {
        EXPECT_EQ(scalar(QStringLiteral("select 引用次数 from timu where 库编号=?"), {id}).toInt(), 1);
        EXPECT_GE(scalar(QStringLiteral("select 最后引用 from timu where 库编号=?"), {id}).toString(), before);
    }
    // Heading and note come from the paper's slot, type and points from the question, so slot 4
    // keeps the 解答题 heading although its question is a 单选题.
    EXPECT_EQ(paperRows(QStringLiteral("自动卷")),
              (QList<QVariantList>{{1, 1, "选择题", "每题3分", 1, "单选题", "方程"},
                                   {1, 2, "选择题", "每题3分", 17, "单选题", "ABC"},
                                   {2, 3, "解答题", "每题10分", 14, "解答题", "方程"},
                                   {2, 4, "解答题", "每题10分", 24, "单选题", "方程的应用"}}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from 组卷 where 试卷名='自动卷' and 库编号=0")), 1);

    EXPECT_FALSE(ProgramBank().DBCn.inTransaction());
}

TEST_F(AutoSelect, ASlotWithoutAQuestionStopsTheRunAndWritesNothing)
{
    Paper p = paper(3);
    const std::vector<SlotCells> cells(3, single());
    // Never-used 单选题 are 1, 17, 24 and 27: a fourth slot of them would be short; make it the second.
    exec(QStringLiteral("update timu set 最后引用='2026-01-01 00:00:00' where 库编号 in (17, 24)"));
    const QString image = bankImage();
    // With 17 and 24 used, 1 and 27 remain for three slots, so the third finds nothing.
    const SelectionOutcome out = SelectQuestions(ProgramBank(), p, cells, {UsageNeverUsed, {}}, kToday);
    EXPECT_FALSE(out.stored);
    EXPECT_EQ(out.filled, 2);
    EXPECT_EQ(out.shortSlot, 3);
    // The picks made before the stop stay in the paper in memory, though the bank receives none of
    // them.
    EXPECT_EQ(chosen(p, 2), (QList<qint64>{1, 27}));
    // The warning quotes the slot's condition without the ids already chosen, so running that
    // statement would still return 1 and 27.
    EXPECT_EQ(out.warningText(), QStringLiteral("没有符合当前条件的题目，请修改条件！\n\n"
                                                "select * from timu where (题型='单选题') and 最后引用 is null"));
    EXPECT_EQ(bankImage(), image);

    // One slot's conditions that nothing meets: the first slot stops.
    Paper q = paper(1, QStringLiteral("另一卷"));
    // A new image is needed because paper() has just added a header row.
    const QString image2 = bankImage();
    const SelectionOutcome none =
        SelectQuestions(ProgramBank(), q, {{QStringLiteral("作文"), {}, {}, {}, {}}}, {UsageAll, {}}, kToday);
    EXPECT_EQ(none.shortSlot, 1);
    EXPECT_EQ(none.filled, 0);
    EXPECT_EQ(bankImage(), image2);
}

TEST_F(AutoSelect, AllQuestionsGivesTheSameQuestionsAgainAndCountsUses)
{
    Paper p = paper(4);
    const std::vector<SlotCells> cells{single(), single(), {QStringLiteral("解答题"), {}, {}, {}, {}}, single()};
    ASSERT_TRUE(SelectQuestions(ProgramBank(), p, cells, {UsageAll, {}}, kToday).stored);
    EXPECT_EQ(chosen(p, 4), (QList<qint64>{1, 2, 8, 3}));
    // Each run starts with no question chosen, and under UsageAll the uses just recorded do not
    // matter, so the same four come back.
    ASSERT_TRUE(SelectQuestions(ProgramBank(), p, cells, {UsageAll, {}}, kToday).stored);
    EXPECT_EQ(chosen(p, 4), (QList<qint64>{1, 2, 8, 3}));
    // From empty: 1 then 2; from 3: 4 then 5.
    EXPECT_EQ(ProgramBank().DBCn.column(QStringLiteral("select 引用次数 from timu where 库编号 in (1, 2, 3, 8) order by 库编号")),
              (QVariantList{2, 5, 5, 5}));
    EXPECT_EQ(paperRows(QStringLiteral("自动卷")).size(), 4); // replaced, not added
}

TEST_F(AutoSelect, AFailureInsideTheWritesLeavesTheBankAsItWas)
{
    Paper p = paper(4);
    // Empty cells admit every question, so the four slots take 1 to 4 and the trigger below
    // refuses the row of the last slot.
    const std::vector<SlotCells> cells(4, SlotCells{});
    // This is an older row of the same paper. A run replaces such rows, so undoing the run has to
    // bring it back as well.
    exec(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号) values ('自动卷', 30, 1, 1)"));
    // The uses go first; the last paper row is refused.
    exec(QStringLiteral("create trigger refuse before insert on 组卷 when new.库编号=4 "
                        "begin select raise(abort, 'refused'); end"));
    const QString image = bankImage();
    EXPECT_THROW(SelectQuestions(ProgramBank(), p, cells, {UsageAll, {}}, kToday), std::exception);
    EXPECT_EQ(bankImage(), image);
    EXPECT_FALSE(ProgramBank().DBCn.inTransaction());
}

TEST_F(AutoSelect, APaperWithoutSlotsOnlyClearsItsQuestionRows)
{
    Paper p = paper(0);
    exec(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号) values ('自动卷', 30, 1, 1)"));
    const SelectionOutcome out = SelectQuestions(ProgramBank(), p, {}, {UsageNeverUsed, {}}, kToday);
    EXPECT_TRUE(out.stored);
    EXPECT_EQ(out.filled, 0);
    EXPECT_EQ(ItemCount, 0);
    EXPECT_TRUE(paperRows(QStringLiteral("自动卷")).isEmpty());
    // Of the paper's two rows, the one for question 30 is gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from 组卷 where 试卷名='自动卷'")), 1); // the header stays
    // The 14 never-used questions still have no count, so no use was recorded.
    EXPECT_EQ(count(QStringLiteral("select count(*) from timu where 引用次数 is null")), 14);
}

TEST_F(AutoSelect, ANullQuestionTextIsAnEmptyText)
{
    exec(QStringLiteral("update timu set 题目文本=null where 库编号=1"));
    Paper p = paper(1);
    const SelectionOutcome out = SelectQuestions(ProgramBank(), p, {single()}, {UsageAll, {}}, kToday);
    EXPECT_TRUE(out.stored);
    EXPECT_EQ(p[1].values[0].toLongLong(), 1);
    // The null is kept as it is in the values and turns into an empty text when read with
    // toString().
    EXPECT_TRUE(p[1].values[7].isNull());
    EXPECT_EQ(p[1].values[7].toString(), QString());
}

TEST_F(AutoSelect, FewerCellsThanSlotsIsRefusedBeforeAnyWrite)
{
    Paper p = paper(3);
    const QString image = bankImage();
    // Cells belong to slots by position, so the third slot would have none.
    EXPECT_THROW(SelectQuestions(ProgramBank(), p, {single(), single()}, {UsageAll, {}}, kToday), std::exception);
    EXPECT_EQ(bankImage(), image);
}

} // namespace
