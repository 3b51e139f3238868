// Edits of a pane's live selection: what the answer converters and the import window's item display need.
#include "platform/office/DocPane.h"
#include "platform/office/DocPane_p.h"
#include "platform/office/DocState_p.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTableCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <vector>

namespace quor::office {

namespace css = ::com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using css::text::XTextRange;
using css::text::XTextTable;
using ::rtl::OUString;

namespace {

// The office's own insert: CR makes a paragraph, LF a manual line break.
OUString officeText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    t.replace(QChar(0x0b), QLatin1Char('\n'));
    return uno::toOUString(t);
}

// An edit of the pane's document drops the paragraphs kept for it at once: the office reports the
// change later, on its own thread, and a read in between would walk the old paragraphs.
struct PaneChange {
    const Reference<css::lang::XComponent>& document;
    ~PaneChange() { uno::dropLayout(Reference<css::text::XTextDocument>(document, UNO_QUERY)); }
};

std::vector<Reference<XTextRange>> selectedRanges(const Reference<css::frame::XController>& controller)
{
    const Any selection = Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)->getSelection();
    std::vector<Reference<XTextRange>> ranges;
    if (Reference<css::container::XIndexAccess> list(selection, UNO_QUERY); list.is()) {
        for (sal_Int32 i = 0, n = list->getCount(); i < n; ++i) {
            if (Reference<XTextRange> r(list->getByIndex(i), UNO_QUERY); r.is())
                ranges.push_back(r);
        }
    } else if (Reference<XTextRange> r(selection, UNO_QUERY); r.is()) {
        ranges.push_back(r);
    }
    return ranges;
}

bool isCellBlock(const Reference<css::frame::XController>& controller)
{
    const Any selection = Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)->getSelection();
    return Reference<css::text::XTextTableCursor>(selection, UNO_QUERY).is();
}

Reference<XTextTable> tableAt(const Reference<XTextRange>& position)
{
    Reference<css::beans::XPropertySet> props(position->getText()->createTextCursorByRange(position), UNO_QUERY);
    if (!props.is())
        return {};
    return Reference<XTextTable>(props->getPropertyValue(OUString("TextTable")), UNO_QUERY);
}

Reference<css::text::XTextViewCursor> viewCursor(const Reference<css::frame::XController>& controller)
{
    return Reference<css::text::XTextViewCursorSupplier>(controller, UNO_QUERY_THROW)->getViewCursor();
}

bool isEmptyRange(const Reference<XTextRange>& r)
{
    const Reference<css::text::XTextRangeCompare> cmp(r->getText(), UNO_QUERY);
    return cmp.is() && cmp->compareRegionStarts(r->getStart(), r->getEnd()) == 0;
}

} // namespace

void DocPane::select(const DocRange& range)
{
    uno::guarded(QStringLiteral("选定文档内容失败"), [&] {
        const Reference<css::frame::XController> controller = d->controller();
        const Reference<css::text::XTextDocument> doc(d->document, UNO_QUERY_THROW);
        uno::WordLayout& layout = uno::currentLayout(doc);
        const int a = layout.indexAt(range.start);
        int b = layout.indexAt(std::max(range.start, range.end));
        // An end right after a paragraph mark is the start of the next paragraph: fine while both lie
        // in one story; else the selection ends at the end of the last text it covers.
        int endOffset = range.end;
        const auto& paras = layout.paragraphs();
        if (b > a && endOffset == paras[size_t(b)].offset &&
            (paras[size_t(b)].rowEnd || paras[size_t(b)].story != paras[size_t(a)].story ||
             paras[size_t(b)].afterTable)) {
            --b;
            while (b > a && paras[size_t(b)].rowEnd)
                --b;
            endOffset = paras[size_t(b)].offset + int(paras[size_t(b)].text.size());
        }
        layout.resolve({a, b});
        const Reference<css::text::XTextCursor> start = layout.cursorAt(range.start);
        const Reference<css::text::XTextCursor> end = layout.cursorAt(std::max(range.start, endOffset));
        // The view shows where the cursor's moving end stands: it goes to the start last.
        const Reference<css::text::XTextViewCursor> vc = viewCursor(controller);
        vc->gotoRange(end->getStart(), false);
        try {
            vc->gotoRange(start->getStart(), true);
        } catch (const css::uno::RuntimeException&) {
            throw;
        } catch (const css::uno::Exception&) {
            vc->gotoRange(start->getStart(), false); // the ends lie in different texts
        }
    });
}

void DocPane::replaceSelection(const QString& text)
{
    uno::guarded(QStringLiteral("替换选定内容失败"), [&] {
        const PaneChange change{d->document};
        const Reference<css::frame::XController> controller = d->controller();
        if (isCellBlock(controller))
            throw Error(QStringLiteral("选定的是表格的单元格，不能替换为文本"));
        const std::vector<Reference<XTextRange>> ranges = selectedRanges(controller);
        if (ranges.empty())
            throw Error(QStringLiteral("没有选定文本"));
        for (size_t i = ranges.size(); i-- > 1;)
            ranges[i]->setString(OUString());
        // The range then covers the new text, as Word's selection does.
        ranges[0]->setString(officeText(text));
    });
}

