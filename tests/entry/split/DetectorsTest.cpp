#include "entry/split/Detectors.h"
#include "entry/split/FenXiDOC.h"

#include "support/PrintQt.h"

#include <gtest/gtest.h>

using namespace quor::split;

namespace {

struct NumberCase {
    const char16_t* text;
    bool ab;
    double number;
    int position;
    const char16_t* letterIn = u"";
    const char16_t* letterOut = u"";
};

TEST(Detectors, QuestionNumbers)
{
    const NumberCase cases[] = {
        {u"12．甲", false, 12, 3},
        {u"12.甲", false, 12, 3},
        {u"12、甲", false, 12, 3},
        {u"2.5、甲", false, 2, 2},           // the candidate before the first full stop wins
        {u"1、2.甲", false, 1, 2},           // "1、2" is no number
        {u"3 ．甲", false, 3, 3},
        {u"3\u3000．甲", false, 3, 3},       // ideographic blanks trim like spaces
        {u"+3.甲", false, 3, 3},
        {u"一、选择题", false, 0, 1000},
        {u"甲乙丙", false, 0, 1000},
        {u"", false, 0, 1000},
        {u"5．甲\u0007", false, 0, 1000},    // a table cell
        {u"12､甲", false, 12, 3},            // half-width ideographic comma folds to "、"
        {u"１２．甲", false, 0, 1000},       // full-width digits are not digits
        {u"1,000.甲", false, 0, 1000},       // no group separators
        {u"1e3.甲", false, 0, 1000},         // no exponents
        {u"$3.甲", false, 0, 1000},
        {u"5A．甲", false, 0, 1000},         // without the AB box "5A" is no number
        {u"5A．甲", true, 5, 3, u"", u"A"},
        {u"5B、甲", true, 5, 3, u"", u"B"},
        {u"5AB.甲", true, 5, 4, u"", u"B"},  // B wins
        {u"5a．甲", true, 0, 1000, u"A", u""}, // lower case makes it no number; the letter resets
        {u"AB．甲", true, 0, 1000, u"", u"B"},
        {u"甲乙", true, 0, 1000, u"A", u"A"},  // no separator: the letter is kept
        {u"5A．甲\u0007", true, 0, 1000, u"B", u"B"},
    };
    for (const NumberCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        int position = -1;
        QString letter = QString::fromUtf16(c.letterIn);
        const double number = c.ab ? GetTiHaoAB(text, position, letter) : GetTiHao(text, position);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(letter, QString::fromUtf16(c.letterOut));
    }
}

TEST(Detectors, AnswerLabels)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"答案：C", true}, {u"答案:C", true}, {u" 答案：C", false},
        {u"参考答案：", false}, {u"答 案：", false}, {u"", false}, {u"答案", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(isDa(QString::fromUtf16(text)), expected) << QString::fromUtf16(text).toStdString();
}

TEST(Detectors, BigQuestionHeadings)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"一、选择题", true},
        {u"二、填空题（每小题4分，共12分）", true},
        {u"十二．解答题", true},
        {u"三、（共23分）", true},         // "分" alone names a part of the paper too
        {u"四、阅读下面的短文", false},    // neither "题" nor "分"
        {u"二.选择题", false},             // another separator
        {u"二选择题", false},
        {u"、选择题", false},
        {u"第一部分 选择题", false},       // no numeral first
        {u"1．选择题", false},
        {u"一、选择题\u0007", false},      // a table cell
        {u"", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(isHeading(QString::fromUtf16(text)), expected) << QString::fromUtf16(text).toStdString();
}

TEST(Detectors, WidthAndCaseInsensitiveSearch)
{
    EXPECT_EQ(foldedIndexOf(u"甲＼＼＼＝1-5", u"\\\\\\="), 1);
    EXPECT_EQ(foldedIndexOf(u"ABC", u"bc"), 1);
    EXPECT_EQ(foldedIndexOf(u"甲､乙", u"、"), 1);
    EXPECT_EQ(foldedIndexOf(u"甲乙", u"、"), -1);
    int lead = 0;
    EXPECT_EQ(trimBlanks(u" \u3000 甲 乙\u3000 ", &lead), u"甲 乙");
    EXPECT_EQ(lead, 3);
}

TEST(LeadCut, NumberThenAtMostTwoSeparators)
{
    const std::tuple<const char16_t*, int, int> cases[] = {
        {u"1．甲", 1, 2},
        {u"12．．．甲", 2, 4},   // at most two separators go
        {u"3、 甲", 1, 3},
        {u"  5. 甲", 4, 5},      // a lead length with its blanks
        {u"答案：A", 3, 3},      // no separator after the label
        {u". 甲", 0, 2},
        {u"12", 5, 2},           // never past the paragraph
        {u"", 3, 0},
    };
    for (const auto& [text, n, cut] : cases) {
        const QString t = QString::fromUtf16(text);
        EXPECT_EQ(leadCut(t, n), cut) << t.toStdString() << " " << n;
    }
    EXPECT_EQ(withoutLead(QStringLiteral("12．．．甲"), 2), QStringLiteral("．甲"));
}

} // namespace
