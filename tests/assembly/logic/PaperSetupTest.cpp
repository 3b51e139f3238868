// The big-question records, the header row, the name check and the start of manual assembly.
#include "AssemblyBank.h"

#include "assembly/PaperSetup.h"
#include "core/bank/OpenBank.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"
#include "support/PrintQt.h"
#include "support/ProgramBank.h"

using namespace quor;
using test::AssemblyBank;
using test::ProgramBank;
using test::ProgramPaper;

namespace {

using PaperSetup = AssemblyBank;

// The count is cut and not rounded, so 3.5 gives 3 and 0.9 gives 0, the same as no number. Leading
// blanks and text after the number are ignored, text before it gives 0, and a negative number
// gives 0 as well.
TEST(SmallCount, IsTheWholePartOfTheLeadingNumber)
{
    const struct {
        const char* text;
        int count;
    } cases[] = {{"2.7", 2}, {"3.5", 3}, {"5题", 5}, {"", 0}, {"题5", 0}, {" 4 ", 4}, {"-2", 0}, {"0.9", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SmallCount(QString::fromUtf8(c.text)), c.count) << c.text;
}

TEST_F(PaperSetup, SaveDaTixxJoinsNamesAndNotesAndRoundsCounts)
{
    // The old content must be replaced, not added to.
    QString joined = QStringLiteral("old");
    SaveDaTixx(ProgramPaper(),
               {row("一", "A", "x", "选择题", "2.5"), row("二", "B", "", "", "3.5"), row("三", "C", "z", "", "5题"),
                row("四", "", "", "", "")},
               joined);
    // Each name and each note is written with a ' in front, and code 3 parts the two lists. The
    // empty fourth name leaves the last ' of the first list; the notes x, empty, z, empty give
    // 'x''z'. Empty entries keep their place, so names and notes still pair up by position.
    EXPECT_EQ(joined, QStringLiteral("'A'B'C'") + QChar(3) + QStringLiteral("'x''z'"));
    ASSERT_EQ(ProgramPaper().BigQuestionCount.toInt(), 4);
    // Big questions are numbered from 1, so four of them take five elements and element 0 is not
    // one of them.
    ASSERT_EQ(ProgramPaper().BigQuestions.size(), 5u);
    EXPECT_EQ(ProgramPaper().BigQuestions[1].types, QStringLiteral("选择题"));
    // Halves go to the even neighbour here: 2.5 gives 2 and 3.5 gives 4. SmallCount would cut 3.5
    // to 3, so the two counts of one row can differ.
    const int counts[] = {2, 4, 5, 0};
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(ProgramPaper().BigQuestions[size_t(i)].count, counts[i - 1]) << i;

    // No rows: the count is 0 and the rest keeps what it held.
    SaveDaTixx(ProgramPaper(), {}, joined);
    EXPECT_EQ(ProgramPaper().BigQuestionCount.toInt(), 0);
    // The old records are still there, so code that walks them has to go by BigQuestionCount and
    // not by the size of the list.
    EXPECT_EQ(ProgramPaper().BigQuestions.size(), 5u);
    EXPECT_EQ(joined, QStringLiteral("'A'B'C'") + QChar(3) + QStringLiteral("'x''z'"));
}

// A ' or code 3 inside a name or note would be taken for a separator and shift every later entry.
// The quote is therefore stored as the full-width ＇ and code 3 is dropped, so the text read back
// differs slightly from the text typed.
TEST_F(PaperSetup, QuotesAndCode3InNamesKeepTheLayoutTheReaderSplits)
{
    QString joined;
    const QString quote = QStringLiteral("王's题");
    SaveDaTixx(ProgramPaper(),
               {row("一", quote, QStringLiteral("a") + QChar(3) + QStringLiteral("b"), "", "1"),
                row("二", "第二", "it's", "", "1")},
               joined);
    // This form has no rows: the names and notes reach the header through joined, so SaveDaTixx
    // has to run first.
    ASSERT_TRUE(SaveShiJuan(ProgramBank(), HeaderFromForm(ProgramPaper(), newForm("引号卷", {}), "12112", joined)));
    // Reading the paper back from the bank splits the stored text again, which is the real test of
    // the layout.
    DuQuShiJuan(ProgramBank(), ProgramPaper(), QStringLiteral("引号卷"));
    ASSERT_EQ(ProgramPaper().BigQuestions.size(), 3u);
    EXPECT_EQ(ProgramPaper().BigQuestions[1].name, QStringLiteral("王＇s题"));
    EXPECT_EQ(ProgramPaper().BigQuestions[1].note, QStringLiteral("ab"));
    EXPECT_EQ(ProgramPaper().BigQuestions[2].name, QStringLiteral("第二"));
    EXPECT_EQ(ProgramPaper().BigQuestions[2].note, QStringLiteral("it＇s"));
}

TEST_F(PaperSetup, SaveShiJuanWritesEveryFieldOfTheHeaderRow)
{
    PaperHeaderRow h;
    h.name = QStringLiteral("期中卷");
    // A quote in 试卷说明 is kept as typed; that column is not split, so nothing has to be replaced.
    h.note = QStringLiteral("说明'");
    h.author = QStringLiteral("李");
    h.paperType = QStringLiteral("月考");
    // The time is typed without leading zeros or seconds and is stored in the full form,
    // 2024-05-06 09:05:00.
    h.time = QStringLiteral("2024/5/6 9:05");
    // The text behind the five digits belongs to the code and must be stored with it.
    h.formatCode = QStringLiteral("21222卷.doc");
    h.bigCount = 2;
    h.joined = QStringLiteral("'a'b") + QChar(3) + QStringLiteral("'c'd");
    ASSERT_TRUE(SaveShiJuan(ProgramBank(), h));
    const auto rows = ProgramBank().DBCn.rows(QStringLiteral("select 试卷名, 试卷说明, 命题人, 试卷类型, 出卷时间, 试卷格式, 大题号, "
                                               "大题名和大题说明, 库编号, 小题号 from 组卷"));
    ASSERT_EQ(rows.size(), 1);
    const QVariantList& r = rows[0];
    EXPECT_EQ(r[0].toString(), h.name);
    EXPECT_EQ(r[1].toString(), h.note);
    EXPECT_EQ(r[2].toString(), h.author);
    EXPECT_EQ(r[3].toString(), h.paperType);
    EXPECT_EQ(r[4].toString(), QStringLiteral("2024-05-06 09:05:00"));
    EXPECT_EQ(r[5].toString(), h.formatCode);
    EXPECT_EQ(r[6].toInt(), 2);
    EXPECT_EQ(r[7].toString(), h.joined);
    EXPECT_EQ(r[8].toInt(), 0);
    // The header is no question, so it has no 小题号.
    EXPECT_TRUE(r[9].isNull());

    // The same name in another letter case exists: nothing more is written.
    h.name = QStringLiteral("ABC");
    ASSERT_TRUE(SaveShiJuan(ProgramBank(), h));
    h.name = QStringLiteral("abc");
    EXPECT_FALSE(SaveShiJuan(ProgramBank(), h));
    // The two rows are 期中卷 and ABC; the refused abc added none.
    EXPECT_EQ(count("select count(*) from 组卷"), 2);

    // The type prompt (and an empty type) store no type; a time that is no date stores nothing.
    for (const QString& type : {PaperTypePrompt, QString()}) {
        // The type is appended to make two different names, since the second save would otherwise
        // be refused as a duplicate.
        h.name = QStringLiteral("无类型") + type;
        h.paperType = type;
        ASSERT_TRUE(SaveShiJuan(ProgramBank(), h));
        EXPECT_TRUE(scalar("select 试卷类型 from 组卷 where 试卷名=?", {h.name}).isNull());
    }
    h.name = QStringLiteral("坏日期");
    h.time = QStringLiteral("明天");
    // A wrong time is thrown as an Error, whereas a name already taken just returns false, so a
    // caller has to handle both.
    EXPECT_THROW(SaveShiJuan(ProgramBank(), h), Error);
    EXPECT_EQ(count("select count(*) from 组卷 where 试卷名=?", {h.name}), 0);
}

// The name is trimmed before the check and compared without regard to letter case, so "  PAPER ONE
// " meets the stored Paper One. A name of blanks is empty after trimming and not usable.
TEST_F(PaperSetup, NameCheck)
{
    exec("insert into 组卷 (试卷名, 库编号) values ('Paper One', 0)");
    const struct {
        const char* typed;
        bool usable;
    } cases[] = {{"", false}, {"   ", false}, {"paper one", false}, {"  PAPER ONE ", false}, {"Paper Two", true},
                 {" 新卷 ", true}};
    for (const auto& c : cases)
        EXPECT_EQ(PaperNameUsable(ProgramBank(), QString::fromUtf8(c.typed)), c.usable) << c.typed;
}

TEST_F(PaperSetup, ManualStartOfANewPaper)
{
    ProgramPaper().SDZJPaper = {DefaultPaperHeader()}; // as the menu command leaves it: the format dialog never opened
    // A value left by an earlier paper; the start has to set it back to the first big question.
    ProgramPaper().CurBigQuestion = 7;
    SetupForm f = newForm("  新卷  ", {row("一", "选择", "每题3分", "选择题", "2"), row("二", "", "", "", "1")});
    f.paperType = PaperTypePrompt;
    QString joined;
    ASSERT_EQ(StartManualAssembly(ProgramBank(), ProgramPaper(), f, joined), QString());
    EXPECT_EQ(ProgramPaper().CurSJName, QStringLiteral("新卷"));
    EXPECT_EQ(ProgramPaper().CurBigQuestion.toInt(), 1);
    const auto rows = ProgramBank().DBCn.rows(QStringLiteral("select 试卷名, 试卷格式, 大题号, 试卷类型 from 组卷"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("新卷"));
    // The code of the default header, as no other format was chosen.
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("12112"));
    EXPECT_EQ(rows[0][2].toInt(), 2);
    // The prompt is no type, so the column stays null.
    EXPECT_TRUE(rows[0][3].isNull());
    // The paper as read back.
    ASSERT_EQ(ProgramPaper().SDZJPaper.size(), 1u);
    EXPECT_EQ(ProgramPaper().SDZJPaper[0].name, QStringLiteral("新卷"));
    EXPECT_EQ(ProgramPaper().SDZJPaper[0].bigStyle, 1);
    ASSERT_EQ(ProgramPaper().BigQuestions.size(), 3u);
    EXPECT_EQ(ProgramPaper().BigQuestions[1].name, QStringLiteral("选择"));
    EXPECT_EQ(ProgramPaper().BigQuestions[1].note, QStringLiteral("每题3分"));
}

TEST_F(PaperSetup, ManualStartOfAStoredPaper)
{
    addDozen();
    // The stored text holds the names 甲 and 乙 and two empty notes, so it fits the 大题号 of 2.
    exec("insert into 组卷 (试卷名, 库编号, 大题号, 大题名和大题说明, 试卷格式) values ('旧卷', 0, 2, ?, '22121')",
         {QStringLiteral("'甲'乙") + QChar(3) + QStringLiteral("''")});
    exec("insert into 组卷 (试卷名, 库编号, 大题号, 小题号) values ('旧卷', 3, 1, 1), ('旧卷', 7, 2, 2)");
    SetupForm f;
    // With newPaper off, the paper is found by storedPaper and the name field plays no part.
    f.newPaper = false;
    f.storedPaper = QStringLiteral("旧卷");
    f.name = QStringLiteral("ignored");
    QString joined;
    ASSERT_EQ(StartManualAssembly(ProgramBank(), ProgramPaper(), f, joined), QString());
    EXPECT_EQ(ProgramPaper().CurSJName, QStringLiteral("旧卷"));
    EXPECT_EQ(ProgramPaper().CurBigQuestion.toInt(), 1);
    // The header and the questions 3 and 7, which both exist in the dozen.
    ASSERT_EQ(ProgramPaper().SDZJPaper.size(), 3u);
    EXPECT_EQ(ProgramPaper().SDZJPaper[2].values[0].toInt(), 7);
    // The 2 is the first digit of the stored code 22121; the default would give 1.
    EXPECT_EQ(ProgramPaper().SDZJPaper[0].bigStyle, 2);
    // Opening a stored paper adds no second header: the three rows inserted above are all there
    // is.
    EXPECT_EQ(count("select count(*) from 组卷"), 3);
}

TEST_F(PaperSetup, RefusedStartsWriteNothingAndKeepTheCurrentPaper)
{
    exec("insert into 组卷 (试卷名, 库编号) values ('已有', 0)");
    // A valid row, so that each case fails for its own reason and not for lack of a big question.
    const auto rows1 = std::vector<SetupRow>{row("一", "A", "", "", "2")};
    SetupForm stored;
    stored.newPaper = false;
    SetupForm badDate = newForm("新", rows1);
    // SaveShiJuan throws on such a time; the start has to turn that into a message.
    badDate.time = QStringLiteral("not a date");
    const struct {
        const char* what;
        SetupForm form;
        QString message;
    } cases[] = {
        {"empty name", newForm("  ", rows1), MsgNameUnusable},
        {"stored name", newForm("已有", rows1), MsgNameUnusable},
        {"no big question", newForm("新", {}), MsgNoBigQuestion},
        {"time no date", badDate, MsgBadDate},
        {"no stored paper chosen", stored, MsgNoStoredPaper},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for every case, so a change made by one case cannot hide in the next.
        ProgramPaper().CurSJName = QStringLiteral("当前");
        ProgramPaper().CurBigQuestion = 2;
        const QString before = bankImage();
        QString joined;
        EXPECT_EQ(StartManualAssembly(ProgramBank(), ProgramPaper(), c.form, joined), c.message);
        EXPECT_EQ(ProgramPaper().CurSJName, QStringLiteral("当前"));
        EXPECT_EQ(ProgramPaper().CurBigQuestion.toInt(), 2);
        EXPECT_EQ(bankImage(), before);
    }
}

} // namespace
