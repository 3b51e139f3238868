#include "maintenance/DupScan.h"

#include "core/bank/MdlSYS.h"
#include "core/bank/MdlTiMu.h"
#include "core/bank/TextSimilarity.h"
#include "platform/db/Database.h"
#include "platform/db/EachRow.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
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
    quint64 head; // the text's first four code units: many comparisons end here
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
        QChar* out = m_next;
        bool otherCase = false;
        for (const QChar c : text) {
            if (IsCleanMark(c))
                continue;
            const char16_t u = c.unicode();
            if (u < 0x80)
                *out++ = u >= u'A' && u <= u'Z' ? QChar(u + 32) : c;
            else {
                otherCase = otherCase || QChar::isSurrogate(u) || QChar::toLower(u) != u;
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

private:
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
        m_blocks.push_back(std::make_unique<QChar[]>(size_t(m_room)));
        m_next = m_blocks.back().get();
    }

    static constexpr qsizetype kBlock = 1 << 20;
    std::vector<std::unique_ptr<QChar[]>> m_blocks;
    QChar* m_next = nullptr;
    qsizetype m_room = 0;
};

quint64 headOf(QStringView text)
{
    quint64 h = 0;
    for (qsizetype i = 0; i < 4; ++i)
        h = h << 16 | (i < text.size() ? text[i].unicode() : 0u);
    return h;
}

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
    rows.reserve(size_t(conn.scalar(QStringLiteral("select count(*) from timu")).toLongLong()));
    TextBlocks texts;
    db::eachRow(conn, QStringLiteral("select 库编号, 题目文本 from timu order by 库编号"), {}, [&](const QVariantList& r) {
        const QStringView clean = texts.addClean(fieldText(r[1]));
        rows.push_back({r[0].toLongLong(), clean.data(), clean.size(), headOf(clean)});
    });
    const auto textOf = [](const Scanned& s) { return QStringView(s.text, s.size); };
    // Equal texts in 库编号 order (the order they were read in), so a group keeps its oldest
    // question. A different head decides as the texts would (a shorter text's missing units count
    // as 0, below or equal to any unit); equal heads go on to the texts.
    std::sort(rows.begin(), rows.end(), [&textOf](const Scanned& a, const Scanned& b) {
        if (a.head != b.head)
            return a.head < b.head;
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
