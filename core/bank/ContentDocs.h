#pragma once
// Fetching and storing the Word documents of questions (table timu) and original papers (table sjk)
// through the content store beside the bank.
#include "core/bank/ContentStore.h"
#include "core/bank/StepRunner.h"
#include "core/bank/WorkFolders.h"
#include "platform/os/Error.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace quor {

namespace office {
class WordDoc;
}

// What a caller keeps between its fetches and stores.
struct DocFetch {
    qint64 id = 0;   // item of the last fetch; 0 before the first and after one past MaxItemId
    QString tiFile;  // temporary file of the question (paper) document; empty when none
    QString daFile;  // temporary file of the answer document; empty when none
    QByteArray tiBytes; // the question document itself, from a fetch into memory (GetDocBytes)
    QByteArray daBytes; // the answer document itself, from a fetch into memory; empty when none
    QString msg;     // failure text of the last failed fetch; nothing clears it
    QString daText;  // answer plain text (field 8 of the row) when there is no answer document
    // Why the answer document could not be delivered (a fetch message) while the question was:
    // daFile and daText stay empty. Emptied by every fetch.
    QString daFault;
};

// The fetch's failure texts, also the messages a caller shows for a document it could not show.
inline const QString kDocEndOfFile = QStringLiteral("超出文件尾，打开文件失败！");
inline const QString kDocDataError = QStringLiteral("文件数据出错，打开文件失败！");

// Writes the question id's documents as new temporary ".doc" files in WorkDir(folder). False when
// id is not above 0 or equals rec.id (nothing changes), or when the stored question is bad
// (rec.msg: kDocEndOfFile, kDocDataError, StoreFileMissingText for a data file not there, or
// ItemIdPastLimitText for a number past MaxItemId, which no fetch holds). Every document handed out
// ends in its zero byte and is a sound document (os::isSoundDocument); a bad answer leaves the answer empty and its
// text in rec.daFault, and the fetch of the question still succeeds. Each step (the index record, the data file, each
// document) runs through step: false when one was skipped. A window fetches through GetDocInBox (BankBoxes.h), whose
// error box names kGetDocProc.
bool GetDoc(OpenBank& bank, DocFetch& rec, qint64 id, const QString& folder, const StepRunner& step = RunStep);
// The same, with the documents kept in rec.tiBytes / rec.daBytes instead of files: no temporary
// file is written or cleared, rec.tiFile and rec.daFile stay empty.
bool GetDocBytes(OpenBank& bank, DocFetch& rec, qint64 id, const StepRunner& step = RunStep);
inline const QString kGetDocProc = QStringLiteral("Public Function GetDoc(rec As DocFetch, id, folder) As Boolean/MdlTK");
// The same for an original paper; a repeated id is fetched again, and a failure only sets rec.msg.
bool GetDocSJ(OpenBank& bank, DocFetch& rec, qint64 id, const QString& folder);

// A store's item has no row any more (deleted since it was fetched): nothing was written.
class ItemGone : public Error {
public:
    using Error::Error;
};
inline const QString kQuestionGone = QStringLiteral("这道题已被删除，修改未保存。");
inline const QString kPaperGone = QStringLiteral("这份试卷已被删除，修改未保存。");

// What a store does with the item's other document when that one cannot be read (missing, cut off,
// damaged): Refuse throws the fetch's text and writes nothing; Keep stores the document all the same
// and leaves the unreadable one alone: its index entry stays while the item's data file stays the
// current one, and is dropped (nothing left to point at) when the store goes to another data file.
enum class UnreadableOther { Refuse, Keep };

// Stores doc as the question's question ("ti") or answer ("da") document: text receives its plain
// text, rec.tiFile / rec.daFile the temporary file it was saved to. With updateRow the row's field 7
// or 8 takes the text; the caller then confirms it with SavedDocMessage.
// All or nothing: any failing step throws quor::Error (a full disk's text starts with kDiskFull,
// a bad document to carry over gives the fetch's text unless other is Keep) and ends the store
// there: no later step runs, text, rec and the row keep what they held. The caller shows the error
// (its error box: 是 runs the whole store again). The row and the document commit as one
// (RowDocsWrite). With updateRow, an item without a row throws ItemGone before anything is written.
// An id not above 0 stores nothing. Returns why the other document could not be read when Keep left
// it alone; empty otherwise.
QString SaveDoc(OpenBank& bank, office::WordDoc& doc, qint64 id, const QString& kind, QString& text, bool updateRow,
                DocFetch& rec, UnreadableOther other = UnreadableOther::Refuse);
// The same for an original paper; its row is always updated (confirmed with SavedPaperDocMessage).
void SaveDocSJ(OpenBank& bank, office::WordDoc& doc, qint64 id, const QString& kind, QString& text, DocFetch& rec);
// The confirmations of a stored question's / paper's document of kind ("da" the answer).
QString SavedDocMessage(qint64 id, const QString& kind);
// Question id's document of kind ("da" the answer) could not be read, for the reason fault.
QString UnreadableDocMessage(qint64 id, const QString& kind, const QString& fault);
QString SavedPaperDocMessage(qint64 id, const QString& kind);

// The binary half of a store: appends the Word file's bytes as item id's document of kind docKind
// ("da" the answer, anything else the question), carries the item's other document over into the
// current data file and rewrites the item's index record. The record is read from the index file
// first, so a store can never write another item's record. The other document is read and checked
// as a fetch checks it before anything is written: a missing, cut-off or damaged one throws the
// fetch's text and nothing is written, or with Keep is left alone (see UnreadableOther) and its text
// returned. Appends are synced before the record is written.
QString StoreDocBytes(OpenBank& bank, StoreKind kind, qint64 id, const QString& docKind, const QByteArray& file,
                      UnreadableOther other = UnreadableOther::Refuse);

// The bank's half of SaveDoc / SaveDocSJ: file (a Word file's bytes) stored as item id's document
// of docKind, and with updateRow its text into the row's field 7 or 8, committed as one.
QString StoreDocWithRow(OpenBank& bank, StoreKind kind, qint64 id, const QString& docKind, const QByteArray& file,
                        const QString& text, bool updateRow, UnreadableOther other = UnreadableOther::Refuse);

// Stores both documents of a new or re-entered item at once: a fresh seed (GetSJS(1, 255)), the
// question appended with the roll-over test, the answer (none: no answer document, a fetch then gives
// the row's answer text) right behind it in the same data file, both synced, then the item's index
// record written last with stamp. Returns the record the item had before. Inside a StoreBatch (a
// RowDocsWrite) the record waits for the batch's commit. A failure throws quor::Error and leaves the
// index record as it was.
DocIndexRecord StoreItemDocs(OpenBank& bank, StoreKind kind, qint64 id, const QByteArray& question,
                             const std::optional<QByteArray>& answer, qint32 stamp);

} // namespace quor
