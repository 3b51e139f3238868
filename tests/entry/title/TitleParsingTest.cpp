#include "entry/MDL_GetShengMing.h"
#include "entry/Mdl_GetSJXX.h"
#include "support/PrintQt.h"

#include <gtest/gtest.h>

#include <map>

using namespace quor::entry;

namespace {

struct Case {
    const char16_t* title;
    const char16_t* expected;
};

QString s(const char16_t* t) { return QString::fromUtf16(t); }

// The clock is module state: each test that sets it puts the system clock back.
struct FixedYear {
    explicit FixedYear(int y) { setTitleYearClock([y] { return y; }); }
    ~FixedYear() { setTitleYearClock({}); }
};

} // namespace

TEST(TitleParsing, GradeLastListedWordWins)
{
    const Case cases[] = {
        {u"2009年九年级初三数学", u"初三"}, {u"高一年级期中", u"高一"}, {u"七年级上册", u"七年级"},
        {u"初四物理", u"初四"},             {u"小学数学", u""},         {u"高二高一合卷", u"高二"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSJMXX(s(c.title)).TitleGrade, s(c.expected)) << s(c.title).toStdString();
}

TEST(TitleParsing, TermSecondWinsWhenBothOccur)
{
    const Case cases[] = {
        {u"上学期期中", u"第一学期"}, {u"第一学期期末", u"第一学期"}, {u"下学期", u"第二学期"},
        {u"第二学期", u"第二学期"},   {u"上学期下学期", u"第二学期"}, {u"学期", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSJMXX(s(c.title)).TitleTerm, s(c.expected)) << s(c.title).toStdString();
}

TEST(TitleParsing, ExamKindRulesInOrder)
{
    const Case cases[] = {
        {u"全国统一考试数学", u"高考"},
        {u"2009年高考数学", u"高考"},
        {u"高考模拟", u"模拟"},
        {u"高考第二次模拟", u"二模"},
        {u"高考专题复习", u""},
        {u"第一次联考", u"一模"},
        {u"第三次诊断性考试", u"三模"},
        {u"第一次第二次调研", u"二模"},
        {u"适应性考试", u"模拟"},
        {u"统一练习", u"模拟"},
        {u"第一次月考", u"月考"}, // the ordinal counts only under the mock-exam rule
        {u"高考月考", u"月考"},
        {u"中考数学", u"中考"},
        {u"中考期中", u"期中"},
        {u"中考模拟", u"模拟"},
        {u"初中毕业考试", u"中考"},
        {u"中等学校招生", u"中考"},
        {u"高中招生考试", u"中考"},
        {u"高中数学", u""},
        {u"小学毕业", u"小考"},
        {u"小学升学考试", u"小考"},
        {u"期末考试", u"期末"},
        {u"期中期末", u"期末"},
        {u"单元测验", u"单元测验"},
        {u"单元考试期末", u"单元测验"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSJMXX(s(c.title)).TitleExamKind, s(c.expected)) << s(c.title).toStdString();
}

TEST(TitleParsing, YearsAtAFixedYear)
{
    const Case cases[] = {
        // Four-digit start, window 1978 to the current year + 1.
        {u"2009年中考", u"2009"},
        {u"2022年高考", u"2022"},
        {u"2023年高考", u"2023"},
        {u"2027届模拟", u"2027"},
        {u"2028届模拟", u""},
        {u"1978年", u"1978"},
        {u"1977年", u""}, // never read as 19 by the two-digit step
        {u"20091期末", u"2009"},
        // Two-digit start.
        {u"09届中考", u"2009"},
        {u"98年高考", u"1998"},
        {u"20届高三", u"2020"},
        {u"50年", u""},   // pivot: nothing, and 1950 from the run is out of the window
        {u"45届", u""},   // 2045, then 1945: both out of the window
        {u"8年", u""},
        // The first run of digits further on.
        {u"数学2009年期末", u"2009"},
        {u"高三12月月考", u""}, // 1912 is no year
        {u"高三12月月考09届", u"2009"},
        {u"高三第10套", u""},
        {u"第3套", u""},
        {u"第123套", u""},
        {u"第05套", u"2005"},
        // The second candidate from the digits after the run: the larger year wins.
        {u"高三85届12月", u"1985"},
        {u"高三80届95", u"1995"},
        {u"高三95届05", u"2005"},
        {u"高三95届10", u"1995"},
        {u"第12套2009年", u""}, // four further digits are never taken as they are
        {u"", u""},
        {u"无数字标题", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetYear(s(c.title), 2026), s(c.expected)) << s(c.title).toStdString();
}

TEST(TitleParsing, YearWindowFollowsTheClock)
{
    {
        FixedYear y(2021);
        EXPECT_EQ(GetYear(s(u"2022年高考")), s(u"2022"));
        EXPECT_EQ(GetYear(s(u"2023年高考")), QString());
        EXPECT_EQ(GetSJMXX(s(u"2022年高考")).TitleYear, s(u"2022"));
    }
    {
        FixedYear y(2040);
        EXPECT_EQ(GetYear(s(u"2041年")), s(u"2041"));
        EXPECT_EQ(GetYear(s(u"39届")), s(u"2039"));
    }
}

TEST(TitleParsing, RegionsBothPasses)
{
    const Case cases[] = {
        {u"北京市海淀区期中", u"北京海淀区"},
        {u"海淀区期中", u"北京海淀区"},      // by name alone
        {u"北京市期末", u"北京"},
        {u"吉林省期末", u"吉林吉林"},        // the key is also the province's second city
        {u"重庆开县一中", u"重庆开县"},
        {u"开县一中", u"重庆开县"},          // two characters: matched with the suffix
        {u"开封市期末", u"河南开封"},        // so 开 alone is no 开县
        {u"九台一中", u"吉林九台市"},        // 九台市 matched as 九台
        {u"天津河北区", u"天津河北区"},
        {u"北京上海联考", u"上海"},          // a later key with no city replaces the earlier
        {u"北京天津和平区", u"天津和平区"},
        {u"北京海淀上海黄浦", u"北京海淀区"}, // the first key with a city ends the lookup
        {u"广东考生南京", u"广东"},          // a key found: no lookup by name alone
        {u"内蒙古包头", u"内蒙古包头"},
        {u"苏州中学", u"江苏苏州"},
        {u"数学试卷", u""},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSJMXX(s(c.title)).TitleRegion, s(c.expected)) << s(c.title).toStdString();
}

TEST(TitleParsing, ProvinceTableCounts)
{
    const std::pair<const char16_t*, int> expected[ProvinceCount] = {
        {u"北京", 18}, {u"天津", 18}, {u"上海", 19}, {u"重庆", 39},   {u"新疆", 21}, {u"西藏", 2},
        {u"宁夏", 7},  {u"内蒙古", 20}, {u"广西", 21}, {u"黑龙江", 30}, {u"吉林", 28}, {u"辽宁", 31},
        {u"河北", 33}, {u"山东", 45}, {u"江苏", 40}, {u"安徽", 21},   {u"浙江", 33}, {u"福建", 23},
        {u"广东", 43}, {u"海南", 8},  {u"云南", 17}, {u"贵州", 13},   {u"四川", 31}, {u"湖南", 29},
        {u"湖北", 36}, {u"河南", 38}, {u"山西", 22}, {u"陕西", 13},   {u"甘肃", 16}, {u"青海", 3},
        {u"江西", 21},
    };
    const auto& table = provinceTable();
    for (int i = 0; i < ProvinceCount; ++i) {
        EXPECT_EQ(table[i].key, s(expected[i].first)) << i;
        EXPECT_EQ(table[i].names.size(), expected[i].second) << s(expected[i].first).toStdString();
        for (const QString& n : table[i].names)
            EXPECT_FALSE(n.isEmpty() || n.contains(u'、') || n.contains(u'：')) << n.toStdString();
    }
    EXPECT_EQ(table[10].names.value(1), s(u"吉林"));
    EXPECT_EQ(table[3].names.last(), s(u"秀山土家族苗族自治县"));
}

TEST(TitleParsing, MatchTextDropsSuffixOfLongerNames)
{
    const Case cases[] = {{u"海淀区", u"海淀"}, {u"九台市", u"九台"}, {u"密云县", u"密云"}, {u"开县", u"开县"},
                          {u"忠县", u"忠县"},   {u"长春", u"长春"},   {u"浦东新区", u"浦东新"}};
    for (const Case& c : cases)
        EXPECT_EQ(placeMatchText(s(c.title)), s(c.expected));
}

TEST(TitleParsing, WholeTitle)
{
    FixedYear y(2026);
    const TitleInfo info = GetSJMXX(s(u"2009年北京市海淀区高三第二学期第二次模拟考试数学试卷"));
    EXPECT_EQ(info.TitleGrade, s(u"高三"));
    EXPECT_EQ(info.TitleTerm, s(u"第二学期"));
    EXPECT_EQ(info.TitleExamKind, s(u"二模"));
    EXPECT_EQ(info.TitleYear, s(u"2009"));
    EXPECT_EQ(info.TitleRegion, s(u"北京海淀区"));
}
