#pragma once
// Whether bytes from a file may be handed to the office as a document: the office may crash on a
// damaged one, so only formats the programs store pass, and only with sizes that fit the bytes.
#include <QByteArray>
#include <QString>

namespace quor::os {

enum class DocFormat { Unknown, Compound, Zip, Rtf };

// The format the bytes' signature names: an OLE compound file (Word 97), a zip package (docx, odt)
// or RTF; Unknown otherwise.
DocFormat documentFormat(const QByteArray& bytes);

// True when the bytes are a whole document of a known format: a compound file whose header, sector
// tables and first directory entries lie inside the bytes, a zip package whose central directory and
// entries lie inside them, or RTF. Bytes may follow the document (a stored document's closing zero).
bool isSoundDocument(const QByteArray& bytes);

// The same for a file's bytes; false when it cannot be read.
bool isSoundDocumentFile(const QString& path);

} // namespace quor::os
