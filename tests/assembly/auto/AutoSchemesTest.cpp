// Assembly schemes: saving under a new name, a taken name and a closed prompt, loading in slot
// order into fewer and more slots.
#include "AutoBank.h"

#include "assembly/AutoSchemes.h"
#include "support/PrintQt.h"
#include "core/bank/OpenBank.h"
#include "support/ProgramBank.h"

#include <deque>

using namespace quor;
using namespace quor::test;

namespace {

using AutoSchemes = AssemblyBank;

// The slot number shows in the chapter and the point, so a swapped or repeated slot would be
// noticed. Even numbers leave the difficulty empty, and the quote in the point must survive the
// write.
SlotCells cells(int i)
{
    return {QStringLiteral("单选题+多选题"), QStringLiteral("人教版\\第%1章").arg(i), QStringLiteral("月考"),
            i % 2 ? QStringLiteral("容易") : QString(), QStringLiteral("O'方程%1").arg(i)};
}

// A prompt that answers from a list (nullopt: closed without Enter) and counts its showings.
struct ScriptedPrompt {
    std::deque<std::optional<QString>> answers;
    int shown = 0;
    // Pass the prompt with std::ref: the callee then works on this object, and shown can be read
    // afterwards.
    std::optional<QString> operator()()
    {
        ++shown;
        // An unexpected extra prompt ends the test instead of letting the asking go on.
        if (answers.empty())
            throw std::logic_error("prompt shown once more than scripted");
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

TEST_F(AutoSchemes, SaveWritesOneRowPerSlotAndTheListShowsTheNameOnce)
{
    const std::vector<SlotCells> four{cells(1), cells(2), cells(3), cells(4)};
    std::vector<QString> told;
    ScriptedPrompt prompt{{QStringLiteral("期中'方案")}};
    const auto saved =
        SaveSchemeByPrompt(ProgramBank(), four, std::ref(prompt), [&](const QString& t) { told.push_back(t); });
    ASSERT_EQ(saved, QStringLiteral("期中'方案"));
    EXPECT_TRUE(told.empty());
    // Slots are numbered from 1 in the order given, and an empty cell reads back as an empty text.
    EXPECT_EQ(ProgramBank().DBCn.rows(QStringLiteral("select szm, 序号, 题型, 出题范围, 考试类型, 难度, 知识点 from 自动组卷设置 "
                                       "order by 编号")),
              (QList<QVariantList>{
                  {"期中'方案", 1, "单选题+多选题", "人教版\\第1章", "月考", "容易", "O'方程1"},
                  {"期中'方案", 2, "单选题+多选题", "人教版\\第2章", "月考", "", "O'方程2"},
                  {"期中'方案", 3, "单选题+多选题", "人教版\\第3章", "月考", "容易", "O'方程3"},
                  {"期中'方案", 4, "单选题+多选题", "人教版\\第4章", "月考", "", "O'方程4"},
              }));
    EXPECT_EQ(SchemeSavedText(*saved), QStringLiteral("成功保存  自动组卷方案： \n\n期中'方案"));
    SaveScheme(ProgramBank(), QStringLiteral("阿"), {cells(1)});
    // The four rows of one scheme give one entry, the prompt entry comes first, and 阿 stands
    // before 期中'方案 although it was saved later, so the list does not follow saving order.
    EXPECT_EQ(SchemeListEntries(ProgramBank()),
              (QStringList{QStringLiteral("请选择组卷方案"), QStringLiteral("阿"), QStringLiteral("期中'方案")}));
    EXPECT_EQ(LoadScheme(ProgramBank(), QStringLiteral("期中'方案")), four);
}

TEST_F(AutoSchemes, ATakenNameAsksAgainAndAClosedPromptSavesNothing)
{
    SaveScheme(ProgramBank(), QStringLiteral("甲"), {cells(1)});
    std::vector<QString> told;
    auto tell = [&](const QString& t) { told.push_back(t); };

    // 甲 exists, so it is refused both times and the third answer is used: three showings, two
    // messages.
    ScriptedPrompt again{{QStringLiteral("甲"), QStringLiteral("甲"), QStringLiteral("乙")}};
    EXPECT_EQ(SaveSchemeByPrompt(ProgramBank(), {cells(2), cells(3)}, std::ref(again), tell), QStringLiteral("乙"));
    EXPECT_EQ(again.shown, 3);
    EXPECT_EQ(told, (std::vector<QString>{QStringLiteral("当前设置名已存在！,请输入新的设置名！"),
                                          QStringLiteral("当前设置名已存在！,请输入新的设置名！")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from 自动组卷设置 where szm='甲'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from 自动组卷设置 where szm='乙'")), 2);

    // Closed at once, or after a taken name: nothing is saved, under no name.
    told.clear();
    ScriptedPrompt closed{{std::nullopt}};
    EXPECT_EQ(SaveSchemeByPrompt(ProgramBank(), {cells(4)}, std::ref(closed), tell), std::nullopt);
    // The messages were cleared above, so the single one counted below comes from 乙 being taken;
    // closing the prompt adds none.
    ScriptedPrompt takenThenClosed{{QStringLiteral("乙"), std::nullopt}};
    EXPECT_EQ(SaveSchemeByPrompt(ProgramBank(), {cells(4)}, std::ref(takenThenClosed), tell), std::nullopt);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(count(QStringLiteral("select count(*) from 自动组卷设置")), 3);
    // A direct save under a taken name is refused whole.
    EXPECT_THROW(SaveScheme(ProgramBank(), QStringLiteral("甲"), {cells(1), cells(2)}), std::exception);
    // Still one row of 甲 and two of 乙. If either new row stayed behind, loading 甲 would mix the
    // slots of two saves.
    EXPECT_EQ(count(QStringLiteral("select count(*) from 自动组卷设置")), 3);
}

TEST_F(AutoSchemes, TheListsOwnTextsAreTakenNames)
{
    std::vector<QString> told;
    // LoadScheme returns nothing for either of the list's own texts, so a scheme saved under one
    // could not be loaded again. Both are refused with the same message as a taken name.
    ScriptedPrompt prompt{{QStringLiteral("请选择组卷方案"), QStringLiteral("选择组卷方案"), QStringLiteral("丙")}};
    EXPECT_EQ(SaveSchemeByPrompt(ProgramBank(), {cells(1)}, std::ref(prompt),
                                 [&](const QString& t) { told.push_back(t); }),
              QStringLiteral("丙"));
    EXPECT_EQ(told, (std::vector<QString>{kSchemeNameTaken, kSchemeNameTaken}));
    EXPECT_THROW(SaveScheme(ProgramBank(), QStringLiteral("请选择组卷方案"), {cells(1)}), std::exception);
    EXPECT_EQ(count(QStringLiteral("select count(*) from 自动组卷设置")), 1);

    // One stored by an older program shows no second prompt entry.
    exec(QStringLiteral("insert into 自动组卷设置 (szm, 序号) values ('请选择组卷方案', 1)"));
    EXPECT_EQ(SchemeListEntries(ProgramBank()), (QStringList{kSchemePromptEntry, QStringLiteral("丙")}));
}

TEST_F(AutoSchemes, LoadingFollowsTheSlotNumbersAndReadsNullAsEmpty)
{
    // Stored out of order, one cell Null.
    for (int no : {3, 1, 5, 2, 4})
        exec(QStringLiteral("insert into 自动组卷设置 (szm, 序号, 题型, 出题范围, 考试类型, 难度, 知识点) "
                            "values ('五题', ?, ?, null, '', '中等', '方程')"),
             {no, QStringLiteral("第%1行").arg(no)});
    const std::vector<SlotCells> rows = LoadScheme(ProgramBank(), QStringLiteral("五题"));
    // A wrong size must stop the test here, as the loop below indexes five rows.
    ASSERT_EQ(rows.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // 序号 decides the position: inserted as 3, 1, 5, 2, 4, the rows come back as 1 to 5.
        EXPECT_EQ(rows[size_t(i)].type, QStringLiteral("第%1行").arg(i + 1));
        EXPECT_EQ(rows[size_t(i)].range, QString());
        EXPECT_EQ(rows[size_t(i)].difficulty, QStringLiteral("中等"));
    }
    // The list's own entries and unknown names load nothing.
    EXPECT_TRUE(LoadScheme(ProgramBank(), QStringLiteral("请选择组卷方案")).empty());
    EXPECT_TRUE(LoadScheme(ProgramBank(), QStringLiteral("选择组卷方案")).empty());
    EXPECT_TRUE(LoadScheme(ProgramBank(), QStringLiteral("没有")).empty());
    EXPECT_TRUE(SchemeExists(ProgramBank(), QStringLiteral("五题")));
    // 五 is just the beginning of 五题; names are compared whole.
    EXPECT_FALSE(SchemeExists(ProgramBank(), QStringLiteral("五")));
}

} // namespace
