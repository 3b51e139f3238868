#pragma once
// What the question entry window's two panes show for a grid row: a row not yet in the bank is cut
// out of the import document by the paragraph numbers its analysis left in the row; a stored row is
// fetched from the content store. Works on the pane documents as WordDocs, so it runs on hidden
// documents as well as on embedded panes.
#include "core/bank/ContentDocs.h"
#include "core/bank/OpenBank.h"
#include "entry/split/SplitItem.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"

#include <QString>
#include <QtGlobal>

namespace quor::entry {

// The entry window's two pane documents.
struct EntryPanes {
    office::WordDoc ti; // DocLRTi, the question
    office::WordDoc da; // DocLRDa, the answer
};

// Which row the panes were last filled for and their change counts right after, so that edits the
// user made since can be told from the program's own filling.
struct PaneMark {
    int row = 0; // 0: the panes show no row
    quint64 tiChanges = 0;
    quint64 daChanges = 0;
    quint64 office = 0; // the office generation the panes were filled in

    // The mark of panes just filled for row.
    static PaneMark of(const EntryPanes& panes, int row);
    // The mark of panes just stored for row: at the counts the stores wrote, so that what was typed during
    // or after the stores stays an edit.
    static PaneMark stored(const EntryPanes& panes, int row);
    // True when either pane changed since the mark was taken (a pane that no longer answers counts
    // as unchanged).
    bool edited(const EntryPanes& panes) const;
    // As edited, once the panes' office is gone: what it counted, and noted of changes never read.
    bool editedAtEnd(const EntryPanes& panes) const;
};

// The 库编号 in column 0 of the row: an optional leading "★" dropped, blanks trimmed, the leading
// number rounded half to even; 0 when there is none (or row is out of the grid).
qint64 GetMFGTiHao(const ui::FlexGrid& grid, int row);

// The import side of the cut: the import document and the stamp of the analysis the rows came from
// (their paragraph numbers name that analysis's paragraphs, whatever analysis ran since).
struct CutSource {
    office::WordDoc doc;     // DocDRSJ; null when there is none
    split::SourceStamp stamp; // document 0: the rows came from no analysis

    // Empty while the document is as the analysis left it; else split::SourceChangedText.
    QString refusal() const;
};

// True when the row has a question range (TiMuDuanQi and TiMuDuanZhi both above 0).
bool rowHasSource(const ui::FlexGrid& grid, int row);

// Separators that may follow a question number: ".、． ".
inline const QString kCutSeparators = QStringLiteral(".、． ");
inline const QString kNoNumberText = QStringLiteral("没有找到题号！");
inline const QString kNoAnswerNumberText = QStringLiteral("没有找到答案号！");
inline const QString kCutProc = QStringLiteral("Sub GetTiMuFromLRDoc/FormLRTK");
inline const QString kShowDocProc = QStringLiteral("Sub meShowDoc/FormLRTK");

enum class CutOutcome {
    Cut,     // both panes hold the row's cut (an answer pane may be empty: no answer range)
    NoRange, // the row has no question range: both panes emptied
    Refused, // the import document changed or closed since the rows' analysis: panes emptied
};

// Cuts the row's question and answer out of the import document into the panes (GetTiMuFromLRDoc),
// refusing (no message) when the document is not as the rows' analysis read it. The question loses
// TiHaoChang characters and then at most two separators when TiShu < 2; the answer loses
// DaAnBiaoChang characters when TiShu < 2. A count of 1000 shows the row's first
// paragraph with kNoNumberText / kNoAnswerNumberText and keeps that beginning. Failures throw
// quor::Error; the caller runs this in its error box (kCutProc).
CutOutcome cutRow(EntryPanes& panes, const ui::FlexGrid& grid, int row, const CutSource& source);
// The same cut from doc without the source check (the caller has made it).
CutOutcome cutRowFrom(EntryPanes& panes, const ui::FlexGrid& grid, int row, const office::WordDoc& doc);

// Fills the panes for the row (meShowDoc): a stored row from the content store through fetch
// (LRFetch), "Ｂ" in an answer text becoming "B"; any other row through cutRow. A stored row never
// reads the import document. Returns false when the row could not be shown (a failed fetch has shown
// its own message; the panes keep what they held). A refused cut shows split::SourceChangedText, or,
// when refused is given, sets *refused and shows nothing. Runs its steps in the error box kShowDocProc;
// when gone is given, a document whose office went away (office::OfficeGone) sets *gone instead of a box.
bool meShowDoc(OpenBank& bank, EntryPanes& panes, const ui::FlexGrid& grid, int row, const CutSource& source,
               DocFetch& fetch, bool* refused = nullptr, bool* gone = nullptr);

// Empties both pane documents.
void clearPanes(EntryPanes& panes);

} // namespace quor::entry
