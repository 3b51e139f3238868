#include "entry/LRTKStore.h"

#include "core/bank/ContentStore.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/OpenBank.h"
#include "core/bank/RowDocs.h"
#include "core/bank/TimuColumns.h"
#include "core/bank/TypeKeys.h"
#include "core/bank/WorkFolders.h"
#include "entry/FormLRTKGrid.h"
#include "entry/import/ImportAnalysis.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"
#include "platform/office/OfficeApp.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/os/TestPoints.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>

namespace quor::entry {

using office::WordDoc;
using ui::ErrorScope;

namespace {

// "cut" before the batch cuts the row into the panes, "read" before the panes are read, "between" after the
// question's Word file, "after" once both are read, before the bank is written.
void stepReached(int row, const QString& step)
{
    ReachTestPoint(TestPoint::EntryStore, step, row);
}

// A folder with less room than this is full for a question's documents.
constexpr qint64 kDocumentRoom = 1 << 20;

// The pane's document as the bytes of a Word 97 file; the temporary file goes at once. The office
// does not say why a save failed: a disk without room for a document is named as full.
QByteArray paneBytes(WordDoc& pane)
{
    QString dir = WorkDir(QStringLiteral("tmp"));
    QString ext = QStringLiteral(".doc");
    const QString tmp = GetTmpName(dir, ext, 6);
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{tmp};
    try {
        pane.storeCopyWord97(tmp);
    } catch (const office::OfficeGone&) {
        throw;
    } catch (const Error&) {
        if (NoRoomIn(dir, kDocumentRoom))
            throw Error(WriteFailureText(ENOSPC, QDir::toNativeSeparators(QDir::tempPath())));
        throw;
    }
    return ReadWholeFile(tmp);
}

bool isNumberField(int f)
{
    return f == colQuestionNo || f == colQuestionCount || f == colUseCount || f == colPackageNo;
}

// Fields 1-27 from the row's non-empty cells, except 7 and 8 and the store time.
void writeCells(db::Recordset& rs, const ui::FlexGrid& grid, int row)
{
    for (int f = 1; f <= 27; ++f) {
        if (f == colQuestionText || f == colAnswerText || f == colEntered || f == colUpdated)
            continue;
        const QString cell = grid.textMatrix(row, f);
        if (cell.isEmpty())
            continue;
        if (isNumberField(f)) {
            rs.setValue(f, db::val(cell));
        } else if (f == colLastUse) {
            // A date, or nothing: a year serial taken for a date would be worse than no change.
            if (const auto when = db::parseDateTime(cell))
                rs.setValue(f, db::dateTimeText(*when));
        } else {
            rs.setValue(f, cell);
        }
    }
}

void checkRow(const ui::FlexGrid& grid, int row)
{
    if (row < 1 || row >= grid.rows())
        throw Error(kPickRowFirstText);
}

// A step whose engine (the office, the database) speaks English: the user reads what failed in
// Chinese, the engine's text follows as the detail.
template <class E, class F>
void explained(const QString& what, F&& step)
{
    try {
        step();
    } catch (const ui::UnexpectedMessageBox&) {
        throw;
    } catch (const office::OfficeGone&) {
        throw; // said by the window that lost its panes, never retried
    } catch (const E& e) {
        throw Error(what + QLatin1Char('\n') + ErrorScope::describe(e));
    }
}

// Opens the row's question, or a new one; returns its 库编号.
qint64 openQuestion(OpenBank& bank, db::Recordset& rs, qint64 id)
{
    if (id == 0) {
        rs.open(bank.DBCn, QStringLiteral("select * from timu where 0"));
        rs.addNew();
        return rs.value(colId).toLongLong();
    }
    rs.open(bank.DBCn, QStringLiteral("select * from timu where 库编号=?"), {id});
    if (rs.recordCount() == 0)
        throw Error(QStringLiteral("题库中没有库编号为%1的题目").arg(id));
    return id;
}

// Column 0 after a store: the id behind the row's marker (a row never marked takes the two blanks
// of a row that was current, so that a later marking keeps the number).
QString markedId(const QString& cell, qint64 id)
{
    return (cell.startsWith(QStringLiteral("★")) ? QStringLiteral("★") : QStringLiteral("  ")) + QString::number(id);
}

} // namespace

bool rowHasContent(const ui::FlexGrid& grid, int row)
{
    for (int c = 1; c < grid.cols() && c <= 36; ++c) {
        if (!grid.textMatrix(row, c).isEmpty())
            return true;
    }
    return false;
}

StoredTexts storeRowFromPanes(OpenBank& bank, EntryPanes& panes, ui::FlexGrid& grid, int row, bool questionShown)
{
    checkRow(grid, row);
    stepReached(row, QStringLiteral("read"));
    StoredTexts texts{panes.ti.text(), panes.da.text()};
    if (questionShown && texts.ti.trimmed().isEmpty())
        throw StoreRefused(kEmptyQuestionText);
    QByteArray ti, da;
    explained<std::exception>(kWordFileNotSaved, [&] {
        ti = paneBytes(panes.ti);
        stepReached(row, QStringLiteral("between"));
        da = paneBytes(panes.da);
    });
    stepReached(row, QStringLiteral("after"));
    storeRowDocs(bank, grid, row, texts, ti, da);
    return texts;
}

void storeRowDocs(OpenBank& bank, ui::FlexGrid& grid, int row, const StoredTexts& texts, const QByteArray& ti,
                  const QByteArray& da)
{
    checkRow(grid, row);
    const QString now = db::nowText();

    const qint64 marked = GetMFGTiHao(grid, row);
    RowDocsWrite write(bank, marked == 0 ? NewRows::Added : NewRows::None);
    db::Recordset rs;
    qint64 id = 0;
    explained<db::DbError>(kRowNotWritten, [&] {
        id = openQuestion(bank, rs, marked);
        writeCells(rs, grid, row);
        rs.setValue(colEntered, now);
        rs.setValue(colUpdated, now);
        rs.setValue(colQuestionText, texts.ti);
        rs.setValue(colAnswerText, texts.da);
        rs.update();
        rs.close();
        KeepTypeKeys(bank.DBCn, db::Query(QStringLiteral("库编号=?"), {id}));
    });
    StoreItemDocs(bank, StoreKind::Dat, id, ti, da, 0);
    explained<db::DbError>(kRowNotWritten, [&] { write.commit(); });
    grid.setTextMatrix(row, 0, markedId(grid.textMatrix(row, 0), id));
    grid.setTextMatrix(row, colEntered, now);
    grid.setTextMatrix(row, colUpdated, now);
    grid.setTextMatrix(row, colQuestionText, texts.ti);
    grid.setTextMatrix(row, colAnswerText, texts.da);
}

void updateRowFields(OpenBank& bank, ui::FlexGrid& grid, int row)
{
    checkRow(grid, row);
    const qint64 id = GetMFGTiHao(grid, row);
    if (id == 0)
        throw Error(kPickRowFirstText);
    const QString now = db::nowText();
    explained<db::DbError>(kRowNotWritten, [&] {
        db::Transaction tx(bank.DBCn);
        db::Recordset rs;
        openQuestion(bank, rs, id);
        writeCells(rs, grid, row);
        rs.setValue(colEntered, now);
        rs.setValue(colUpdated, now);
        rs.update();
        rs.close();
        KeepTypeKeys(bank.DBCn, db::Query(QStringLiteral("库编号=?"), {id}));
        tx.commit();
    });
    grid.setTextMatrix(row, colEntered, now);
    grid.setTextMatrix(row, colUpdated, now);
}

namespace {

// One row's store in the error box; what failed last when it was left. An office gone and a refusal
// leave at once, without the box: there is nothing to retry (a refusal tells itself when tell).
bool runStore(const std::function<void()>& body, QString* failure, RowStop* stop = nullptr, bool tell = false)
{
    QString last;
    bool done = false;
    ErrorScope::run(kLuRuTiMuProc, [&](ErrorScope& s) {
        s.step([&] {
            try {
                body();
                done = true;
            } catch (const ui::UnexpectedMessageBox&) {
                throw;
            } catch (const office::OfficeGone&) {
                last = office::kOfficeGoneText;
                if (stop)
                    *stop = RowStop::OfficeGone;
            } catch (const StoreRefused& e) {
                last = e.text();
                if (tell)
                    ui::MsgBox(last);
            } catch (const std::exception& e) {
                last = ErrorScope::describe(e);
                throw;
            }
        });
    });
    if (failure)
        *failure = done ? QString() : last;
    return done;
}

// True when the row showed a question: its cut gave one, or, stored, the bank holds one for it.
bool showedQuestion(const EntryStore& st, int row)
{
    const QString shown =
        GetMFGTiHao(*st.grid, row) != 0 ? st.grid->textMatrix(row, colQuestionText) : st.cuts.value(row).ti;
    return !shown.trimmed().isEmpty();
}

// The row from the panes that show it, while they are of the office the command began in.
void storeShownRow(OpenBank& bank, EntryStore& st, int row, quint64 office)
{
    const quint64 now = office::OfficeApp::instance().generation();
    if (now != office || (st.shown.row == row && st.shown.office != 0 && st.shown.office != now))
        throw office::OfficeGone(office::kOfficeGoneText);
    // The documents as they are now: a new office's panes put in their place meanwhile are not read.
    EntryPanes panes = st.panes;
    storeRowFromPanes(bank, panes, *st.grid, row, showedQuestion(st, row));
}

} // namespace

void noteCut(EntryStore& st, int row)
{
    if (GetMFGTiHao(*st.grid, row) == 0)
        st.cuts[row] = StoredTexts{st.panes.ti.text(), st.panes.da.text()};
}

void keepStoredRows(EntryStore& st)
{
    const ui::FlexGrid& grid = *st.grid;
    for (int r = 1; r < grid.rows(); ++r) {
        const qint64 id = GetMFGTiHao(grid, r);
        if (id == 0 || std::any_of(st.earlier.cbegin(), st.earlier.cend(), [&](const auto& e) { return e.id == id; }))
            continue;
        st.earlier.append(
            EarlierQuestion{id, StoredTexts{grid.textMatrix(r, colQuestionText), grid.textMatrix(r, colAnswerText)},
                            st.cuts.value(r), st.reads.value(r)});
    }
    st.cuts.clear();
    st.reads.clear();
}

void takeAnalysis(EntryStore& st, const office::WordDoc& doc, const split::TiMuFX& list, quint64 paper)
{
    if (paper == 0)
        paper = list.source().document;
    const bool samePaper = list.source().document == st.source.stamp.document || paper == st.paper;
    if (list.source().document == 0 || !samePaper)
        st.earlier.clear();
    else
        keepStoredRows(st);
    st.cuts.clear();
    st.source = CutSource{doc, list.source()};
    st.paper = paper;
    fillLRTKGrid(*st.grid, list);
    st.reads.clear();
    for (int r = 1; r < st.grid->rows(); ++r) {
        if (rowHasSource(*st.grid, r))
            st.reads[r] = StoredTexts{st.grid->textMatrix(r, colQuestionText), st.grid->textMatrix(r, colAnswerText)};
    }
}

namespace {

// True while the open bank holds the earlier question as it was stored.
bool stillInBank(OpenBank& bank, const EarlierQuestion& e)
{
    const QList<QVariantList> rows = bank.DBCn.rows(QStringLiteral("select * from timu where 库编号=?"), {e.id});
    return !rows.isEmpty() && rows.front().value(colQuestionText).toString() == e.stored.ti;
}

// The earlier question that texts (a row's cut) are, still in the open bank as it was stored; -1 when none.
int earlierMatch(OpenBank& bank, const EntryStore& st, const StoredTexts& texts)
{
    for (int k = 0; k < st.earlier.size(); ++k) {
        const EarlierQuestion& e = st.earlier[k];
        if (texts != e.stored && (e.cut.ti.isNull() || texts != e.cut))
            continue;
        if (stillInBank(bank, e))
            return k;
    }
    return -1;
}

// The rows from `from` on that a stopped batch leaves with their questions not in the bank: no 库编号,
// and in progress or imported (storedShown, stored first, aside). A row cut is an earlier question when
// its cut is one; a row not cut when its analysis read what that question's row read (each earlier
// question answers for one row).
QList<int> rowsNotInBank(OpenBank& bank, const EntryStore& st, int from, int inProgress, int storedShown)
{
    const ui::FlexGrid& grid = *st.grid;
    QList<int> unclaimed;
    for (int k = 0; k < st.earlier.size(); ++k) {
        if (!st.earlier[k].read.ti.isEmpty() && stillInBank(bank, st.earlier[k]))
            unclaimed.append(k);
    }
    QList<int> rows;
    for (int j = from; j < grid.rows(); ++j) {
        const bool imported = db::val(grid.textMatrix(j, split::TiMuDuanQi)) >= 1;
        if (GetMFGTiHao(grid, j) != 0 || !(j == inProgress || (j != storedShown && imported)))
            continue;
        if (st.cuts.contains(j)) {
            if (earlierMatch(bank, st, st.cuts.value(j)) < 0)
                rows.append(j);
            continue;
        }
        const StoredTexts read{grid.textMatrix(j, colQuestionText), grid.textMatrix(j, colAnswerText)};
        const auto claim =
            std::find_if(unclaimed.begin(), unclaimed.end(), [&](int k) { return st.earlier[k].read == read; });
        if (claim == unclaimed.end())
            rows.append(j);
        else
            unclaimed.erase(claim);
    }
    return rows;
}

// The row becomes earlier question k again: its 库编号 and stored texts, the entry used up.
void adoptEarlier(EntryStore& st, int row, int k)
{
    const EarlierQuestion e = st.earlier.takeAt(k);
    ui::FlexGrid& grid = *st.grid;
    grid.setTextMatrix(row, 0, markedId(grid.textMatrix(row, 0), e.id));
    grid.setTextMatrix(row, colQuestionText, e.stored.ti);
    grid.setTextMatrix(row, colAnswerText, e.stored.da);
}

} // namespace

namespace {

// LuRuTiMu in the office of generation office (the one its command began in).
bool storeRow(OpenBank& bank, EntryStore& st, int row, bool singleEntry, QString* failure, RowStop* stop,
              quint64 office)
{
    ui::FlexGrid& grid = *st.grid;
    if (row < 1 || row >= grid.rows()) {
        ui::MsgBox(kPickRowFirstText);
        if (failure)
            *failure = kPickRowFirstText;
        return false;
    }
    if (!singleEntry) {
        // The panes take the row's own content first: a cut, or its stored documents.
        stepReached(row, QStringLiteral("cut"));
        bool wasRefused = false, gone = false;
        if (!meShowDoc(bank, st.panes, grid, row, st.source, st.fetch, stop ? &wasRefused : nullptr, &gone)) {
            st.shown = PaneMark{};
            if (stop)
                *stop = gone ? RowStop::OfficeGone : wasRefused ? RowStop::SourceChanged : RowStop::None;
            if (failure)
                *failure = gone ? office::kOfficeGoneText : wasRefused ? split::SourceChangedText : kNoContentText;
            return false;
        }
        st.shown = PaneMark::of(st.panes, row);
        if (GetMFGTiHao(grid, row) == 0) {
            noteCut(st, row);
            if (const int k = earlierMatch(bank, st, st.cuts.value(row)); k >= 0) {
                // Stored before from this document: the question again, never a second one.
                adoptEarlier(st, row, k);
                return runStore([&] { updateRowFields(bank, grid, row); }, failure);
            }
        }
    }
    const bool done = runStore([&] { storeShownRow(bank, st, row, office); }, failure, stop, singleEntry);
    if (done)
        st.shown = PaneMark::stored(st.panes, row);
    return done;
}

} // namespace

bool LuRuTiMu(OpenBank& bank, EntryStore& st, int row, bool singleEntry, QString* failure, RowStop* stop)
{
    return storeRow(bank, st, row, singleEntry, failure, stop, office::OfficeApp::instance().generation());
}

BatchResult storeAllRows(OpenBank& bank, EntryStore& st, split::TiMuFX& list)
{
    ui::FlexGrid& grid = *st.grid;
    office::OfficeApp& app = office::OfficeApp::instance();
    // Panes of any later office are not what the rows showed.
    const quint64 office = app.generation();
    BatchResult result;
    const int n = grid.rows() - 1;
    auto fail = [&](int row, const QString& why) { result.failed.append(BatchFailure{row, why}); };
    // An imported row: the analysis found where its question starts.
    auto imported = [&](int row) { return db::val(grid.textMatrix(row, split::TiMuDuanQi)) >= 1; };
    // Each row is an action of its own: a call the office held in one row counts against no later row.
    auto beginRow = [&](int row) {
        app.beginAction();
        if (st.progress)
            st.progress(row, n);
    };
    const int shown = st.shown.row;
    bool shownDone = false;
    // The batch stops at the row in progress: it and every row from `from` on still to store are listed
    // under one message, unless in the bank: the rows with a 库编号 are still updated, as they need
    // neither the office nor the import document.
    auto stopAt = [&](int from, int inProgress, RowStop why) {
        // A document of an earlier office (the import document it took along) is no end of this one.
        result.officeEnded = why == RowStop::OfficeGone && (app.generation() != office || !app.answers());
        result.stop = result.officeEnded ? office::kOfficeGoneText : split::SourceChangedText;
        for (int j : rowsNotInBank(bank, st, from, inProgress, shownDone ? shown : 0))
            fail(j, QString());
    };

    // The shown row first, from its panes, while they still hold what the user made of it.
    if (shown >= 1 && shown <= n) {
        bool hasContent = false;
        try {
            hasContent = !st.panes.ti.text().trimmed().isEmpty() || !st.panes.da.text().trimmed().isEmpty();
        } catch (const office::OfficeGone&) {
            // Gone with their office: the first row to cut stops the batch.
        }
        if (st.shown.edited(st.panes) || (!rowHasSource(grid, shown) && GetMFGTiHao(grid, shown) == 0 && hasContent)) {
            beginRow(shown);
            if (st.markRow)
                st.markRow(shown);
            const bool isNew = GetMFGTiHao(grid, shown) == 0;
            // A row shown with an earlier question's cut is that question, edited.
            const int k = isNew && st.cuts.contains(shown) ? earlierMatch(bank, st, st.cuts.value(shown)) : -1;
            if (k >= 0)
                adoptEarlier(st, shown, k);
            QString why;
            RowStop stop = RowStop::None;
            const bool stored = runStore([&] { storeShownRow(bank, st, shown, office); }, &why, &stop);
            if (stored) {
                ++result.stored;
                result.added += isNew && k < 0;
            } else if (stop == RowStop::OfficeGone) {
                stopAt(1, shown, stop);
            } else {
                fail(shown, why);
            }
            // A question in the bank whose pane edits went with the office still takes its fields below.
            shownDone = stop != RowStop::OfficeGone;
            st.shown = stored ? PaneMark::stored(st.panes, shown) : PaneMark::of(st.panes, shown);
        }
    }

    for (int i = 1; i <= n; ++i) {
        if ((i == shown && shownDone) || (!result.stop.isEmpty() && GetMFGTiHao(grid, i) == 0))
            continue;
        beginRow(i);
        QString why;
        if (GetMFGTiHao(grid, i) != 0) {
            // Stored before: its documents stay as they were stored, with any pane edits.
            if (runStore([&] { updateRowFields(bank, grid, i); }, &why))
                ++result.stored;
            else
                fail(i, why);
        } else if (rowHasSource(grid, i)) {
            if (st.markRow)
                st.markRow(i);
            RowStop stop = RowStop::None;
            const int earlier = int(st.earlier.size());
            if (storeRow(bank, st, i, false, &why, &stop, office)) {
                ++result.stored;
                result.added += st.earlier.size() == earlier;
            } else if (stop != RowStop::None) {
                // Every later row is cut from the same document, or would be stored from panes of
                // another office: one message for all of them.
                stopAt(i, i, stop);
            } else {
                fail(i, why);
            }
        } else if (imported(i)) {
            fail(i, kNoContentText);
        } else {
            ++result.skipped;
        }
    }
    // A later analysis stays for the import window; the rows name their own.
    if (list.source() == st.source.stamp || list.source().document == 0 || list.isEmpty())
        listFromGrid(grid, list, st.source.stamp);
    return result;
}

QString batchEndText(const BatchResult& result)
{
    if (result.failed.isEmpty() && result.stop.isEmpty()) {
        QString text = kAllStoredText + QStringLiteral("\n新录入 %1 题").arg(result.added);
        if (result.stored > result.added)
            text += QStringLiteral("，更新题库中已有的 %1 题").arg(result.stored - result.added);
        return text + QStringLiteral("。");
    }
    QString text = result.stop.isEmpty() ? kNotStoredHead : result.stop + QLatin1Char('\n') + kNotStoredHead;
    for (const BatchFailure& f : result.failed) {
        text += QStringLiteral("\n第 %1 行").arg(f.row);
        if (!f.reason.isEmpty())
            text += QStringLiteral("：") + f.reason;
    }
    return text;
}

bool laterAnalysisOf(const EntryStore& st, const split::TiMuFX& list, const office::WordDoc& doc)
{
    const ui::FlexGrid& grid = *st.grid;
    bool toCut = false;
    for (int r = 1; r < grid.rows() && !toCut; ++r)
        toCut = GetMFGTiHao(grid, r) == 0 && rowHasSource(grid, r);
    // The list answers for the document as it is now; the rows do not.
    return toCut && !list.isEmpty() && !st.source.refusal().isEmpty() && list.sourceCheck(sourceNow(doc)).isEmpty();
}

void listFromGrid(const ui::FlexGrid& grid, split::TiMuFX& list, const split::SourceStamp& stamp)
{
    QList<split::SplitItem> items;
    const int n = grid.rows() - 1;
    items.reserve(n);
    for (int i = 1; i <= n; ++i) {
        split::SplitItem item;
        for (int j = 0; j < split::SlotCount && j < grid.cols(); ++j) {
            const QString t = grid.textMatrix(i, j);
            if (!t.isEmpty())
                item[j] = t;
        }
        items.append(std::move(item));
    }
    list.assign(std::move(items), stamp);
}

} // namespace quor::entry
