#pragma once
// Turning a paper (a paper item array) into one Word document for the user: title or template,
// big-question headings, every question's stored Word content with its number in front, and the
// answers after each question or collected at the end under "参考答案".
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlShiJuan.h"
#include "platform/office/WordDoc.h"

#include <QString>

namespace quor {

// The count of the loop that a window ran last; paper generation leaves the paper's question count.
extern int ItemCount;
// True once a Word document has been handed to the user unsaved; asked about when the program ends.
extern bool UserDocUnsaved;
// The fetch record of paper generation, kept for the program's run.
extern DocFetch PaperFetch;

// The format a paper without a format code is generated in.
inline const QString DefaultPaperFormat = QStringLiteral("12112");
// Written under the title when the paper uses no template.
inline const QString StudentLine =
    QStringLiteral("姓名_____________班级____________学号____________成绩_____________");

// Generates the paper and its answers from element 0's count, name and format fields and from
// seqText, name, note and values[0] (the 库编号) of elements 1 to the count, showing FormJDT while it
// works. The document is shown to the user unsaved, with a closing message that says whether every
// question went in (and which did not). Returns the document; a null document when it could not be
// made at all.
office::WordDoc MakePaper(Paper& items);

} // namespace quor
