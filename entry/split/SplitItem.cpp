/*
 * Stores the values of one record sparsely and keeps the record list with the stamp of the
 * document it came from. A bit mask tells which slots exist, and the count of set bits below a
 * slot gives its place in the packed value list. The reading methods go through the const lookup,
 * so they never add a slot. Numbers and text convert through leadingNumber and numText.
 */
#include "entry/split/SplitItem.h"

#include "entry/split/Detectors.h"

#include <bit>
#include <cmath>

namespace quor::split {

QVariant& SplitItem::operator[](int slot)
{
    const quint64 bit = quint64(1) << slot;
    // With slots 4 and 7 written, slot 7 masks off all but bit 4, so its value sits at index 1.
    const qsizetype at = std::popcount(m_written & (bit - 1));
    if (!(m_written & bit)) {
        if (m_values.isEmpty())
            m_values.reserve(12);
        // Later entries shift up, so a reference returned earlier must not be used after another
        // slot is first written.
        m_values.insert(at, QVariant());
        m_written |= bit;
    }
    return m_values[at];
}

const QVariant& SplitItem::operator[](int slot) const
{
    static const QVariant none;
    const quint64 bit = quint64(1) << slot;
    if (!(m_written & bit))
        return none;
    return m_values[std::popcount(m_written & (bit - 1))];
}

bool SplitItem::isEmpty(int slot) const
{
    const QVariant& v = (*this)[slot];
    return !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

double SplitItem::num(int slot) const
{
    const QVariant& v = (*this)[slot];
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::QString:
        return leadingNumber(v.toString());
    default:
        return v.toDouble();
    }
}

QString SplitItem::text(int slot) const
{
    const QVariant& v = (*this)[slot];
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return numText(v.toDouble());
    default:
        return v.toString();
    }
}

double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\u3000' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype start = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
    }
    // No digits, or a lone point, is no number; ".5" passes, and "-3.5x" hands on "3.5" with the
    // sign kept apart.
    if (i == start || (i == start + 1 && text[start] == u'.'))
        return 0;
    double v = 0;
    if (!parseNumber(text.sliced(start, i - start), &v))
        return 0; // an absurdly long digit run counts as no number
    return negative ? -v : v;
}

QString numText(double value)
{
    // Negative zero compares equal to 0 too, so it never shows as "-0".
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3.
    return QString::number(value, 'g', 15);
}

void TiMuFX::assign(QList<SplitItem> items, const SourceStamp& source)
{
    m_items = std::move(items);
    m_source = source;
}

void TiMuFX::clear()
{
    m_items.clear();
    m_source = {};
}

QString TiMuFX::sourceCheck(const SourceStamp& now) const
{
    // Two empty stamps compare equal, so document 0 has to be refused separately.
    if (m_source.document == 0 || now != m_source)
        return SourceChangedText;
    return {};
}

} // namespace quor::split
