#include "platform/office/WordLayout_p.h"

#include <QStringList>

#include <algorithm>

namespace quor::office::uno {

WordLayout::WordLayout(const Reference<css::text::XTextDocument>& doc) : m_doc(doc)
{
    QString meta;
    readLayout(doc, m_text, meta);
    parse(meta);
}

void WordLayout::parse(const QString& meta)
{
    const QStringList records = meta.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_paras.reserve(size_t(records.size()));
    qsizetype pos = 0;
    for (const QString& r : records) {
        WordParagraph p;
        const QChar kind = r.at(0);
        p.cellEnd = kind == QLatin1Char('c') || kind == QLatin1Char('r');
        p.rowEnd = kind == QLatin1Char('r');
        p.lastInText = kind == QLatin1Char('c') || kind == QLatin1Char('e');
        p.afterTable = r.at(1) == QLatin1Char('t');
        p.story = r.mid(2).toInt();
        const qsizetype mark = m_text.indexOf(QLatin1Char('\r'), pos);
        if (mark < 0)
            throw Error(QStringLiteral("办公软件读取文本的结果前后不一致"));
        p.offset = int(pos);
        p.text = m_text.mid(pos, mark - pos);
        pos = mark + p.markLength();
        m_paras.push_back(std::move(p));
    }
    if (pos != m_text.size())
        throw Error(QStringLiteral("办公软件读取文本的结果前后不一致"));
}

const WordParagraph& WordLayout::resolved(int paragraph)
{
    const WordParagraph& p = at(paragraph);
    if (!p.range.is() && !p.rowEnd)
        resolve({paragraph - 1});
    return p;
}

void WordLayout::resolve(std::vector<int> indices)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    if (!indices.empty()) {
        at(indices.front() + 1); // throws for a paragraph out of range
        at(indices.back() + 1);
    }
    std::erase_if(indices, [&](int i) { return m_paras[size_t(i)].range.is() || m_paras[size_t(i)].rowEnd; });
    if (indices.empty())
        return;
    std::vector<int> wanted;
    for (int i : indices)
        wanted.push_back(i + 1);
    const std::vector<Reference<css::text::XTextRange>> found = readParagraphs(m_doc, wanted);
    for (size_t k = 0; k < indices.size(); ++k)
        m_paras[size_t(indices[k])].range = found[k];
}

const WordParagraph& WordLayout::at(int paragraph) const
{
    if (paragraph < 1 || paragraph > count())
        throw Error(QStringLiteral("第%1段不存在（文档共有%2段）").arg(paragraph).arg(count()));
    return m_paras[size_t(paragraph - 1)];
}

int WordLayout::totalLength() const
{
    return m_paras.empty() ? 0 : m_paras.back().offset + m_paras.back().length();
}

int WordLayout::indexAt(int offset) const
{
    if (m_paras.empty() || offset < 0 || offset > totalLength())
        throw Error(QStringLiteral("位置%1超出文档范围（文档长度%2）").arg(offset).arg(totalLength()));
    // Paragraph starts ascend: binary search for the last start <= offset.
    auto it = std::upper_bound(m_paras.begin(), m_paras.end(), offset,
                               [](int o, const WordParagraph& p) { return o < p.offset; });
    return int(it - m_paras.begin()) - 1;
}

Reference<css::text::XTextCursor> WordLayout::cursorAt(int offset)
{
    const int i = indexAt(offset);
    const WordParagraph* p = &resolved(i + 1);
    if (offset == totalLength()) {
        // After the document's last mark: Word puts text in front of it.
        offset = p->offset + int(p->text.size());
    }
    if (p->rowEnd)
        throw Error(QStringLiteral("位置%1是表格行的结尾，那里没有文本").arg(offset));
    const int inner = std::min(offset - p->offset, int(p->text.size()));
    return cursorIn(*p, inner, inner);
}

