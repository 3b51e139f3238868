/*
 * Carries chapter places between workbooks and the bank. ReadChapterRows turns a sheet into text
 * rows, which go to BatchAddChapters (three columns) or, for a change, to PlanBatchChange and then
 * BatchChangeChapters (old place in columns 0 to 2, new place in 3 to 5). The plan only reads and
 * counts; the change does not repeat its checks, so the plan has to come first. In the other
 * direction ChapterExportRows supplies the rows that ExportChapters writes.
 */
#include "maintenance/ChapterWorkbooks.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlSYS.h"
#include "maintenance/ChapterStatements.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quor {

namespace {
// Rows beyond this are not read.
constexpr int kMaxRows = 80000;
// Reading in blocks lets a short list end after one call instead of fetching all 80000 rows.
constexpr int kBlockRows = 2000;
} // namespace

QString ChapterCellText(const QVariant& cell)
{
    if (!cell.isValid() || cell.isNull())
        return QString();
    // Numeric cells arrive as doubles and get their text from NumText, not from QVariant's own
    // conversion.
    if (cell.typeId() == QMetaType::Double)
        return NumText(cell.toDouble());
    return cell.toString();
}

// Sheets count from 1, list positions from 0: with "章节" second in the list, indexOf gives 1 and
// the result is 2. Without such a sheet the first one is used.
int ChapterAddSheet(const QStringList& sheetNames)
{
    const int named = int(sheetNames.indexOf(QStringLiteral("章节")));
    return named < 0 ? 1 : named + 1;
}

// columns must be at least 1, as the first cell decides where the list ends.
QList<QStringList> ReadChapterRows(const office::SheetDoc& book, int columns, int sheet)
{
    QList<QStringList> rows;
    for (int first = 1; first <= kMaxRows; first += kBlockRows) {
        const int count = qMin(kBlockRows, kMaxRows - first + 1);
        const QList<QVariantList> block = book.cells(sheet, first, 1, count, columns);
        for (const QVariantList& cells : block) {
            QStringList texts;
            // value() yields an invalid cell where a row is shorter than columns, and that becomes
            // an empty text.
            for (int c = 0; c < columns; ++c)
                texts << ChapterCellText(cells.value(c));
            // The first row with an empty first cell ends the list, even if filled rows follow.
            if (texts.first().isEmpty())
                return rows;
            rows << texts;
        }
        // Fewer rows than asked for means the sheet has ended.
        if (block.size() < count)
            break;
    }
    return rows;
}

namespace {

// A workbook cell against a stored value: the export writes a null as an empty cell, so an empty
// cell matches a null as well as "".
db::Query cellCondition(const QString& column, const QString& cell)
{
    return cell.isEmpty() ? db::Query(QStringLiteral("(") + column + QStringLiteral("='' or ") + column
                                      + QStringLiteral(" is null)"))
                          : db::Query(column + QStringLiteral("=?"), {cell});
}

// A stored place as an old-cell triple matches it: a null as "", ASCII letters without case (the
// columns' NOCASE).
QString placeKey(const QString& edition, const QString& chapter, const QString& section)
{
    // The separator keeps places apart whose joined texts agree, such as (AB, C) and (A, BC).
    QString key = edition + QChar(0x1f) + chapter + QChar(0x1f) + section;
    // NOCASE folds ASCII letters only; toLower() would fold others too and count rows the update
    // does not match.
    for (QChar& c : key)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return key;
}

// Null and "" form separate groups here but share one key, so their counts add up: 2 rows with a
// null section and 3 with an empty one give 5, the rows cellCondition would match.
int rowsAt(OpenBank& bank, const QString& table, const QSet<QString>& places)
{
    int n = 0;
    for (const QVariantList& r : bank.DBCn.rows(QStringLiteral("select 教材版本, 章, 节, count(*) from ") + table
                                                + QStringLiteral(" group by 教材版本, 章, 节")))
        if (places.contains(placeKey(r[0].toString(), r[1].toString(), r[2].toString())))
            n += r[3].toInt();
    return n;
}

} // namespace

