#include "entry/split/FenXiDOC.h"

#include "support/PrintQt.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quor::split;

namespace {

const char16_t* const Start = u"\\\\\\";
const char16_t* const End = u"\\\\\\=";

// The paragraph list of a document with these paragraphs (and the empty piece behind the last mark).
QStringList doc(const std::vector<const char16_t*>& paras)
{
    QStringList out;
    for (const char16_t* p : paras)
        out << QString::fromUtf16(p);
    out << QString();
    return out;
}

// A record as "TiHao TiHaoAB|TiShu|JieShuTiHao|TiMuDuanQi-TiMuDuanZhi|DaAnDuanQi-DaAnDuanZhi|TiHaoChang|DaAnBiaoChang".
QString summary(const SplitItem& r)
{
    return QStringList{r.text(TiHao) + r.text(TiHaoAB), r.text(TiShu), r.text(JieShuTiHao),
                       r.text(TiMuDuanQi) + u'-' + r.text(TiMuDuanZhi), r.text(DaAnDuanQi) + u'-' + r.text(DaAnDuanZhi),
                       r.text(TiHaoChang), r.text(DaAnBiaoChang)}
        .join(u'|');
}

QStringList summaries(const QList<SplitItem>& items)
{
    QStringList out;
    for (const SplitItem& r : items)
        out << summary(r);
    return out;
}

struct Case {
    const char* name;
    int mode;
    bool ab;
    std::vector<const char16_t*> paras;
    QStringList records;
    QString report;
};

void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitOptions options;
        options.mode = c.mode;
        options.checkAB = c.ab;
        const SplitResult result = FenXiDOC(doc(c.paras), options);
        EXPECT_FALSE(result.stopped());
        EXPECT_EQ(summaries(result.items), c.records);
        EXPECT_EQ(result.report, c.report);
    }
}

TEST(Engine, AnswerAfterEachQuestion)
{
    runCases({
        {"two answered questions", 2, false, {u"1．甲", u"答案：A", u"2．乙", u"答案：B"},
         {"1|||1-1|2-2|2|3", "2|||3-3|4-4|2|3"}, {}},
        {"the last question without answer", 2, false, {u"1．甲", u"答案：A", u"2．乙"},
         {"1|||1-1|2-2|2|3", "2|||3--1|-3|2|"}, {}},
        {"no order check", 2, false, {u"1．甲", u"2．乙", u"1．丙"},
         {"1|||1-|-|2|", "2|||2-|-|2|", "1|||3--1|-3|2|"}, {}},
        {"a later label replaces the earlier", 2, false, {u"1．甲", u"答案：A", u"乙", u"答案：B"},
         {"1|||1-3|4-4|2|3"}, {}},
        {"label before the first question", 2, false, {u"答案：x", u"1．甲"}, {"1|||2--1|-2|2|"}, {}},
        {"AB letters", 2, true, {u"5A．甲", u"答案：x", u"5B．乙", u"答案：y"},
         {"5A|||1-1|2-2|3|3", "5B|||3-3|4-4|3|3"}, {}},
        {"AB unticked: 5A is no number", 2, false, {u"5A．甲", u"答案：x"}, {}, {}},
        {"leading blanks count in the lead lengths", 2, false, {u"  1．甲", u"\u3000答案：A", u"\u3000 2、乙"},
         {"1|||1-1|2-2|4|4", "2|||3--1|-3|4|"}, {}},
    });
}

