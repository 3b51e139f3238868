/*
 * Invents the content of a demo question bank: textbook editions with their chapters, titles of
 * source papers, and questions with answers, put together from fixed tables and small random
 * numbers. Editions draws nothing at random; the other two public functions advance the caller's
 * generator, so a seed repeats the content only if the calls and the draws inside them keep their
 * order. GenerateQuestion takes a chapter and a section index, draws a type by weight and hands
 * over to one of four builders, which return the question and write the answer through a
 * reference. Their texts carry the "^{...}" and "|a|b|" markup that MakeBankDocs turns into Word
 * documents.
 */
#include "bench/MakeBankText.h"

#include <array>
#include <set>
#include <iterator>

namespace quor::makebank {

namespace {

const char* const kChapterNames[] = {
    "有理数", "整式的加减", "一元一次方程", "几何图形初步", "相交线与平行线", "实数", "平面直角坐标系",
    "二元一次方程组", "三角形", "全等三角形", "轴对称", "整式的乘法与因式分解", "分式", "二次根式",
    "勾股定理", "一次函数", "一元二次方程", "二次函数", "旋转", "圆", "概率初步", "反比例函数", "相似",
    "锐角三角函数",
};
// Must fit the tables around it: 24 chapters at 8 each give grade indexes 0 to 2. A 25th chapter
// would index past the end of kGrades.
constexpr int kChaptersPerGrade = 8;
const char* const kGrades[] = {"七年级", "八年级", "九年级"};
const char* const kAspects[] = {"的概念", "的性质", "的计算", "的应用"};
const char* const kEditions[] = {"人教版", "北师大版", "华东师大版"};

const char* const kRegions[] = {
    "北京市海淀区", "北京市朝阳区", "上海市浦东新区", "上海市徐汇区", "天津市南开区", "重庆市渝中区",
    "广东省广州市", "广东省深圳市", "江苏省南京市", "江苏省苏州市", "浙江省杭州市", "浙江省宁波市",
    "山东省济南市", "山东省青岛市", "湖北省武汉市", "湖南省长沙市", "四川省成都市", "河南省郑州市",
    "河北省石家庄市", "陕西省西安市", "福建省福州市", "福建省厦门市", "安徽省合肥市", "江西省南昌市",
    "辽宁省沈阳市", "吉林省长春市", "黑龙江省哈尔滨市", "云南省昆明市", "贵州省贵阳市", "广西南宁市",
};
const char* const kExamTypes[] = {"单元测试", "月考", "期中考试", "期末考试", "模拟考试", "中考", "竞赛"};

// Types with their weights (per thousand).
struct TypeWeight {
    const char* type;
    int weight;
};
// The weights must add up to 1000: GenerateQuestion draws from 0 to 999 and walks this table
// without an end check. The names are also compared there to choose a builder.
const TypeWeight kTypes[] = {{"选择题", 350}, {"填空题", 250}, {"解答题", 200}, {"计算题", 80},
                             {"判断题", 50},  {"多选题", 40},  {"综合题", 30}};

// Chinese numerals for 0 to 99, plain digits above; n must not be negative. The tens digit is left
// out when it is one: 12 gives 十二, 20 gives 二十, 24 gives 二十四.
QString chineseNumber(int n)
{
    if (n > 99)
        return QString::number(n);
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    if (n < 10)
        return digits.at(n);
    const QString tens = n / 10 == 1 ? QString() : QString(digits.at(n / 10));
    return tens + QStringLiteral("十") + (n % 10 ? QString(digits.at(n % 10)) : QString());
}

// Both ends are included. The distribution is made anew for each draw, so the generator holds all
// the state.
int uniform(std::mt19937& gen, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(gen);
}

// The length comes from the array's type, so this takes real arrays and not pointers.
template <class T, size_t N>
const T& pick(const T (&items)[N], std::mt19937& gen)
{
    return items[uniform(gen, 0, int(N) - 1)];
}

QString num(int n)
{
    return QString::number(n);
}

// A signed number as exam papers print it (minus sign U+2212).
QString signedNum(int n)
{
    return n < 0 ? QStringLiteral("−") + num(-n) : num(n);
}

// A template with %1, %2 ... where it wants them; a template may use none of the values.
QString fill(const char* templ, const QStringList& values)
{
    QString text = QString::fromUtf8(templ);
    // Values go in one after another, so a value must not contain a later placeholder such as
    // "%2", and ten or more would clash because "%1" also matches the start of "%10".
    for (qsizetype k = 0; k < values.size(); ++k)
        text.replace(QLatin1Char('%') + QString::number(k + 1), values[k]);
    return text;
}

// The empty entries are weights: half of the draws give no lead-in.
const char* const kLeadIns[] = {
    "", "", "", "（本题满分%1分）", "阅读下面的材料，完成后面的问题。", "请认真审题，写出必要的步骤。",
};

const char* const kContexts[] = {
    "某校八年级开展数学实践活动，同学们分组测量了校园内的若干数据。",
    "学校计划购买一批体育器材，甲、乙两家商店的报价如下。",
    "小明在学习中发现了一个有趣的规律，并把它记录了下来。",
    "某商店销售一种文具，进价为每件%1元，经调查发现销量与售价之间存在一定的关系。",
    "如图，在平面直角坐标系中，点A的坐标为(%1，%2)，点B在x轴的正半轴上。",
    "一辆汽车从甲地开往乙地，全程%1千米，前一半路程的平均速度比后一半路程的平均速度慢%2千米/时。",
};

QString choiceQuestion(const QString& point, std::mt19937& gen, QString& answer)
{
    const int a = uniform(gen, 2, 19), b = uniform(gen, 2, 19);
    QString stem;
    switch (uniform(gen, 0, 4)) {
    case 0:
        stem = QStringLiteral("关于%1，下列说法正确的是（　　）").arg(point);
        break;
    case 1:
        stem = QStringLiteral("若a=%1，b=%2，则代数式a^{2}−2ab+b^{2}的值是（　　）").arg(signedNum(a), signedNum(-b));
        break;
    case 2:
        stem = QStringLiteral("下列各组数中，是方程%1x+%2y=%3的解的是（　　）").arg(num(a), num(b), num(a * 2 + b));
        break;
    case 3:
        stem = QStringLiteral("在学习“%1”时，老师给出了%2个判断，其中正确的有（　　）").arg(point, num(uniform(gen, 3, 5)));
        break;
    default:
        stem = QStringLiteral("已知一个数的%1倍与%2的和等于%3，则这个数是（　　）").arg(num(a), num(b), num(a * 3 + b));
        break;
    }
    const int right = uniform(gen, 0, 3);
    QStringList opts;
    for (int k = 0; k < 4; ++k) {
        const QString letter = QString(QChar(u'A' + k)) + QStringLiteral("．");
        // The option marked right holds a−b. Each other one is moved by its distance from it times
        // 1 to 4, which is never zero, so it cannot equal the right one. With a=5, b=9 and
        // right=1, B is −4, and D with a draw of 2 is −4+2×2=0.
        opts << letter + (k == right ? signedNum(a - b) : signedNum(a - b + (k - right) * uniform(gen, 1, 4)));
    }
    answer = QString(QChar(u'A' + right));
    // About one answer in three gets an explanation; left(1) takes the letter before the text is
    // appended.
    if (uniform(gen, 0, 2) == 0)
        answer += QStringLiteral("\n解析：根据%1，逐项分析可知只有选项%2符合题意。").arg(point, answer.left(1));
    return stem + QLatin1Char('\n') + opts[0] + QStringLiteral("　　") + opts[1] + QLatin1Char('\n') + opts[2] +
           QStringLiteral("　　") + opts[3];
}

QString blankQuestion(const QString& point, std::mt19937& gen, QString& answer)
{
    const int a = uniform(gen, 2, 30), b = uniform(gen, 2, 30);
    switch (uniform(gen, 0, 3)) {
    case 0:
        answer = num(a * b);
        return QStringLiteral("计算：%1×%2=______。").arg(num(a), num(b));
    case 1:
        answer = QStringLiteral("x=") + num(b);
        // Built backwards from the solution x=b: with a=4 and b=7 the equation is 4x−4=24.
        return QStringLiteral("方程%1x−%2=%3的解是______。").arg(num(a), num(a), num(a * b - a));
    case 2:
        answer = num(a) + QStringLiteral("x^{2}");
        return QStringLiteral("化简：%1x·x=______（用含x的式子表示）。").arg(num(a));
    default:
        answer = num(a + b);
        return QStringLiteral("在“%1”的学习中，若m=%2，n=%3，则m+n=______。").arg(point, num(a), num(b));
    }
}

QString judgeQuestion(const QString& point, std::mt19937& gen, QString& answer)
{
    // One flag picks the statement, its wording and the answer, so they agree. The wrong statement
    // is false for any pair: −1 and −2 add up to −3, less than both.
    const bool right = uniform(gen, 0, 1) == 1;
    answer = right ? QStringLiteral("正确") : QStringLiteral("错误");
    return QStringLiteral("判断：%1中，“%2”这一说法%3。（　　）")
        .arg(point, right ? QStringLiteral("同类项的系数相加，字母和字母的指数不变")
                          : QStringLiteral("两个负数相加，和一定大于每一个加数"),
             right ? QStringLiteral("是正确的") : QStringLiteral("成立"));
}

// Solution questions: a context, two or three parts, a worked answer.
QString longQuestion(const QString& point, std::mt19937& gen, QString& answer, bool withTable)
{
    const int a = uniform(gen, 2, 12), b = uniform(gen, 3, 40), c = uniform(gen, 1, 9);
    QString text = fill(pick(kLeadIns, gen), {num(uniform(gen, 6, 12))});
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    text += fill(pick(kContexts, gen), {num(b), num(c)});
    if (withTable) {
        // Each row has to be a line of its own that starts and ends with "|", or it would become a
        // plain paragraph. With a=3 and c=2 the second row is "|y|5|8|11|14|".
        text += QStringLiteral("\n|x|1|2|3|4|\n|y|");
        for (int x = 1; x <= 4; ++x)
            text += num(a * x + c) + QLatin1Char('|');
    }
    const int parts = uniform(gen, 2, 3);
    for (int k = 1; k <= parts; ++k) {
        text += QStringLiteral("\n（%1）").arg(k);
        // Adding a shifts which kind comes first, while successive parts still differ; three parts
        // show each kind once.
        switch ((k + a) % 3) {
        case 0:
            text += QStringLiteral("求y与x之间的函数关系式；");
            break;
        case 1:
            text += QStringLiteral("当x=%1时，求代数式%2x^{2}+%3x的值；").arg(num(c), num(a), num(b));
            break;
        default:
            text += QStringLiteral("结合%1的知识，说明你的理由。").arg(point);
            break;
        }
    }
    // Uses the numbers of the question: with a=2, b=5 and c=3 the value at x=3 is 2×9+5×3=33.
    answer = QStringLiteral("解：（1）由题意得y=%1x+%2；\n（2）当x=%3时，原式=%1×%3^{2}+%4×%3=%5；")
                 .arg(num(a), num(c), num(c), num(b), num(a * c * c + b * c));
    if (parts == 3)
        answer += QStringLiteral("\n（3）由%1可知结论成立。").arg(point);
    if (uniform(gen, 0, 1) == 0)
        answer += QStringLiteral("\n答：略。");
    return text;
}

} // namespace

std::vector<Edition> Editions()
{
    std::vector<Edition> editions;
    for (const char* name : kEditions) {
        Edition e;
        e.name = QString::fromUtf8(name);
        int n = 0;
        for (const char* ch : kChapterNames) {
            Chapter c;
            const QString topic = QString::fromUtf8(ch);
            // n is still zero-based here and one-based after the increment: the ninth chapter has
            // n=8, so it falls in 八年级 and is then named 第九章.
            c.grade = QString::fromUtf8(kGrades[n / kChaptersPerGrade]);
            ++n;
            c.name = QStringLiteral("第%1章 %2").arg(chineseNumber(n), topic);
            for (int s = 0; s < int(std::size(kAspects)); ++s) {
                const QString point = topic + QString::fromUtf8(kAspects[s]);
                // points and sections are filled together, so one index means the same section in
                // both.
                c.points << point;
                c.sections << QStringLiteral("%1.%2 %3").arg(n).arg(s + 1).arg(point);
            }
            e.chapters.push_back(c);
        }
        editions.push_back(e);
    }
    return editions;
}

std::vector<SourcePaper> SourcePapers(int count, std::mt19937& gen)
{
    std::vector<SourcePaper> papers;
    std::set<QString> titles;
    for (int i = 0; i < count; ++i) {
        SourcePaper p;
        const int year = uniform(gen, 2015, 2026);
        p.year = num(year);
        p.region = QString::fromUtf8(pick(kRegions, gen));
        p.examType = QString::fromUtf8(pick(kExamTypes, gen));
        // A 中考 paper is fixed to 九年级, and its title has a single year and no term; the others
        // carry a school year such as 2023-2024.
        const bool final = p.examType == QStringLiteral("中考");
        p.grade = final ? QStringLiteral("九年级") : QString::fromUtf8(pick(kGrades, gen));
        const QString term = uniform(gen, 0, 1) ? QStringLiteral("上学期") : QStringLiteral("下学期");
        QString title = final ? QStringLiteral("%1年%2中考数学试卷").arg(p.year, p.region)
                              : QStringLiteral("%1-%2学年%3%4%5%6数学试卷")
                                    .arg(p.year, num(year + 1), p.region, p.grade, term, p.examType);
        // A source paper's questions are found by its title: titles stay apart.
        p.title = title;
        // insert reports false for a title already taken, so the first paper keeps the plain title
        // and later ones try （二）, （三） and so on until one is free.
        for (int n = 2; !titles.insert(p.title).second; ++n)
            p.title = title + QStringLiteral("（%1）").arg(chineseNumber(n));
        papers.push_back(p);
    }
    return papers;
}

// section must be a valid index into chapter.points, 0 to 3 for the chapters Editions makes; it is
// not checked.
GeneratedQuestion GenerateQuestion(const Chapter& chapter, int section, std::mt19937& gen)
{
    GeneratedQuestion q;
    int roll = uniform(gen, 0, 999);
    const TypeWeight* t = kTypes;
    // Takes off each weight until the roll falls inside one: 620 leaves 270 after 选择题 and 20 after
    // 填空题, which is below 200, so the type is 解答题.
    while (roll >= t->weight) {
        roll -= t->weight;
        ++t;
    }
    q.type = QString::fromUtf8(t->type);
    const QString& point = chapter.points[section];
    // Types not named here go to longQuestion, with a table in about one of ten. A type renamed in
    // kTypes but not here would end up there too.
    if (q.type == QStringLiteral("选择题") || q.type == QStringLiteral("多选题"))
        q.question = choiceQuestion(point, gen, q.answer);
    else if (q.type == QStringLiteral("填空题"))
        q.question = blankQuestion(point, gen, q.answer);
    else if (q.type == QStringLiteral("判断题"))
        q.question = judgeQuestion(point, gen, q.answer);
    else
        q.question = longQuestion(point, gen, q.answer, uniform(gen, 0, 9) == 0);
    return q;
}

} // namespace quor::makebank
