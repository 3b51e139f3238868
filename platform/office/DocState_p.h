#pragma once
// Private to platform/office: what the program keeps per text document of the running office: a number
// naming it, its counts as last read, and its paragraph layout as of a count, so an unchanged document is
// not read again. The office counts the changes itself, as they happen: a modify listener of our Python
// module (python/QuorCounts.py) counts each one inside the office's own edit, the user's typing too, and
// dispatches nothing meanwhile. The program reads the counts with one call when it needs them, and the
// office never calls the program. The first change after a read leaves a note (an empty file in the
// program's private folder), and a second note exists while the document is modified, so what happened
// since the last read is known once the office is gone, without asking it.
#include "platform/office/WordLayout_p.h"

#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/script/provider/XScriptProvider.hpp>

#include <memory>
#include <optional>

namespace quor::office::uno {

// Qt thread only.
struct DocState {
    DocState() = default;
    DocState(const DocState&) = delete;
    DocState& operator=(const DocState&) = delete;
    ~DocState();

    quint64 id = 0;
    // Changes that left the document modified, the program's and the user's: a save, changes discarded
    // and the closing are none. As the office counted them at the last read.
    quint64 changes = 0;
    // Every change the office reported, an undo back to the unmodified document too.
    quint64 events = 0;
    bool closed = false;
    // The edit count read right before our last store wrote the document; -1 when there was none.
    qint64 stored = -1;
    // Where the office notes the first change after the last read, and where it keeps a note while the
    // document is modified; empty when there is no private folder.
    QString note;
    QString modifiedNote;
    // The layout read when the office's event count stood at layoutAt.
    std::optional<WordLayout> layout;
    quint64 layoutAt = 0;
};

// The state of a document of the running office (no call).
std::shared_ptr<DocState> docState(const Reference<css::text::XTextDocument>& doc);
// One call: the office's count of the document's changes, counted from the first call on, the office's
// own layout of its pages finished first (the office reports it as a change too).
quint64 readChanges(const Reference<css::text::XTextDocument>& doc);
// One call: whether the document is modified now (its changes since it was last marked unmodified or
// stored, unless undone back to that state).
bool readModified(const Reference<css::text::XTextDocument>& doc);
// The count after the document is gone: the office's last count of it (one call); when the office is gone
// too, the last one read, one more when the office noted a change after it.
quint64 changesAtEnd(DocState& state) noexcept;
// Whether the document was modified when it went: asked (one call) while the office answers, else its note.
bool modifiedAtEnd(DocState& state) noexcept;
// The document's layout as it is now, in one call: the one read before while the office saw no change.
WordLayout& currentLayout(const Reference<css::text::XTextDocument>& doc);
// After an edit of our own: the kept layout goes, whenever the office's event arrives.
void dropLayout(const Reference<css::text::XTextDocument>& doc) noexcept;

// Writes a document to path in the filter's format (as its new location when asNewLocation). A counted
// text document is written in one call that reads its edit count right before (DocState::stored): the
// office handles the user's waiting keys inside a store, so an edit made during it stays unsaved; the
// store's own changes (statistics, fields) are none. Returns the counted document's state, else null.
std::shared_ptr<DocState> storeDocument(const Reference<css::frame::XStorable>& doc, const QString& path,
                                        const QString& filter, bool asNewLocation);
// After a store of ours succeeded: the document counts as unmodified if nothing changed it since that
// store wrote it, or, given readAt, since its edit count stood there (a copy of it was stored, read at that
// count); decided inside the office, in one call: a change made since stays unsaved. Returns whether it
// was marked. A document never counted is marked unmodified.
bool markStored(const Reference<css::text::XTextDocument>& doc, std::optional<quint64> readAt = {});

// Before the office terminates, off the Qt thread (the quit bounds the wait): our listener leaves the
// documents. No call when nothing was counted; provider from heldScripts().
void unhookCounts(const Reference<css::script::provider::XScriptProvider>& provider) noexcept;

// Removes [start, end) of the layout's text. A paragraph mark inside the range goes with it, joining the
// paragraphs, unless the paragraph is the last of its story or a table follows it; the rest keeps its
// formatting. The layout is stale afterwards.
void removeRange(WordLayout& layout, int start, int end);

} // namespace quor::office::uno
