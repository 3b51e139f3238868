#pragma once
// Spellings that compare alike without regard to case, by group: every member of a group equals the
// others and no member of another group. Letters of mathematics and physics whose case is more than
// one pair (σ/ς/Σ, μ/µ/Μ, φ/ϕ/Φ, the Kelvin sign), ß/ẞ, the dotless and dotted i apart from i/I,
// and one text with too many spellings to name (seven letters of two non-ASCII forms each).
#include <QString>
#include <QStringList>

namespace quor::test {

inline QList<QStringList> caseSpellingGroups(const QString& suffix)
{
    const QList<QStringList> groups = {
        {QStringLiteral("σ"), QStringLiteral("ς"), QStringLiteral("Σ")},
        {QStringLiteral("ß"), QStringLiteral("ẞ")},
        {QStringLiteral("k"), QStringLiteral("K"), QStringLiteral("\u212A")},
        {QStringLiteral("μ"), QStringLiteral("\u00B5"), QStringLiteral("Μ")},
        {QStringLiteral("φ"), QStringLiteral("ϕ"), QStringLiteral("Φ")},
        {QStringLiteral("ı")},
        {QStringLiteral("i"), QStringLiteral("I")},
        {QStringLiteral("İ")},
        {QStringLiteral("Ä"), QStringLiteral("ä")},
        {QStringLiteral("sssssss"), QStringLiteral("SSSSSSS"), QStringLiteral("ſſſſſſſ"), QStringLiteral("sſSſsſs")},
    };
    QList<QStringList> out;
    for (const QStringList& g : groups) {
        QStringList named;
        for (const QString& s : g)
            named << s + suffix;
        out << named;
    }
    return out;
}

} // namespace quor::test
