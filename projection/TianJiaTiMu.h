#pragma once
// "加入试卷" without windows: every analysed record of the import document becomes a new question of the
// open projection document, numbered after its last stored question, all rows in one transaction.
#include "entry/split/SplitItem.h"
#include "projection/store/Document.h"

#include <QList>
#include <QString>

namespace quor::office {
class WordDoc;
}
namespace quor::ui {
class ProgressWindow;
}

namespace quor::show {

// Where the time went, summed over the records (for the benchmark).
struct TianJiaTimes {
    qint64 copyNs = 0;  // paragraphs copied into the two hidden documents, written as Word 97 with their text
    qint64 storeNs = 0; // the one transaction
};

struct TianJiaResult {
    QString refused;       // the source check's text; nothing was done when it is set
    int added = 0;         // questions stored
    qint64 lastId = 0;     // id of the last stored question (0 when none)
    QList<int> notCopied;  // 序号 of records without a question range (skipped; nothing of them stored)
};

// Stores the records of list as questions of doc: z, j, zsd from slots 2, 3, 9, dawb from slot 8,
// das from slot 5 (1 when 0), ksdaxh from slot 4, tmbin/tmwb from the question paragraphs and dabin from
// the answer paragraphs, each copied out of source into a hidden document. A record without a question
// range is skipped; one without an answer range gets no dabin. An empty list adds nothing; a list whose
// source changed since the analysis is refused (result.refused). Any failure throws quor::Error and
// leaves doc as it was.
TianJiaResult TianJiaTiMu(const split::TiMuFX& list, const office::WordDoc& source, qvty::Document& doc,
                          ui::ProgressWindow* progress = nullptr, TianJiaTimes* times = nullptr);

} // namespace quor::show
