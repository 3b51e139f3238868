#pragma once
// Storing whole papers listed in the paper-folder import window into the bank's original-paper
// library: a new sjk row, the paper's and its answer's own file bytes in the paper store, and the
// paper's index record, all or nothing.
#include "core/bank/OpenBank.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace quor::office {
class WordDoc;
}
namespace quor::ui {
class FlexGrid;
class ProgressWindow;
}

namespace quor::entry {

inline const QString kLRSJKProc = QStringLiteral("Sub LRSJK/FormLuRuShiJuan");
inline const QString kPaperMissing = QStringLiteral("文件不存在！");

// What a stored paper's row received.
struct StoredPaper {
    qint64 id = 0;
    QString text;       // the paper's text by Word's rules
    QString answerText; // the answer's; empty when it has none
    bool hasAnswer = false;
};

// Stores the paper of the grid's row without asking anything: the paper file (column 29) and, when
// it exists, the answer file (column 30) are read through work (a hidden document the caller keeps)
// for their texts, and their own bytes are stored. The new sjk row takes cells 1 to 21 that are not
// empty, but for 4, 5, 17 and 18; fields 7 and 8 the texts; field 22 the time of the store. The row
// and the paper's index record (stamp: today's day number) are committed together: a failure throws
// quor::Error and leaves the bank, the store's index and the grid as they were. On success columns 0,
// 7 and (with an answer) 8 of the row show what was stored.
StoredPaper StorePaperRow(OpenBank& bank, ui::FlexGrid& grid, int row, office::WordDoc& work);
// The bank's half of StorePaperRow: the row with out's texts, paper and answer (none: no answer
// document) as the documents; out.id takes the new row's number.
void StorePaperRowDocs(OpenBank& bank, ui::FlexGrid& grid, int row, StoredPaper& out, const QByteArray& paper,
                       const std::optional<QByteArray>& answer);

// The window's store of one row: a missing paper file is shown ("文件不存在！" and the path) and
// refused; a failing store runs in the common error box (是 tries the paper again, 否 and 取消 leave
// it). Returns why the row was not stored, empty when it was.
QString LRSJK(OpenBank& bank, ui::FlexGrid& grid, int row, office::WordDoc& work);

// The end of an import run: how many papers were stored, and a line per row that was not.
struct PaperRun {
    int total = 0;
    int stored = 0;
    QStringList failures;
};
// Stores rows one after another through LRSJK, showing "完成：i/n" before each on progress (when
// given). A row that fails does not stop the run.
PaperRun ImportPaperRows(OpenBank& bank, ui::FlexGrid& grid, const QList<int>& rows, office::WordDoc& work,
                         ui::ProgressWindow* progress);
// The final message of a run: the count of stored papers, then the rows that failed.
QString PaperRunMessage(const PaperRun& run);

} // namespace quor::entry
