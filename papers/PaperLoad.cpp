/*
 * Reads a stored paper, or all questions of one source, into a LoadedPaper and puts it into the
 * grid and the open paper. ShowShiJuan and ShowRS run the read under an error box and change the
 * grid, SJZXPaper and ReplaceRow only when it gave a result. Grid row k goes with element k; row 0
 * is the grid's header and element 0 the paper's own. Each row also carries a PaperRowId with the
 * numbers it was loaded with, which the later functions compare with what the cells show after
 * moves and edits.
 */
#include "papers/PaperLoad.h"

#include "core/bank/OpenBank.h"
#include "core/bank/CellText.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/TextSimilarity.h"
#include "core/bank/TimuColumns.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "platform/db/Jet.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <algorithm>
#include <cmath>

namespace quor::papers {

namespace {

// The paper row's copies of the question's attributes, by the grid column they fill when the
// question is gone from timu.
struct KeptCopy {
    const char* column;
    int gridCol;
};
// The order here is used twice in ReadShiJuan: it builds the select list and then finds each copy
// again at result column 6 + k.
constexpr KeptCopy kKeptCopies[] = {
    {"题型", kFirstTimuCol + colType},         {"教材版本", kFirstTimuCol + colEdition},
    {"章", kFirstTimuCol + colChapter},         {"节", kFirstTimuCol + colSection},
    {"知识点", kFirstTimuCol + colPoints},      {"难度", kFirstTimuCol + colDifficulty},
    {"考试类型", kFirstTimuCol + colExamType},
};

// Creates every cell up front, because the readers write cells by index and an index past the end
// of the list is not allowed.
QStringList emptyCells()
{
    QStringList cells;
    cells.reserve(kPaperGridCols);
    for (int c = 0; c < kPaperGridCols; ++c)
        cells << QString();
    return cells;
}

// Element k's question fields from grid row k, as generation reads them back.
void itemFromCells(PaperItem& item, const QStringList& cells)
{
    item.seqText = cells[1];
    item.name = cells[2];
    item.note = cells[3];
    item.smallNo = qint16(std::nearbyint(db::val(cells[4])));
    for (int f = 0; f < TimuColumnCount; ++f)
        item.values[size_t(f)] = cells[kFirstTimuCol + f];
}

// Every load replaces the rows, so a row picked for the main window's replacement is gone.
void showLoaded(OpenPaper& openPaper, ui::FlexGrid& grid, const LoadedPaper& loaded)
{
    FillPaperGrid(grid, loaded);
    openPaper.SJZXPaper = loaded.paper;
    openPaper.ReplaceRow = 0;
}

} // namespace

// Gives nullopt only when the name has neither a header row nor question rows. A header alone
// loads as a paper without questions, and question rows without a header, or with an empty format
// code, get DefaultPaperFormat.
std::optional<LoadedPaper> ReadShiJuan(OpenBank& bank, const QString& name)
{
    // The paper's own row is the one with 库编号 0; of several, the one with the lowest 编号 counts.
    const QList<QVariantList> header =
        bank.DBCn.rows(QStringLiteral("select 试卷格式 from 组卷 where 试卷名=? and 库编号=0 order by 编号 limit 1"),
                       {name});
    // One read for the question rows and their timu rows: the kept copies first, then timu's 29 columns.
    QString sql = QStringLiteral("select z.编号, z.库编号, z.大题号, z.小题号, z.大题名称, z.大题说明");
    for (const KeptCopy& k : kKeptCopies)
        sql += QStringLiteral(", z.") + QString::fromUtf8(k.column);
    // The left join keeps paper rows whose question is gone from timu; their t columns come back
    // null. An inner join would drop them from the paper without a word.
    sql += QStringLiteral(", t.* from 组卷 z left join timu t on t.库编号=z.库编号 "
                          "where z.试卷名=? and z.库编号>0 order by z.大题号, z.小题号, z.编号");
    const QList<QVariantList> rows = bank.DBCn.rows(sql, {name});
    if (header.isEmpty() && rows.isEmpty())
        return std::nullopt;

    LoadedPaper out;
    const int n = int(rows.size());
    out.paper.resize(size_t(n) + 1);
    PaperItem& head = out.paper[0];
    head.bigNo = qint16(n);
    head.name = name;
    QString code = header.isEmpty() ? QString() : CellText(header[0][0]);
    if (code.isEmpty())
        code = DefaultPaperFormat;
    // Has to come before the rows are read: GetXuHao writes each numeral in the format held by
    // head.
    SJGSFromCode(code, head);

    const int kept = int(std::size(kKeptCopies));
    // Result columns 0 to 5 are the fixed ones and the seven kept copies take 6 to 12, so timu's
    // columns start at 13. A column added to the fixed part of the select must be counted in the 6
    // here and in r[6 + k] below.
    const int timuAt = 6 + kept;
    out.rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const QVariantList& r = rows[i];
        PaperRow row;
        row.cells = emptyCells();
        PaperItem& item = out.paper[size_t(i) + 1];
        item.bigNo = qint16(std::nearbyint(db::val(CellText(r[2]))));
        // Holds the numbers as stored, apart from the cells: 编号 as key, 库编号 and 大题号. StoredBigNo
        // later checks the numeral cell against this 大题号.
        row.id = {r[0].toLongLong(), qint64(std::nearbyint(db::val(CellText(r[1])))), item.bigNo};
        row.cells[0] = QString::number(i + 1);
        row.cells[1] = GetXuHao(r[2], head);
        row.cells[2] = CellText(r[4]);
        row.cells[3] = CellText(r[5]);
        row.cells[4] = CellText(r[3]);
        // The first timu column is 库编号, the join column, so it is null only when the join found no
        // question.
        if (!r[timuAt].isNull()) {
            for (int f = 0; f < TimuColumnCount && timuAt + f < r.size(); ++f)
                row.cells[kFirstTimuCol + f] = CellText(r[timuAt + f]);
        } else {
            // The mark takes the place of the 库编号 in the cell; row.id still holds the stored
            // number.
            row.cells[kFirstTimuCol] = kDeletedMark;
            for (int k = 0; k < kept; ++k)
                row.cells[kKeptCopies[k].gridCol] = CellText(r[6 + k]);
        }
        // Copies from the cells, so it must follow both branches above.
        itemFromCells(item, row.cells);
        out.rows.push_back(std::move(row));
    }
    return out;
}

