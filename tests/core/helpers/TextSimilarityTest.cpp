/*
 * Checks the text comparison behind the search for repeated questions, from the score of two texts
 * up to the message for a paper. The paper check sorts the questions by text and scores neighbours
 * in that order, so the sorting decides which pairs are compared at all. A pair is listed when its
 * score is above 80. The helpers build rows and papers whose element 0 holds the count, with the
 * data starting at 1.
 */
#include "core/bank/MdlShiJuan.h"
#include "core/bank/TextSimilarity.h"
#include "platform/os/Error.h"
#include "support/ThreadCpu.h"

#include <gtest/gtest.h>


using namespace quor;

namespace {

TEST(XiangShiDu, Scores)
{
    const QString ten = QStringLiteral("一二三四五六七八九十");
    const QString fifteen = ten + QStringLiteral("甲乙丙丁戊");
    const QString forty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCD");
    struct Case {
        const char* what;
        QString a;
        QString b;
        int score;
    };
    // The order of the arguments matters: 15 characters against their first 10 score 100, the
    // reverse scores 10. A length difference above half of B's length gives 0: for 16 against 10
    // the difference 6 is above 5, while for 5 against 10 the difference 5 is not. Equal texts
    // here score 10 for each character, so 8 characters reach 80 and 9 reach 90.
    const Case cases[] = {
        {"equal, 9 characters", ten.left(9), ten.left(9), 90},
        {"equal, 8 characters", ten.left(8), ten.left(8), 80},
        {"equal, 30 characters", forty.left(30), forty.left(30), 300},
        {"first character differs", QStringLiteral("X") + ten.mid(1), ten, 100},
        {"last character differs", ten.left(9) + QStringLiteral("X"), ten, 10},
        {"B the first 10 of A's 15 (half of B's length)", fifteen, ten, 100},
        {"A the first 10 of B's 15", ten, fifteen, 10},
        {"A of 16 against 10: beyond half", fifteen + QStringLiteral("己"), ten, 0},
        {"A half of B: only the empty tail", ten.left(5), ten, 10},
        {"A twice B", ten, ten.left(5), 0},
        {"long texts equal in their first 30", forty, forty.left(30) + QStringLiteral("wxyzWXYZ01"), 100},
        {"long texts, pieces out of place", forty.mid(3) + forty.left(3), forty, 100},
        {"long texts, nothing shared", forty, QString(40, u'#'), 0},
        {"different texts of equal length", QStringLiteral("甲乙丙丁"), QStringLiteral("子丑寅卯"), 10},
        {"B empty", ten, QString(), 0},
        {"A empty", QString(), ten, 0},
        {"letter case counts", QStringLiteral("ABCDEFGHIJ"), QStringLiteral("abcdefghij"), 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XiangShiDu(c.a, c.b), c.score) << c.what;
}

TEST(CleanText, RemovesMarksAndLowersOnlyTheResult)
{
    QString text = QStringLiteral("A，b 的C");
    EXPECT_EQ(CleanText(text), QStringLiteral("abc"));
    // The argument is changed too: it loses its marks but keeps its capitals. A caller that still
    // needs the original text must pass a copy.
    EXPECT_EQ(text, QStringLiteral("AbC"));

    QString all = QStringLiteral(",，.．;；、“”的_\" \t\x03\n\rX");
    EXPECT_EQ(CleanText(all), QStringLiteral("x"));
    EXPECT_EQ(all, QStringLiteral("X"));
}

// Rows of the keys, element 0 holding the count.
std::vector<DupRow> rowsOf(const QStringList& keys)
{
    // One row more than there are keys. Column 0 gets the position from 1, so a test can see where
    // a sorted row came from, and column 7 gets the text that is sorted on.
    std::vector<DupRow> rows(size_t(keys.size()) + 1);
    rows[0][0] = QString::number(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        rows[size_t(i) + 1][0] = QString::number(i + 1);
        rows[size_t(i) + 1][7] = keys[i];
    }
    return rows;
}

TEST(QuickSort, SortsWholeRecordsByTheKey)
{
    std::vector<DupRow> rows = rowsOf({QStringLiteral("丙"), QStringLiteral("b"), QStringLiteral("a"),
                                       QStringLiteral("B"), QString(), QStringLiteral("甲")});
    // Both bounds are inclusive and start at 1, which keeps the count in element 0 out of the
    // sort.
    QuickSort(rows, 1, int(rows.size()) - 1);
    QStringList keys, ids;
    for (size_t i = 1; i < rows.size(); ++i) {
        keys << rows[i][7];
        ids << rows[i][0];
    }
    // code-unit order: empty, capitals, small letters, 丙 (U+4E19), 甲 (U+7532).
    EXPECT_EQ(keys, (QStringList{QString(), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b"),
                                 QStringLiteral("丙"), QStringLiteral("甲")}));
    // The ids must move with their keys: the empty text was fifth and comes first, 丙 was first and
    // comes fifth.
    EXPECT_EQ(ids, (QStringList{"5", "4", "3", "2", "1", "6"}));
    EXPECT_EQ(rows[0][0], QStringLiteral("6")); // element 0 is not sorted
}

TEST(QuickSort, LongRunsOfEqualTextsStayFast)
{
    QStringList keys;
    // 100 of the 100000 keys hold a digit from 0 to 6 and the others are empty, so nearly the
    // whole range is one run of equal keys.
    for (int i = 0; i < 100000; ++i)
        keys << (i % 1000 == 0 ? QString::number(i % 7) : QString());
    std::vector<DupRow> rows = rowsOf(keys);
    // Processor time, far above a sound sort's few milliseconds: only a quadratic sort reaches it.
    const qint64 start = test::threadCpuNs();
    QuickSort(rows, 1, int(keys.size()));
    EXPECT_LT(test::threadCpuNs() - start, qint64(2) * 1000000000);
    // Starts at 2 because the pair before it would include the count row.
    for (size_t i = 2; i < rows.size(); ++i)
        ASSERT_LE(rows[i - 1][7], rows[i][7]) << i;
}

TEST(QuickSort, RangeOutsideTheRowsIsAnErrorBox)
{
    std::vector<DupRow> rows = rowsOf({QStringLiteral("b"), QStringLiteral("a")});
    // Two keys make three rows, so 2 is the last valid index.
    EXPECT_THROW(QuickSort(rows, 1, 5), Error);
    QuickSort(rows, 2, 2); // nothing to sort
    EXPECT_EQ(rows[1][7], QStringLiteral("b"));
}

// A paper of (big, small, id, text) questions.
Paper paperOf(const std::vector<std::tuple<int, int, int, QString>>& questions)
{
    // Element 0 is the paper's header and carries the number of questions; the questions follow
    // from 1.
    Paper paper(questions.size() + 1);
    paper[0].bigNo = qint16(questions.size());
    for (size_t i = 0; i < questions.size(); ++i) {
        const auto& [big, small, id, text] = questions[i];
        paper[i + 1].bigNo = qint16(big);
        paper[i + 1].smallNo = qint16(small);
        paper[i + 1].values[0] = id;
        paper[i + 1].values[7] = text;
    }
    return paper;
}

TEST(PaperDuplicateCheck, ListsNeighboursInTextOrderScoringAbove80)
{
    const QString q = QStringLiteral("计算下列各式的值并化简");
    // The three similar texts differ in their first character alone. Their Latin letters sort
    // before Chinese characters, so the unrelated second question ends up last and does not part
    // them.
    const Paper paper = paperOf({
        {1, 1, 101, QStringLiteral("X") + q.mid(1)},
        {1, 2, 102, QStringLiteral("完全不同的一道题目内容")},
        {2, 3, 103, QStringLiteral("Y") + q.mid(1)},
        {2, 4, 104, QStringLiteral("Z") + q.mid(1)},
    });
    // Sorted X…, Y…, Z…: first with second and second with third, never first with third.
    EXPECT_EQ(JCzjTMxsd(paper),
              QStringLiteral("下列题目相似度极高，可能是重题 \n\n"
                             "第 1 大题第1 小题（库编号101）  与  第 2 大题第3 小题（库编号103）\n"
                             "第 2 大题第3 小题（库编号103）  与  第 2 大题第4 小题（库编号104）\n"));
}

TEST(PaperDuplicateCheck, ScoresOf80AndSingleQuestionsShowNothing)
{
    const QString eight = QStringLiteral("一二三四五六七八");
    EXPECT_EQ(JCzjTMxsd(paperOf({{1, 1, 1, eight}, {1, 2, 2, eight}})), QString()); // 80 is not above 80
    EXPECT_EQ(JCzjTMxsd(paperOf({{1, 1, 1, eight}})), QString());
    EXPECT_EQ(JCzjTMxsd(paperOf({})), QString());
    // Nine equal characters score 90 and are listed. This function returns the bare lines, without
    // the heading that JCzjTMxsd puts above them.
    EXPECT_EQ(PaperDuplicateLines(paperOf({{1, 1, 1, eight + u'九'}, {1, 2, 2, eight + u'九'}})),
              QStringLiteral("第 1 大题第1 小题（库编号1）  与  第 1 大题第2 小题（库编号2）\n"));
}

TEST(PaperDuplicateCheck, TextsThatAreNumbersSortByValue)
{
    // By value 123456789 and 923456789 are neighbours; by characters 2000000000 would stand between.
    const Paper paper = paperOf({{1, 1, 1, QStringLiteral("123456789")},
                                 {1, 2, 2, QStringLiteral("2000000000")},
                                 {1, 3, 3, QStringLiteral("923456789")}});
    // The pair differs in its first digit alone, and it can be reported only if the sort has made
    // the two neighbours.
    EXPECT_EQ(PaperDuplicateLines(paper),
              QStringLiteral("第 1 大题第1 小题（库编号1）  与  第 1 大题第3 小题（库编号3）\n"));
}

} // namespace
