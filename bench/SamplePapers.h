#pragma once
// Sample papers for the import benchmarks: N numbered questions made by the office as Word 97 files,
// with tables, superscripts, line breaks and leading blanks, in both answer layouts.
#include <QString>

namespace quor::bench {

enum class AnswerLayout {
    AfterEachQuestion, // "答案：" right after every question (mode 2)
    AnswerSection,     // one "参考答案" section at the end, every fifth block a fenced group (mode 1)
};

// The number of items an analysis finds in the paper: a fenced group is one item.
int samplePaperItems(int questions, AnswerLayout layout);

// The paper's body as HTML (what the office converts).
QByteArray samplePaperHtml(int questions, AnswerLayout layout);

// Writes the paper as a Word 97 file at path (made by the office: it must be running). Throws
// quor::Error when the office fails.
void writeSamplePaper(const QString& path, int questions, AnswerLayout layout);

} // namespace quor::bench
