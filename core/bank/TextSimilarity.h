#pragma once
// Similarity of question texts and the duplicate check of a paper. Both detections sort the texts
// and compare only neighbours.
#include <QString>

#include <array>
#include <vector>

namespace quor {

struct PaperItem;

// One row of the duplicate detection: fields 0 to 28 a question's columns as text, field 7 the
// normalised question text (the sort key).
using DupRow = std::array<QString, 33>;

// Score of B against A: 0 unless the lengths differ by at most half of B's length; then, for B of more
// than 30 characters, 10 for each of its first ten 3-character pieces found in A, else 10 x (1 + the
// length of the longest proper tail of B found in A). Identical texts of n <= 30 characters score 10 x n.
int XiangShiDu(QStringView A, QStringView B);

// Removes the punctuation, blanks and control marks that make no difference between questions from
// text itself and returns the result in lower case.
QString CleanText(QString& text);
// One of the marks that CleanText removes.
bool IsCleanMark(QChar c);

// Sorts rows[lo..hi] ascending by field 7 (code-unit order); equal keys in no particular order.
// A range outside rows throws.
void QuickSort(std::vector<DupRow>& rows, int lo, int hi);

// The lines naming each pair of neighbours (in text order; texts that are numbers by value) whose
// score is above 80; empty when none. Throws Error when paper[0].bigNo exceeds the array.
QString PaperDuplicateLines(const std::vector<PaperItem>& paper);
// The box text "下列题目相似度极高，可能是重题 " and those lines when there are any, else empty; the
// caller shows it in a scrolling box (ui::textBox: a long paper lists hundreds of pairs). Errors
// throw; the caller's error box names kJCzjTMxsdProc.
[[nodiscard]] QString JCzjTMxsd(const std::vector<PaperItem>& paper);
inline const QString kJCzjTMxsdProc = QStringLiteral("Public Sub JCzjTMxsd/MdlXiangShiDu");

} // namespace quor