BatchChangePlan PlanBatchChange(OpenBank& bank, const QList<QStringList>& rows)
{
    BatchChangePlan plan;
    // Refused are rows without a new edition, reported by their position counted from 1. A single
    // one ends the plan before anything is counted.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].value(3).isEmpty())
            plan.refused << i + 1;
    if (!plan.refused.isEmpty())
        return plan;
    // A row reaches what was at its old place before any row ran or what an earlier row moved there,
    // which that row reached already: the rows at the old places, each counted once, are exact.
    QSet<QString> places;
    for (const QStringList& r : rows)
        places.insert(placeKey(r.value(0), r.value(1), r.value(2)));
    plan.chapters = rowsAt(bank, QStringLiteral("章节"), places);
    plan.questions = rowsAt(bank, QStringLiteral("timu"), places);
    return plan;
}

// Rows run in the order given and see what earlier ones did: A to B followed by B to C takes the
// rows of A on to C. The result is the number of workbook rows, not of bank rows changed.
int BatchChangeChapters(OpenBank& bank, const QList<QStringList>& rows)
{
    db::Transaction transaction(bank.DBCn);
    for (const QStringList& r : rows) {
        // Holds everything after the table name, so one text and one value list serve both
        // updates. The new values are bound first, then the old cells that are not empty.
        db::Query q(QStringLiteral(" set 教材版本=?,章=?,节=? where "), {r.value(3), r.value(4), r.value(5)});
        for (int i = 0; i < 3; ++i) {
            const db::Query one = cellCondition(ChapterLevelNames().at(i), r.value(i));
            q.append(i ? QStringLiteral(" and ") + one.sql : one.sql, one.values);
        }
        // Rows differ only in which old cells are empty: the connection keeps each form prepared.
        bank.DBCn.execute(QStringLiteral("update 章节") + q.sql, q.values);
        bank.DBCn.execute(QStringLiteral("update timu") + q.sql, q.values);
    }
    transaction.commit();
    return int(rows.size());
}

// Inserts each row without looking for the same place in 章节, and commits once for the whole list.
int BatchAddChapters(OpenBank& bank, const QList<QStringList>& rows)
{
    db::Transaction transaction(bank.DBCn);
    for (const QStringList& r : rows)
        bank.DBCn.execute(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"),
                          {r.value(0), r.value(1), r.value(2)});
    transaction.commit();
    return int(rows.size());
}

QList<QVariantList> ChapterExportRows(OpenBank& bank)
{
    // Nulls leave as empty texts, which cellCondition later matches to null and "" alike. 编号
    // settles the order among equal sections.
    QList<QVariantList> rows = bank.DBCn.rows(QStringLiteral(
        "select ifnull(教材版本, ''), ifnull(章, ''), ifnull(节, '') from 章节 order by 节 collate zh, 编号"));
    return rows;
}

// Any suffix counts: "list" becomes "list.xlsx", while "list.v2" stays as it is.
QString ChapterExportPath(const QString& chosen)
{
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".xlsx") : chosen;
}

void ExportChapters(const QString& path, const QList<QVariantList>& rows)
{
    const QFileInfo target(path);
    const QString format = target.suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("xls")
                               : QStringLiteral("xlsx");
    // The temporary file lies in the target's directory, so the rename stays within one file
    // system. For "list.xls" the name looks like ".list.xls.1a2b3c4d.xls".
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
                         + QUuid::createUuid().toString(QUuid::Id128).left(8) + QLatin1Char('.') + format;
    try {
        office::SheetDoc book = office::SheetDoc::create(false);
        try {
            book.setSheetName(1, QStringLiteral("章节"));
            book.setCells(1, 1, 1, rows);
            book.saveAs(temp);
        } catch (...) {
            // Closes the book before the outer handler removes its file.
            book.close();
            throw;
        }
        book.close();
        QFile file(temp);
        if (!file.open(QIODevice::ReadWrite))
            throw Error(QStringLiteral("打开文件“%1”失败").arg(temp));
        // Synced before the rename, so the target's name does not come to stand for data that is
        // not yet on disk.
        SyncFile(file);
        file.close();
        // A POSIX rename replaces an existing target in one step, so the path holds either the old
        // file or the complete new one.
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
            != 0)
            throw Error(QStringLiteral("保存文件“%1”失败：%2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        SyncDir(target.absolutePath());
    } catch (...) {
        // After a successful rename the temporary name is gone, so a failure in SyncDir removes
        // nothing here.
        QFile::remove(temp);
        throw;
    }
}

} // namespace quor
