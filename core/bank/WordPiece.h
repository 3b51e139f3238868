#pragma once
// Building a long Word document in few, small steps: what goes to the end of the target is gathered
// in a small hidden document (the piece) and joins the target as one file every few items. Each
// office call then works on a document of a handful of items, whatever the target's size.
#include "platform/office/WordDoc.h"

#include <QStringList>

namespace quor {

class Piece {
public:
    // A full piece follows the target's last paragraph.
    explicit Piece(office::WordDoc& target, int itemsPerPiece = 8);
    // What was not flushed is dropped with the hidden piece, and the kept files with it.
    ~Piece();
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    // The piece's document, made hidden on first use; its first paragraph is dropped at the flush,
    // so content goes in with appendParagraph/appendFile.
    office::WordDoc& doc();
    // One more item went into doc().
    void itemDone() { ++m_items; }
    int items() const { return m_items; }
    bool full() const { return m_items >= m_perPiece; }

    // Joins the piece to the target (nothing when it holds no item) and starts a new one. Throws
    // when the office fails; the piece is then gone and the target keeps what it had joined before.
    void flush();

    // Keeps the file of each joined piece until the Piece goes, so that the same pieces can join a
    // second document without copying the whole target.
    void keepJoined() { m_keep = true; }
    // The kept files, in the order they joined.
    const QStringList& joined() const { return m_joined; }

private:
    office::WordDoc& m_target;
    office::WordDoc m_doc;
    int m_perPiece;
    int m_items = 0;
    bool m_keep = false;
    QStringList m_joined;
};

} // namespace quor
