// Paper records: reading, storing and renumbering papers; the format code and the numerals.
#include "OpenedBank.h"

#include "core/bank/MdlShiJuan.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/windows/BankBoxes.h"
#include "platform/os/Error.h"
#include "platform/ui/MessageBoxes.h"
#include "support/ProgramBank.h"

namespace quor::test {
namespace {

using ui::Answer;
using ui::ScriptedMessageBoxes;

// --- format code ---

struct FormatFields {
    // The order of the fields follows the format code. Digit one is bigStyle, digit two selects
    // bigSep, digit three selects smallLeft and smallRight together, digits four and five are
    // continuity and answerPlace, and the rest is templateName. So "23312卷.doc" gives 2, "()", "("
    // with ")", 1, 2 and "卷.doc".
    qint16 bigStyle;
    // Stored as text but coded as one digit: 0 is "O", 1 is ".", 2 is "、" and 3 is "()".
    QString bigSep;
    // The left and right marks share one digit: 0 is "O", 1 is "." and 2 is "、", all with an empty
    // left mark, while 3 is the pair "(" and ")".
    QString smallLeft;
    QString smallRight;
    qint16 continuity;
    qint16 answerPlace;
    QString templateName;
};

// Sets just the fields the format code covers; the rest of the item keeps its defaults.
PaperItem itemWith(const FormatFields& f)
{
    PaperItem item;
    item.bigStyle = f.bigStyle;
    item.bigSep = f.bigSep;
    item.smallLeft = f.smallLeft;
    item.smallRight = f.smallRight;
    item.continuity = f.continuity;
    item.answerPlace = f.answerPlace;
    item.templateName = f.templateName;
    return item;
}

// Uses EXPECT rather than ASSERT, so one wrong case reports all its differing fields; the callers'
// SCOPED_TRACE tells which code it was.
void expectFields(const PaperItem& item, const FormatFields& f)
{
    EXPECT_EQ(item.bigStyle, f.bigStyle);
    EXPECT_EQ(item.bigSep, f.bigSep);
    EXPECT_EQ(item.smallLeft, f.smallLeft);
    EXPECT_EQ(item.smallRight, f.smallRight);
    EXPECT_EQ(item.continuity, f.continuity);
    EXPECT_EQ(item.answerPlace, f.answerPlace);
    EXPECT_EQ(item.templateName, f.templateName);
}

// Fields before decoding, so that a step that leaves a field shows.
const FormatFields before{9, "before", "L", "R", 9, 9, "t.doc"};

// Each code is decoded over the values of "before", which tells a field that was written from one
// that was skipped. In "19521" the 9 leaves bigSep as "before", and the 5 leaves smallRight as "R"
// but still empties smallLeft.
TEST(PaperFormat, DecodesCodes)
{
    const struct {
        QString code;
        FormatFields fields;
    } cases[] = {
        {"1211", before}, // too short: nothing changes
        {"12112", {1, "、", "", ".", 1, 2, ""}},
        {"23312卷.doc", {2, "()", "(", ")", 1, 2, "卷.doc"}},
        {"10021", {1, "O", "", "O", 2, 1, ""}},       // digit 0 selects "O"
        {"19521", {1, "before", "", "R", 2, 1, ""}},  // digits beyond the separators leave the fields
        {"2x1y2", {2, "O", "", ".", 0, 2, ""}},       // a non-digit counts 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // A new item for each case, so that values left by the previous code cannot pass for
        // decoded ones.
        PaperItem item = itemWith(before);
        SJGSFromCode(c.code, item);
        expectFields(item, c.fields);
    }
}

// Encoding is the reverse lookup: style 1, "、" as 2, the pair "(" and ")" as 3, then 2 and 1 and
// the template name give "12321a.doc". Decoding that must return the same fields.
TEST(PaperFormat, EncodesFieldsAndDecodesThemBack)
{
    const struct {
        FormatFields fields;
        QString code;
    } cases[] = {
        {{1, "、", "(", ")", 2, 1, "a.doc"}, "12321a.doc"},
        {{1, "、", "", ".", 1, 2, ""}, "12112"},
        {{2, ".", "", "、", 2, 2, "卷.doc"}, "21222卷.doc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(SJGSToCode(itemWith(c.fields)), c.code);
        // The decoder ignores codes under five characters, so only a code with all five digits can
        // be read back.
        if (c.code.size() >= 5) {
            PaperItem back = itemWith(before);
            SJGSFromCode(c.code, back);
            expectFields(back, c.fields);
        }
    }
}

// An unknown big separator is written as 2 ("、") and an unknown small one as 1 ("."), so {3, "x",
// "", "y", 1, 1} becomes "32111". The original separators are lost that way, which is why these
// cases are not decoded back.
TEST(PaperFormat, UnknownSeparatorsWriteTheDefaultDigit)
{
    // A separator outside the table must not shift the later digits or the template name.
    const struct {
        FormatFields fields;
        QString code;
    } cases[] = {
        {{3, "x", "", "y", 1, 1, ""}, "32111"},
        {{2, "选择题号格式", "", "选择题号格式", 2, 1, "t.doc"}, "22121t.doc"},
        {{1, "", "", "", 1, 2, ""}, "12112"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(SJGSToCode(itemWith(c.fields)), c.code);
    }
}

// --- numerals ---

TEST(PaperNumerals, GetXuHaoByStyle)
{
    // Style 1 gives Chinese numerals and style 2 Roman ones. A number past the numerals, such as
    // 13, comes out in plain digits; styles 3 and 4 give an empty string whatever the number.
    const struct {
        // A QVariant, because the number may be null, which gives an empty string, or text: "4" in
        // style 2 gives "Ⅳ".
        QVariant n;
        qint16 style;
        QString numeral;
    } cases[] = {
        {3, 1, "三"},  {12, 2, "Ⅻ"},     {13, 1, "13"}, {2, 3, ""}, {0, 1, "O"},
        {20, 3, ""},   {5, 4, ""},        {QVariant(), 1, ""}, {"4", 2, "Ⅳ"},
    };
    ScriptedMessageBoxes boxes;
    for (const auto& c : cases) {
        PaperItem item;
        item.bigStyle = c.style;
        EXPECT_EQ(GetXuHao(c.n, item), c.numeral) << c.n.toString().toStdString() << " style " << c.style;
    }
}

// Zero still has a numeral ("O"), but a number below it is an index error and not an empty string.
TEST(PaperNumerals, GetXuHaoOfANegativeNumberThrows)
{
    PaperItem item;
    item.bigStyle = 1;
    try {
        GetXuHao(-1, item);
        // Reached only when nothing was thrown; without it a missing error would let the test
        // pass.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), QStringLiteral("下标越界"));
    }
}

TEST(PaperNumerals, GetXuHaoNumReadsNumerals)
{
    // Chinese and Roman numerals are both read without being told the style. Plain digits count
    // only where GetXuHao would write them, so "15" is read but "5" gives -1, as does "O".
    // Fractions round half to even: 13.5 and 14.5 both give 14.
    const struct {
        QString text;
        qint16 number;
    } cases[] = {
        {"十一", 11}, {"Ⅳ", 4}, {"一", 1}, {"15", 15}, {" 13", 13}, {"13.5", 14}, {"14.5", 14},
        {"5", -1},    {"", -1}, {"O", -1}, {"十三", -1}, {"abc", -1},
    };
    ScriptedMessageBoxes boxes;
    for (const auto& c : cases)
        EXPECT_EQ(GetXuHaoNum(c.text), c.number) << c.text.toStdString();
}

// --- papers in the bank ---

class PaperRecords : public OpenedBank {
protected:
    // The header shares the table 组卷 with the question rows. Its 大题号 holds the number of big
    // questions, and it is told apart by 库编号 0, which the insert leaves to the column's default.
    void addHeader(const QString& name, int bigCount, const QString& list, const QString& code = "12112")
    {
        bank.DBCn.execute(QStringLiteral(
                              "insert into 组卷 (试卷名, 大题号, 大题名和大题说明, 试卷格式) values (?, ?, ?, ?)"),
                          {name, bigCount, list, code});
    }
    // Without bigName the column 大题名称 is stored as null, not as an empty string.
    void addRow(const QString& name, qint64 id, int big, int small, const QString& bigName = QString())
    {
        bank.DBCn.execute(QStringLiteral(
                              "insert into 组卷 (试卷名, 库编号, 大题号, 小题号, 大题名称) values (?, ?, ?, ?, ?)"),
                          {name, id, big, small, bigName.isNull() ? QVariant() : QVariant(bigName)});
    }
    // Numbers come in the order the rows were inserted, not sorted, so a test can match each one
    // to its addRow call. The condition 库编号>0 leaves out the header.
    QVariantList smallNumbers(const QString& name)
    {
        return bank.DBCn.column(QStringLiteral("select 小题号 from 组卷 where 试卷名=? and 库编号>0 order by rowid"),
                                {name});
    }

    // The stored form of a header's list: each name is led by an apostrophe, then character 3,
    // then the notes in the same form. Here 选择题 goes with 每题3分 and 填空题 with 每题4分.
    const QString two = QStringLiteral("'选择题'填空题") + QChar(3) + QStringLiteral("'每题3分'每题4分");
};

TEST_F(PaperRecords, ThePaperUnderAssemblyEndsWhenTheBankChangesOrCloses)
{
    addHeader(QStringLiteral("期末"), 2, two);
    // The calls below that must end the paper are not handed it, so the test has to use the
    // program's own one.
    OpenPaper& paper = ProgramPaper();
    paper.CurSJName = QStringLiteral("期末");
    DuQuShiJuan(bank, paper, paper.CurSJName);
    paper.ZJMode = QStringLiteral("SDZJ");
    // The sizes do not matter; each list only has to hold something, so that an empty one later
    // means it was cleared. SDZJPaper was already filled by DuQuShiJuan.
    paper.ZDZJPaper.resize(2);
    paper.SJZXPaper.resize(3);
    paper.ZJZJPaper.resize(1);
    paper.CurWPTName = QStringLiteral("投影");
    paper.ReplaceRow = 2;
    ASSERT_EQ(paper.BigQuestionCount.toInt(), 2);
    // The same bank opened again keeps it.
    ASSERT_TRUE(OpenDB(bank).opened);
    EXPECT_EQ(paper.CurSJName, QStringLiteral("期末"));
    // Two big questions make three elements, because they are counted from index 1.
    EXPECT_EQ(paper.BigQuestions.size(), 3u);

    // Opening a different bank is enough; the first one is not closed explicitly here.
    FreshBank other{DatabaseOnly()};
    ASSERT_TRUE(other.openDB());
    EXPECT_TRUE(paper.CurSJName.isEmpty());
    EXPECT_TRUE(paper.CurWPTName.isEmpty());
    EXPECT_TRUE(paper.ZJMode.isEmpty());
    EXPECT_TRUE(paper.SDZJPaper.empty() && paper.ZDZJPaper.empty() && paper.SJZXPaper.empty()
                && paper.ZJZJPaper.empty());
    EXPECT_TRUE(paper.BigQuestions.empty());
    EXPECT_TRUE(paper.BigQuestionCount.isNull());
    EXPECT_TRUE(paper.CurBigQuestion.isNull());
    EXPECT_EQ(paper.ReplaceRow, 0);

    // A bank that closes (a new bank made over it) ends the paper too.
    paper.CurSJName = QStringLiteral("期末");
    // The change of bank has emptied everything, so the name and a list are set again to give
    // CloseDB something to clear.
    paper.SDZJPaper.resize(2);
    CloseDB(other.bank);
    EXPECT_TRUE(paper.CurSJName.isEmpty());
    EXPECT_TRUE(paper.SDZJPaper.empty());
}

TEST_F(PaperRecords, DuQuShiJuanReadsHeaderRowsAndQuestions)
{
    addQuestion(10, QStringLiteral("题十"));
    addQuestion(11, QStringLiteral("题十一"));
    addHeader(QStringLiteral("期末"), 2, two, QStringLiteral("23312卷.doc"));
    // The rows go in out of order, 11 before 10, and 57 has no question in the bank. The result
    // must be sorted by big and then small number: 10, 57, 11.
    addRow(QStringLiteral("期末"), 11, 2, 1, QStringLiteral("新填空题"));
    addRow(QStringLiteral("期末"), 10, 1, 2);
    addRow(QStringLiteral("期末"), 57, 1, 3);
    addRow(QStringLiteral("别的"), 10, 1, 1);

    ScriptedMessageBoxes boxes;
    // The returned list names the missing question 57. It is reported this way and not in a
    // message box, as the next check shows.
    EXPECT_EQ(DuQuShiJuan(ProgramBank(), ProgramPaper(), QStringLiteral("期末")),
              QStringList{QStringLiteral("2::57::57")});
    EXPECT_TRUE(boxes.shown().empty());

    EXPECT_EQ(ProgramPaper().BigQuestionCount.toInt(), 2);
    ASSERT_EQ(ProgramPaper().BigQuestions.size(), 3u);
    // Names come from the rows where a big question has questions (an empty one from a row without).
    EXPECT_EQ(ProgramPaper().BigQuestions[1].name, QString());
    EXPECT_EQ(ProgramPaper().BigQuestions[1].note, QStringLiteral("每题3分"));
    // The deleted question 57 still counts, so big question 1 has two.
    EXPECT_EQ(ProgramPaper().BigQuestions[1].count, 2);
    EXPECT_EQ(ProgramPaper().BigQuestions[2].name, QStringLiteral("新填空题"));
    EXPECT_EQ(ProgramPaper().BigQuestions[2].note, QStringLiteral("每题4分"));
    EXPECT_EQ(ProgramPaper().BigQuestions[2].count, 1);
    EXPECT_EQ(ProgramPaper().CurBigQuestion.toInt(), 2);

    ASSERT_EQ(ProgramPaper().SDZJPaper.size(), 4u);
    // Element 0 stands for the whole paper: its bigNo is the number of question elements after it,
    // here 3, and it carries the name and the decoded format. The questions start at index 1.
    EXPECT_EQ(ProgramPaper().SDZJPaper[0].bigNo, 3);
    EXPECT_EQ(ProgramPaper().SDZJPaper[0].name, QStringLiteral("期末"));
    EXPECT_EQ(ProgramPaper().SDZJPaper[0].templateName, QStringLiteral("卷.doc"));
    EXPECT_EQ(ProgramPaper().SDZJPaper[0].smallLeft, QStringLiteral("("));
    EXPECT_EQ(ProgramPaper().SDZJPaper[1].values[0].toInt(), 10);
    EXPECT_EQ(ProgramPaper().SDZJPaper[1].values[7].toString(), QStringLiteral("题十"));
    EXPECT_EQ(ProgramPaper().SDZJPaper[1].values[6].toString(), QStringLiteral("选择题"));
    EXPECT_EQ(ProgramPaper().SDZJPaper[1].smallNo, 2);
    EXPECT_EQ(ProgramPaper().SDZJPaper[2].bigNo, 1);
    // A deleted question keeps its place in the paper, with the notice as its text and note and a
    // null id in values[0].
    EXPECT_EQ(ProgramPaper().SDZJPaper[2].values[7].toString(), QStringLiteral("题目已被删除！"));
    EXPECT_EQ(ProgramPaper().SDZJPaper[2].note, QStringLiteral("题目已被删除！"));
    EXPECT_TRUE(ProgramPaper().SDZJPaper[2].values[0].isNull());
    EXPECT_EQ(ProgramPaper().SDZJPaper[3].bigNo, 2);
    EXPECT_EQ(ProgramPaper().SDZJPaper[3].values[7].toString(), QStringLiteral("题十一"));
}

// A question above the first big question (大题号 0) or beyond the last is read as it is stored.
TEST_F(PaperRecords, DuQuShiJuanReadsQuestionsOutsideTheBigQuestions)
{
    addQuestion(10);
    addQuestion(11);
    addQuestion(12);
    addHeader(QStringLiteral("期末"), 2, two);
    // The header allows big questions 1 and 2, so 0 and 3 both fall outside. Their rows are still
    // loaded with the number as stored, but count towards neither big question.
    addRow(QStringLiteral("期末"), 10, 0, 1, QStringLiteral("选择题"));
    addRow(QStringLiteral("期末"), 11, 1, 1, QStringLiteral("选择题"));
    addRow(QStringLiteral("期末"), 12, 3, 1);
    ASSERT_NO_THROW(DuQuShiJuan(ProgramBank(), ProgramPaper(), QStringLiteral("期末")));
    ASSERT_EQ(ProgramPaper().SDZJPaper.size(), 4u);
    EXPECT_EQ(ProgramPaper().SDZJPaper[1].bigNo, 0);
    EXPECT_EQ(ProgramPaper().SDZJPaper[1].values[0].toInt(), 10);
    EXPECT_EQ(ProgramPaper().SDZJPaper[3].bigNo, 3);
    EXPECT_EQ(ProgramPaper().BigQuestions[1].count, 1);
    EXPECT_EQ(ProgramPaper().BigQuestions[2].count, 0);
}

TEST_F(PaperRecords, DuQuShiJuanWithoutHeaderChangesNothing)
{
    // Old contents with sizes of their own, 4 and 3, so that a partial load or a clearing would
    // show. The paper read below has a question row but no header.
    ProgramPaper().BigQuestions.assign(4, BigQuestion{QStringLiteral("old"), {}, {}, 0});
    ProgramPaper().SDZJPaper.assign(3, PaperItem{});
    addRow(QStringLiteral("无头"), 10, 1, 1);
    DuQuShiJuan(ProgramBank(), ProgramPaper(), QStringLiteral("无头"));
    EXPECT_EQ(ProgramPaper().BigQuestions.size(), 4u);
    EXPECT_EQ(ProgramPaper().BigQuestions[1].name, QStringLiteral("old"));
    EXPECT_EQ(ProgramPaper().SDZJPaper.size(), 3u);
}

TEST_F(PaperRecords, AnEmptyPaperReplacesThePreviousOne)
{
    addQuestion(10);
    addHeader(QStringLiteral("旧卷"), 1, QStringLiteral("'一") + QChar(3) + QStringLiteral("'"));
    addRow(QStringLiteral("旧卷"), 10, 1, 1);
    DuQuShiJuan(ProgramBank(), ProgramPaper(), QStringLiteral("旧卷"));
    ASSERT_EQ(ProgramPaper().SDZJPaper.size(), 2u);

    addHeader(QStringLiteral("新卷"), 2, two);
    DuQuShiJuan(ProgramBank(), ProgramPaper(), QStringLiteral("新卷"));
    // Only element 0 is left, with a count of 0; the question of the previous paper must not
    // remain.
    ASSERT_EQ(ProgramPaper().SDZJPaper.size(), 1u);
    EXPECT_EQ(ProgramPaper().SDZJPaper[0].bigNo, 0);
    EXPECT_EQ(ProgramPaper().SDZJPaper[0].name, QStringLiteral("新卷"));
    EXPECT_EQ(ProgramPaper().SDZJPaper[0].bigSep, QStringLiteral("、"));
    ASSERT_EQ(ProgramPaper().BigQuestions.size(), 3u);
    // With no question rows to take a name from, the one in the header's list stands.
    EXPECT_EQ(ProgramPaper().BigQuestions[2].name, QStringLiteral("填空题"));
    EXPECT_EQ(ProgramPaper().BigQuestions[2].count, 0);
}

TEST_F(PaperRecords, DuQuShiJuanReportsABrokenHeader)
{
    const struct {
        int bigCount;
        QString list;
    } cases[] = {
        {0, QString()},                          // no big questions
        {2, QStringLiteral("'一'二")},           // no separator between names and notes
        {3, two},                                // fewer names than big questions
    };
    for (const auto& c : cases) {
        // Removes the header of the previous case, which has the same paper name.
        bank.DBCn.execute(QStringLiteral("delete from 组卷"));
        addHeader(QStringLiteral("坏卷"), c.bigCount, c.list);
        ScriptedMessageBoxes boxes{Answer::Cancel};
        // The InBox variant turns the failure into a message box, answered here with Cancel.
        // Exactly one box must appear, and its text must name the routine.
        DuQuShiJuanInBox(ProgramBank(), ProgramPaper(), QStringLiteral("坏卷"));
        ASSERT_EQ(boxes.shown().size(), 1) << c.list.toStdString();
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("Public Sub DuQuShiJuan/MdlShiJuan")));
    }
}

TEST_F(PaperRecords, ReSortNumbersThroughThePaperInOldOrder)
{
    const QString name = QStringLiteral("重排");
    addHeader(name, 2, two);
    addRow(name, 1, 1, 1);
    addRow(name, 2, 1, 2);
    addRow(name, 3, 1, 5);
    addRow(name, 4, 1, 7);
    addRow(name, 5, 2, 1);
    addRow(name, 6, 2, 2);
    addRow(QStringLiteral("别的"), 7, 1, 9);
    // The small numbers run on through the whole paper instead of starting again in each big
    // question. On equal old numbers big question 1 goes first, so the ids 1, 5, 2, 6, 3, 4
    // receive 1 to 6.
    ReSort(ProgramBank(), name);
    // Old numbers 1,2,5,7 | 1,2 in the order of the old numbers: the two 1s, the two 2s, then 5 and 7.
    EXPECT_EQ(smallNumbers(name), (QVariantList{1, 3, 5, 6, 2, 4}));
    EXPECT_EQ(smallNumbers(QStringLiteral("别的")), QVariantList{9});
    EXPECT_TRUE(
        bank.DBCn.scalar(QStringLiteral("select 小题号 from 组卷 where 试卷名=? and 库编号=0"), {name}).isNull());
}

TEST_F(PaperRecords, SaveShiJuanTiMuReplacesTheQuestionRows)
{
    const QString name = QStringLiteral("自动卷");
    addHeader(name, 1, QStringLiteral("'选择题") + QChar(3) + QStringLiteral("'"));
    addRow(name, 99, 1, 1);
    addRow(QStringLiteral("别的"), 99, 1, 1);
    // Laid out as DuQuShiJuan leaves a paper: element 0 holds the name and, in bigNo, the number
    // of questions to save, here 2, and the questions follow from index 1.
    ProgramPaper().ZDZJPaper.assign(3, PaperItem{});
    ProgramPaper().ZDZJPaper[0].name = name;
    ProgramPaper().ZDZJPaper[0].bigNo = 2;
    for (int i = 1; i <= 2; ++i) {
        ProgramPaper().ZDZJPaper[i].bigNo = 1;
        ProgramPaper().ZDZJPaper[i].smallNo = qint16(i);
        ProgramPaper().ZDZJPaper[i].values[0] = 20 + i;
        ProgramPaper().ZDZJPaper[i].values[6] = QStringLiteral("选择题");
        ProgramPaper().ZDZJPaper[i].values[9] = QStringLiteral("函数");
        ProgramPaper().ZDZJPaper[i].values[11] = QStringLiteral("中等");
    }
    SaveShiJuanTiMu(ProgramBank(), ProgramPaper().ZDZJPaper);
    EXPECT_EQ(bank.DBCn.column(QStringLiteral("select 库编号 from 组卷 where 试卷名=? order by 库编号"), {name}),
              (QVariantList{0, 21, 22}));
    EXPECT_EQ(bank.DBCn.scalar(QStringLiteral("select count(*) from 组卷 where 试卷名='别的'")).toInt(), 1);
    // Joining with || gives null if any part is null, so this one comparison covers values[9],
    // values[11] and values[6], in that order.
    EXPECT_EQ(bank.DBCn.scalar(QStringLiteral("select 知识点 || 难度 || 题型 from 组卷 where 库编号=22")).toString(),
              QStringLiteral("函数中等选择题"));
    EXPECT_EQ(smallNumbers(name), (QVariantList{1, 2}));
}

TEST_F(PaperRecords, AFailedSaveLeavesTheBankAsItWas)
{
    const QString name = QStringLiteral("自动卷");
    addHeader(name, 1, QStringLiteral("'选择题") + QChar(3) + QStringLiteral("'"));
    addRow(name, 99, 1, 1);
    ProgramPaper().ZDZJPaper.assign(2, PaperItem{});
    ProgramPaper().ZDZJPaper[0].name = name;
    ProgramPaper().ZDZJPaper[0].bigNo = 2; // one element short: the save fails after deleting rows
    ProgramPaper().ZDZJPaper[1].values[0] = 21;
    EXPECT_THROW(SaveShiJuanTiMu(ProgramBank(), ProgramPaper().ZDZJPaper), std::exception);
    // Row 99 is back and 21 is absent, so the delete and the inserts are undone together.
    EXPECT_EQ(bank.DBCn.column(QStringLiteral("select 库编号 from 组卷 where 试卷名=? order by 库编号"), {name}),
              (QVariantList{0, 99}));
    // A transaction left open would take in whatever is written to the bank next.
    EXPECT_FALSE(bank.DBCn.inTransaction());
}

TEST_F(PaperRecords, ALargePaperIsSavedInOrderWholeOrNotAtAll)
{
    const QString name = QStringLiteral("大卷");
    addHeader(name, 1, QStringLiteral("'选择题") + QChar(3) + QStringLiteral("'"));
    const int n = 1201; // more rows than one statement takes
    ProgramPaper().ZDZJPaper.assign(size_t(n) + 1, PaperItem{});
    ProgramPaper().ZDZJPaper[0].name = name;
    // The count is a qint16, which 1201 fits.
    ProgramPaper().ZDZJPaper[0].bigNo = qint16(n);
    QVariantList expected;
    for (int i = 1; i <= n; ++i) {
        ProgramPaper().ZDZJPaper[size_t(i)].bigNo = 1;
        ProgramPaper().ZDZJPaper[size_t(i)].smallNo = qint16(i);
        // The id is tied to the small number (question 1 is 5001, question 1201 is 6201), so the
        // count below finds any row whose id and number were mixed up between statements.
        ProgramPaper().ZDZJPaper[size_t(i)].values[0] = 5000 + i;
        expected << i;
    }
    SaveShiJuanTiMu(ProgramBank(), ProgramPaper().ZDZJPaper);
    // Read in rowid order, so this also proves that the rows were inserted in the order of the
    // paper.
    EXPECT_EQ(smallNumbers(name), expected);
    EXPECT_EQ(bank.DBCn
                  .scalar(QStringLiteral("select count(*) from 组卷 where 试卷名=? and 库编号=5000+小题号"), {name})
                  .toInt(),
              n);

    // Elements missing far down the paper: the save fails after many rows went in; the old rows stay.
    ProgramPaper().ZDZJPaper.resize(size_t(n) - 100);
    // Element 0 still announces 1201 questions, but the list now ends at index 1100. The first
    // save's 1201 rows must all survive the failed one.
    EXPECT_THROW(SaveShiJuanTiMu(ProgramBank(), ProgramPaper().ZDZJPaper), std::exception);
    EXPECT_EQ(smallNumbers(name), expected);
    EXPECT_FALSE(bank.DBCn.inTransaction());
}

} // namespace
} // namespace quor::test