Reference<css::text::XTextCursor> WordLayout::cursorIn(const WordParagraph& p, int start, int end)
{
    if (!p.range.is())
        throw Error(QStringLiteral("表格行的结尾没有文本"));
    Reference<css::text::XTextCursor> c = p.range->getText()->createTextCursorByRange(p.range->getStart());
    if (start > 0)
        c->goRight(sal_Int16(start), false);
    if (end > start)
        c->goRight(sal_Int16(end - start), true);
    return c;
}

void insertWithBreaks(const Reference<css::text::XTextCursor>& cursor, const QString& text)
{
    if (text.isEmpty())
        return;
    // One call: the office makes a paragraph break of each CR and a manual line break of each LF.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    t.replace(QChar(0x0b), QLatin1Char('\n'));
    cursor->getText()->insertString(cursor.get(), toOUString(t), false);
}

namespace {

// A run of paragraphs of one story with nothing between them: where a match with marks can lie.
struct Segment {
    std::vector<const WordParagraph*> paras;
    std::vector<int> starts; // offsets in text
    QString text;
};

std::vector<Segment> segmentsOf(const WordLayout& layout)
{
    std::vector<Segment> out;
    const WordParagraph* prev = nullptr;
    for (const WordParagraph& p : layout.paragraphs()) {
        if (p.rowEnd) {
            prev = nullptr;
            continue;
        }
        if (!prev || !prev->runsOnTo(p))
            out.emplace_back();
        Segment& s = out.back();
        s.paras.push_back(&p);
        s.starts.push_back(int(s.text.size()));
        // The end of a cell is no paragraph mark for a search.
        s.text += p.text + (p.cellEnd ? QChar(0x07) : QChar(u'\r'));
        prev = &p;
    }
    return out;
}

// Where offset of a segment lies: its paragraph and the offset in that paragraph's text. The mark of
// the story's last paragraph cannot be passed.
std::pair<const WordParagraph*, int> locate(const Segment& s, int offset)
{
    auto it = std::upper_bound(s.starts.begin(), s.starts.end(), offset);
    const size_t i = size_t(it - s.starts.begin()) - 1;
    const WordParagraph* p = s.paras[i];
    return {p, std::min(offset - s.starts[i], int(p->text.size()))};
}

} // namespace

int replaceAcrossParagraphs(WordLayout& layout, const QString& find, const QString& replacement)
{
    // Only the part that differs is touched: "^p^p" -> "^p" removes one mark and keeps both paragraphs'
    // formatting. The common end is taken first so that a match at the document's end removes the mark
    // in front, never the last one.
    const int lf = int(find.size()), lr = int(replacement.size());
    int suf = 0;
    while (suf < lf && suf < lr && find[lf - 1 - suf] == replacement[lr - 1 - suf])
        ++suf;
    int pre = 0;
    while (pre < lf - suf && pre < lr - suf && find[pre] == replacement[pre])
        ++pre;
    const QString middle = replacement.mid(pre, lr - suf - pre);

    using Spot = std::pair<const WordParagraph*, int>;
    std::vector<std::pair<Spot, Spot>> matches;
    std::vector<int> needed;
    const WordParagraph* first = layout.paragraphs().data();
    for (const Segment& s : segmentsOf(layout)) {
        for (qsizetype at = s.text.indexOf(find); at >= 0; at = s.text.indexOf(find, at + lf)) {
            const Spot a = locate(s, int(at) + pre), b = locate(s, int(at) + lf - suf);
            matches.emplace_back(a, b);
            needed.push_back(int(a.first - first));
            needed.push_back(int(b.first - first));
        }
    }
    layout.resolve(needed);

    // Cursors first, edits after: the office moves open cursors along with each edit.
    std::vector<Reference<css::text::XTextCursor>> cursors;
    for (const auto& [a, b] : matches) {
        Reference<css::text::XTextCursor> c = WordLayout::cursorIn(*a.first, a.second, a.second);
        if (a != b)
            c->gotoRange(WordLayout::cursorIn(*b.first, b.second, b.second)->getStart(), true);
        cursors.push_back(c);
    }
    for (auto it = cursors.rbegin(); it != cursors.rend(); ++it) {
        (*it)->setString(OUString());
        insertWithBreaks(*it, middle);
    }
    return int(cursors.size());
}

} // namespace quor::office::uno
