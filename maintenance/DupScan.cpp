#include "maintenance/DupScan.h"

#include "core/bank/MdlSYS.h"
#include "core/bank/MdlTiMu.h"
#include "core/bank/TextSimilarity.h"
#include "platform/db/Database.h"
#include "platform/db/EachRow.h"
#include "platform/db/RawRows.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <sys/mman.h>
#include <utility>

namespace quor {

namespace {

QString fieldText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    return v.typeId() == QMetaType::Double ? NumText(v.toDouble()) : v.toString();
}

constexpr size_t kHugePage = 2u << 20;

// Memory of at least bytes, mapped on its own where it fills a huge page (asked for on huge pages,
// where the system gives them, and given back whole when freed); freed with hugeFree. At a million
// questions the scan's arrays take some 130 MB: touched 4 KB at a time, each page cost a fault, and
// read in an order of their own (by hash, by text), each read missed the address cache.
void* hugeAlloc(size_t bytes)
{
    if (bytes < kHugePage) {
        void* p = std::malloc(std::max<size_t>(bytes, 1));
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* mapped = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    // Aligned on a huge page: the room before and after goes back.
    auto* const base = static_cast<char*>(mapped);
    auto* const p = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1));
    if (p != base)
        munmap(base, size_t(p - base));
    if (const size_t after = kHugePage - size_t(p - base))
        munmap(p + rounded, after);
#ifdef MADV_HUGEPAGE
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

// Asks for huge pages for the whole huge pages within [p, p + bytes), memory the scan did not map
// itself but will fill.
void adviseHuge(void* p, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const auto from = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    const auto to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHugePage - 1);
    if (from < to)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(p);
    Q_UNUSED(bytes);
#endif
}

void hugeFree(void* p, size_t bytes) noexcept
{
    if (!p)
        return;
    if (bytes < kHugePage)
        std::free(p);
    else
        munmap(p, (bytes + kHugePage - 1) / kHugePage * kHugePage);
}