// Treats all questions of the source as one big question: each row gets the numeral for 1. Only
// element 0 of the array is filled here; the question elements keep their default values, and
// GridToPaper rebuilds them from the grid.
LoadedPaper ReadWholePaper(OpenBank& bank, const QString& source, WholePaperOrder order)
{
    const QString sql = order == WholePaperOrder::ByNumberThenId
                            ? QStringLiteral("select * from timu where 试题来源=? order by 题号, 库编号")
                            : QStringLiteral("select * from timu where 试题来源=? order by 题号");
    const QList<QVariantList> rows = bank.DBCn.rows(sql, {source});
    LoadedPaper out;
    const int n = int(rows.size());
    out.paper.resize(size_t(n) + 1);
    PaperItem& head = out.paper[0];
    SJGSFromCode(DefaultPaperFormat, head);
    head.bigNo = qint16(n);
    head.name = source;
    const QString numeral = GetXuHao(1, head);
    out.rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        PaperRow row;
        row.cells = emptyCells();
        const QVariantList& r = rows[i];
        for (int f = 0; f < TimuColumnCount && f < r.size(); ++f)
            row.cells[kFirstTimuCol + f] = CellText(r[f]);
        row.cells[0] = QString::number(i + 1);
        row.cells[1] = numeral;
        row.cells[4] = QString::number(i + 1);
        // Key 0 marks a row with no 组卷 row behind it; PickedRowKeys passes over such rows.
        row.id = {0, r.isEmpty() ? 0 : r[0].toLongLong(), 1};
        out.rows.push_back(std::move(row));
    }
    return out;
}

void FillPaperGrid(ui::FlexGrid& grid, const LoadedPaper& loaded)
{
    // The state is remembered and put back, so a caller that had already switched redraw off does
    // not find it on again.
    const bool redraw = grid.redraw();
    grid.setRedraw(false);
    if (grid.cols() < kPaperGridCols)
        grid.setCols(kPaperGridCols);
    // Down to the header row first, so that the rows added next are new and keep nothing of the
    // earlier paper.
    grid.setRows(1);
    grid.setRows(int(loaded.rows.size()) + 1);
    for (int i = 0; i < int(loaded.rows.size()); ++i) {
        const PaperRow& row = loaded.rows[size_t(i)];
        for (int c = 0; c < kPaperGridCols; ++c)
            grid.setTextMatrix(i + 1, c, row.cells[c]);
        SetRowId(grid, i + 1, row.id);
    }
    grid.setRedraw(redraw);
}

PaperRowId RowId(const ui::FlexGrid& grid, int row)
{
    // A row whose data holds no PaperRowId gives a default-made one, not an error.
    return grid.rowData(row).value<PaperRowId>();
}

