/*
 * Turns the current selection of a Writer view into one string with Word's marks, or into grids of
 * cell texts for the tables it touches. Both entry points ask the controller for its selection and
 * branch on its kind: a table cursor leads to the table at the view cursor, while text is split
 * into ranges that are walked paragraph by paragraph. Tables met on either path are read through
 * tableGrid, so the string and the grids agree on cell contents. Nothing is kept between calls and
 * the selection itself is not moved. UNO exceptions pass through to the caller.
 */
#include "platform/office/TextSelection_p.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTableCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

namespace quor::office::uno {

using namespace css::uno;
using css::text::XText;
using css::text::XTextRange;
using css::text::XTextTable;

namespace {

// Used after a cell and once more after a row, so a row with cells "a" and "b" becomes
// "a\r\x07b\r\x07\r\x07".
const QString kCellEnd = QStringLiteral("\r\x07");

// Inside one paragraph the office gives a manual line break as "\n"; Word gives "\x0b".
QString paragraphText(const OUString& s)
{
    QString t = toQString(s);
    t.replace(QLatin1Char('\n'), QChar(0x0b));
    return t;
}

QString cellText(const Any& value)
{
    // Extraction fails on a string, so text that looks like a number skips this branch. Fifteen
    // significant digits hide binary rounding: 0.1 gives "0.1", not "0.10000000000000001".
    double number = 0;
    if (value >>= number)
        return QString::number(number, 'g', 15);
    OUString s;
    // A value that is neither number nor string leaves s empty, and the cell becomes empty text.
    value >>= s;
    // Paragraphs of one cell come joined by "\n".
    return toQString(s).replace(QLatin1Char('\n'), QLatin1Char('\r'));
}

QString tableText(const Reference<XTextTable>& table)
{
    QString out;
    for (const QStringList& row : tableGrid(table)) {
        for (const QString& cell : row)
            out += cell + kCellEnd;
        out += kCellEnd;
    }
    return out;
}

Reference<XTextRange> asRange(const Any& a)
{
    return Reference<XTextRange>(a, UNO_QUERY);
}

// The selected ranges of a Writer view; empty when the selection is not text (a table cell block, a shape).
Sequence<Reference<XTextRange>> selectedRanges(const Any& selection)
{
    std::vector<Reference<XTextRange>> ranges;
    Reference<css::container::XIndexAccess> list(selection, UNO_QUERY);
    if (list.is()) {
        // A selection made in several pieces arrives as a list. Its order is kept, and members
        // that are not text ranges are passed over.
        const sal_Int32 n = list->getCount();
        for (sal_Int32 i = 0; i < n; ++i) {
            Reference<XTextRange> r = asRange(list->getByIndex(i));
            if (r.is())
                ranges.push_back(r);
        }
    } else if (Reference<XTextRange> r = asRange(selection); r.is()) {
        ranges.push_back(r);
    }
    return Sequence<Reference<XTextRange>>(ranges.data(), sal_Int32(ranges.size()));
}

// The table under the view cursor, for a selection of whole cells.
Reference<XTextTable> tableAtViewCursor(const Reference<css::frame::XController>& controller)
{
    Reference<css::text::XTextViewCursorSupplier> vcs(controller, UNO_QUERY);
    if (!vcs.is())
        return {};
    Reference<css::beans::XPropertySet> props(vcs->getViewCursor(), UNO_QUERY);
    if (!props.is())
        return {};
    // Outside a table the property holds no value, so the query gives an empty reference; callers
    // have to test it.
    return Reference<XTextTable>(props->getPropertyValue(OUString("TextTable")), UNO_QUERY);
}

Reference<XTextTable> tableAt(const Reference<XTextRange>& position)
{
    // The cursor must come from the text that holds the position. Inside a table that is the
    // cell's own text, not the document body.
    Reference<css::beans::XPropertySet> props(position->getText()->createTextCursorByRange(position), UNO_QUERY);
    if (!props.is())
        return {};
    return Reference<XTextTable>(props->getPropertyValue(OUString("TextTable")), UNO_QUERY);
}

Reference<css::container::XEnumeration> paragraphsOf(const Reference<XTextRange>& range)
{
    Reference<css::container::XEnumerationAccess> access(range->getText()->createTextCursorByRange(range),
                                                         UNO_QUERY_THROW);
    return access->createEnumeration();
}

// Text of one selected range by Word's rules. The office enumerates the paragraphs the range touches whole,
// so the first and the last one are cut to the range here.
QString rangeText(const Reference<XTextRange>& range)
{
    const Reference<XText> text = range->getText();
    const Reference<css::text::XTextRangeCompare> compare(text, UNO_QUERY);
    const Reference<css::container::XEnumeration> e = paragraphsOf(range);
    QString out;
    bool first = true;
    while (e->hasMoreElements()) {
        const Any element = e->nextElement();
        // Asked after nextElement, so it tells whether the element just taken is the final one.
        const bool last = !e->hasMoreElements();
        if (Reference<XTextTable> table(element, UNO_QUERY); table.is()) {
            out += tableText(table);
            // No "\r" is added after a table, because its last row already ends in marks.
            first = false;
            continue;
        }
        const Reference<XTextRange> para = asRange(element);
        if (!para.is())
            continue;
        // Paragraphs in the middle lie wholly inside the range and need no comparison. Without a
        // comparer the end paragraphs are taken whole too.
        if ((first || last) && compare.is()) {
            // A cursor widened with gotoRange only grows: build it from the start it needs.
            const bool cutStart = first && compare->compareRegionStarts(para, range) > 0;
            // A positive comparison means the paragraph starts before the range, a negative one
            // that it ends after it. With "cd" selected in "abcdef" the paragraph is both first
            // and last, both cuts apply, and the result is "cd".
            const bool cutEnd = last && compare->compareRegionEnds(para, range) < 0;
            Reference<css::text::XTextCursor> c =
                text->createTextCursorByRange(cutStart ? range->getStart() : para->getStart());
            c->gotoRange(cutEnd ? range->getEnd() : para->getEnd(), true);
            out += paragraphText(c->getString());
        } else {
            out += paragraphText(para->getString());
        }
        // The last paragraph gets no mark: from "b" in "ab" through "c" in the next paragraph "cd"
        // gives "b\rc".
        if (!last)
            out += QLatin1Char('\r');
        first = false;
    }
    return out;
}

void addTable(QList<Reference<XTextTable>>& tables, const Reference<XTextTable>& table)
{
    // References compare equal when they name the same object, so a table reached by several
    // routes is listed once, at its first place.
    if (table.is() && !tables.contains(table))
        tables.append(table);
}

} // namespace

TextGrid tableGrid(const Reference<XTextTable>& table)
{
    TextGrid grid;
    // One call for a regular table; a table with merged cells refuses it and is read cell by cell.
    try {
        Reference<css::sheet::XCellRangeData> data(table, UNO_QUERY_THROW);
        const Sequence<Sequence<Any>> rows = data->getDataArray();
        for (const Sequence<Any>& row : rows) {
            QStringList cells;
            for (const Any& v : row)
                cells << cellText(v);
            grid << cells;
        }
        return grid;
    } catch (const css::uno::RuntimeException&) {
        // RuntimeException derives from Exception, so this handler must stand first. Otherwise a
        // lost office or closed document would be taken for a merged table and read again cell by
        // cell.
        throw;
    } catch (const css::uno::Exception&) {
    }
    grid.clear();
    Reference<css::table::XCellRange> cells(table, UNO_QUERY_THROW);
    const sal_Int32 rowCount = table->getRows()->getCount();
    const sal_Int32 colCount = table->getColumns()->getCount();
    for (sal_Int32 r = 0; r < rowCount; ++r) {
        QStringList row;
        for (sal_Int32 c = 0; c < colCount; ++c) {
            try {
                // The column comes before the row here, both counted from 0.
                Reference<XText> cell(cells->getCellByPosition(c, r), UNO_QUERY_THROW);
                // The string is passed on as text, so a cell showing "1.50" keeps its zero,
                // whereas a double from the data array would give "1.5".
                row << cellText(Any(cell->getString()));
            } catch (const css::lang::IndexOutOfBoundsException&) {
                // Leaves only the column loop; the cells read so far are still added as a shorter
                // row.
                break; // this row has fewer cells
            }
        }
        grid << row;
    }
    return grid;
}

QString selectionText(const Reference<css::frame::XController>& controller)
{
    Reference<css::view::XSelectionSupplier> sel(controller, UNO_QUERY_THROW);
    const Any selection = sel->getSelection();
    if (Reference<css::text::XTextTableCursor>(selection, UNO_QUERY).is()) {
        // A block of cells: Word gives the cells' texts with their marks.
        const Reference<XTextTable> table = tableAtViewCursor(controller);
        return table.is() ? tableText(table) : QString();
    }
    QString out;
    // Separate ranges are joined with nothing between them.
    for (const Reference<XTextRange>& r : selectedRanges(selection))
        out += rangeText(r);
    return out;
}

QList<TextGrid> selectedTables(const Reference<css::frame::XController>& controller)
{
    Reference<css::view::XSelectionSupplier> sel(controller, UNO_QUERY_THROW);
    const Any selection = sel->getSelection();
    QList<Reference<XTextTable>> tables;
    if (Reference<css::text::XTextTableCursor>(selection, UNO_QUERY).is()) {
        addTable(tables, tableAtViewCursor(controller));
    } else {
        for (const Reference<XTextRange>& r : selectedRanges(selection)) {
            // Enumerating a range inside a cell yields the cell's paragraphs, not the table around
            // them, so the table is looked up from the range's start. Doing this before the walk,
            // and the end after it, keeps document order; addTable drops empty results and
            // repeats.
            addTable(tables, tableAt(r->getStart()));
            const Reference<css::container::XEnumeration> e = paragraphsOf(r);
            while (e->hasMoreElements())
                addTable(tables, Reference<XTextTable>(e->nextElement(), UNO_QUERY));
            addTable(tables, tableAt(r->getEnd()));
        }
    }
    QList<TextGrid> grids;
    for (const Reference<XTextTable>& t : tables)
        grids << tableGrid(t);
    return grids;
}

} // namespace quor::office::uno
