#pragma once
// The answer-format converters on texts: an answer key in some layout becomes one answer per line
// ("number.answer"), which the analysis reads as an answer section. The pane commands read the
// selection, call these and write the result back.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quor::split {

// A table as rows of cell texts (paragraphs in a cell separated by "\r", no end-of-cell mark); the
// same shape as the office layer's TextGrid. Rows may be ragged (merged cells).
using TextGrid = QList<QStringList>;

// The outcome of a conversion: text to write in place of what was read, or a message to show, or
// neither (the user chose to check the key first): then nothing is written.
struct Conversion {
    QString text;
    QString message;
};

// Asked when some questions between the first and the last got no answer: title "答案不全" and the
// prompt; true (OK) means "check the key first" and nothing is written, false (Cancel) writes the
// lines with their gaps.
using AskIncomplete = std::function<bool(const QString& title, const QString& prompt)>;

inline constexpr int MaxQuestionNumber = 10000;
inline const QString NoKeyText = QStringLiteral("所选内容中没有找到答案！");
// Followed by the number.
inline const QString NumberTooLargeText = QStringLiteral("题号超出范围（最大为10000）：");
inline const QString IncompleteTitle = QStringLiteral("答案不全");

// "1-5ABBCD6-10CCDAB": groups of a number range and one letter per question, counted on from the
// group's first number. Lines "n.X" + CR LF, a missing question as "n、".
Conversion GetABCD(const QString& selection, const AskIncomplete& ask);
// "1.A2.BC3.对": numbers and answers alternating. Lines "n.answer" + CR LF from 1 to the last number,
// a missing question as an empty line.
Conversion GetHunHeDaAn(const QString& selection, const AskIncomplete& ask);

// Numbers in rows 1, 3, 5 ..., each answer in the cell below: "number．answer" + CR per pair whose
// number cell begins with a positive number. A pair with a missing cell is skipped.
Conversion tableUpDown(const TextGrid& grid);
// Numbers in columns 1, 3, 5 ..., each answer in the cell to its right; the same lines.
Conversion tableLeftRight(const TextGrid& grid);

} // namespace quor::split
