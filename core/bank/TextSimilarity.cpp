#include "core/bank/TextSimilarity.h"

#include "core/bank/MdlShiJuan.h"
#include "platform/os/Error.h"

#include <algorithm>
#include <cstdlib>

namespace quor {

namespace {

// Whether a holds the three units at p: a plain pass, for the duplicate scan asks it ten times
// for each pair of neighbouring texts of a bank, each a few dozen units long.
bool containsThree(QStringView a, const QChar* p)
{
    const QChar x = p[0], y = p[1], z = p[2];
    const QChar* d = a.data();
    for (qsizetype i = 0; i + 3 <= a.size(); ++i) {
        if (d[i] == x && d[i + 1] == y && d[i + 2] == z)
            return true;
    }
    return false;
}

} // namespace

int XiangShiDu(QStringView A, QStringView B)
{
    const qsizetype L = B.size();
    if (L == 0)
        return 0;
    // The rounded ratio |len A - L| / L must be 0; exactly a half rounds to the even 0.
    if (2 * std::abs(A.size() - L) > L)
        return 0;
    // The same text (a duplicate scan meets many): every piece and every tail is found.
    if (A == B)
        return L > 30 ? 100 : int(10 * L);
    int score = 0;
    if (L > 30) {
        // Ten pieces of three units, all within B's first 30.
        for (int k = 0; k < 10; ++k) {
            if (containsThree(A, B.data() + 3 * k))
                score += 10;
        }
        return score;
    }
    // Every tail of a tail found in A is found too: the first tail found decides the score.
    for (qsizetype i = 1; i <= L; ++i) {
        if (A.contains(B.mid(i)))
            return int(10 * (L - i + 1));
    }
    return 0;
}

bool IsCleanMark(QChar c)
{
    // , ， . ． ; ； 、 “ ” 的 _ " blank tab \x03 \n \r (a switch: a whole bank goes through here)
    switch (c.unicode()) {
    case u',': case u'，': case u'.': case u'．': case u';': case u'；': case u'、': case u'“': case u'”':
    case u'的': case u'_': case u'"': case u' ': case u'\t': case u'\x03': case u'\n': case u'\r':
        return true;
    default:
        return false;
    }
}

QString CleanText(QString& text)
{
    text.removeIf(IsCleanMark);
    return text.toLower();
}

void QuickSort(std::vector<DupRow>& rows, int lo, int hi)
{
    if (lo >= hi)
        return;
    if (lo < 0 || size_t(hi) >= rows.size())
        throw Error(QStringLiteral("下标越界：排序范围 %1 到 %2 超出数组").arg(lo).arg(hi));
    // Sort positions, then move each record once along the cycles of the permutation: a record
    // is 33 texts. std::sort keeps n log n and a bounded depth also on long runs of equal texts.
    const size_t n = size_t(hi - lo + 1);
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = lo + int(i);
    std::sort(order.begin(), order.end(), [&rows](int a, int b) { return rows[a][7] < rows[b][7]; });
    std::vector<bool> placed(n);
    for (size_t start = 0; start < n; ++start) {
        if (placed[start] || order[start] == lo + int(start))
            continue;
        DupRow held = std::move(rows[lo + start]);
        size_t at = start;
        while (order[at] != lo + int(start)) {
            const size_t from = size_t(order[at] - lo);
            rows[lo + at] = std::move(rows[lo + from]);
            placed[at] = true;
            at = from;
        }
        rows[lo + at] = std::move(held);
        placed[at] = true;
    }
}

namespace {

// One row of the paper check's sort table.
struct PaperRow {
    QString bigNo;
    QString smallNo;
    QString id;
    QString text;
};

// The grid's generic ascending order: texts that are numbers by value and before the others,
// other texts by their character codes.
bool genericLess(const QString& a, const QString& b)
{
    bool aNumber = false, bNumber = false;
    const double x = a.trimmed().toDouble(&aNumber);
    const double y = b.trimmed().toDouble(&bNumber);
    if (aNumber && bNumber)
        return x < y;
    if (aNumber != bNumber)
        return aNumber;
    return a < b;
}

QString describe(const PaperRow& row)
{
    return QStringLiteral("第 ") + row.bigNo + QStringLiteral(" 大题第") + row.smallNo + QStringLiteral(" 小题")
         + QStringLiteral("（库编号") + row.id + QStringLiteral("）");
}

} // namespace

QString PaperDuplicateLines(const std::vector<PaperItem>& paper)
{
    if (paper.empty())
        return QString();
    const int n = paper[0].bigNo;
    if (n < 0 || size_t(n) >= paper.size())
        throw Error(QStringLiteral("下标越界：试卷有 %1 题，数组只有 %2 项").arg(n).arg(paper.size() - 1));
    std::vector<PaperRow> rows;
    rows.reserve(size_t(n));
    for (int i = 1; i <= n; ++i) {
        const PaperItem& item = paper[size_t(i)];
        rows.push_back({QString::number(item.bigNo), QString::number(item.smallNo), item.values[colId].toString(),
                        item.values[colQuestionText].toString()});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PaperRow& a, const PaperRow& b) { return genericLess(a.text, b.text); });
    QString lines;
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        if (XiangShiDu(rows[r].text, rows[r + 1].text) > 80)
            lines += describe(rows[r]) + QStringLiteral("  与  ") + describe(rows[r + 1]) + u'\n';
    }
    return lines;
}

QString JCzjTMxsd(const std::vector<PaperItem>& paper)
{
    const QString lines = PaperDuplicateLines(paper);
    return lines.isEmpty() ? QString() : QStringLiteral("下列题目相似度极高，可能是重题 \n\n") + lines;
}

} // namespace quor