bool DocPane::replaceSelectedTable(const QString& text)
{
    return uno::guarded(QStringLiteral("替换选定的表格失败"), [&]() -> bool {
        const PaneChange change{d->document};
        const Reference<css::frame::XController> controller = d->controller();
        const bool block = isCellBlock(controller);
        const std::vector<Reference<XTextRange>> ranges = block ? std::vector<Reference<XTextRange>>{}
                                                                : selectedRanges(controller);
        // The first table: the one the selection starts in, or else the first one it covers.
        Reference<XTextTable> table;
        if (block) {
            Reference<css::beans::XPropertySet> vc(viewCursor(controller), UNO_QUERY_THROW);
            table.set(vc->getPropertyValue(OUString("TextTable")), UNO_QUERY);
        }
        std::vector<Reference<XTextRange>> beside; // selected text outside that table
        for (const Reference<XTextRange>& r : ranges) {
            const Reference<XTextTable> startsIn = tableAt(r->getStart());
            if (!table.is())
                table = startsIn;
            if (!table.is()) {
                Reference<css::container::XEnumerationAccess> access(
                    r->getText()->createTextCursorByRange(r), UNO_QUERY_THROW);
                const Reference<css::container::XEnumeration> e = access->createEnumeration();
                while (!table.is() && e->hasMoreElements())
                    table.set(e->nextElement(), UNO_QUERY);
            }
            if (startsIn != table || !startsIn.is())
                beside.push_back(r);
        }
        if (!table.is())
            return false;
        // An empty paragraph takes the table's place: made in front, then the table goes.
        const Reference<css::text::XTextContent> content(table, UNO_QUERY_THROW);
        // The body holds the table (a table in a cell or a frame is not for the converters).
        const Reference<css::text::XText> around =
            Reference<css::text::XTextDocument>(d->document, UNO_QUERY_THROW)->getText();
        // The view cursor crosses from the table's first cell into the paragraph in front of it.
        const Reference<css::text::XTextViewCursor> vc = viewCursor(controller);
        const Reference<css::text::XText> firstCell(
            Reference<css::table::XCellRange>(table, UNO_QUERY_THROW)->getCellByPosition(0, 0), UNO_QUERY_THROW);
        vc->gotoRange(firstCell->getStart(), false);
        Reference<css::text::XTextCursor> place;
        if (vc->goLeft(1, false) && vc->getText() == around &&
            !Reference<css::beans::XPropertySet>(vc, UNO_QUERY_THROW)->getPropertyValue(OUString("TextTable")).hasValue()) {
            // A break at the end of that paragraph: the new one takes its formatting.
            place = around->createTextCursorByRange(vc->getStart());
            around->insertControlCharacter(place.get(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        } else {
            // The table opens the text. The paragraph is made inside the office: a paragraph object held
            // over the pipe reads as empty once text is put in, until our release of it reaches the
            // office, and a walk in between lost the second line.
            uno::insertParagraphBefore(Reference<css::text::XTextDocument>(d->document, UNO_QUERY_THROW), content);
            place = around->createTextCursorByRange(around->getStart());
        }
        Reference<css::lang::XComponent>(table, UNO_QUERY_THROW)->dispose();
        // Text beside the table goes too, and the new text stands where the selection began.
        Reference<css::text::XTextCursor> target = place;
        bool first = true;
        for (const Reference<XTextRange>& r : beside) {
            if (isEmptyRange(r))
                continue;
            r->setString(OUString());
            if (first && r->getText() == around) {
                const Reference<css::text::XTextRangeCompare> cmp(around, UNO_QUERY_THROW);
                if (cmp->compareRegionStarts(r->getStart(), place->getStart()) > 0)
                    target = around->createTextCursorByRange(r->getStart());
            }
            first = false;
        }
        QString t = text;
        if (target == place && t.endsWith(QLatin1Char('\r')))
            t.chop(1); // the new paragraph brings its own mark
        around->insertString(target->getStart(), officeText(t), false);
        return true;
    });
}

int DocPane::replaceInSelection(const QString& find, const QString& replacement)
{
    return uno::guarded(QStringLiteral("在选定内容中替换“%1”失败").arg(find), [&]() -> int {
        const PaneChange change{d->document};
        const Reference<css::frame::XController> controller = d->controller();
        if (find.isEmpty() || isCellBlock(controller))
            return 0;
        QString r = replacement;
        r.replace(QStringLiteral("^p"), QStringLiteral("\r"));
        const OUString with = officeText(r);
        const Reference<css::util::XSearchable> search(d->document, UNO_QUERY_THROW);
        const Reference<css::util::XSearchDescriptor> desc = search->createSearchDescriptor();
        desc->setSearchString(uno::toOUString(find));
        desc->setPropertyValue(OUString("SearchCaseSensitive"), Any(true));
        int count = 0;
        for (const Reference<XTextRange>& sel : selectedRanges(controller)) {
            const Reference<css::text::XText> text = sel->getText();
            const Reference<css::text::XTextRangeCompare> cmp(text, UNO_QUERY_THROW);
            // Cursors move with the edits; the end of the selection stays the end.
            const Reference<css::text::XTextCursor> end = text->createTextCursorByRange(sel->getEnd());
            Reference<XTextRange> from = sel->getStart();
            for (;;) {
                const Reference<XTextRange> hit(search->findNext(from, desc), UNO_QUERY);
                if (!hit.is() || hit->getText() != text)
                    break; // none left, or only in another text (a table, a frame)
                if (cmp->compareRegionEnds(hit, end->getEnd()) < 0)
                    break; // ends after the selection
                hit->setString(with);
                ++count;
                from = hit->getEnd();
            }
        }
        return count;
    });
}

} // namespace quor::office
