#pragma once
// Storing the question entry window's rows: one row's fields into timu and the two panes' documents
// into the content store, all or nothing ("录入题库"), and the batch over every row ("全部入库").
#include "entry/LRTKCut.h"
#include "platform/os/Error.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace quor::entry {

inline const QString kLuRuTiMuProc = QStringLiteral("Sub LuRuTiMu/FormLRTK");
inline const QString kPickRowFirstText = QStringLiteral("请先选择要录入的题目！");
inline const QString kAllStoredText = QStringLiteral("全部录入完毕！");
inline const QString kNotStoredHead = QStringLiteral("下列题目未能录入：");

// The texts the panes gave to fields 7 and 8.
struct StoredTexts {
    QString ti;
    QString da;
    friend bool operator==(const StoredTexts&, const StoredTexts&) = default;
};

// A question stored from a row of an earlier analysis of the import document: the texts it was stored
// with and those its row's cut gave the panes (empty when unknown). A row that a later analysis cuts to
// either is that question again.
struct EarlierQuestion {
    qint64 id = 0;
    StoredTexts stored;
    StoredTexts cut;
    StoredTexts read; // what its row's analysis read (columns 7 and 8: first paragraph, answer); empty when none
};

// The all-or-nothing store of the row with the panes as they stand (the inside of LuRuTiMu with
// SaveTiMuAndDaAn): each pane saved as Word 97 into WorkDir("tmp"), read and removed; the documents
// stored by StoreItemDocs (stamp 0); the timu row (new, or the one of the row's 库编号) and its documents
// committed as one (RowDocsWrite). Fields 1-27 from non-empty cells except
// 7 and 8; 4, 5, 18, 27 as numbers (db::val); 17 a date when the cell holds one, else unchanged;
// 22, 23 and their cells db::nowText(); 7 and 8 the panes' texts; 28 never. Only after the commit
// do cells 0, 7, 8, 22 and 23 change. Any failure throws quor::Error and leaves bank, content store
// and grid as they were; a pane the office could not save for want of room says kDiskFull with the
// temporary folder's place, not the office's text. Row 0 or a row outside the grid throws kPickRowFirstText.
// questionShown: the row showed a question; panes that hold none then throw StoreRefused with
// kEmptyQuestionText and store nothing.
StoredTexts storeRowFromPanes(OpenBank& bank, EntryPanes& panes, ui::FlexGrid& grid, int row,
                              bool questionShown = false);
// The bank's half of storeRowFromPanes: the row with the panes' texts and their Word files' bytes.
void storeRowDocs(OpenBank& bank, ui::FlexGrid& grid, int row, const StoredTexts& texts, const QByteArray& ti,
                  const QByteArray& da);

// The window's state the store works on.
struct EntryStore {
    EntryPanes panes;
    ui::FlexGrid* grid = nullptr;
    CutSource source;
    DocFetch fetch;          // LRFetch
    PaneMark shown;          // what the panes show now
    QHash<int, StoredTexts> cuts;   // what each row's cut gave the panes, while the rows stand
    QHash<int, StoredTexts> reads;  // columns 7 and 8 as the rows' analysis filled them, while the rows stand
    QList<EarlierQuestion> earlier; // stored from rows of an earlier analysis of the same paper
    // The paper the rows came from (ImportDocWindow::paper): a paper opened again from its file after
    // its office ended is another document, and still the paper the earlier questions were cut from.
    quint64 paper = 0;
    // SetMFGPic: the batch makes each row it stores current.
    std::function<void(int row)> markRow;
    // The caption while the batch runs (row i of n); none when empty.
    std::function<void(int i, int n)> progress;
};

inline const QString kNoContentText = QStringLiteral("没有取得题目内容");
inline const QString kEmptyQuestionText =
    QStringLiteral("题目窗格中没有题目内容，而该题显示时有题目，当前内容 未 保存！");

// A store the program refuses before it writes anything: nothing to retry.
class StoreRefused : public Error {
public:
    using Error::Error;
};

// What failed, before the office's or the database's own text.
inline const QString kWordFileNotSaved = QStringLiteral("题目或答案的 Word 文件未能保存。");
inline const QString kRowNotWritten = QStringLiteral("题目未能写入题库。");

// Why LuRuTiMu stopped where a batch stops too.
enum class RowStop {
    None,
    SourceChanged, // the cut was refused: the import document changed since the rows' analysis
    OfficeGone,    // a document of the row was in an office that went away
};

