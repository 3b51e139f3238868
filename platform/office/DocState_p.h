#pragma once
// Private to platform/office: what the program keeps per text document of the running office: a number
// naming it, the count of its changes as last read, and its paragraph layout as of a change count, so an
// unchanged document is not read again. The office counts the changes itself (a listener of our Basic
// module counts its modify events, so the user's typing counts as well): the program reads the count
// with one call when it needs it, and the office never calls the program. The first change after a read
// leaves a note (an empty file in the program's private folder), so a change the program never read is
// known once the office is gone, without asking it.
#include "platform/office/WordLayout_p.h"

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
    bool closed = false;
    // Where the office notes a change after the last read; empty when there is no private folder.
    QString note;
    // The layout read when the office's count stood at layoutAt.
    std::optional<WordLayout> layout;
    quint64 layoutAt = 0;
};

// The state of a document of the running office (no call).
std::shared_ptr<DocState> docState(const Reference<css::text::XTextDocument>& doc);
// One call: the office's count of the document's changes, counted from the first call on, the office's
// own layout of its pages finished first (the office reports it as a change too).
quint64 readChanges(const Reference<css::text::XTextDocument>& doc);
// The count after the document is gone: the office's last count of it (one call); when the office is gone
// too, the last one read, one more when the office noted a change after it.
quint64 changesAtEnd(DocState& state) noexcept;
// The document's layout as it is now, in one call: the one read before while the count did not move.
WordLayout& currentLayout(const Reference<css::text::XTextDocument>& doc);
// After an edit of our own: the kept layout goes, whenever the office's event arrives.
void dropLayout(const Reference<css::text::XTextDocument>& doc) noexcept;

// Before the office terminates, off the Qt thread (the quit bounds the wait): our listeners leave the
// documents and what they queued is counted. No call when nothing was counted; provider from heldScripts().
void unhookCounts(const Reference<css::script::provider::XScriptProvider>& provider) noexcept;

// Around a store of ours, or our reset of the modified mark: what the office changes as it writes
// (statistics, fields) or resets is no change of the user's, the user's changes before it still count.
// A call before and one after, for a counted document only.
class StoreMark {
public:
    explicit StoreMark(const Reference<css::uno::XInterface>& doc) noexcept;
    ~StoreMark();
    StoreMark(const StoreMark&) = delete;
    StoreMark& operator=(const StoreMark&) = delete;

private:
    quint64 m_id = 0;
};

// Removes [start, end) of the layout's text. A paragraph mark inside the range goes with it, joining the
// paragraphs, unless the paragraph is the last of its story or a table follows it; the rest keeps its
// formatting. The layout is stale afterwards.
void removeRange(WordLayout& layout, int start, int end);

} // namespace quor::office::uno
