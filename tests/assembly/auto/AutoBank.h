/*
 * Gives each test a freshly filled question bank and a clock that stands still, so the rows an
 * automatic assembly should pick can be written down as plain ids. SetUp prepares the base bank,
 * fixes the clock and then inserts the rows through addQuestion; TearDown undoes this in the
 * opposite order. A test turns the rows it got into a set with ids and compares that with one made
 * by idSet or idRange, so the order of the rows plays no part.
 */
#pragma once
// The bank of the automatic assembly tests: 30 questions over two editions, four types, three
// difficulties and exam types, one- and two-point knowledge points, used today, yesterday, 31
// days ago or never, seen from a fixed today (2026-03-15).
#include "../logic/AssemblyBank.h"
#include "assembly/AutoCondition.h"

#include <QDate>
#include <QSet>

namespace quor::test {

// The moments in addThirty are literals counted from this day: 2026-02-12 is 16 days before the
// end of February and 15 more before this date, 31 in all. Moving it means moving them too.
inline const QDate kToday(2026, 3, 15);

class AutoBank : public AssemblyBank {
protected:
    void SetUp() override
    {
        AssemblyBank::SetUp();
        SetAssemblyClock([] { return kToday; });
        addThirty();
    }
    void TearDown() override
    {
        // The fixed clock is replaced by an empty one first, so that the date set here does not
        // carry over into later tests.
        SetAssemblyClock({});
        AssemblyBank::TearDown();
    }

    // A null used stores NULL both as the last use and as the use count; any other value is stored
    // as given, with a count of 3.
    static void addQuestion(int id, const char* edition, const char* chapter, const char* section, const char* type,
                            const char* difficulty, const char* exam, const char* points, const char* used)
    {
        exec(QStringLiteral("insert into timu (库编号, 教材版本, 章, 节, 题型, 难度, 考试类型, 知识点, 最后引用, "
                            "引用次数, 题目文本) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {id, QString::fromUtf8(edition), QString::fromUtf8(chapter), QString::fromUtf8(section),
              QString::fromUtf8(type), QString::fromUtf8(difficulty), QString::fromUtf8(exam),
              QString::fromUtf8(points), used ? QVariant(QString::fromUtf8(used)) : QVariant(),
              used ? QVariant(3) : QVariant(), QStringLiteral("第%1题").arg(id)});
    }

    // Expected sets elsewhere rest on these ids and values, so changing a row can change what a
    // test should find. The knowledge points are separated in several ways (，、; ； + and a blank),
    // 方程的应用 begins with the whole of 方程, and question 16 has none.
    static void addThirty()
    {
        const char* T = "2026-03-15 10:00:00"; // today
        const char* Y = "2026-03-14 18:00:00"; // yesterday
        const char* M = "2026-02-12 09:00:00"; // 31 days ago
        const char* N = nullptr;               // never
        const char* A = "人教版";
        const char* B = "北师大版";
        const char* c1 = "第一章";
        const char* c2 = "第二章";
        const char* s1 = "第一节";
        const char* s2 = "第二节";
        addQuestion(1, A, c1, s1, "单选题", "容易", "期中考试", "方程", N);
        addQuestion(2, A, c1, s1, "单选题", "中等", "期中考试", "函数", T);
        addQuestion(3, A, c1, s2, "单选题", "较难", "期末考试", "方程，函数", Y);
        addQuestion(4, A, c1, s2, "多选题", "容易", "月考", "方程的应用", M);
        addQuestion(5, A, c2, s1, "多选题", "中等", "期末考试", "函数", N);
        addQuestion(6, A, c2, s1, "填空题", "较难", "期中考试", "不等式;方程", N);
        addQuestion(7, A, c2, s2, "填空题", "容易", "月考", "方程的应用", T);
        addQuestion(8, A, c2, s2, "解答题", "中等", "期末考试", "函数、不等式", Y);
        addQuestion(9, B, c1, s1, "单选题", "容易", "期中考试", "方程", M);
        addQuestion(10, B, c1, s1, "多选题", "较难", "期末考试", "函数 方程", N);
        addQuestion(11, B, c1, s2, "填空题", "中等", "月考", "方程的应用", N);
        addQuestion(12, B, c2, s1, "解答题", "容易", "期中考试", "不等式", T);
        addQuestion(13, B, c2, s2, "单选题", "中等", "期末考试", "函数+方程", Y);
        addQuestion(14, B, c2, s2, "解答题", "较难", "月考", "方程", N);
        addQuestion(15, A, c1, s1, "填空题", "中等", "期末考试", "不等式", M);
        addQuestion(16, A, c1, s2, "解答题", "较难", "期中考试", "", N);
        addQuestion(17, B, c1, s2, "单选题", "较难", "月考", "ABC", N);
        addQuestion(18, A, c2, s1, "单选题", "容易", "期末考试", "函数", M);
        addQuestion(19, B, c2, s1, "填空题", "中等", "期中考试", "方程；不等式", T);
        addQuestion(20, A, c2, s2, "多选题", "较难", "期中考试", "函数", N);
        addQuestion(21, B, c1, s1, "解答题", "容易", "月考", "函数", N);
        addQuestion(22, A, c1, s1, "单选题", "中等", "月考", "方程", M);
        addQuestion(23, B, c2, s2, "多选题", "容易", "期中考试", "不等式", Y);
        addQuestion(24, A, c2, s2, "单选题", "较难", "期末考试", "方程的应用", N);
        addQuestion(25, B, c1, s2, "解答题", "中等", "期末考试", "函数，方程的应用", T);
        addQuestion(26, A, c1, s2, "填空题", "容易", "期末考试", "函数", N);
        addQuestion(27, B, c2, s1, "单选题", "较难", "期中考试", "方程", N);
        addQuestion(28, A, c2, s1, "解答题", "容易", "月考", "不等式", M);
        addQuestion(29, B, c1, s1, "填空题", "较难", "期末考试", "方程", Y);
        addQuestion(30, A, c1, s1, "多选题", "中等", "期中考试", "函数", N);
    }

    // The first column of each row must be the question's id; repeated ids collapse into one, so a
    // duplicate pick shows only in the row count.
    static QSet<qint64> ids(const QList<QVariantList>& rows)
    {
        QSet<qint64> out;
        for (const QVariantList& r : rows)
            out << r[0].toLongLong();
        return out;
    }
};

inline QSet<qint64> idSet(std::initializer_list<qint64> l) { return QSet<qint64>(l.begin(), l.end()); }
// Both ends belong to the set: idRange(3, 5) holds 3, 4 and 5, and a first above last gives an
// empty set.
inline QSet<qint64> idRange(qint64 first, qint64 last)
{
    QSet<qint64> s;
    for (qint64 i = first; i <= last; ++i)
        s << i;
    return s;
}

} // namespace quor::test
