#pragma once
// The reorder document of "Word排序": the paper written question by question into one Writer
// document, each question behind its red information line and each big question behind a blue
// marker line, for the teacher to cut, paste and delete whole blocks in.
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlMakePaper.h"
#include "papers/PaperOrder.h"
#include "platform/office/WordDoc.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace quor::papers {

// The reorder document, kept for the run while the office can read it and used again (emptied). Never
// destroyed: its handle is not released after the office's bridge at the program's end.
extern office::WordDoc& DocSJZX;

inline constexpr int kBigMarkerColor = 16711680; // blue
inline constexpr int kInfoLineColor = 255;       // red
inline const QString kAnswerLead = QStringLiteral("答案：");
// What the reorder document is called in an office end's sentence (office::madeOnScreen).
inline const QString kOrderDocWhat = QStringLiteral("Word排序的文档");

// Empties doc and writes rows into it after its own first paragraph: a marker "[题目标志：第 n 大题]"
// (n counting the markers) wherever the stored 大题号 changes down the rows (none above leading rows
// of 大题号 0, so that they read back as 0), then per row its information line WordPaiXuInfo(i,
// 题型, stored 库编号), the question's document and "答案：" with the answer (its text, or in front
// of its document). A row gone from timu holds kDeletedNote only;
// a question that could not be fetched holds the fetch's failure text. The documents are fetched
// through `fetch` into `rec`, a record of the build's own, cleared before each question. Content goes
// in through small pieces. A step that fails is passed over and named in the result; `step` is told
// each row (1 to the count) before it goes in.
QStringList BuildOrderDoc(office::WordDoc& doc, const std::vector<OrderRow>& rows, DocFetch& rec,
                          const DocFetcher& fetch, const std::function<void(int row)>& step = {});

// One monitor pass over doc as it is now: its text read once, the marker lines the pass names
// rewritten in one go (a paragraph the user changed meanwhile into no marker is left alone).
// Throws when the office fails.
OrderPass PassOverDoc(office::WordDoc& doc, const std::vector<OrderRow>& rows);

// The reorder document ready for a build: DocSJZX when the office still reads it, else a new hidden
// document taken as DocSJZX. Throws when none can be made.
office::WordDoc& OrderDocument();

// Shows the built document to the user: visible, maximised, bars on, titled kOrderDocTitle, in front,
// and named at an office's end that takes it unsaved (office::madeOnScreen). Each step on its own; a step
// that fails is passed over.
void ShowOrderDocument(office::WordDoc& doc);

} // namespace quor::papers
