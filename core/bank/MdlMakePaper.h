#pragma once
// Turning a paper (a paper item array) into one Word document for the user: title or template,
// big-question headings, every question's stored Word content with its number in front, and the
// answers after each question or collected at the end under "参考答案".
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/StepRunner.h"
#include "platform/office/WordDoc.h"

#include <QString>
#include <QStringList>

#include <functional>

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

inline const QString kMakePaperProc = QStringLiteral("Public Sub MakePaper(items() As PaperItem)/MdlMakePaper");

// The progress a caller shows while the questions go in; each member may be empty.
struct PaperProgress {
    std::function<void()> start;                                    // the questions begin
    std::function<void(int percent, const QString& caption)> step;  // before each question
    std::function<void()> finish;                                   // the questions are in, before the paper shows
};

// Fetches one question's documents (GetDoc's contract); false when it could not, rec.msg then says why.
using DocFetcher = std::function<bool(DocFetch& rec, qint64 id, const QString& folder)>;
// GetDoc in one go, its failure kept in rec.msg instead of thrown.
bool FetchDocQuietly(OpenBank& bank, DocFetch& rec, qint64 id, const QString& folder);
// The same into memory (GetDocBytes): rec.tiBytes / rec.daBytes, no file; folder is not used.
bool FetchBytesQuietly(OpenBank& bank, DocFetch& rec, qint64 id, const QString& folder);
// FetchDocQuietly and FetchBytesQuietly on bank, as fetchers; bank must outlive them.
DocFetcher QuietFetcher(OpenBank& bank);
DocFetcher QuietBytesFetcher(OpenBank& bank);

// Question id's documents fetched anew into rec (never another row's files) for item xh of a file that
// carries copies of them (slide sets, electronic papers), in folder "tmp". False when the question's
// document did not come. A question or an answer that did not come adds its line to failures.
bool FetchCopyDocs(const DocFetcher& fetch, qint64 id, int xh, DocFetch& rec, QStringList& failures);

// True when the fetched question has an answer to write: its text or its document. A question without
// one has nothing to write, and that is no failure; a damaged one left rec.daFault instead.
bool HasAnswer(const DocFetch& rec);
// Appends the fetched answer as the new end of doc, lead in front: its text as a paragraph in the colour
// textBgr, or its document with lead and its first paragraph in fileBgr (none when below 0). Nothing
// when the question has none (HasAnswer).
void AppendAnswer(office::WordDoc& doc, const DocFetch& rec, const QString& lead, int textBgr, int fileBgr);

struct PaperResult {
    office::WordDoc doc;
    // What did not go in, in the order met, each once (empty: everything did).
    QStringList failures;
};

// Generates the paper and its answers from element 0's count, name and format fields and from
// seqText, bigNo, name, note and values[0] (the 库编号) of elements 1 to the count into out.doc: a
// heading wherever the heading text changes, none for an element of bigNo 0 (above the first big
// question), and shows it to the user unsaved. Each office step runs through `step`; a step it
// skips is listed in out.failures, and so is a question `fetch` could not get. When an exception
// leaves (a failure under RunStep, or a cancel), out.doc keeps what was made, still hidden, and the
// exception passes on.
void MakePaper(Paper& items, PaperResult& out, const StepRunner& step, const DocFetcher& fetch,
               const PaperProgress& progress = {});

} // namespace quor
