#pragma once
// Fetching and storing the Word documents of questions (table timu) and original papers (table sjk)
// through the content store beside the bank.
#include "core/ContentStore.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace quor {

namespace office {
class WordDoc;
}

// What a caller keeps between its fetches and stores.
struct DocFetch {
    qint32 id = 0;   // item of the last fetch; 0 before the first
    QString tiFile;  // temporary file of the question (paper) document; empty when none
    QString daFile;  // temporary file of the answer document; empty when none
    QString msg;     // failure text of the last failed fetch; nothing clears it
    QString daText;  // answer plain text (field 8 of the row) when there is no answer document
};

// The working folder name ("tmp", "test") for documents taken out of the store, ending in '/'.
// It lies in this process's private temporary folder: only the user can enter it, and it is
// removed when the program ends. Created when missing.
QString WorkDir(const QString& name);

// Writes the question id's documents as new temporary ".doc" files in WorkDir(folder). False when
// id is not above 0 or equals rec.id (nothing changes), or when the stored data is bad (rec.msg).
bool GetDoc(DocFetch& rec, qint64 id, const QString& folder);
// The same for an original paper; a repeated id is fetched again, and failures show no box.
bool GetDocSJ(DocFetch& rec, qint64 id, const QString& folder);

// Stores doc as the question's question ("ti") or answer ("da") document: text receives its plain
// text, rec.tiFile / rec.daFile the temporary file it was saved to. With updateRow the row's field 7
// or 8 takes the text and a message confirms it.
void SaveDoc(office::WordDoc& doc, qint64 id, const QString& kind, QString& text, bool updateRow, DocFetch& rec);
// The same for an original paper; its row is always updated.
void SaveDocSJ(office::WordDoc& doc, qint64 id, const QString& kind, QString& text, DocFetch& rec);

// The binary half of a store: appends the Word file's bytes as item id's document of kind docKind
// ("da" the answer, anything else the question), carries the item's other document over into the
// current data file and rewrites the item's index record. The record is read from the index file
// first, so a store can never write another item's record.
void StoreDocBytes(StoreKind kind, qint64 id, const QString& docKind, const QByteArray& file);

} // namespace quor
