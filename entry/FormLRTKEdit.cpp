/*
 * Turns a grid column into the bank's values for its pick list, and a pick or typed text into cell
 * writes. The form asks isPickColumn first, fills its list from pickListEntries, passes a pick
 * through pickedText into its text editor, and hands the result to writeRange. Nothing is kept
 * between calls: the edited row and column live in the form.
 */
#include "entry/FormLRTKEdit.h"
#include "platform/db/Database.h"

namespace quor::entry {

namespace {

QStringList texts(const QVariantList& values)
{
    QStringList out;
    out.reserve(values.size());
    for (const QVariant& v : values)
        out.append(v.isNull() ? QString() : v.toString());
    return out;
}

} // namespace

bool isPickColumn(int col)
{
    switch (col) {
    case 1: case 2: case 3: case 6: case 9: case 11: case 14: case 15: case 16: case 25:
        return true;
    default:
        return false;
    }
}

QStringList pickListEntries(db::Database& db, int col, const QString& header, const QString& chapter)
{
    switch (col) {
    case 1:
        return texts(db.column(QStringLiteral("select DISTINCT 教材版本 from 章节 order by 教材版本")));
    case 2:
        return texts(db.column(QStringLiteral("select DISTINCT 章 from 章节 order by 章")));
    case 3:
        if (!chapter.isEmpty())
            return texts(db.column(QStringLiteral("select 节 from 章节 where 章=? order by 节"), {chapter}));
        return texts(db.column(QStringLiteral("select DISTINCT 节 from 章节 order by 节")));
    case 9:
        return texts(db.column(QStringLiteral("select * from 知识点 order by 知识点")));
    default:
        break;
    }
    // Columns 6, 11, 14, 15, 16 and 25 go on to a lookup table. Its name cannot be a bound value,
    // so it passes checkedTable before it joins the SQL.
    if (!isPickColumn(col))
        return {};
    // A lookup table named like the column: its value is the second field.
    const QString table = db.checkedTable(header);
    QStringList out;
    for (const QVariantList& row : db.rows(QStringLiteral("select * from ") + table + QStringLiteral(" order by 编号")))
        out.append(row.size() > 1 && !row[1].isNull() ? row[1].toString() : QString());
    return out;
}

QString pickedText(int col, const QString& editorText, const QString& picked)
{
    // An empty editor takes the pick alone, so no separator is put in front of it.
    if (col == KnowledgeCol && !editorText.isEmpty())
        return editorText + QStringLiteral("，") + picked;
    return picked;
}

void writeRange(ui::FlexGrid& grid, int editRow, int toRow, int col, const QString& text)
{
    if (col < 0 || col >= grid.cols())
        return;
    const int step = editRow > toRow ? -1 : 1;
    // The exit test follows the write, so both ends are covered: 5 to 3 writes rows 5, 4 and 3,
    // and equal rows write once.
    for (int r = editRow;; r += step) {
        if (r >= 1 && r < grid.rows())
            grid.setTextMatrix(r, col, text);
        if (r == toRow)
            break;
    }
}

} // namespace quor::entry
