// The counts of many slotList in one read of the rows against the slot statements' own count(*), on a
// bank with values where a comparison could go astray.
#include "AutoBank.h"

#include "assembly/AutoCounts.h"
#include "assembly/AutoSelect.h"
#include "support/CaseSpellings.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

#include <QRegularExpression>

using namespace quor;
using namespace quor::test;

namespace {

class AutoCounts : public AutoBank {
protected:
    void SetUp() override
    {
        AutoBank::SetUp();
        // Null beside the empty text, letters in two cases, a point cell of a number or a blob,
        // 最后引用 as an empty text, a number, a bare date, exactly the cut-off, a blob.
        addQuestion(40, "人教版", nullptr, nullptr, "单选题", nullptr, nullptr, nullptr, "");
        addQuestion(41, "人教版", "", "", "单选题", "", "", "", "2026-02-13");
        addQuestion(42, "人教版", "第一章", "", "ABC题", "容易", "月考", "ＡＢＣ，方程", "2026-02-13 00:00:00");
        addQuestion(43, "人教版", "第一章", nullptr, "abc题", "容易", "月考", "abc 函数", "2026-02-12 23:59:59");
        addQuestion(44, "", "第一章", "第一节", "", "较难", "", "方程的应用+abc", "2026-03-15");
        addQuestion(45, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Abc", nullptr);
        addQuestion(46, "人教版", "第一章", "第一节", "单选题", "容易", "期中考试", "方程", nullptr);
        exec(QStringLiteral("update timu set 最后引用=? where 库编号=46"), {46000});
        exec(QStringLiteral("update timu set 知识点=?, 最后引用=? where 库编号=45"),
             {QByteArray("abc"), QByteArray("2000-01-01 00:00:00")});
        exec(QStringLiteral("update timu set 知识点=?, 题型=? where 库编号=44"), {12, QByteArray("单选题")});
    }

    // Each slot's count from the one read, beside its statement's count.
    static void expectStatementCounts(const std::vector<SlotCells>& slotList, const UsageFilter& filter)
    {
        const std::optional<QHash<QString, int>> counts = CountSlotsInOnePass(ProgramBank(), slotList, filter, kToday);
        ASSERT_TRUE(counts.has_value());
        for (const SlotCells& c : slotList) {
            const QString text = BuildSlotCondition(c, filter, kToday).text;
            SCOPED_TRACE(text.toStdString());
            ASSERT_TRUE(counts->contains(text));
            EXPECT_EQ(counts->value(text), CountSlotQuestions(ProgramBank(), c, filter, kToday));
        }
    }
};

TEST_F(AutoCounts, OneReadCountsWhatEachStatementCounts)
{
    const QStringList types = {"", "单选题", "单选题+多选题", "abc题", "ABC题+单选题", "没有的题型", "+"};
    const QStringList ranges = {"", "人教版", "人教版\\第一章", "人教版\\第一章\\第一节", "人教版\\\\",
                                "\\第一章", "北师大版\\第二章\\第一节+人教版", " 人教版"};
    const QStringList exams = {"", "月考", "月考+", "期中考试+期末考试"};
    const QStringList difficulties = {"", "容易+较难", "+", "中等"};
    const QStringList points = {"", "方程", "abc", "ａｂｃ", "方程+", "函数+不等式", "12", "方程的应用"};
    std::vector<SlotCells> typed;  // every slot names a type: only those types are read
    std::vector<SlotCells> mixed;  // one names none: every row is read
    int i = 0;
    for (const QString& t : types)
        for (const QString& r : ranges)
            for (const QString& p : points) {
                const SlotCells c{t, r, exams[i % exams.size()], difficulties[(i / 3) % difficulties.size()], p};
                ++i;
                mixed.push_back(c);
                if (!t.isEmpty())
                    typed.push_back(c);
            }
    const UsageFilter filters[] = {
        {UsageAll, {}},         {-1, {}},
        {UsageNeverUsed, {}},   {UsageNotToday, {}},
        {UsageDays30, {}},      {UsageDaysTyped, "31"},
        {UsageDaysTyped, "0.25"}, {UsageDaysTyped, "abc"},
        {UsageDaysTyped, "-1"}, {UsageDaysTyped, "99999999"},
    };
    for (const UsageFilter& f : filters) {
        SCOPED_TRACE(f.entry);
        SCOPED_TRACE(f.daysText.toStdString());
        expectStatementCounts(mixed, f);
        expectStatementCounts(typed, f);
    }
}

TEST_F(AutoCounts, APressCountsFromTheOneReadAndReportsABadRangeByItsSlot)
{
    const SlotCells bad{{}, QStringLiteral("人教版\\第一章\\第一节\\第一课"), {}, {}, {}};
    const SlotCells single{QStringLiteral("单选题"), {}, {}, {}, {}};
    const SlotCells multi{QStringLiteral("多选题"), {}, {}, {}, {}};
    const UsageFilter all{UsageAll, {}};
    const int multiBefore = CountSlotQuestions(ProgramBank(), multi, all, kToday);
    SlotCounter press(ProgramBank(), {bad, single, multi}, all, kToday);
    EXPECT_THROW(press.count(bad, all, kToday), Error);
    EXPECT_EQ(press.count(single, all, kToday), CountSlotQuestions(ProgramBank(), single, all, kToday));
    // Every slot was counted by that one read: a question added since is not seen in this press.
    addQuestion(50, "人教版", "第一章", "第一节", "多选题", "容易", "月考", "", nullptr);
    EXPECT_EQ(press.count(multi, all, kToday), multiBefore);
    EXPECT_EQ(CountSlotQuestions(ProgramBank(), multi, all, kToday), multiBefore + 1);
}

// A slot's value meets every spelling of its case in each cell, as a tree node does: the
// statement's count and the one read's alike.
TEST_F(AutoCounts, CellsMeetEverySpellingOfTheCase)
{
    const QList<QStringList> groups = caseSpellingGroups(QStringLiteral("型"));
    int id = 100;
    for (const QStringList& g : groups)
        for (const QString& s : g) {
            const QByteArray b = s.toUtf8();
            addQuestion(++id, (b + "版").constData(), b.constData(), nullptr, b.constData(), b.constData(),
                        b.constData(), "", nullptr);
        }
    const UsageFilter all{UsageAll, {}};
    for (const QStringList& g : groups)
        for (const QString& s : g) {
            SCOPED_TRACE(s.toStdString());
            const std::vector<SlotCells> slotList = {
                {s, {}, {}, {}, {}}, {{}, s + QStringLiteral("版\\") + s, {}, {}, {}}, {{}, {}, s, {}, {}},
                {{}, {}, {}, s, {}}, {s, s + QStringLiteral("版\\") + s, s, s, {}},
            };
            for (const SlotCells& c : slotList)
                EXPECT_EQ(CountSlotQuestions(ProgramBank(), c, all, kToday), g.size());
            expectStatementCounts(slotList, all);
            expectStatementCounts({slotList.front(), slotList.back()}, all); // every slot typed: the types alone read
        }
}

TEST_F(AutoCounts, ABankWhoseColumnsCompareOtherwiseIsCountedByTheStatements)
{
    // 题型 without NOCASE: "abc题" no longer meets "ABC题".
    QString schema = scalar(QStringLiteral("select sql from sqlite_master where name='timu'")).toString();
    schema.replace(QRegularExpression(QStringLiteral("题型\\s+TEXT COLLATE NOCASE")), QStringLiteral("题型 TEXT"));
    exec(QStringLiteral("alter table timu rename to timu_old"));
    exec(schema);
    exec(QStringLiteral("insert into timu select * from timu_old"));
    const SlotCells abc{QStringLiteral("abc题"), {}, {}, {}, {}};
    const UsageFilter all{UsageAll, {}};
    EXPECT_FALSE(CountSlotsInOnePass(ProgramBank(), {abc}, all, kToday).has_value());
    EXPECT_EQ(SlotCounter(ProgramBank(), {abc}, all, kToday).count(abc, all, kToday), 1);
}

} // namespace