TEST(Engine, AnswerSection)
{
    const QString lonely = QStringLiteral("下列题目没有对应的答案：\r\n");
    const QString orphan = QStringLiteral("下列 答案 没有对应的 题目：\r\n");
    runCases({
        {"repeated number stays in its question", 1, false,
         {u"1．a", u"2．b", u"2．c", u"3．d", u"参考答案", u"1．A", u"2．B", u"3．C"},
         {"1|1||1-1|6-6|2|2", "2|1||2-3|7-7|2|2", "3|1||4-4|8-8|2|2"}, {}},
        {"a smaller answer number belongs to the answer before", 1, false, {u"5．a", u"参考答案", u"5．A", u"2．B"},
         {"5|1||1-1|3-4|2|2"}, {}},
        {"fence without range", 1, false, {Start, u"1．a", u"2．b", End, u"参考答案", u"1．A", u"2．B"},
         {"1|2|2|2-3|6-7||"}, {}},
        {"fence with range", 1, false, {Start, u"1．a", u"\\\\\\=3-6", u"参考答案", u"3．A", u"6．B"},
         {"3|4|6|2-2|5-6||"}, {}},
        {"fence with a first number only", 1, false, {Start, u"1．a", u"2．b", u"\\\\\\=7", u"参考答案", u"7．A"},
         {"7|-4|2|2-3|6-6||2"}, {}},
        {"full-width end marker", 1, false, {Start, u"1．a", u"＼＼＼＝1-2", u"参考答案", u"1．A", u"2．B"},
         {"1|2|2|2-2|5-6||"}, {}},
        {"numbers after a group", 1, false, {u"1．q", Start, u"2．a", u"\\\\\\=2-5", u"3．b", u"6．c", u"参考答案"},
         {"1|1||1-1|-|2|", "2|4|5|3-3|-||", "6|1||6-6|-|2|"}, lonely + "1、2、3\r\n\r\n"},
        {"group pairing takes every answer in its range", 1, false,
         {Start, u"1．a", u"2．b", u"3．c", u"\\\\\\=1-3", u"参考答案", u"1．A", u"2．B", u"3．C", u"4．D"},
         {"1|3|3|2-4|7-9||"}, QStringLiteral("\r\n\r\n") + orphan + "4"},
        {"unpaired both ways", 1, false, {u"1．a", u"2．b", u"参考答案", u"1．A", u"7．G"},
         {"1|1||1-1|4-4|2|2", "2|1||2-2|-|2|"}, lonely + "2\r\n\r\n" + orphan + "7"},
        {"AB letters must match", 1, true, {u"5A．a", u"参考答案", u"5B．A"}, {"5A|1||1-1|-|3|"},
         lonely + "1\r\n\r\n" + orphan + "5B"},
        {"AB letters: a second letter is the same question", 1, true, {u"5A．a", u"5B．b", u"参考答案", u"5A．x"},
         {"5A|1||1-2|4-4|3|3"}, {}},
        {"AB unticked", 1, false, {u"5A．a", u"5B．b", u"参考答案"}, {}, {}},
        {"leading blanks", 1, false, {u"  1．a", u"参考答案", u"\u3000 1、A"}, {"1|1||1-1|3-3|4|4"}, {}},
    });
}

// A record as summary() gives it, then "|DaTiDuanQi-DaTiDuanZhi" when a heading stands before it.
QStringList withHeadings(const QList<SplitItem>& items)
{
    QStringList out;
    for (const SplitItem& r : items)
        out << summary(r) + (r.isEmpty(DaTiDuanQi) ? QString() : u'|' + r.text(DaTiDuanQi) + u'-' + r.text(DaTiDuanZhi));
    return out;
}