void SetRowId(ui::FlexGrid& grid, int row, const PaperRowId& id)
{
    grid.setRowData(row, QVariant::fromValue(id));
}

QList<qint64> PickedRowKeys(const ui::FlexGrid& grid, int a, int b)
{
    QList<qint64> keys;
    // Accepts the ends in either order and cuts them to the question rows: a = 5, b = 2 in a grid
    // of rows() 5 covers rows 2 to 4.
    const int first = std::max(1, std::min(a, b)), last = std::min(grid.rows() - 1, std::max(a, b));
    for (int r = first; r <= last; ++r)
        if (const qint64 key = RowId(grid, r).key; key > 0)
            keys << key;
    return keys;
}

// Reads the 库编号 from the cell, not from the row's PaperRowId. Gives 0 for the header row, a row
// outside the grid, a grid without question columns and a cell with no positive number.
qint64 RowQuestionId(const ui::FlexGrid& grid, int row)
{
    if (row < 1 || row >= grid.rows() || grid.cols() <= kFirstTimuCol)
        return 0;
    const double id = db::val(grid.textMatrix(row, kFirstTimuCol));
    return id > 0 ? qint64(std::nearbyint(id)) : 0;
}

bool ShowShiJuan(OpenBank& bank, OpenPaper& openPaper, ui::FlexGrid& grid, const QString& name)
{
    bool loaded = false;
    QString warning;
    ui::ErrorScope::run(kShowShiJuanProc, [&](ui::ErrorScope& s) {
        std::optional<LoadedPaper> paper;
        s.step([&] { paper = ReadShiJuan(bank, name); });
        // Empty both for an unknown name and for a read that failed; either way the paper shown
        // before stays.
        if (!paper)
            return;
        showLoaded(openPaper, grid, *paper);
        // Set before the similarity check, so a failure there does not turn a loaded paper into a
        // failed load.
        loaded = true;
        s.step([&] { warning = JCzjTMxsd(openPaper.SJZXPaper); });
    });
    if (!warning.isEmpty())
        ui::textBox(warning);
    return loaded;
}

bool ShowRS(OpenBank& bank, OpenPaper& openPaper, ui::FlexGrid& grid, const QString& source, WholePaperOrder order)
{
    bool loaded = false;
    ui::ErrorScope::run(kShowRSProc, [&](ui::ErrorScope& s) {
        std::optional<LoadedPaper> paper;
        s.step([&] { paper = ReadWholePaper(bank, source, order); });
        // ReadWholePaper gives a paper even for a source without questions, so this is reached
        // only when the read failed. An unmatched source therefore loads as an empty paper and
        // returns true.
        if (!paper)
            return;
        showLoaded(openPaper, grid, *paper);
        loaded = true;
    });
    return loaded;
}

// Counts within runs of neighbouring rows with the same numeral text: 一, 一, 二, 一 get the small
// numbers 1, 2, 1, 1. A numeral that returns after another one starts again at 1.
void ReNewXuHao(ui::FlexGrid& grid)
{
    QString previous;
    int count = 0;
    for (int i = 1; i < grid.rows(); ++i) {
        const QString numeral = grid.textMatrix(i, 1);
        if (i == 1 || numeral != previous) {
            previous = numeral;
            count = 1;
        } else {
            ++count;
        }
        grid.setTextMatrix(i, 0, QString::number(i));
        grid.setTextMatrix(i, 4, QString::number(count));
    }
}

// Gives the stored number only while the cell still shows the numeral made from it, else -1.
// format must be the one the cells were written in, or unchanged rows would count as edited.
int StoredBigNo(const ui::FlexGrid& grid, int row, const PaperItem& format)
{
    const int stored = RowId(grid, row).bigNo;
    return stored >= 0 && grid.textMatrix(row, 1) == GetXuHao(stored, format) ? stored : -1;
}

void RenumberBigQuestions(ui::FlexGrid& grid, const PaperItem& before, const PaperItem& format)
{
    // All numbers are read before any numeral is written: column 1 is both the source and the
    // target, and the old texts can be matched only with the format in before.
    QList<int> numbers;
    for (int i = 1; i < grid.rows(); ++i) {
        const int shown = GetXuHaoNum(grid.textMatrix(i, 1));
        // A row above the first big question shows no positive number; its stored 0 is recovered
        // here if the cell is unchanged.
        numbers << (shown > 0 ? shown : StoredBigNo(grid, i, before));
    }
    // Grid rows count from 1 and the list from 0, so row 1 takes numbers[0].
    WriteNumerals(grid, 1, format, [&](int row) { return numbers[row - 1]; });
}

} // namespace quor::papers
