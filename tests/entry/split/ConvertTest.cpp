#include "entry/split/AnswerConvert.h"

#include "support/PrintQt.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace quor::split;

namespace {

// Answers "答案不全" from a script (true: OK, check the key first) and records the prompts.
struct ScriptedAsk {
    std::deque<bool> answers;
    QStringList prompts;
    AskIncomplete fn()
    {
        return [this](const QString& title, const QString& prompt) {
            EXPECT_EQ(title, QStringLiteral("答案不全"));
            prompts << prompt;
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected question: " << prompt.toStdString();
                return true;
            }
            const bool a = answers.front();
            answers.pop_front();
            return a;
        };
    }
};

QString lines(std::initializer_list<const char16_t*> ls)
{
    QString out;
    for (const char16_t* l : ls)
        out += QString::fromUtf16(l) + QStringLiteral("\r\n");
    return out;
}

QString prompt(const char16_t* list)
{
    return QStringLiteral("第 ") + QString::fromUtf16(list) + QStringLiteral("  题没有答案！是否检查后重新分离答案？");
}

enum Kind { Letters, Mixed };
constexpr bool Ok = true, Cancel = false;

struct Case {
    const char* name;
    Kind kind;
    const char16_t* selection;
    std::vector<bool> answers;
    QString text;
    QString message = {};
    QStringList prompts = {};
};

TEST(AnswerConvert, TextKeys)
{
    const Case cases[] = {
        {"letter run", Letters, u"1-5ABBCD", {}, lines({u"1.A", u"2.B", u"3.B", u"4.C", u"5.D"})},
        {"case kept", Letters, u"1-3abc", {}, lines({u"1.a", u"2.b", u"3.c"})},
        {"groups with blanks", Letters, u"1-5ABBCD 6-10CCDAB", {},
         lines({u"1.A", u"2.B", u"3.B", u"4.C", u"5.D", u"6.C", u"7.C", u"8.D", u"9.A", u"10.B"})},
        {"gap, Cancel writes it", Letters, u"1-2AB 5-6CD", {Cancel},
         lines({u"1.A", u"2.B", u"3、", u"4、", u"5.C", u"6.D"}), {}, {prompt(u"3、4")}},
        {"gap, OK writes nothing", Letters, u"1-2AB 5-6CD", {Ok}, {}, {}, {prompt(u"3、4")}},
        {"the last number of a group makes no gap", Letters, u"1-5ABC", {}, lines({u"1.A", u"2.B", u"3.C"})},
        {"a group after a paragraph mark counts on", Letters, u"1-5ABBCD\r11-15CCDAB", {},
         lines({u"1.A", u"2.B", u"3.B", u"4.C", u"5.D", u"6.C", u"7.C", u"8.D", u"9.A", u"10.B"})},
        {"tabs and CR LF go", Letters, u"1-\t2A\r\nB", {}, lines({u"1.A", u"2.B"})},
        {"no number before the letters", Letters, u"ABCD", {}, {}, "所选内容中没有找到答案！"},
        {"no key at all", Letters, u"答案见后", {}, {}, "所选内容中没有找到答案！"},
        {"counting past the table", Letters, u"9999-10001ABC", {}, {}, "题号超出范围（最大为10000）：10001"},
        {"a huge number", Letters, u"123456789012345678901234567890-A", {}, {},
         "题号超出范围（最大为10000）：123456789012345678901234567890"},
        {"the highest number", Letters, u"10000-A", {}, lines({u"10000.A"})},
        {"mixed run", Mixed, u"1.A2.BC3.对", {}, lines({u"1.A", u"2.BC", u"3.对"})},
        {"mixed separators go", Mixed, u"1、A 2．B\t3。C", {}, lines({u"1.A", u"2.B", u"3.C"})},
        {"mixed starts at 1", Mixed, u"9.A10.B11.C", {Cancel},
         lines({u"", u"", u"", u"", u"", u"", u"", u"", u"9.A", u"10.B", u"11.C"}), {},
         {prompt(u"1、2、3、4、5、6、7、8")}},
        {"text before the first number", Mixed, u"答案：1.A2.B", {}, lines({u"1.答案：A", u"2.B"})},
        {"mixed without digits", Mixed, u"ABC", {}, {}, "所选内容中没有找到答案！"},
        {"mixed above the table", Mixed, u"1.A10001.B", {}, {}, "题号超出范围（最大为10000）：10001"},
        {"mixed huge number", Mixed, u"00123456789012345678901234567890.A", {}, {},
         "题号超出范围（最大为10000）：123456789012345678901234567890"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAsk ask;
        ask.answers.assign(c.answers.begin(), c.answers.end());
        const QString selection = QString::fromUtf16(c.selection);
        const Conversion r = c.kind == Letters ? GetABCD(selection, ask.fn()) : GetHunHeDaAn(selection, ask.fn());
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(ask.prompts, c.prompts);
        EXPECT_TRUE(ask.answers.empty());
    }
}

TEST(AnswerConvert, Tables)
{
    const struct {
        const char* name;
        bool upDown;
        TextGrid grid;
        QString text;
        QString message = {};
    } cases[] = {
        {"numbers above answers, heading skipped", true, {{"题号", "1", "2", "3"}, {"答案", "A", "B", "C"}},
         QStringLiteral("1．A\r2．B\r3．C\r")},
        {"two pairs of rows", true, {{"1", "2"}, {"A", "B"}, {" 3 ", "4"}, {"C", "D"}},
         QStringLiteral("1．A\r2．B\r3．C\r4．D\r")},
        {"odd row count: the last row has no pair", true, {{"1", "2"}, {"A", "B"}, {"3", "4"}},
         QStringLiteral("1．A\r2．B\r")},
        {"merged cells: a missing cell is skipped", true, {{"1", "2", "3"}, {"A", "B"}}, QStringLiteral("1．A\r2．B\r")},
        {"answers of several paragraphs, decimal numbers", true, {{"1.5", "2、"}, {"A\rB", ""}},
         QStringLiteral("1.5．A\rB\r2．\r")},
        {"numbers left of answers, heading row skipped", false, {{"题号", "答案"}, {"1", "A"}, {"2", "B"}},
         QStringLiteral("1．A\r2．B\r")},
        {"odd column count", false, {{"1", "A", "2"}, {"3", "C"}}, QStringLiteral("1．A\r3．C\r")},
        {"no numbers", true, {{"题号"}, {"答案"}}, {}, QStringLiteral("所选内容中没有找到答案！")},
        {"empty table", false, {}, {}, QStringLiteral("所选内容中没有找到答案！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion r = c.upDown ? tableUpDown(c.grid) : tableLeftRight(c.grid);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.message, c.message);
    }
}

} // namespace
