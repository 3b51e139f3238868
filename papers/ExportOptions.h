#pragma once
// The choices of the export to Word ("导出到Word"): which questions, how each is numbered, which
// information stands beside the number, where the answers go and whether chapter lines are written.
// They live in settings entries 37 to 40; the sample text is made from them here.
#include <QString>
#include <QStringList>

#include <array>

namespace quor::papers {

struct ExportChoices {
    int range = 1;                        // 1 the grid page, 2 the current question list
    int numbering = 1;                    // 1 库编号, 2 running number from startText, 3 题号 or fallback
    QString startText = QStringLiteral("1"); // TextCSZ
    QString fallback = QStringLiteral("***"); // TextTHBZ
    int layout = 1;                       // 1 answer behind each question, 2 answers collected
    bool info = true;                     // information beside the number
    int infoMode = 1;                     // 1 the question's source, 2 the chosen fields
    std::array<int, 4> fields{-1, -1, -1, -1}; // question field of each list, -1 none
    bool chapters = false;                // chapter lines (not stored)
};

// The stored choices as the window opens with them: entries 38 to 40; the range is always the
// page. The fallback text is everything after the first "," of entry 38's second value.
ExportChoices LoadExportChoices();
// Writes the choices into entries 37 to 40 (the start value as the decimal form of its leading
// number) without saving the file.
void StoreExportChoices(const ExportChoices& c);

// The sample of four made-up questions, lines ended by CR LF. fieldNames names question field c.
QString ShiLiText(const ExportChoices& c, const QStringList& fieldNames);

// True when text reads as a number and nothing else (blanks around it allowed).
bool IsNumericText(const QString& text);

// The question's source: the last two characters of field 12, then fields 13 and 14; field 19 when
// they give nothing; field 4 appended when it is a number above 0.
QString SourceText(const QStringList& fields);
// The label of exported question `position` (from 1): the position, "." and the source in
// full-width brackets when there is one. The numbering and information choices shape the sample
// only: the window stores them, the documents are labelled by position and source.
QString ExportLabel(const QStringList& fields, int position);

} // namespace quor::papers
