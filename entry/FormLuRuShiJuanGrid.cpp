/*
 * Keeps the paper list as cell text in the grid itself: a filled file cell makes a row listed and
 * a filled tick cell makes it ticked, so no second list has to be kept in step. A folder is first
 * read into FolderPaper values and then written out row by row; PaperRows later picks the row
 * numbers for the import. Row 0 is the header and is left alone by the row loops, which start at
 * 1.
 */
#include "entry/FormLuRuShiJuanGrid.h"
#include "core/bank/OpenBank.h"
#include "entry/Mdl_GetSJXX.h"
#include "platform/ui/FlexGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace quor::entry {

namespace {

const QString kChapterTable = QStringLiteral("章节");

// name split at its last '.'; false when it has none.
bool splitName(const QString& name, QString& stem, QString& ext)
{
    // The last dot decides: "a.b.DOCX" gives the stem "a.b" and the extension "docx". The stem
    // keeps its case because it becomes the title.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    stem = name.left(dot);
    ext = name.mid(dot + 1).toLower();
    return true;
}

} // namespace

void SetupPaperGrid(OpenBank& bank, ui::FlexGrid& grid)
{
    grid.setCols(kPaperCols);
    grid.setRows(kPaperRows);
    grid.setFixedRows(1);
    // These texts are more than captions: PaperPickList uses them as column and table names.
    for (int c = 0; c <= 28; ++c)
        grid.setTextMatrix(0, c, c < bank.FieldNames.size() ? bank.FieldNames.at(c) : QString());
    grid.setTextMatrix(0, colPaperFile, QStringLiteral("题目文件"));
    grid.setTextMatrix(0, colAnswerFile, QStringLiteral("答案文件"));
    grid.setTextMatrix(0, colTick, QStringLiteral("选择"));
}

void ClearPaperGrid(ui::FlexGrid& grid)
{
    // Dropping the rows drops their texts, ticks and pictures with them.
    grid.setRows(1);
    grid.setRows(kPaperRows);
}

QList<FolderPaper> FolderPapers(const QString& folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    QHash<QString, QString> byName; // lower-case name -> path
    // Where a file system allows names that differ only in case, the later one in the listing
    // wins.
    for (const QFileInfo& f : files)
        byName.insert(f.fileName().toLower(), f.filePath());
    QList<FolderPaper> papers;
    for (const QFileInfo& f : files) {
        QString stem, ext;
        if (!splitName(f.fileName(), stem, ext))
            continue;
        // "参考答案" ends in "答案" as well, so one test drops both forms of answer file.
        if ((ext != QLatin1String("doc") && ext != QLatin1String("docx")) || stem.endsWith(QStringLiteral("答案")))
            continue;
        FolderPaper p;
        p.path = f.filePath();
        p.title = stem;
        // "1.doc" tries "1答案.doc", then "1参考答案.doc". An answer saved as "1答案.docx" is not found
        // for it, since the extension must be the same.
        for (const QString& tail : {QStringLiteral("答案."), QStringLiteral("参考答案.")}) {
            p.answer = byName.value((stem + tail + ext).toLower());
            if (!p.answer.isEmpty())
                break;
        }
        papers << p;
    }
    return papers;
}

int ListPaperFolder(ui::FlexGrid& grid, const QString& folder)
{
    const QList<FolderPaper> papers = FolderPapers(folder);
    const bool redraw = grid.redraw();
    grid.setRedraw(false);
    ClearPaperGrid(grid);
    // The extra row is the header: 150 papers need 151 rows, while 20 papers still get 100.
    grid.setRows(std::max<int>(kPaperRows, int(papers.size()) + 1));
    int row = 0;
    for (const FolderPaper& p : papers) {
        ++row;
        grid.setTextMatrix(row, colPaperFile, p.path);
        grid.setTextMatrix(row, colAnswerFile, p.answer);
        grid.setTextMatrix(row, 19, p.title);
        const TitleInfo t = GetSJMXX(p.title);
        grid.setTextMatrix(row, 13, t.TitleRegion);
        grid.setTextMatrix(row, 14, t.TitleExamKind);
        grid.setTextMatrix(row, 15, t.TitleGrade + t.TitleTerm);
        grid.setTextMatrix(row, 12, t.TitleYear);
    }
    grid.setRedraw(redraw);
    return row;
}

