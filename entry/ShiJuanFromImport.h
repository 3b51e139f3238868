#pragma once
// "生成试卷": a paper document and an answer document built straight from the imported-question list,
// copying each item's paragraphs out of the import document (document to document, no clipboard).
#include "entry/split/SplitItem.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/ProgressWindow.h"

#include <QList>

namespace quor::entry {

struct ShiJuanDocs {
    office::WordDoc paper;   // DocSJTi
    office::WordDoc answers; // DocSJDa
    // 序号 of items whose question range is missing or whose answer range is broken (a question
    // without an answer is in the paper, its answer empty under its number)
    QList<int> notCopied;
};

// Builds both documents hidden from list (whose source the caller has checked against source): the
// paper renumbered 1, 2, … under its heading, with the big-question headings of the import between
// the questions, the answers under "参考答案", cleaned of answer labels and
// doubled paragraph marks. progress, when given, shows how far it got. Runs under the error convention;
// per-item messages for missing numbers show as they come.
ShiJuanDocs buildShiJuan(const office::WordDoc& source, const split::TiMuFX& list, ui::ProgressWindow* progress);

// What the documents are called in the office end's sentence (office::madeOnScreen).
inline const QString kShiJuanWhat = QStringLiteral("生成的试卷");
inline const QString kShiJuanDaWhat = QStringLiteral("生成的答案");

// Names both documents after the import's file (title): the paper by it, the answers "title（参考答案）";
// nothing for an empty title (the office's names stay).
void nameShiJuan(ShiJuanDocs& docs, const QString& title);

} // namespace quor::entry
