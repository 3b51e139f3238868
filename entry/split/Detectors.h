#pragma once
// Does a paragraph begin with a question number (and where does it end), or with an answer label.
#include <QString>
#include <QStringView>

namespace quor::split {

// Blanks are the space and the ideographic space U+3000.
bool isBlank(QChar c);
// The text without blanks at both ends; lead receives how many blanks went from the start.
QStringView trimBlanks(QStringView text, int* lead = nullptr);

// One character as width- and case-insensitive searches see it: U+FF01..FF5E and "､" fold to their
// narrow forms, then letters to lower case.
QChar foldChar(QChar c);
// Index of needle in text under that folding, -1 when absent. needle must already be folded.
qsizetype foldedIndexOf(QStringView text, QStringView needle, qsizetype from = 0);

// A whole candidate that reads as one number: optional sign, ASCII digits, one optional decimal part,
// blanks around. value receives the number.
bool isNumeric(QStringView candidate, double* value = nullptr);
// The value of text already checked to be sign, digits and at most one "."; false when it does not
// fit a double.
bool parseNumber(QStringView text, double* value);

// The question number a paragraph begins with (0 if none; also 0 for a table cell, whose text ends in
// code 7); position receives the 1-based position of the separator after it (1000 when none).
double GetTiHao(QStringView text, int& position);
// As GetTiHao, but "A" or "B" may stand by the number; letter receives the last one seen before a
// separator ("B" wins) and keeps its value when the text holds no separator.
double GetTiHaoAB(QStringView text, int& position, QString& letter);
// The text begins with "答案：" or "答案:".
bool isDa(QStringView text);
// A big-question heading such as "二、填空题（每小题4分）": Chinese numerals, then "、" or "．", and "题" or
// "分" somewhere in the (trimmed) text. Never a table cell.
bool isHeading(QStringView text);

} // namespace quor::split