bool IsListed(const ui::FlexGrid& grid, int row)
{
    // The range is tested first, so textMatrix is not asked for a row outside the grid.
    return row >= 1 && row < grid.rows() && !grid.textMatrix(row, colPaperFile).isEmpty();
}

bool IsTicked(const ui::FlexGrid& grid, int row)
{
    return row >= 1 && row < grid.rows() && !grid.textMatrix(row, colTick).isEmpty();
}

void SetMFGPic(ui::FlexGrid& grid, int row, const QPixmap& tick)
{
    // The text and picture calls below act on the current cell, so row and column must be set
    // before them.
    grid.setRow(row);
    grid.setCol(colTick);
    // The text is the state that IsTicked reads and the picture only shows it; both must change
    // together.
    if (grid.text().isEmpty()) {
        grid.setText(kTickText);
        grid.setCellPicture(tick);
    } else {
        grid.setText(QString());
        grid.setCellPicture(QPixmap());
    }
    grid.setCol(0);
}

QList<int> PaperRows(const ui::FlexGrid& grid, bool tickedOnly)
{
    QList<int> rows;
    for (int r = 1; r < grid.rows(); ++r) {
        if (IsListed(grid, r) && (!tickedOnly || IsTicked(grid, r)))
            rows << r;
    }
    return rows;
}

bool HasPickList(int col)
{
    switch (col) {
    case 1: case 2: case 3: case 6: case 11: case 14: case 15: case 16:
        return true;
    default:
        return false;
    }
}

QStringList PaperPickList(OpenBank& bank, const ui::FlexGrid& grid, int row, int col)
{
    if (!HasPickList(col))
        return {};
    const QString header = grid.textMatrix(0, col);
    QString sql;
    QVariantList values;
    // HasPickList has already turned away column 0, so this means columns 1 to 3.
    if (col <= 3) {
        sql = QStringLiteral("select distinct %1 from %2")
                  .arg(bank.DBCn.checkedColumn(kChapterTable, header), bank.DBCn.checkedTable(kChapterTable));
        const QString chapter = grid.textMatrix(row, 2);
        if (col == 3 && !chapter.isEmpty()) {
            sql += QStringLiteral(" where %1=?").arg(bank.DBCn.checkedColumn(kChapterTable, QStringLiteral("章")));
            values << chapter;
        }
    } else {
        // The header names both the lookup table and its column. Both go in with one arg call, so
        // a "%2" inside a name would not be replaced again.
        sql = QStringLiteral("select distinct %1 from %2")
                  .arg(bank.DBCn.checkedColumn(header, header), bank.DBCn.checkedTable(header));
    }
    QStringList items;
    for (const QVariant& v : bank.DBCn.column(sql, values))
        items << v.toString();
    return items;
}

bool IsEditableColumn(int col)
{
    // Column 0 is left out because it takes the number of the stored paper.
    return col >= 1 && col <= 28 && col != 7 && col != 8;
}

void WriteOverRows(ui::FlexGrid& grid, int col, const QString& value)
{
    const ui::FlexGrid::CellRange s = grid.selection();
    // A selection that lies in the header alone gives an empty loop.
    for (int r = std::max(1, s.top); r <= s.bottom; ++r)
        grid.setTextMatrix(r, col, value);
}

void RemoveSelectedPapers(ui::FlexGrid& grid)
{
    const ui::FlexGrid::CellRange s = grid.selection();
    const int top = std::max(1, s.top);
    if (s.bottom < top)
        return;
    // Going upwards keeps the numbers of the rows still to be removed valid; from the top down,
    // removing row 3 would turn row 4 into row 3.
    for (int r = s.bottom; r >= top; --r)
        grid.removeItem(r);
    if (grid.rows() < kPaperRows)
        grid.setRows(kPaperRows);
    // The cursor goes to the paper that moved up, or to the last row: removing row 150 of 151 rows
    // leaves 150, so it lands on 149.
    grid.setRow(std::min(top, grid.rows() - 1));
}

} // namespace quor::entry
