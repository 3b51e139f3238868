#pragma once
// Paper attributes read from a paper's title (its file name without folder and extension): grade,
// term, exam kind, year and region. Plain substring matching with fixed keyword lists; no state
// is kept between calls.
#include <QString>

#include <functional>

namespace quor::entry {

struct TitleInfo {
    QString TitleGrade;    // one of the 16 grade words, or empty
    QString TitleTerm;     // "第一学期", "第二学期" or empty
    QString TitleExamKind; // "高考", "中考", ..., "单元测验" or empty
    QString TitleYear;     // four digits or empty
    QString TitleRegion;   // province followed by city or district, or empty
};

// The five attributes of a title.
TitleInfo GetSJMXX(const QString& title);

// The year a title names, between 1978 and the clock's year + 1, or an empty text.
QString GetYear(const QString& title);
// The same against a given current year.
QString GetYear(const QString& title, int currentYear);

// The clock GetYear reads the current year from. Tests set a fixed year; an empty function
// restores the system clock.
void setTitleYearClock(std::function<int()> clock);
int titleCurrentYear();

} // namespace quor::entry
