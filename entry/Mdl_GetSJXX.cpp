#include "entry/Mdl_GetSJXX.h"
#include "entry/MDL_GetShengMing.h"

#include <QDate>

#include <initializer_list>

namespace quor::entry {

namespace {

// Tried in this order; the last one found wins, so 初三 beats 九年级 and 高一 beats 一年级.
const char16_t* const GradeWords[] = {u"一年级", u"二年级", u"三年级", u"四年级", u"五年级", u"六年级",
                                      u"七年级", u"八年级", u"九年级", u"初一",   u"初二",   u"初三",
                                      u"初四",   u"高一",   u"高二",   u"高三"};

bool has(const QString& title, const char16_t* word) { return title.contains(QString::fromUtf16(word)); }

bool hasAny(const QString& title, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* w : words)
        if (has(title, w))
            return true;
    return false;
}

QString examKind(const QString& t)
{
    QString kind;
    if (has(t, u"全国统一考试"))
        kind = QStringLiteral("高考");
    if (has(t, u"高考") && !hasAny(t, {u"专题", u"模拟", u"调研", u"联考", u"命题", u"月考", u"诊断", u"适应性"}))
        kind = QStringLiteral("高考");
    if (has(t, u"初中毕业") || has(t, u"中等学校招生") || (has(t, u"高中") && has(t, u"招生")))
        kind = QStringLiteral("中考");
    if (has(t, u"中考")
        && !hasAny(t, {u"专题", u"模拟", u"调研", u"联考", u"命题", u"月考", u"诊断", u"适应性", u"期中"}))
        kind = QStringLiteral("中考");
    if (has(t, u"小学毕业") || has(t, u"小学升学"))
        kind = QStringLiteral("小考");
    if (hasAny(t, {u"模拟", u"统一练习", u"调研", u"联考", u"诊断", u"适应性"})) {
        kind = QStringLiteral("模拟");
        if (has(t, u"第一次"))
            kind = QStringLiteral("一模");
        if (has(t, u"第二次"))
            kind = QStringLiteral("二模");
        if (has(t, u"第三次"))
            kind = QStringLiteral("三模");
    }
    if (has(t, u"月考"))
        kind = QStringLiteral("月考");
    if (has(t, u"期中"))
        kind = QStringLiteral("期中");
    if (has(t, u"期末"))
        kind = QStringLiteral("期末");
    if (has(t, u"单元测验") || has(t, u"单元考试"))
        kind = QStringLiteral("单元测验");
    return kind;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The first n characters are all digits.
bool digitsAt(const QString& t, qsizetype n)
{
    if (t.size() < n)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (!isDigit(t[i]))
            return false;
    return true;
}

// A two-digit run read as a year: below `pivot` in this century, above it in the last; the pivot
// itself gives nothing.
QString twoDigitYear(const QString& two, int pivot)
{
    const int v = two.toInt();
    if (v < pivot)
        return QStringLiteral("20") + two;
    if (v > pivot)
        return QStringLiteral("19") + two;
    return {};
}

std::function<int()>& clock()
{
    static std::function<int()> c;
    return c;
}

} // namespace

void setTitleYearClock(std::function<int()> c) { clock() = std::move(c); }

int titleCurrentYear() { return clock() ? clock()() : QDate::currentDate().year(); }

QString GetYear(const QString& title) { return GetYear(title, titleCurrentYear()); }

QString GetYear(const QString& t, int currentYear)
{
    // A year outside the window counts as none, so a later candidate can still win.
    const auto inWindow = [&](const QString& y) {
        const int v = y.toInt();
        return !y.isEmpty() && v >= 1978 && v <= currentYear + 1;
    };
    const auto kept = [&](const QString& y) { return inWindow(y) ? y : QString(); };

    if (digitsAt(t, 4)) {
        // A four-digit start is a year or nothing: its first two digits are no short year.
        if (inWindow(t.left(4)))
            return t.left(4);
    } else if (digitsAt(t, 2)) {
        if (const QString y = kept(twoDigitYear(t.left(2), 50)); !y.isEmpty())
            return y;
    }

    // A: the first run of digits; R: every digit after it, across whatever lies between.
    QString a, r;
    int state = 0;
    for (const QChar c : t) {
        if (isDigit(c)) {
            if (state <= 1) {
                state = 1;
                a += c;
            } else {
                state = 3;
                r += c;
            }
        } else if (state == 1) {
            state = 2;
        }
    }
    QString year;
    if (a.size() == 2)
        year = kept(twoDigitYear(a, 10));
    else if (a.size() == 4)
        year = kept(a);
    if (a.size() == 2 && r.size() == 2) {
        const QString second = kept(twoDigitYear(r, 10));
        if (second.toInt() > year.toInt())
            year = second;
    }
    return year;
}

TitleInfo GetSJMXX(const QString& title)
{
    TitleInfo info;
    for (const char16_t* g : GradeWords)
        if (has(title, g))
            info.TitleGrade = QString::fromUtf16(g);
    if (has(title, u"第一学期") || has(title, u"上学期"))
        info.TitleTerm = QStringLiteral("第一学期");
    if (has(title, u"第二学期") || has(title, u"下学期"))
        info.TitleTerm = QStringLiteral("第二学期");
    info.TitleExamKind = examKind(title);
    info.TitleYear = GetYear(title);
    const FoundPlace place = GetSSM(title);
    info.TitleRegion = place.FoundProvince + place.FoundCity;
    return info;
}

} // namespace quor::entry
