/*
 * Supplies the choices that the condition editors offer and turns a choice back into cell text.
 * PickListItems and ReadRangeTree read the bank; RangeTreePaths flattens the tree into a list
 * whose indexes match the selection flags. SelectedByCell goes from cell to flags, ListChoiceText
 * and TreeChoiceText go from flags to cell, and ChoiceRows says which rows receive the text. Lists
 * and flags are matched by index, so both must keep the same order.
 */
#include "assembly/AutoCells.h"

#include "core/bank/AttributeLists.h"
#include "core/bank/OpenBank.h"
#include "platform/db/Database.h"

#include <algorithm>

namespace quor {

namespace {

const QString kPlus = QStringLiteral("+");

// Keeps the first appearance of each value, so the query's order survives. A Null turns into an
// empty text and is dropped; the comparison here respects case.
QStringList nonEmptyDistinct(const QVariantList& values)
{
    QStringList out;
    for (const QVariant& v : values) {
        const QString s = v.toString();
        if (!s.isEmpty() && !out.contains(s))
            out << s;
    }
    return out;
}

// Names of 章节 compare as the bank compares them (and as the main window's tree groups them):
// without regard to case; the first spelling is shown.
bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

const QStringList& ZdzjHeaders()
{
    static const QStringList headers = {
        QStringLiteral("序号"),     QStringLiteral("大题"), QStringLiteral("小题号"), QStringLiteral("题型"),
        QStringLiteral("出题范围"), QStringLiteral("考试类型"), QStringLiteral("难度"), QStringLiteral("知识点"),
        QStringLiteral("库编号"),   QStringLiteral("题目文本"), QStringLiteral("可用题数"),
    };
    return headers;
}

QStringList PickListItems(OpenBank& bank, int column)
{
    QVariantList values;
    switch (column) {
    case ZdzjType:
        // Nothing is dropped by the query itself; nonEmptyDistinct below removes empties and
        // repeats.
        values = AttributeValues(bank, AttributeTable::Type, AttributeSort::ByNumber, AttributeDrop::Nothing);
        break;
    case ZdzjExamType:
        values = bank.DBCn.column(
            QStringLiteral("select distinct 考试类型 from timu where 考试类型<>'' order by 考试类型 collate zh"));
        break;
    case ZdzjDifficulty:
        values = AttributeValues(bank, AttributeTable::Difficulty, AttributeSort::ChineseDistinct,
                                 AttributeDrop::NullsAndEmpties);
        break;
    case ZdzjPoints:
        values = bank.DBCn.column(
            QStringLiteral("select distinct 知识点 from 知识点 where 知识点<>'' order by 知识点 collate zh"));
        break;
    default:
        return {};
    }
    return QStringList{kNoChoice} + nonEmptyDistinct(values);
}

QList<RangeEdition> ReadRangeTree(OpenBank& bank)
{
    QList<RangeEdition> tree;
    const QList<QVariantList> rows = ChapterRows(bank);
    for (const QVariantList& r : rows) {
        const QString edition = r[0].toString();
        const QString chapter = r[1].toString();
        const QString section = r[2].toString();
        // Without an edition the chapter and section have no node to hang on, so the whole row is
        // skipped.
        if (edition.isEmpty())
            continue;
        auto e = std::find_if(tree.begin(), tree.end(), [&](const RangeEdition& x) { return same(x.name, edition); });
        if (e == tree.end()) {
            tree.append({edition, {}});
            // append may move the list's storage and invalidate e, so the iterator is taken again
            // from the end.
            e = tree.end() - 1;
        }
        if (chapter.isEmpty())
            continue;
        auto c = std::find_if(e->chapters.begin(), e->chapters.end(),
                              [&](const RangeChapter& x) { return same(x.name, chapter); });
        if (c == e->chapters.end()) {
            e->chapters.append({chapter, {}});
            c = e->chapters.end() - 1;
        }
        // Sections are compared within their own chapter only; the same name may stand under
        // another chapter.
        if (!section.isEmpty() && !c->sections.contains(section, Qt::CaseInsensitive))
            c->sections << section;
    }
    return tree;
}

QStringList RangeTreePaths(const QList<RangeEdition>& tree)
{
    const QChar sep = QLatin1Char('\\');
    QStringList paths{kNoChoice};
    for (const RangeEdition& e : tree) {
        paths << e.name;
        for (const RangeChapter& c : e.chapters) {
            const QString chapter = e.name + sep + c.name;
            // The parent's path goes in before its children. An edition A with chapter B and
            // section C gives 不选, A, A\B, A\B\C.
            paths << chapter;
            for (const QString& s : c.sections)
                paths << chapter + sep + s;
        }
    }
    return paths;
}

QList<bool> SelectedByCell(const QStringList& items, const QString& cell)
{
    // An empty cell splits into one empty part, which matches no named item, so nothing is
    // selected, not even kNoChoice.
    const QStringList parts = cell.split(kPlus);
    QList<bool> selected;
    selected.reserve(items.size());
    for (const QString& item : items)
        selected << parts.contains(item);
    return selected;
}

QString ListChoiceText(const QStringList& items, const QList<bool>& selected)
{
    QStringList chosen;
    // Stops at the shorter of the two lists, so a missing flag counts as not selected.
    for (qsizetype i = 0; i < items.size() && i < selected.size(); ++i) {
        if (!selected[i])
            continue;
        // As PickListItems puts kNoChoice first, selecting it with 甲 and 乙 still gives "甲+乙";
        // selected alone it gives an empty cell.
        if (items[i] == kNoChoice)
            chosen.clear();
        else
            chosen << items[i];
    }
    return chosen.join(kPlus);
}

QString TreeChoiceText(const QStringList& paths, const QList<bool>& ticked)
{
    // Unlike in the pick list, a ticked kNoChoice overrides every other tick.
    if (paths.isEmpty() || ticked.isEmpty() || ticked[0])
        return {};
    QStringList chosen;
    for (qsizetype i = 1; i < paths.size() && i < ticked.size(); ++i)
        if (ticked[i])
            chosen << paths[i];
    return chosen.join(kPlus);
}

QList<int> ChoiceRows(Editor editor, int downRow, int downCol, int editRow, int editCol)
{
    if (editRow <= 0)
        return {};
    // The press and release columns differ, so there is no run: the list still writes the release
    // row, the tree nothing.
    if (editCol != downCol)
        return editor == Editor::List ? QList<int>{editRow} : QList<int>{};
    QList<int> rows;
    // Works for a drag in either direction: press at 5 and release at 2 gives rows 2 to 5. A press
    // on row 0 with release at 3 is raised to start at 1.
    for (int r = std::max(1, std::min(downRow, editRow)); r <= std::max(downRow, editRow); ++r)
        rows << r;
    return rows;
}

} // namespace quor
