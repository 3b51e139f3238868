// Question row operations: use records, the paper duplicate test and grid cell edits.
#include "OpenedBank.h"

#include "core/bank/MdlTiMu.h"
#include "core/bank/OpenBank.h"
#include "platform/db/Jet.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "support/ProgramBank.h"

#include <QDateTime>

namespace quor::test {
namespace {

using ui::Answer;
using ui::ScriptedMessageBoxes;

using QuestionRows = OpenedBank;

// Both questions start from different counts: row 1 is inserted without one and must reach 1,
// while row 2 is preset to 4 and must reach 5. The second call on row 1 then shows that a count
// UseRec wrote itself is raised again.
TEST_F(QuestionRows, UseRecStampsTheTimeAndCountsUses)
{
    addQuestion(1);
    addQuestion(2);
    bank.DBCn.execute(QStringLiteral("update timu set 引用次数=4 where 库编号=2"));
    // The stored text holds whole seconds, so the bounds get a second of slack: a use at
    // 10:00:00.7 reads back as 10:00:00, earlier than a start taken at 10:00:00.5.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    UseRec(ProgramBank(), 1);
    UseRec(ProgramBank(), 2);
    EXPECT_EQ(questionValue(1, "引用次数").toInt(), 1);
    EXPECT_EQ(questionValue(2, "引用次数").toInt(), 5);
    UseRec(ProgramBank(), 1);
    EXPECT_EQ(questionValue(1, "引用次数").toInt(), 2);

    const auto stamp = db::parseDateTime(questionValue(1, "最后引用").toString());
    ASSERT_TRUE(stamp.has_value());
    EXPECT_GE(*stamp, before);
    EXPECT_LE(*stamp, QDateTime::currentDateTime().addSecs(1));
    // Stored in the sortable form, so the usage filters compare it as a date.
    EXPECT_EQ(questionValue(1, "最后引用").toString(), db::dateTimeText(*stamp));
}

TEST_F(QuestionRows, TestRepeatLooksOnlyAtTheNamedPaper)
{
    // These rows carry no 库编号, so both papers exist but neither holds question 8 until the next
    // insert puts it in 期末.
    bank.DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 大题号) values ('期中', 1), ('期末', 1)"));
    bank.DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 库编号, 大题号, 小题号) values ('期末', 8, 1, 1)"));
    EXPECT_FALSE(TestRepeat(ProgramBank(), 8, "sj", QStringLiteral("期中")));
    EXPECT_TRUE(TestRepeat(ProgramBank(), 8, "sj", QStringLiteral("期末")));
    // A name with a quote is a value, not SQL.
    EXPECT_FALSE(TestRepeat(ProgramBank(), 8, "sj", QStringLiteral("x' or '1'='1")));
    // rsWork3 belongs to the bank and outlives the call, so the test requires it closed
    // afterwards.
    EXPECT_FALSE(bank.rsWork3.isOpen());

    // The slide show's name exists only in 投影片, so the same question and name must match under
    // "HD" and not under "sj".
    bank.DBCn.execute(QStringLiteral("insert into 投影片 (幻灯片名, 库编号) values ('第一讲', 8)"));
    EXPECT_TRUE(TestRepeat(ProgramBank(), 8, "HD", QStringLiteral("第一讲")));
    EXPECT_FALSE(TestRepeat(ProgramBank(), 8, "sj", QStringLiteral("第一讲")));
}

struct CellCase {
    // Zero-based position in timu's column list, used both for the edit and to find the column to
    // read back.
    int col;
    QString text;
    // The variant's type picks the comparison: a string is compared as text, anything else as a
    // double.
    QVariant stored;   // expected value afterwards
    bool dateMessage;  // "日期格式不正确！" shown
};

TEST_F(QuestionRows, SaveEditCellStoresByColumnKind)
{
    const QString old = QStringLiteral("2020-01-02 03:04:05");
    const QList<CellCase> cases{
        {4, "12abc", 12, false},
        {4, "abc", 0, false},
        {5, " 3.5", 3.5, false},
        {27, "", 0, false},
        {17, "2024-05-01", "2024-05-01 00:00:00", false},
        {17, "2024/5/1 9:05", "2024-05-01 09:05:00", false},
        {17, "2024", old, true}, // a year alone is no date, not a day serial
        {22, "明天", old, true},
        {23, "2026年12月14日", "2026-12-14 00:00:00", false},
        {7, "题目 'quoted' 文本", "题目 'quoted' 文本", false},
        {9, "", "", false},
        {24, "包", "包", false},
    };
    addQuestion(1, QStringLiteral("旧文本"));
    for (const CellCase& c : cases) {
        SCOPED_TRACE(QString::number(c.col).toStdString() + " " + c.text.toStdString());
        // Resetting the dates for each case shows that a refused edit leaves the old value: "2024"
        // in column 17 follows a case that stored 2024-05-01 09:05:00 there.
        bank.DBCn.execute(QStringLiteral("update timu set 最后引用=?, 录入时间=?, 更新时间=? where 库编号=1"),
                          {old, old, old});
        ScriptedMessageBoxes none;
        // false: the caller shows kBadDate
        EXPECT_EQ(SaveEditCell(ProgramBank(), 1, c.col, c.text), !c.dateMessage);
        EXPECT_EQ(kBadDate, QStringLiteral("日期格式不正确！"));
        const QVariant stored = questionValue(1, bank.DBCn.columns("timu").at(c.col));
        if (c.stored.typeId() == QMetaType::QString)
            EXPECT_EQ(stored.toString(), c.stored.toString());
        else
            EXPECT_DOUBLE_EQ(stored.toDouble(), c.stored.toDouble());
        // NULL would read as "" or 0 above and pass the cases that expect those values, so it is
        // ruled out separately.
        EXPECT_FALSE(stored.isNull());
        EXPECT_FALSE(bank.rsWork3.isOpen());
    }
}

TEST_F(QuestionRows, SaveEditCellChangesOnlyTheGivenRow)
{
    for (int id = 1; id <= 3; ++id)
        addQuestion(id);
    SaveEditCell(ProgramBank(), 1, 11, QStringLiteral("较难"));
    SaveEditCell(ProgramBank(), 3, 11, QStringLiteral("较难"));
    EXPECT_EQ(questionValue(1, "难度").toString(), QStringLiteral("较难"));
    // addQuestion leaves 难度 unset, so NULL here means neither edit reached the row between them.
    EXPECT_TRUE(questionValue(2, "难度").isNull());
    EXPECT_EQ(questionValue(3, "难度").toString(), QStringLiteral("较难"));
}

TEST_F(QuestionRows, SaveEditCellOnAMissingQuestionGoesToTheErrorBox)
{
    // The window's error box wraps the call under the procedure's name.
    ScriptedMessageBoxes boxes{Answer::Cancel};
    // The bank has no questions, so 99 matches no row and the edit must fail.
    ui::ErrorScope::run(kSaveEditCellProc, [] { SaveEditCell(ProgramBank(), 99, 11, QStringLiteral("容易")); });
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Public Sub SaveEditCell/MdlTiMu")));
    // The failed edit must not have added a row for 99.
    EXPECT_EQ(bank.DBCn.scalar(QStringLiteral("select count(*) from timu")).toInt(), 0);
}

} // namespace
} // namespace quor::test
