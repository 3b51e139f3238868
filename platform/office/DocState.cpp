#include "platform/office/DocState_p.h"
#include "platform/office/OfficeApp.h"

#include <QMutex>
#include <QMutexLocker>

#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XModifyBroadcaster.hpp>
#include <com/sun/star/util/XModifyListener.hpp>
#include <cppuhelper/implbase1.hxx>

#include <algorithm>
#include <map>
#include <thread>

namespace quor::office::uno {

using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// Called by the office on a bridge thread, or on the thread of the program's own call that caused the
// event: only atomics are touched (and the document asked whether it is modified).
class ModifyCounter : public cppu::WeakImplHelper1<css::util::XModifyListener> {
public:
    explicit ModifyCounter(std::shared_ptr<DocState> s) : m_state(std::move(s)) {}
    void SAL_CALL modified(const css::lang::EventObject& e) override
    {
        if (m_state->saving.load() != 0)
            return;
        ++m_state->changes;
        // The program's own edits come back on its thread while it waits for the office, and its own
        // saves and discards count as saving. Only the user's actions can reset the modified flag (a
        // save in the office, changes discarded), which is no edit.
        bool edited = true;
        if (std::this_thread::get_id() != m_programThread) {
            try {
                const Reference<css::util::XModifiable> m(e.Source, UNO_QUERY);
                edited = !m.is() || m->isModified();
            } catch (...) {
                // Gone meanwhile: counted, so nothing read before looks current.
            }
        }
        if (edited)
            ++m_state->edits;
    }
    void SAL_CALL disposing(const css::lang::EventObject&) override
    {
        m_state->closed = true;
        ++m_state->changes;
    }

private:
    std::shared_ptr<DocState> m_state;
    const std::thread::id m_programThread = std::this_thread::get_id();
};

struct Registry {
    QMutex mutex;
    quint64 generation = 0;
    quint64 lastId = 0; // ids are never reused, across restarts too
    // Keyed by the document's identity; the reference keeps the key's object alive.
    std::map<css::uno::XInterface*, std::pair<Reference<css::uno::XInterface>, std::shared_ptr<DocState>>> docs;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

std::shared_ptr<DocState> docState(const Reference<css::text::XTextDocument>& doc)
{
    const Reference<css::uno::XInterface> key(doc, UNO_QUERY_THROW);
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const quint64 generation = OfficeApp::instance().generation();
    if (r.generation != generation) {
        r.docs.clear(); // documents of an office that is gone
        r.generation = generation;
    }
    std::erase_if(r.docs, [](const auto& e) { return e.second.second->closed.load(); });
    auto it = r.docs.find(key.get());
    if (it != r.docs.end())
        return it->second.second;
    auto state = std::make_shared<DocState>();
    state->id = ++r.lastId;
    Reference<css::util::XModifyBroadcaster>(doc, UNO_QUERY_THROW)->addModifyListener(new ModifyCounter(state));
    r.docs.emplace(key.get(), std::make_pair(key, state));
    return state;
}

WordLayout& currentLayout(const Reference<css::text::XTextDocument>& doc)
{
    const std::shared_ptr<DocState> s = docState(doc);
    const quint64 now = s->changes.load();
    if (!s->layout || s->layoutAt != now) {
        s->layout.reset();
        s->layout.emplace(doc);
        s->layoutAt = now;
    }
    return *s->layout;
}

void dropLayout(const Reference<css::text::XTextDocument>& doc) noexcept
{
    try {
        const Reference<css::uno::XInterface> key(doc, UNO_QUERY);
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        auto it = r.docs.find(key.get());
        if (it != r.docs.end())
            it->second.second->layout.reset();
    } catch (...) {
    }
}

void removeRange(WordLayout& layout, int start, int end)
{
    if (end < start)
        throw Error(QStringLiteral("范围的终点在起点之前"));
    if (end == start)
        return;
    const std::vector<WordParagraph>& paras = layout.paragraphs();
    // Runs of paragraphs one cursor can span; each run's last paragraph may take its mark along.
    struct Run {
        int first, last;
        bool withMark;
    };
    std::vector<Run> runs;
    const int firstIndex = layout.indexAt(start);
    for (int i = firstIndex; i < layout.count(); ++i) {
        const WordParagraph& p = paras[size_t(i)];
        if (i > firstIndex && p.offset >= end)
            break;
        if (p.rowEnd)
            continue;
        if (!runs.empty() && runs.back().last == i - 1 && paras[size_t(i - 1)].runsOnTo(p))
            runs.back().last = i;
        else
            runs.push_back({i, i, false});
    }
    std::vector<int> needed;
    for (Run& r : runs) {
        const WordParagraph& pb = paras[size_t(r.last)];
        const bool markInside = end >= pb.offset + pb.length();
        r.withMark = markInside && r.last + 1 < layout.count() && pb.runsOnTo(paras[size_t(r.last + 1)]);
        needed.insert(needed.end(), {r.first, r.withMark ? r.last + 1 : r.last});
    }
    layout.resolve(needed);
    // Cursors first, edits after: the office moves open cursors along with each edit.
    std::vector<Reference<css::text::XTextCursor>> cursors;
    for (const Run& r : runs) {
        const WordParagraph& pa = paras[size_t(r.first)];
        const WordParagraph& pb = paras[size_t(r.last)];
        const int s = std::clamp(start - pa.offset, 0, int(pa.text.size()));
        Reference<css::text::XTextCursor> c = WordLayout::cursorIn(pa, s, s);
        if (r.withMark) {
            c->gotoRange(WordLayout::cursorIn(paras[size_t(r.last + 1)], 0, 0)->getStart(), true);
        } else {
            const int e = std::clamp(end - pb.offset, 0, int(pb.text.size()));
            c->gotoRange(WordLayout::cursorIn(pb, e, e)->getStart(), true);
        }
        cursors.push_back(c);
    }
    for (auto it = cursors.rbegin(); it != cursors.rend(); ++it)
        (*it)->setString(OUString());
}

} // namespace quor::office::uno