// Big-question headings between numbered questions end the item before them and belong to none.
TEST(Engine, HeadingsEndTheItemBeforeThem)
{
    const struct {
        const char* name;
        int mode;
        std::vector<const char16_t*> paras;
        QStringList records;
    } cases[] = {
        {"answers after each question", 2,
         {u"一、选择题（每小题3分）", u"1．甲", u"答案：A", u"2．乙", u"答案：B", u"二、填空题（每小题4分，共12分）",
          u"3．丙", u"答案：C", u" 三．解答题", u"说明：写出过程", u"4．丁", u"答案：D"},
         {"1|||2-2|3-3|2|3|1-1", "2|||4-4|5-5|2|3", "3|||7-7|8-8|2|3|6-6", "4|||11-11|12-12|2|3|9-10"}},
        {"a question without label ends at the heading", 2,
         {u"1．甲", u"二、填空题", u"2．乙", u"答案：B"}, {"1|||1-1|-|2|", "2|||3-3|4-4|2|3|2-2"}},
        {"one answer section", 1,
         {u"一、选择题", u"1．甲", u"2．乙", u"二、填空题（每小题4分，共12分）", u"3．丙", u"三、解答题（共23分）", Start,
          u"4．丁", u"5．戊", End, u"参考答案", u"一、选择题", u"1．A", u"2．B", u"二、填空题", u"3．C", u"三、解答题",
          u"4．D", u"5．E"},
         {"1|1||2-2|13-13|2|2|1-1", "2|1||3-3|14-14|2|2", "3|1||5-5|16-16|2|2|4-4", "4|2|5|8-9|18-19|||6-6"}},
        {"a group before a heading", 1,
         {Start, u"1．甲", u"2．乙", End, u"二、填空题", u"3．丙", u"参考答案", u"1．A", u"2．B", u"3．C"},
         {"1|2|2|2-3|8-9||", "3|1||6-6|10-10|2|2|5-5"}},
        // No heading ends an item: no "题" or "分", another separator, a label or a number that starts no
        // question after it, no question after it.
        {"other paragraphs stay where they were", 2,
         {u"1．甲", u"答案：A", u"一、甲乙丙", u"二.选择题", u"2．乙", u"三、填空题", u"答案：B", u"3．丙", u"四、解答题"},
         {"1|||1-1|2-4|2|3", "2|||5-6|7-7|2|3", "3|||8--1|-9|2|"}},
        {"a smaller number keeps the heading inside", 1,
         {u"1．甲", u"二、填空题", u"1．乙", u"2．丙", u"参考答案", u"1．A", u"二、填空题", u"1．x", u"2．B"},
         {"1|1||1-3|6-8|2|2", "2|1||4-4|9-9|2|2"}},
        {"a heading last before the answer section", 1,
         {u"1．甲", u"二、附加题（10分）", u"参考答案", u"1．A", u"二、附加题"}, {"1|1||1-2|4-5|2|2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplitOptions options;
        options.mode = c.mode;
        const SplitResult r = FenXiDOC(doc(c.paras), options);
        EXPECT_EQ(withHeadings(r.items), c.records);
    }
    // quorshow's copy ends its items the same way.
    SplitOptions show;
    show.mode = 2;
    show.variant = SplitVariant::Show;
    EXPECT_EQ(withHeadings(FenXiDOC(doc({u"1．甲", u"答案：A", u"二、填空题", u"2．乙"}), show).items),
              (QStringList{"1|||1-1|2-2|2|", "2|||4--1|-4|2||3-3"}));
}

TEST(Engine, TextsOfRecordsAndAnswers)
{
    SplitOptions options;
    options.fileTitle = QStringLiteral("期中试卷");
    SplitResult r = FenXiDOC(doc({u" 1．a ", Start, u" 2．b", u"3．c", u"\\\\\\=2-3", u"参考答案", u"1、 A", u"2．B ", u"3．C"}),
                             options);
    ASSERT_EQ(r.items.size(), 2);
    EXPECT_EQ(r.items[0].text(TiMuWenBen), QStringLiteral("1．a"));    // trimmed
    EXPECT_EQ(r.items[1].text(TiMuWenBen), QStringLiteral(" 2．b"));   // a group keeps its first paragraph as it is
    EXPECT_EQ(r.items[0].text(DaAnWenBen), QStringLiteral(" A"));      // after the number and its separator
    EXPECT_EQ(r.items[1].text(DaAnWenBen), QStringLiteral("2．B \r\n3．C\r\n"));
    EXPECT_EQ(r.items[1].text(WenJianMing), QStringLiteral("期中试卷"));
    ASSERT_EQ(r.answers.size(), 3);
    EXPECT_EQ(r.answers[2].text(YiPeiDui), QStringLiteral("1"));
    EXPECT_EQ(r.answers[2].text(DaAnDuanZhi), QStringLiteral("9"));

    options.mode = 2;
    r = FenXiDOC(doc({u"\u30001．a", u" 答案：B "}), options);
    ASSERT_EQ(r.items.size(), 1);
    EXPECT_EQ(r.items[0].text(TiMuWenBen), QStringLiteral("1．a"));
    EXPECT_EQ(r.items[0].text(DaAnWenBen), QStringLiteral("答案：B"));
    EXPECT_TRUE(r.items[0].isEmpty(TiShu));
    EXPECT_EQ(splitCaption(int(r.items.size())), QStringLiteral("导入试卷  共 1 题  "));
}

// Word's text of a table: each cell and each end of row end in CR BEL, so after the split at CR the
// BEL starts the next piece.
TEST(Engine, TableCellsAreNeverQuestions)
{
    const QStringList paras = paragraphTexts(QStringLiteral("1．甲\r3．c1\r\a4．c2\r\a\r\a2．乙\r参考答案\r1．A\r2．B\r\a\r\a"));
    ASSERT_EQ(paras.size(), 10);
    SplitOptions options;
    SplitResult r = FenXiDOC(paras, options);
    EXPECT_EQ(summaries(r.items), (QStringList{"1|1||1-4|7-9|2|2", "2|1||5-5|-|2|"}));
    ASSERT_EQ(r.items.size(), 2);
    EXPECT_EQ(r.items[1].text(TiMuWenBen), QStringLiteral("2．乙")); // the question right after the table
    EXPECT_EQ(r.answers.size(), 1); // the answer "2．B" is a cell: answer 1 reaches to the end

    options.mode = 2;
    r = FenXiDOC(paragraphTexts(QStringLiteral("1．甲\r3．c1\r\a4．c2\r\a\r\a2．乙\r答案：x\r")), options);
    EXPECT_EQ(summaries(r.items), (QStringList{"1|||1-|-|2|", "2|||5-5|6-6|2|3"}));
}

TEST(Engine, FenceErrorsStopWithNothing)
{
    const struct {
        const char* name;
        std::vector<const char16_t*> paras;
        int paragraph;
        QString text;
    } cases[] = {
        {"second start marker", {u"1．q", Start, u"2．a", Start, u"3．b", End, u"参考答案", u"1．A"}, 4, FenceNotClosedText},
        {"start marker never closed", {u"1．q", Start, u"2．a", u"参考答案", u"1．A"}, 4, FenceNotClosedText},
        {"no answer section after an open fence", {u"1．q", Start, u"2．a"}, 3, FenceNotClosedText},
        {"end marker without a fence", {u"1．q", u"\\\\\\=1-2", u"参考答案", u"1．A"}, 2, FenceNotOpenedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplitOptions options;
        options.reportFirstLine = QStringLiteral("文档格式：答案在所有题目后, ");
        const SplitResult r = FenXiDOC(doc(c.paras), options);
        EXPECT_TRUE(r.stopped());
        EXPECT_EQ(r.fence.paragraph, c.paragraph);
        EXPECT_EQ(r.fence.text, c.text);
        EXPECT_TRUE(r.items.isEmpty());
        EXPECT_TRUE(r.answers.isEmpty());
        EXPECT_TRUE(r.report.isEmpty());
    }
    EXPECT_EQ(FenceNotOpenedText, QString::fromUtf8(R"(在选中的段落前面  没有找到与 结束标志 \\\=    对应的分割开始标志 \\\)"));
    EXPECT_EQ(FenceNotClosedText, QString::fromUtf8(R"(在选中的段落前面  没有找到与 分割开始标志 \\\    对应的结束标志 \\\=)"));
}

TEST(Engine, EmptyDocumentsAndOtherModes)
{
    for (int mode : {1, 2, 3}) {
        for (const QStringList& paras : {QStringList{}, QStringList{QString()}, doc({u"甲", u"乙"})}) {
            SplitOptions options;
            options.mode = mode;
            const SplitResult r = FenXiDOC(paras, options);
            EXPECT_FALSE(r.stopped());
            EXPECT_TRUE(r.items.isEmpty());
            EXPECT_TRUE(r.report.isEmpty());
        }
    }
    SplitOptions other;
    other.mode = 3; // neither layout: nothing is analysed
    EXPECT_TRUE(FenXiDOC(doc({u"1．甲"}), other).items.isEmpty());
    EXPECT_EQ(splitCaption(0), QStringLiteral("导入试卷  共 0 题  "));
}

TEST(Engine, SameResultTwice)
{
    const QStringList paras = doc({u"1．q", Start, u"2．a", u"3．b", End, u"参考答案", u"1．A", u"2．B", u"3．C", u"9．Z"});
    const SplitResult a = FenXiDOC(paras, {});
    const SplitResult b = FenXiDOC(paras, {});
    ASSERT_EQ(a.items.size(), 2);
    ASSERT_EQ(b.items.size(), a.items.size());
    for (qsizetype i = 0; i < a.items.size(); ++i)
        for (int s = 0; s < SlotCount; ++s)
            EXPECT_EQ(a.items[i][s], b.items[i][s]) << i << " slot " << s;
    EXPECT_EQ(a.report, b.report);
    EXPECT_EQ(b.report, QStringLiteral("\r\n\r\n下列 答案 没有对应的 题目：\r\n9"));
}

TEST(Engine, ShowVariant)
{
    SplitOptions bank, show;
    bank.fileTitle = show.fileTitle = QStringLiteral("卷");
    show.variant = SplitVariant::Show;

    // A group last before the answer section reaches up to the marker.
    const QStringList section =
        doc({u"1．a", Start, u"2．b", u"3．c", End, u"说明", u"参考答案", u"1．A", u"2．B", u"3．C"});
    EXPECT_EQ(summaries(FenXiDOC(section, bank).items), (QStringList{"1|1||1-1|8-8|2|2", "2|2|3|3-4|9-10||"}));
    const SplitResult s = FenXiDOC(section, show);
    EXPECT_EQ(summaries(s.items), (QStringList{"1|1||1-1|8-8|2|2", "2|2|3|3-6|9-10||"}));
    EXPECT_TRUE(s.items[0].isEmpty(WenJianMing));

    // Mode 2 keeps the label: no DaAnBiaoChang.
    bank.mode = show.mode = 2;
    const QStringList perQuestion = doc({u"1．a", u"答案：A"});
    EXPECT_EQ(summaries(FenXiDOC(perQuestion, bank).items), QStringList{"1|||1-1|2-2|2|3"});
    EXPECT_EQ(summaries(FenXiDOC(perQuestion, show).items), QStringList{"1|||1-1|2-2|2|"});

    // quorshow's window puts its format line first, so its report always shows.
    show.reportFirstLine = QStringLiteral("文档格式：题目后答案, ");
    EXPECT_EQ(FenXiDOC(perQuestion, show).report, show.reportFirstLine);
    show.mode = 1;
    show.reportFirstLine = QStringLiteral("文档格式：答案在所有题目后, ");
    EXPECT_EQ(FenXiDOC(doc({u"1．a", u"参考答案"}), show).report,
              show.reportFirstLine + QStringLiteral("\r\n下列题目没有对应的答案：\r\n1\r\n\r\n"));
}

TEST(Engine, ParagraphListAndMode)
{
    EXPECT_EQ(paragraphTexts(QStringLiteral("a\r\nb\rc\n\r")), (QStringList{"a", "b", "c", ""}));
    EXPECT_EQ(analysisMode(u"1．a\r参考答案\r1．A"), 1);
    EXPECT_EQ(analysisMode(u"1．a\r答案：A"), 2);
    EXPECT_EQ(analysisMode(u"参考答案\r参考答案"), 0);
    EXPECT_EQ(analysisMode(u"参考答案参考答案"), 0);
}

TEST(ImportedList, RemembersItsSource)
{
    TiMuFX list;
    EXPECT_EQ(list.sourceCheck({}), SourceChangedText);
    SplitItem item;
    item[TiHao] = 3.0;
    list.assign({item, item}, {7, 12});
    EXPECT_EQ(list.TiMuFXCount(), 2);
    EXPECT_EQ(list.item(2).text(TiHao), QStringLiteral("3"));
    EXPECT_TRUE(list.sourceCheck({7, 12}).isEmpty());
    EXPECT_EQ(list.sourceCheck({7, 13}), SourceChangedText); // edited since
    EXPECT_EQ(list.sourceCheck({8, 12}), SourceChangedText); // another document
    EXPECT_EQ(list.sourceCheck({0, 0}), SourceChangedText);  // closed
    list.clear();
    EXPECT_EQ(list.TiMuFXCount(), 0);
}

TEST(ImportedList, SlotValues)
{
    SplitItem r;
    EXPECT_TRUE(r.isEmpty(TiShu));
    EXPECT_EQ(r.num(TiShu), 0);
    EXPECT_EQ(r.text(TiShu), QString());
    r[TiHao] = 2.5;
    r[TiShu] = QStringLiteral(" 12abc");
    r[JieShuTiHao] = 7.0;
    EXPECT_EQ(r.text(TiHao), QStringLiteral("2.5"));
    EXPECT_EQ(r.num(TiShu), 12);
    EXPECT_EQ(r.text(JieShuTiHao), QStringLiteral("7"));
    r[DaAnBiaoChang] = 3;  // written out of slot order
    r[KuBianHao] = QStringLiteral("k");
    r[TiHao] = 4.0;        // rewritten
    EXPECT_EQ(r.text(DaAnBiaoChang), QStringLiteral("3"));
    EXPECT_EQ(r.text(KuBianHao), QStringLiteral("k"));
    EXPECT_EQ(r.num(TiHao), 4);
    EXPECT_EQ(r.num(TiShu), 12);
    EXPECT_TRUE(r.isEmpty(TiMuWenBen));
    EXPECT_EQ(leadingNumber(u"-3.5x"), -3.5);
    EXPECT_EQ(leadingNumber(u"x3"), 0);
    EXPECT_EQ(leadingNumber(QString(400, u'9')), 0); // no overflow into infinity
}

} // namespace
