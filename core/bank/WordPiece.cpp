/*
 * Callers fill doc(), count items with itemDone() and call flush(), which saves the hidden
 * document to a temporary file and appends that to the target.
 */
#include "core/bank/WordPiece.h"

#include "platform/os/PrivateTemp.h"

#include <QFile>

namespace quor {

using office::WordDoc;

// A size of 0 becomes 1, so full() stays false until an item is counted.
Piece::Piece(WordDoc& target, int itemsPerPiece)
    : m_target(target), m_perPiece(qMax(1, itemsPerPiece))
{
}

Piece::~Piece()
{
    try {
        m_doc.close();
    } catch (const std::exception&) {
        // The office is gone with the piece.
    }
    for (const QString& f : m_joined)
        QFile::remove(f);
}

WordDoc& Piece::doc()
{
    if (m_doc.isNull())
        m_doc = WordDoc::createHidden();
    return m_doc;
}

void Piece::flush()
{
    // Content added without itemDone() is not joined here; it waits in m_doc.
    if (m_items == 0)
        return;
    // The members are reset before the calls that may throw, so after a failure doc() starts
    // afresh.
    WordDoc piece = m_doc;
    m_doc = WordDoc();
    m_items = 0;
    const QString file = os::tempFilePath(QStringLiteral("doc"));
    try {
        // The empty paragraph a new document starts with would stand between two pieces.
        if (piece.paragraphCount() > 1 && piece.paragraphText(1) == QStringLiteral("\r"))
            piece.remove(office::DocRange{0, 1});
        piece.saveAsWord97(file);
        piece.close();
        m_target.appendFile(file);
    } catch (...) {
        piece.close();
        QFile::remove(file);
        throw;
    }
    if (m_keep)
        m_joined << file;
    else
        QFile::remove(file);
}

} // namespace quor