template <class T> struct HugeAllocator {
    using value_type = T;
    HugeAllocator() = default;
    template <class U> HugeAllocator(const HugeAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(hugeAlloc(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { hugeFree(p, n * sizeof(T)); }
    template <class U> bool operator==(const HugeAllocator<U>&) const noexcept { return true; }
};

template <class T> using HugeVector = std::vector<T, HugeAllocator<T>>;

// What cleaning does with each UTF-16 unit, worked out once from IsCleanMark and QChar::toLower:
// a scan looks up every character of the bank.
enum UnitClass : quint8 { KeepUnit, DropUnit, LowerAscii, LowerLater };

const std::array<quint8, 0x10000>& unitClasses()
{
    static const std::array<quint8, 0x10000> table = [] {
        std::array<quint8, 0x10000> t{};
        for (char32_t u = 0; u < 0x10000; ++u) {
            if (IsCleanMark(QChar(char16_t(u))))
                t[u] = DropUnit;
            else if (u < 0x80)
                t[u] = u >= u'A' && u <= u'Z' ? LowerAscii : KeepUnit;
            else
                t[u] = QChar::isSurrogate(u) || QChar::toLower(u) != u ? LowerLater : KeepUnit;
        }
        return t;
    }();
    return table;
}

// A distinct normalised text of the bank; it lies in a block of TextBlocks.
struct Distinct {
    const QChar* text;
    quint32 size;
    quint32 tag; // the text's hash while the bank is read, its index in the list before the sort
    quint64 key; // four code units of the text while it is sorted
};

// The normalised texts of a whole bank in large blocks that never move: no allocation per text
// and no copying as they grow. A text is written into the free room first (staged) and kept only
// when it is new, so that a bank's many equal texts take the room of one.
class TextBlocks {
public:
    TextBlocks() = default;
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;
    ~TextBlocks()
    {
        for (const auto& [block, size] : m_blocks)
            HugeVector<QChar>::allocator_type().deallocate(block, size);
    }

    // Stages CleanText of text, in one pass where the text has no letters to lower beyond ASCII
    // (the general lowering otherwise).
    QStringView stageClean(QStringView text)
    {
        makeRoom(text.size());
        return cleanInPlace(text.data(), text.data() + text.size());
    }

    // stageClean of UTF-8 text read as QString::fromUtf8 reads it (ill-formed sequences, and a
    // byte order mark at the start dropped as the grid drops it). Well-formed text of one to three
    // bytes a character (nearly every question) is decoded and cleaned in the same pass.
    QStringView stageCleanUtf8(QByteArrayView utf8)
    {
        makeRoom(utf8.size()); // never more UTF-16 units than bytes
        const auto* p = reinterpret_cast<const uchar*>(utf8.data());
        const uchar* const end = p + utf8.size();
        if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
            p += 3;
        QChar* out = m_next;
        bool otherCase = false;
        while (p != end) {
            const uchar b = *p;
            char16_t u;
            if (b < 0x80) {
                u = b;
                ++p;
            } else if (b >= 0xC2 && b < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
                u = char16_t((b & 0x1F) << 6 | (p[1] & 0x3F));
                p += 2;
            } else if ((b & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
                u = char16_t((b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
                if (u < 0x800 || QChar::isSurrogate(u))
                    return stageClean(QString::fromUtf8(utf8));
                p += 3;
            } else {
                // Four bytes or ill-formed: decoded as the grid decodes them.
                return stageClean(QString::fromUtf8(utf8));
            }
            out = put(out, u, otherCase);
        }
        return staged(out, otherCase);
    }

    // Keeps the text last staged.
    void keep(QStringView text)
    {
        m_next += text.size();
        m_room -= text.size();
    }

private:
    // Writes u cleaned at out; notes a letter that needs the general lowering.
    QChar* put(QChar* out, char16_t u, bool& otherCase) const
    {
        const quint8 c = m_classes[u];
        if (c == DropUnit)
            return out;
        *out = QChar(char16_t(c == LowerAscii ? u + 32 : u));
        otherCase = otherCase || c == LowerLater;
        return out + 1;
    }

    // Cleans [from, end) into the block's free room (from may lie in it: the output never
    // overtakes the input).
    QStringView cleanInPlace(const QChar* from, const QChar* end)
    {
        QChar* out = m_next;
        bool otherCase = false;
        for (; from != end; ++from)
            out = put(out, from->unicode(), otherCase);
        return staged(out, otherCase);
    }

    // The text cleaned into [m_next, out), lowered as CleanText lowers it where it must be.
    QStringView staged(QChar* out, bool otherCase)
    {
        const QStringView clean(m_next, out - m_next);
        if (!otherCase)
            return clean;
        const QString lower = clean.toString().toLower();
        makeRoom(lower.size());
        std::copy(lower.begin(), lower.end(), m_next);
        return QStringView(m_next, lower.size());
    }

    void makeRoom(qsizetype n)
    {
        if (n <= m_room)
            return;
        m_room = std::max(kBlock, n);
        // Left unset: every unit is written before it is read.
        m_blocks.reserve(m_blocks.size() + 1);
        m_next = HugeVector<QChar>::allocator_type().allocate(size_t(m_room));
        m_blocks.emplace_back(m_next, size_t(m_room));
    }

    std::vector<std::pair<QChar*, size_t>> m_blocks;
    QChar* m_next = nullptr;
    qsizetype m_room = 0;
    static constexpr qsizetype kBlock = kHugePage / sizeof(QChar);
    const std::array<quint8, 0x10000>& m_classes = unitClasses();
};

// Four code units of d from `from` as one number that orders as they do; missing units count as 0.
quint64 unitsAt(const Distinct& d, quint32 from)
{
    quint64 k = 0;
    for (quint32 i = from; i < from + 4; ++i)
        k = k << 16 | (i < d.size ? d.text[i].unicode() : 0u);
    return k;
}

// Sorts distinct texts as QStringView orders them, four units at a time: the texts of a bank
// share long beginnings, and comparing two of them in full reads both from memory, a miss in the
// cache each at a million questions; a text's next four units are read once for its whole run.
void sortTexts(Distinct* first, Distinct* last)
{
    constexpr qsizetype kSmallRun = 16;
    struct Run {
        Distinct* first;
        Distinct* last;
        quint32 depth; // units the texts of the run share
    };
    std::vector<Run> runs{{first, last, 0}};
    while (!runs.empty()) {
        const Run r = runs.back();
        runs.pop_back();
        const quint32 depth = r.depth;
        if (r.last - r.first <= kSmallRun) {
            std::sort(r.first, r.last, [depth](const Distinct& a, const Distinct& b) {
                return QStringView(a.text + depth, a.size - depth) < QStringView(b.text + depth, b.size - depth);
            });
            continue;
        }
        for (Distinct* d = r.first; d != r.last; ++d)
            d->key = unitsAt(*d, depth);
        // A text that ends within the four units comes before the longer texts of the same units:
        // it is their beginning (its missing units count as 0, as theirs are). Of two such, the
        // shorter is the other's beginning.
        const quint32 end = depth + 4;
        const auto ended = [end](const Distinct& d) { return d.size <= end; };
        std::sort(r.first, r.last, [end](const Distinct& a, const Distinct& b) {
            if (a.key != b.key)
                return a.key < b.key;
            return (a.size <= end ? a.size : std::numeric_limits<quint32>::max())
                < (b.size <= end ? b.size : std::numeric_limits<quint32>::max());
        });
        for (Distinct* from = r.first; from != r.last;) {
            Distinct* to = from + 1;
            while (to != r.last && to->key == from->key)
                ++to;
            Distinct* const longer = std::partition_point(from, to, ended);
            if (to - longer > 1)
                runs.push_back({longer, to, end});
            from = to;
        }
    }
}

// The distinct texts of a bank as it is read: a text met before is found by its hash (open
// addressing) and compared once, instead of being stored, sorted and scored again.
class DistinctTexts {
public:
    // Room for expected texts, taken from the system only as it is written.
    explicit DistinctTexts(size_t expected)
    {
        list.reserve(expected);
        rehash(std::bit_ceil(std::max<size_t>(expected, 64)));
    }

    // A staged text on its way to find(): its look-up is begun (its place in the table asked
    // for) before the bank's next row is read, and finished after.
    struct Pending {
        QStringView text;
        size_t hash;
    };
    Pending begin(QStringView text) const
    {
        const size_t h = qHash(text, m_seed);
        __builtin_prefetch(&m_slots[h & m_mask]);
        return {text, h};
    }

    // The index of the staged text, kept in texts when it is new.
    quint32 find(const Pending& p, TextBlocks& texts)
    {
        const quint32 tag = tagOf(p.hash);
        for (size_t at = p.hash & m_mask;; at = (at + 1) & m_mask) {
            const quint64 slot = m_slots[at];
            if (slot == 0)
                break;
            if (quint32(slot >> 32) != tag)
                continue;
            const quint32 index = quint32(slot) - 1;
            const Distinct& d = list[index];
            if (QStringView(d.text, d.size) == p.text)
                return index;
        }
        if (list.size() >= std::numeric_limits<quint32>::max() - 1)
            throw std::length_error("too many texts");
        texts.keep(p.text);
        list.push_back({p.text.data(), quint32(p.text.size()), tag, 0});
        if (4 * list.size() > 3 * m_slots.size())
            rehash(2 * m_slots.size());
        else
            place(list.size() - 1, p.hash, tag);
        return quint32(list.size() - 1);
    }

    // Frees the look-up: the list alone is needed once the bank is read.
    void release() { HugeVector<quint64>().swap(m_slots); }

    HugeVector<Distinct> list;

private:
    static quint32 tagOf(size_t hash) { return quint32(hash >> 32) ^ quint32(hash); }
    void place(size_t index, size_t hash, quint32 tag)
    {
        size_t at = hash & m_mask;
        while (m_slots[at] != 0)
            at = (at + 1) & m_mask;
        m_slots[at] = quint64(tag) << 32 | quint64(index + 1);
    }
    void rehash(size_t size)
    {
        m_slots.assign(size, 0);
        m_mask = size - 1;
        for (size_t i = 0; i < list.size(); ++i)
            place(i, qHash(QStringView(list[i].text, list[i].size), m_seed), list[i].tag);
    }

    HugeVector<quint64> m_slots; // a text's hash tag and index + 1, 0 where free
    size_t m_mask = 0;
    size_t m_seed = QHashSeed::globalSeed();
};

// The connection reads its pages with read() while it lives. A pass over the whole table through
// the memory map faults every page in one by one on its first touch: at a million questions that
// cost several times the rest of the scan, and grew faster than the bank.
class ReadWithoutMap {
public:
    explicit ReadWithoutMap(db::Database& conn)
        : m_conn(conn), m_size(conn.scalar(QStringLiteral("PRAGMA mmap_size")).toLongLong())
    {
        if (m_size > 0)
            m_conn.scalar(QStringLiteral("PRAGMA mmap_size=0"));
    }
    ~ReadWithoutMap()
    {
        if (m_size > 0) {
            try {
                m_conn.scalar(QStringLiteral("PRAGMA mmap_size=") + QString::number(m_size));
            } catch (const db::DbError&) {
                // Reading through read() stays correct.
            }
        }
    }
    ReadWithoutMap(const ReadWithoutMap&) = delete;
    ReadWithoutMap& operator=(const ReadWithoutMap&) = delete;

private:
    db::Database& m_conn;
    qint64 m_size;
};

} // namespace

double DupThreshold(const QString& text)
{
    static const QRegularExpression lead(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = lead.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0;
}

DupScanResult ScanDuplicates(db::Database& conn, double threshold)
{
    const size_t expected = size_t(conn.rowCount(QStringLiteral("timu"))); // sets the map back itself
    // Each question's 库编号 and the index of its text among the distinct ones, in read order.
    HugeVector<qint64> rowIds;
    HugeVector<quint32> rowTexts;
    rowIds.reserve(expected);
    rowTexts.reserve(expected);
    TextBlocks texts;
    DistinctTexts distinct(expected);
    {
        const ReadWithoutMap unmapped(conn);
        // The text as it lies in the engine: no value object or string per row. Each text's
        // look-up ends while the next row is read: the table is far larger than the cache.
        std::optional<DistinctTexts::Pending> pending;
        db::forEachRawRow(conn, QStringLiteral("库编号, 题目文本"), QStringLiteral("from timu"), {},
                          [&](const db::RawRow& r) {
                              if (pending)
                                  rowTexts.push_back(distinct.find(*pending, texts));
                              const db::RawValue text = r.value(1);
                              const QStringView clean = text.storage == db::StorageClass::Float
                                  ? texts.stageClean(NumText(QString::fromUtf8(text.text).toDouble()))
                                  : texts.stageCleanUtf8(text.text);
                              rowIds.push_back(r.integer(0));
                              pending = distinct.begin(clean);
                          });
        if (pending)
            rowTexts.push_back(distinct.find(*pending, texts));
    }
    distinct.release();

    HugeVector<Distinct>& order = distinct.list;
    for (size_t i = 0; i < order.size(); ++i)
        order[i].tag = quint32(i);
    sortTexts(order.data(), order.data() + order.size());

    // The questions by their text's place (a counting sort that keeps the read order), those of
    // one text in 库编号 order, so that a group keeps its oldest question. start[k] is where the
    // questions of the k-th text begin.
    HugeVector<qint64> ids(rowIds.size());
    HugeVector<size_t> start(order.size() + 1);
    {
        HugeVector<quint32> place(order.size());
        for (size_t k = 0; k < order.size(); ++k)
            place[order[k].tag] = quint32(k);
        // Each text's count, then the end of its questions, stepped back to their start as
        // they are placed from the last.
        for (const quint32 t : rowTexts)
            ++start[place[t]];
        std::partial_sum(start.begin(), start.end() - 1, start.begin());
        for (size_t i = rowIds.size(); i-- > 0;)
            ids[--start[place[rowTexts[i]]]] = rowIds[i];
        start.back() = ids.size();
    }
    HugeVector<qint64>().swap(rowIds);
    HugeVector<quint32>().swap(rowTexts);
    for (size_t k = 0; k < order.size(); ++k) {
        const auto from = ids.begin() + qsizetype(start[k]), to = ids.begin() + qsizetype(start[k + 1]);
        if (!std::is_sorted(from, to))
            std::sort(from, to);
    }

    // Each question scored against the next: within a text the score of the text against itself,
    // between texts that of the one against the next, each worked out once.
    DupScanResult out;
    // Room for every question, taken from the system only as it is written.
    out.list.reserve(ids.size());
    adviseHuge(out.list.data(), out.list.capacity() * sizeof(DupListRow));
    int run = 0;
    const auto next = [&](bool alike, size_t i) {
        if (alike) {
            if (++run == 1)
                out.list.push_back({ids[i], 0});
            out.list.push_back({ids[i + 1], -1});
            ++out.marked;
        } else {
            run = 0;
        }
    };
    for (size_t k = 0; k < order.size(); ++k) {
        const QStringView text(order[k].text, order[k].size);
        const size_t from = start[k], to = start[k + 1];
        if (to - from > 1) {
            const bool alike = XiangShiDu(text, text) > threshold;
            for (size_t i = from; i + 1 < to; ++i)
                next(alike, i);
        }
        if (k + 1 < order.size())
            next(XiangShiDu(text, QStringView(order[k + 1].text, order[k + 1].size)) > threshold, to - 1);
    }
    return out;
}

std::vector<DupFields> DupPageFields(db::Database& conn, const DupListRow* rows, size_t count)
{
    QList<qint64> ids;
    ids.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        ids << rows[i].id;
    const db::Query which = QuestionIdsCondition(ids);
    QHash<qint64, DupFields> found;
    db::eachRow(conn, QStringLiteral("select * from timu where ") + which.sql, which.values, [&found](const QVariantList& r) {
        DupFields f;
        for (int c = 0; c < 29 && c < r.size(); ++c)
            f[size_t(c)] = fieldText(r[c]);
        f[7] = CleanText(f[7]);
        found.insert(r[0].toLongLong(), std::move(f));
    });
    std::vector<DupFields> out(count);
    for (size_t i = 0; i < count; ++i) {
        const auto at = found.constFind(rows[i].id);
        if (at != found.constEnd())
            out[i] = *at;
        else
            out[i][0] = QString::number(rows[i].id);
    }
    return out;
}

QString DupPageStatus(int first, int last, int count, int marked)
{
    return QStringLiteral("现在显示第 %1 - %2 条数据，共 %3 条数据，重题数为 %4 道；第一列有重题标志的题目在点击 删除重题 后将被删除。")
        .arg(first)
        .arg(last)
        .arg(count)
        .arg(marked);
}

} // namespace quor
