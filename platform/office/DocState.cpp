#include "platform/office/DocState_p.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/OfficeScript_p.h"

#include "platform/os/PrivateTemp.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <map>

namespace quor::office::uno {

using css::uno::Any;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

namespace {

struct Registry {
    QMutex mutex;
    quint64 generation = 0;
    quint64 lastId = 0; // ids are never reused, across restarts too
    bool hooked = false; // the office's listener is on a document of this generation
    // Keyed by the document's identity; the reference keeps the key's object alive.
    std::map<css::uno::XInterface*, std::pair<Reference<css::uno::XInterface>, std::shared_ptr<DocState>>> docs;
};

Registry& registry()
{
    static Registry r;
    return r;
}

struct Counted {
    quint64 changes = 0;
    bool closed = false;
    bool read = false;
    QString text, meta;
};

// One call of the office's counter; doc may be null for a document that is gone.
Counted count(const Reference<css::text::XTextDocument>& doc, DocState& s, qint64 known, bool pages, bool layout)
{
    const Any args[] = {Any(doc),   Any(sal_Int32(s.id)), Any(sal_Int32(known)),
                        Any(pages), Any(layout),          Any(s.note.isEmpty() ? OUString() : fileUrl(s.note))};
    {
        Registry& reg = registry();
        QMutexLocker lock(&reg.mutex);
        reg.hooked = reg.hooked || (doc.is() && reg.generation == OfficeApp::instance().generation());
    }
    const Sequence<Any> r = runScript("Counts", "Counts", Sequence<Any>(args, 6));
    Counted c;
    c.changes = quint64(scriptCount(r, QStringLiteral("办公软件读取文档状态失败：")));
    if (r.getLength() < 6)
        throw Error(QStringLiteral("办公软件读取文档状态没有结果"));
    r[2] >>= c.closed;
    r[3] >>= c.read;
    OUString text, meta;
    r[4] >>= text;
    r[5] >>= meta;
    c.text = toQString(text);
    c.meta = toQString(meta);
    s.changes = std::max(s.changes, c.changes);
    s.closed = s.closed || c.closed;
    return c;
}

} // namespace

DocState::~DocState()
{
    if (!note.isEmpty())
        QFile::remove(note);
}

std::shared_ptr<DocState> docState(const Reference<css::text::XTextDocument>& doc)
{
    const Reference<css::uno::XInterface> key(doc, UNO_QUERY_THROW);
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const quint64 generation = OfficeApp::instance().generation();
    if (r.generation != generation) {
        r.docs.clear(); // documents of an office that is gone
        r.generation = generation;
        r.hooked = false;
    }
    std::erase_if(r.docs, [](const auto& e) { return e.second.second->closed; });
    auto it = r.docs.find(key.get());
    if (it != r.docs.end())
        return it->second.second;
    auto state = std::make_shared<DocState>();
    state->id = ++r.lastId;
    try {
        state->note = os::privateTempDir() + QStringLiteral("changed-%1").arg(state->id);
    } catch (const std::exception&) {
        // No private folder: a change after the last read goes unknown once the office is gone.
    }
    r.docs.emplace(key.get(), std::make_pair(key, state));
    return state;
}

quint64 readChanges(const Reference<css::text::XTextDocument>& doc)
{
    const std::shared_ptr<DocState> s = docState(doc);
    return count(doc, *s, -1, true, false).changes;
}

quint64 changesAtEnd(DocState& state) noexcept
{
    try {
        if (OfficeApp::instance().answers())
            count({}, state, -1, false, false);
    } catch (...) {
        // Never counted there, or gone meanwhile: the last count read.
    }
    // Noted by the office after that read: changed at least once more.
    return state.changes + (!state.note.isEmpty() && QFile::exists(state.note) ? 1 : 0);
}

WordLayout& currentLayout(const Reference<css::text::XTextDocument>& doc)
{
    const std::shared_ptr<DocState> s = docState(doc);
    const Counted c = count(doc, *s, s->layout ? qint64(s->layoutAt) : -1, false, true);
    if (c.read || !s->layout) {
        s->layout.reset();
        if (c.read)
            s->layout.emplace(doc, c.text, c.meta);
        else
            s->layout.emplace(doc);
        s->layoutAt = c.changes;
    }
    return *s->layout;
}

void dropLayout(const Reference<css::text::XTextDocument>& doc) noexcept
{
    try {
        const Reference<css::uno::XInterface> key(doc, css::uno::UNO_QUERY);
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        auto it = r.docs.find(key.get());
        if (it != r.docs.end())
            it->second.second->layout.reset();
    } catch (...) {
    }
}

namespace {

void markStore(quint64 id, bool on) noexcept
{
    try {
        const Any args[] = {Any(sal_Int32(id)), Any(on)};
        runScript("Counts", "Saving", Sequence<Any>(args, 2));
    } catch (...) {
        // Unmarked, the store's own changes count as the user's: a change too many, never one too few.
    }
}

} // namespace

void unhookCounts(const Reference<css::script::provider::XScriptProvider>& provider) noexcept
{
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        if (!provider.is() || !r.hooked)
            return;
        r.hooked = false;
    }
    try {
        Sequence<sal_Int16> outIndex;
        Sequence<Any> outArgs;
        provider->getScript(OUString("vnd.sun.star.script:QuorOffice.Counts.Unhook?language=Basic&location=application"))
            ->invoke({}, outIndex, outArgs);
    } catch (...) {
        // Gone meanwhile: nothing of ours is left to reach its Basic.
    }
}

StoreMark::StoreMark(const Reference<css::uno::XInterface>& doc) noexcept
{
    const Reference<css::uno::XInterface> key(doc, css::uno::UNO_QUERY);
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (!key.is() || r.generation != OfficeApp::instance().generation())
        return;
    const auto it = r.docs.find(key.get());
    if (it == r.docs.end())
        return;
    m_id = it->second.second->id;
    lock.unlock();
    markStore(m_id, true);
}

StoreMark::~StoreMark()
{
    if (m_id != 0)
        markStore(m_id, false);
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