// One store in the error box kLuRuTiMuProc (LuRuTiMu): unless singleEntry, the row is cut (or shown
// from the store) again first, and a row cut to an earlier question's texts takes its 库编号 and has
// its fields updated (its documents kept) instead. 是 retries the row; 否 and 取消 leave it. Row 0 shows
// kPickRowFirstText and stores nothing. On success the panes' mark is the row. True when stored;
// why not in *failure. A cut refused because the import document changed shows
// split::SourceChangedText, or, when stop is given, sets *stop and shows nothing. An office gone
// since the store began, or since the panes were filled for the row, stores nothing and shows no box
// (the window tells of the end; a retry never reads panes a new office made): *stop says so. Panes
// without a question where the row showed one (its cut, or the bank's text for a stored row) are
// refused with kEmptyQuestionText, in a box of its own when singleEntry.
bool LuRuTiMu(OpenBank& bank, EntryStore& st, int row, bool singleEntry, QString* failure = nullptr,
              RowStop* stop = nullptr);

struct BatchFailure {
    int row = 0;
    QString reason; // empty for the rows a stop left
};
struct BatchResult {
    int stored = 0;   // rows stored or updated
    int added = 0;    // of these, new questions
    int skipped = 0;  // rows with nothing to store (no 库编号, no import start)
    QList<BatchFailure> failed;
    QString stop;     // why the batch stopped before its end; empty when it ran through
    bool officeEnded = false; // it stopped because its office went away
};

// Notes what the row's cut just gave the panes (a row with a 库编号 shows its stored documents).
void noteCut(EntryStore& st, int row);

// The questions stored from the rows join earlier (the rows are about to go), and the rows' cuts are
// forgotten: rows cut again from the same analysis later are known as those questions.
void keepStoredRows(EntryStore& st);

// The rows take a new analysis of doc (ShowTMXX without the window): the questions stored from the
// rows so far are kept in earlier when the analysis is of the same paper (else earlier empties), the
// grid is filled from list and the rows take its stamp. paper: the paper doc shows (0: doc itself).
void takeAnalysis(EntryStore& st, const office::WordDoc& doc, const split::TiMuFX& list, quint64 paper = 0);

// "全部入库": first the row the panes show, from its panes, when they were edited since it was shown
// or when the row has no source and the panes hold content; then every other row: one with a 库编号
// gets its attributes and store time updated (its documents kept); one without but with a source
// range is cut and stored; an imported row without a question range fails with kNoContentText; a
// row with none of these is skipped. A row without 库编号 whose cut (for the shown row: the cut it
// was shown with) is an earlier question's takes that 库编号 and is stored as a row that had it: a
// question is never stored twice from the same document. Each row runs as LuRuTiMu does, as an action of its
// own to the office's call watch (OfficeApp::beginAction), progress told at its start; a failed row does not stop the
// batch, a cut refused because the import document changed since the rows' analysis does: that row
// and every later one to store are listed, with the refusal as stop, and no box is shown. The
// office's end stops it the same way at the row in progress (officeEnded, stop kOfficeGoneText): no
// row is stored from panes of another office than the one the batch began in. A stop lists no row in
// the bank: rows with a 库编号 are still updated, and a row not cut yet whose analysis read what an
// earlier question's row read is taken for that question. list
// (TiMuFX) is rebuilt from the grid with the rows' stamp, unless it holds another analysis than the
// rows came from.
BatchResult storeAllRows(OpenBank& bank, EntryStore& st, split::TiMuFX& list);

// The end message: kAllStoredText with the count of new and of updated questions when no row
// failed, else the stop (if any), kNotStoredHead and one line per row.
QString batchEndText(const BatchResult& result);

// Asked by "全部入库" when laterAnalysisOf: Yes takes the rows again from the list.
inline const QString kRetakeQuestion =
    QStringLiteral("导入文档在分析后已被修改并重新分析，是否按新的分析结果重新取出题目？原有信息将丢失。");
// The same when the paper was opened again from its file after its office ended and analysed there.
inline const QString kRetakeReopenedQuestion =
    QStringLiteral("试卷已重新打开并分析，是否按新的分析结果重新取出题目？"
                   "已录入题库的题目不会再次录入，未录入题目在表格中填写的内容将丢失。");

// True when a row still to be cut (no 库编号, a source range) would be refused while list is a later
// analysis of the rows' paper as it stands in doc: their own document, or the paper opened again from its
// file after their document's office ended. The rows can be taken again from list.
bool laterAnalysisOf(const EntryStore& st, const split::TiMuFX& list, const office::WordDoc& doc);

// An existing question's attributes and store time from the row (fields as storeRowFromPanes, 7 and
// 8 untouched), documents kept; one transaction. Throws quor::Error.
void updateRowFields(OpenBank& bank, ui::FlexGrid& grid, int row);

// TiMuFX from the grid: one record per row below the header, slots 0-36 the cells' texts, and the
// stamp of the analysis the rows came from.
void listFromGrid(const ui::FlexGrid& grid, split::TiMuFX& list, const split::SourceStamp& stamp);

// True when the row holds something in columns 1-36 (a row typed by hand or imported).
bool rowHasContent(const ui::FlexGrid& grid, int row);

} // namespace quor::entry
