#pragma once
// Private to platform/office: what the program keeps per text document of the running office: a number
// naming it, the count of its changes (fed by the office's modify events, so the user's typing counts as
// well) and its paragraph layout as of a change count, so an unchanged document is not read again.
#include "platform/office/WordLayout_p.h"

#include <atomic>
#include <memory>
#include <optional>

namespace quor::office::uno {

struct DocState {
    quint64 id = 0;
    std::atomic<quint64> changes{0};
    // Changes that leave the document modified: neither its closing nor the reset of its modified
    // flag (a save in the office, changes discarded) is one.
    std::atomic<quint64> edits{0};
    std::atomic<bool> closed{false};
    // Above 0 while the program saves the document: the modified flag's reset is no change.
    std::atomic<int> saving{0};
    // Qt thread only: the layout read when `changes` stood at layoutAt.
    std::optional<WordLayout> layout;
    quint64 layoutAt = 0;
};

// The state of a document of the running office; the first call listens to its modify events.
std::shared_ptr<DocState> docState(const Reference<css::text::XTextDocument>& doc);
// The document's layout as it is now: the one read before while no change came in since.
WordLayout& currentLayout(const Reference<css::text::XTextDocument>& doc);
// After an edit of our own: the kept layout goes, whenever the office's event arrives.
void dropLayout(const Reference<css::text::XTextDocument>& doc) noexcept;

// Removes [start, end) of the layout's text. A paragraph mark inside the range goes with it, joining the
// paragraphs, unless the paragraph is the last of its story or a table follows it; the rest keeps its
// formatting. The layout is stale afterwards.
void removeRange(WordLayout& layout, int start, int end);

} // namespace quor::office::uno
