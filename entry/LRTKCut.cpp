/*
 * Fills the question and answer documents for one grid row and can tell later whether they were
 * edited. meShowDoc picks the path: a nonzero 库编号 in column 0 leads to documents fetched from the
 * bank, while 0 leads to cutRow, which checks the import document against its stamp before
 * cutRowFrom copies paragraph ranges and trims leading numbers. A PaneMark compares change counts,
 * so it has to be taken after the panes are filled; taken earlier, the program's own filling would
 * look like an edit.
 */
#include "entry/LRTKCut.h"

#include "core/bank/MdlSYS.h"
#include "core/windows/BankBoxes.h"
#include "entry/import/ImportAnalysis.h"
#include "entry/split/FenXiDOC.h"
#include "platform/db/Jet.h"
#include "platform/office/OfficeApp.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QFileInfo>

#include <cmath>
#include <optional>

namespace quor::entry {

using office::DocRange;
using office::WordDoc;
using ui::ErrorScope;

namespace {

// 0 stands for "cannot tell": a null document, or one whose count can no longer be read. edited
// skips such a pane.
quint64 changesOf(const WordDoc& doc)
{
    try {
        return doc.isNull() ? 0 : doc.changeCount();
    } catch (const std::exception&) {
        return 0;
    }
}

// A cell as the import slot it holds: its leading number, 0 when empty.
int cellNumber(const ui::FlexGrid& grid, int row, int col)
{
    const double v = db::val(grid.textMatrix(row, col));
    // The bound keeps the cast to int in range. A fraction is cut off, so "12.7" gives 12.
    return std::isfinite(v) && std::abs(v) < 1e9 ? int(v) : 0;
}

// The paragraph's text without its mark.
QString paragraphBody(const WordDoc& doc, int paragraph)
{
    QString t = doc.paragraphText(paragraph);
    // A paragraph that ends a table cell carries two mark characters, so this is tested before the
    // plain "\r".
    if (t.endsWith(QStringLiteral("\r\x07")))
        t.chop(2);
    else if (t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    return t;
}

// The pane takes paragraphs from..to of source and nothing else.
void copyInto(const WordDoc& source, int from, int to, WordDoc& pane)
{
    pane.setText(QString());
    source.copyParagraphs(from, to, pane, 1);
    // The copy lands in front of the pane's one empty paragraph; that paragraph goes.
    const int n = pane.paragraphCount();
    // With a single paragraph there is nothing to drop, and a last paragraph with text belongs to
    // the copy.
    if (n > 1 && paragraphBody(pane, n).isEmpty()) {
        const DocRange last = pane.paragraphRange(n);
        // Word does not let a document's final paragraph mark be deleted, so the mark before it
        // goes and the two paragraphs merge.
        pane.remove(DocRange{last.start - 1, last.start});
    }
}

// Removes the first `cut` characters of the pane's first paragraph.
void cutLead(WordDoc& pane, int cut)
{
    if (cut <= 0)
        return;
    const DocRange first = pane.paragraphRange(1);
    pane.remove(DocRange{first.start, first.start + cut});
}

void missingNumberBox(const ui::FlexGrid& grid, int row, const QString& what)
{
    ui::MsgBox(grid.textMatrix(row, split::TiMuWenBen) + what + QStringLiteral("\n\n"));
}

} // namespace

PaneMark PaneMark::of(const EntryPanes& panes, int row)
{
    // A mark taken once the panes' office is gone (a store that read them just before) holds the count they
    // reached: what they held then was stored, none of it is lost.
    const auto count = [](const WordDoc& doc) -> quint64 {
        if (doc.isNull())
            return 0;
        try {
            return doc.changeCount();
        } catch (const std::exception&) {
            return doc.editCount();
        }
    };
    return PaneMark{row, count(panes.ti), count(panes.da), office::OfficeApp::instance().generation()};
}

PaneMark PaneMark::stored(const EntryPanes& panes, int row)
{
    // If a store wrote the pane at count 8 and typing has since brought it to 9, the mark holds 8
    // and the typing still shows as an edit; a mark from of would take 9 and hide it.
    const auto at = [](const WordDoc& doc) -> quint64 { return doc.isNull() ? 0 : doc.editsStored(); };
    return PaneMark{row, at(panes.ti), at(panes.da), office::OfficeApp::instance().generation()};
}

bool PaneMark::edited(const EntryPanes& panes) const
{
    const quint64 ti = changesOf(panes.ti), da = changesOf(panes.da);
    return (ti != 0 && ti != tiChanges) || (da != 0 && da != daChanges);
}

bool PaneMark::editedAtEnd(const EntryPanes& panes) const
{
    // Reads editCount, the same count of falls back on when changeCount throws. Unlike in edited,
    // a 0 here is compared like any other count, and the row test keeps an empty mark from
    // reporting edits.
    const auto at = [](const WordDoc& doc) { return doc.isNull() ? 0 : doc.editCount(); };
    return row > 0 && (at(panes.ti) != tiChanges || at(panes.da) != daChanges);
}

qint64 GetMFGTiHao(const ui::FlexGrid& grid, int row)
{
    if (row < 0 || row >= grid.rows())
        return 0;
    QString t = grid.textMatrix(row, 0);
    if (t.startsWith(QStringLiteral("★")))
        t.remove(0, 1);
    // "★ 12" has lost its star by now and is trimmed to "12", giving 12; an empty cell gives 0,
    // which callers take as not yet stored.
    const double v = db::val(t.trimmed());
    // Below 9e15 a double still holds whole numbers exactly, so the id survives the conversion.
    if (!std::isfinite(v) || std::abs(v) > 9e15)
        return 0;
    return qint64(std::nearbyint(v)); // the default rounding mode: halves to even
}

void clearPanes(EntryPanes& panes)
{
    panes.ti.setText(QString());
    panes.da.setText(QString());
}

bool rowHasSource(const ui::FlexGrid& grid, int row)
{
    return cellNumber(grid, row, split::TiMuDuanQi) > 0 && cellNumber(grid, row, split::TiMuDuanZhi) > 0;
}

QString CutSource::refusal() const
{
    // The stamp is tested first, so rows that came from no analysis are refused without looking at
    // the document.
    return stamp.document != 0 && sourceNow(doc) == stamp ? QString() : split::SourceChangedText;
}

CutOutcome cutRow(EntryPanes& panes, const ui::FlexGrid& grid, int row, const CutSource& source)
{
    // Only a row with a range depends on the import document. A row typed by hand passes on to
    // cutRowFrom and ends as NoRange, even when that document is closed.
    if (rowHasSource(grid, row) && !source.refusal().isEmpty()) {
        clearPanes(panes);
        return CutOutcome::Refused;
    }
    return cutRowFrom(panes, grid, row, source.doc);
}

CutOutcome cutRowFrom(EntryPanes& panes, const ui::FlexGrid& grid, int row, const WordDoc& doc)
{
    if (!rowHasSource(grid, row)) {
        // A row typed by hand: never the previous row's content.
        clearPanes(panes);
        return CutOutcome::NoRange;
    }
    const int tiFrom = cellNumber(grid, row, split::TiMuDuanQi);
    const int tiTo = cellNumber(grid, row, split::TiMuDuanZhi);
    // An empty TiShu counts as 0 and so as single. With 2 or more questions the leading numbers
    // stay in both panes.
    const bool single = db::val(grid.textMatrix(row, split::TiShu)) < 2;

    copyInto(doc, tiFrom, tiTo, panes.ti);
    // NoNumber is a marker, not a length, so it is tested before any cutting; its box appears for
    // rows with several questions too.
    const int tiLead = cellNumber(grid, row, split::TiHaoChang);
    if (tiLead == split::NoNumber)
        missingNumberBox(grid, row, kNoNumberText);
    else if (single)
        cutLead(panes.ti, split::leadCut(paragraphBody(panes.ti, 1), tiLead));

    const int daFrom = cellNumber(grid, row, split::DaAnDuanQi);
    const int daTo = cellNumber(grid, row, split::DaAnDuanZhi);
    if (!(daFrom > 0 && daTo > 0)) {
        // No answer was found: an empty answer, and nothing to tell.
        panes.da.setText(QString());
        return CutOutcome::Cut;
    }
    copyInto(doc, daFrom, daTo, panes.da);
    // The cut is limited to the paragraph's text: a count of 5 on a 3-character paragraph removes
    // 3 and leaves its mark, so the next paragraph is not pulled up.
    const int daLead = cellNumber(grid, row, split::DaAnBiaoChang);
    if (daLead == split::NoNumber)
        missingNumberBox(grid, row, kNoAnswerNumberText);
    else if (single && daLead > 0)
        cutLead(panes.da, std::min<int>(daLead, int(paragraphBody(panes.da, 1).size())));
    return CutOutcome::Cut;
}

bool meShowDoc(OpenBank& bank, EntryPanes& panes, const ui::FlexGrid& grid, int row, const CutSource& source,
               DocFetch& fetch, bool* refused, bool* gone)
{
    // An office that went away is no fault to retry: the caller stops where it asked to be told.
    const auto unlessGone = [gone](auto&& f) {
        // Caught inside the error box's body, so the box never sees OfficeGone when the caller
        // passed gone; without gone it is rethrown and handled there.
        try {
            f();
        } catch (const office::OfficeGone&) {
            if (!gone)
                throw;
            *gone = true;
        }
    };
    const qint64 id = GetMFGTiHao(grid, row);
    if (id == 0) {
        // Stays empty when the cut threw or the office went away, which makes the return below
        // false. NoRange counts as shown, with both panes empty.
        std::optional<CutOutcome> outcome;
        ErrorScope::run(kCutProc, [&] { unlessGone([&] { outcome = cutRow(panes, grid, row, source); }); });
        if (outcome != CutOutcome::Refused)
            return outcome.has_value();
        if (refused)
            *refused = true;
        else
            ui::MsgBox(split::SourceChangedText);
        return false;
    }
    // The caller reuses fetch between rows, so an old message must not be shown as this row's.
    fetch.id = 0;
    fetch.msg.clear();
    if (!GetDocInBox(bank, fetch, id, QStringLiteral("tmp"))) {
        if (!fetch.msg.isEmpty())
            ui::MsgBox(fetch.msg);
        return false;
    }
    const bool shown = ErrorScope::run(kShowDocProc, [&](ErrorScope& s) {
        s.step([&] {
            unlessGone([&] {
                if (!fetch.tiFile.isEmpty() && QFileInfo::exists(fetch.tiFile))
                    panes.ti.insertFile(fetch.tiFile);
                else
                    panes.ti.setText(QString());
            });
        });
        // The first step ends normally when the office has gone, so without this test the answer
        // pane would be tried as well.
        if (gone && *gone)
            return;
        s.step([&] {
            unlessGone([&] {
                // Answer text wins over an answer file. It is converted in place, so fetch.daText
                // itself changes too.
                if (!fetch.daText.isEmpty()) {
                    QuanJiaoToBanJiao(fetch.daText);
                    panes.da.setText(fetch.daText);
                } else if (!fetch.daFile.isEmpty() && QFileInfo::exists(fetch.daFile)) {
                    panes.da.insertFile(fetch.daFile);
                } else {
                    panes.da.setText(QString());
                }
            });
        });
    });
    // A swallowed OfficeGone leaves the error box's run looking successful, so gone has to be
    // checked as well.
    return shown && !(gone && *gone);
}

} // namespace quor::entry
