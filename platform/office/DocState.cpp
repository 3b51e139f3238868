#include "platform/office/DocState_p.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/OfficeScript_p.h"

#include "platform/os/PrivateTemp.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <com/sun/star/util/XModifiable.hpp>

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

void setHooked(bool counted)
{
    Registry& reg = registry();
    QMutexLocker lock(&reg.mutex);
    reg.hooked = reg.hooked || (counted && reg.generation == OfficeApp::instance().generation());
}

// The answer of the office's counter: (edits, failure, closed, events, modified), kept in s.
Sequence<Any> counted(const Sequence<Any>& r, DocState& s, const QString& failed)
{
    const quint64 edits = quint64(scriptCount(r, failed));
    if (r.getLength() < 5)
        throw Error(failed + QStringLiteral("没有结果"));
    bool closed = false;
    sal_Int32 events = 0;
    r[2] >>= closed;
    r[3] >>= events;
    s.changes = std::max(s.changes, edits);
    s.events = std::max(s.events, quint64(events));
    s.closed = s.closed || closed;
    return r;
}

// One call of the office's counter; doc may be null for a document that is gone. Returns whether the
// document is modified now.
bool count(const Reference<css::text::XTextDocument>& doc, DocState& s, bool pages)
{
    const Any args[] = {Any(doc), Any(sal_Int32(s.id)), Any(pages), Any(toOUString(s.note)),
                        Any(toOUString(s.modifiedNote))};
    setHooked(doc.is());
    const Sequence<Any> r =
        counted(runCountScript("Counts", Sequence<Any>(args, 5)), s, QStringLiteral("办公软件读取文档状态失败："));
    bool modified = false;
    r[4] >>= modified;
    return modified;
}

// The registered state of a document, if it has one (no call).
std::shared_ptr<DocState> knownState(const Reference<css::uno::XInterface>& doc)
{
    const Reference<css::uno::XInterface> key(doc, css::uno::UNO_QUERY);
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (!key.is() || r.generation != OfficeApp::instance().generation())
        return {};
    const auto it = r.docs.find(key.get());
    return it == r.docs.end() ? nullptr : it->second.second;
}

} // namespace

DocState::~DocState()
{
    if (!note.isEmpty())
        QFile::remove(note);
    if (!modifiedNote.isEmpty())
        QFile::remove(modifiedNote);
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
        const QString folder = os::privateTempDir();
        state->note = folder + QStringLiteral("changed-%1").arg(state->id);
        state->modifiedNote = folder + QStringLiteral("modified-%1").arg(state->id);
    } catch (const std::exception&) {
        // No private folder: a change after the last read goes unknown once the office is gone.
    }
    r.docs.emplace(key.get(), std::make_pair(key, state));
    return state;
}

quint64 readChanges(const Reference<css::text::XTextDocument>& doc)
{
    const std::shared_ptr<DocState> s = docState(doc);
    count(doc, *s, true);
    return s->changes;
}

bool readModified(const Reference<css::text::XTextDocument>& doc)
{
    const std::shared_ptr<DocState> s = docState(doc);
    return count(doc, *s, false);
}

quint64 changesAtEnd(DocState& state) noexcept
{
    try {
        if (OfficeApp::instance().answers())
            count({}, state, false);
    } catch (...) {
        // Never counted there, or gone meanwhile: the last count read.
    }
    // Noted by the office after that read: changed at least once more.
    return state.changes + (!state.note.isEmpty() && QFile::exists(state.note) ? 1 : 0);
}

bool modifiedAtEnd(DocState& state) noexcept
{
    try {
        if (OfficeApp::instance().answers() && !state.closed)
            return count({}, state, false);
    } catch (...) {
        // Gone meanwhile: its note.
    }
    // Without a private folder nothing was noted: modified, for it cannot tell.
    return state.modifiedNote.isEmpty() || QFile::exists(state.modifiedNote);
}

WordLayout& currentLayout(const Reference<css::text::XTextDocument>& doc)
{
    const std::shared_ptr<DocState> s = docState(doc);
    count(doc, *s, false);
    if (!s->layout || s->layoutAt != s->events) {
        // Read after the count: a change in between makes the next count differ, and the layout is read again.
        const quint64 at = s->events;
        s->layout.reset();
        s->layout.emplace(doc);
        s->layoutAt = at;
    }
    return *s->layout;
}

void dropLayout(const Reference<css::text::XTextDocument>& doc) noexcept
{
    try {
        if (const std::shared_ptr<DocState> s = knownState(doc))
            s->layout.reset();
    } catch (...) {
    }
}

std::shared_ptr<DocState> storeDocument(const Reference<css::frame::XStorable>& doc, const QString& path,
                                        const QString& filter, bool asNewLocation)
{
    const std::shared_ptr<DocState> s = knownState(doc);
    const Reference<css::text::XTextDocument> text(doc, css::uno::UNO_QUERY);
    if (!s || !text.is()) {
        // Never counted: no edit of it is looked for.
        const Sequence<css::beans::PropertyValue> how =
            args({arg("FilterName", Any(toOUString(filter))), arg("Overwrite", Any(true))});
        if (asNewLocation)
            doc->storeAsURL(fileUrl(path), how);
        else
            doc->storeToURL(fileUrl(path), how);
        return nullptr;
    }
    const Any in[] = {Any(text),
                      Any(sal_Int32(s->id)),
                      Any(fileUrl(path)),
                      Any(toOUString(filter)),
                      Any(asNewLocation),
                      Any(toOUString(s->note)),
                      Any(toOUString(s->modifiedNote))};
    setHooked(true);
    const Sequence<Any> r = runCountScript("Store", Sequence<Any>(in, 7));
    sal_Int32 stored = -1;
    OUString failure;
    if (r.getLength() < 5 || !(r[0] >>= stored)) {
        if (r.getLength() > 1)
            r[1] >>= failure;
        throw Error(QStringLiteral("办公软件保存文档失败：") + toQString(failure));
    }
    s->stored = stored;
    return s;
}

bool markStored(const Reference<css::text::XTextDocument>& doc, std::optional<quint64> readAt)
{
    const std::shared_ptr<DocState> s = knownState(doc);
    if (!s) {
        // Never counted: no edit of it is looked for, and the store wrote what it holds.
        Reference<css::util::XModifiable>(doc, UNO_QUERY_THROW)->setModified(false);
        return true;
    }
    const Any args[] = {Any(doc), Any(sal_Int32(s->id)), Any(sal_Int32(readAt ? qint64(*readAt) : -1))};
    setHooked(true);
    const Sequence<Any> r =
        counted(runCountScript("MarkStored", Sequence<Any>(args, 3)), *s, QStringLiteral("办公软件写入文档状态失败："));
    bool modified = true;
    r[4] >>= modified;
    return !modified;
}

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
        provider->getScript(countScriptUri("Unhook"))->invoke({}, outIndex, outArgs);
    } catch (...) {
        // Gone meanwhile: nothing of ours is left to reach.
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
