#include "maintenance/DupScan.h"

#include "core/bank/MdlSYS.h"
#include "core/bank/MdlTiMu.h"
#include "core/bank/TextSimilarity.h"
#include "platform/db/Database.h"
#include "platform/db/EachRow.h"
#include "platform/db/RawRows.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <memory>

namespace quor {

namespace {

QString fieldText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    return v.typeId() == QMetaType::Double ? NumText(v.toDouble()) : v.toString();
}

// A question of the scan; its normalised text lies in a block of TextBlocks.
struct Scanned {
    qint64 id;
    const QChar* text;
    qsizetype size;
    quint64 head;  // the text's first four code units: many comparisons end here
    quint64 head2; // the next four: questions often share their first words, and reading the
                   // text itself is a cache miss at a million questions
};

// The normalised texts of a whole bank in large blocks that never move: no allocation per text
// and no copying as they grow.
class TextBlocks {
public:
    // Stores CleanText of text and returns it, in one pass where the text has no letters to lower
    // beyond ASCII (the general lowering otherwise).
    QStringView addClean(QStringView text)
    {
        makeRoom(text.size());
        return cleanInPlace(text.data(), text.data() + text.size());
    }

    // addClean of UTF-8 text read as QString::fromUtf8 reads it (ill-formed sequences, and a byte
    // order mark at the start dropped as the grid drops it), decoded straight into the block.
    QStringView addCleanUtf8(QByteArrayView utf8)
    {
        makeRoom(utf8.size()); // never more UTF-16 units than bytes
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QChar* end = decoder.appendToBuffer(m_next, utf8);
        return cleanInPlace(m_next, end);
    }

private:
    // Cleans [from, end) into the block's free room (from may lie in it: the output never
    // overtakes the input).
    QStringView cleanInPlace(const QChar* from, const QChar* end)
    {
        QChar* out = m_next;
        bool otherCase = false;
        for (; from != end; ++from) {
            const QChar c = *from;
            if (IsCleanMark(c))
                continue;
            const char16_t u = c.unicode();
            if (u < 0x80)
                *out++ = u >= u'A' && u <= u'Z' ? QChar(u + 32) : c;
            else {
                // Han characters (most of a question) have no case: no table look-up for them.
                otherCase = otherCase
                    || (!(u >= 0x3400 && u < 0xA000) && (QChar::isSurrogate(u) || QChar::toLower(u) != u));
                *out++ = c;
            }
        }
        const QStringView clean(m_next, out - m_next);
        if (otherCase)
            return add(clean.toString().toLower());
        m_next += clean.size();
        m_room -= clean.size();
        return clean;
    }

    QStringView add(const QString& text)
    {
        makeRoom(text.size());
        std::copy(text.begin(), text.end(), m_next);
        const QStringView added(m_next, text.size());
        m_next += text.size();
        m_room -= text.size();
        return added;
    }
    void makeRoom(qsizetype n)
    {
        if (n <= m_room)
            return;
        m_room = std::max(kBlock, n);
        // Left unset (every unit is written before it is read), on huge pages where the system
        // gives them: a million questions' texts touched page by page cost a fault per 4 KB.
        const size_t bytes = (size_t(m_room) * sizeof(QChar) + kHuge - 1) / kHuge * kHuge;
        void* block = std::aligned_alloc(kHuge, bytes);
        if (!block)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(block, bytes, MADV_HUGEPAGE);
#endif
        m_blocks.emplace_back(static_cast<QChar*>(block));
        m_next = m_blocks.back().get();
    }

    struct Free {
        void operator()(QChar* p) const { std::free(p); }
    };
    static constexpr qsizetype kBlock = 1 << 20; // units: 2 MB, one huge page
    static constexpr size_t kHuge = 2u << 20;
    std::vector<std::unique_ptr<QChar, Free>> m_blocks;
    QChar* m_next = nullptr;
    qsizetype m_room = 0;
};

// Four code units from `from` as one number that orders as they do; missing units count as 0.
quint64 headOf(QStringView text, qsizetype from = 0)
{
    quint64 h = 0;
    for (qsizetype i = from; i < from + 4; ++i)
        h = h << 16 | (i < text.size() ? text[i].unicode() : 0u);
    return h;
}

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
    std::vector<Scanned> rows;
    TextBlocks texts;
    rows.reserve(size_t(conn.rowCount(QStringLiteral("timu")))); // sets the map back itself
    {
        const ReadWithoutMap unmapped(conn);
        // The text as it lies in the engine: no value object or string per row.
        db::forEachRawRow(conn, QStringLiteral("库编号, 题目文本"), QStringLiteral("from timu"), {},
                          [&](const db::RawRow& r) {
                              const db::RawValue text = r.value(1);
                              const QStringView clean =
                                  text.storage == db::StorageClass::Float
                                      ? texts.addClean(NumText(QString::fromUtf8(text.text).toDouble()))
                                      : texts.addCleanUtf8(text.text);
                              rows.push_back({r.value(0).text.toLongLong(), clean.data(), clean.size(),
                                              headOf(clean), headOf(clean, 4)});
                          });
    }
    const auto textOf = [](const Scanned& s) { return QStringView(s.text, s.size); };
    // Equal texts in 库编号 order, whatever order the rows came in, so a group keeps its oldest
    // question. A different head decides as the texts would (a shorter text's missing units count
    // as 0, below or equal to any unit); equal heads go on to the texts.
    std::sort(rows.begin(), rows.end(), [&textOf](const Scanned& a, const Scanned& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.head2 != b.head2)
            return a.head2 < b.head2;
        const int c = textOf(a).compare(textOf(b));
        return c != 0 ? c < 0 : a.id < b.id;
    });

    DupScanResult out;
    int run = 0;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        if (XiangShiDu(textOf(rows[i]), textOf(rows[i + 1])) > threshold) {
            if (++run == 1)
                out.list.push_back({rows[i].id, 0});
            out.list.push_back({rows[i + 1].id, -1});
            ++out.marked;
        } else {
            run = 0;
        }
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
