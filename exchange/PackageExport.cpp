/*
 * Builds a package in a temporary copy of the template and renames it over the target once it is
 * complete. For each live row of a list, exportRows() reads the index record, fetches both blocks
 * through Containers and inserts them with the row's columns. An item whose blocks cannot be had
 * whole is noted by its number and the export goes on, while other errors end it. The header is
 * written after both lists, because only then are its counts known, and in the same transaction as
 * the rows.
 */
#include "exchange/PackageExport.h"

#include "core/bank/OpenBank.h"
#include "core/bank/ContentStore.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <map>
#include <memory>

namespace quor::exchange {

namespace {

// Rows read from the list in one statement.
constexpr int kReadAhead = 256;

// The containers of one kind, each opened once for the export.
class Containers {
public:
    // The shift is what the store adds to each record position of this kind, as the importer's
    // appendItem() does; read() takes it off again.
    Containers(OpenBank& bank, StoreKind kind) : m_bank(bank), m_kind(kind), m_shift(PosShift(bank, kind)) {}

    // The stored block of a document of length field len at record position pos: len + 1 bytes.
    // False when the record or the container cannot give the whole block.
    bool read(int binNo, double pos, double len, QByteArray& out)
    {
        out.clear();
        if (!IsStoredLen(len))
            return false;
        // An empty document is a success with no bytes, so a question without an answer is still
        // exported.
        if (len == 0)
            return true;
        const double p = pos - m_shift;
        // Positions count from 1. Written as a negation, the test also refuses a NaN position.
        if (!(p >= 1) || binNo < 1)
            return false;
        QFile* file = open(binNo);
        // The sum stays in double, so a huge position is refused before the casts to qint64 below.
        // With p = 1 and len = 100 the read covers offsets 0 to 100 and the file needs at least
        // 101 bytes.
        if (!file || p - 1 + len + 1 > double(file->size()))
            return false;
        out = ReadAt(*file, qint64(p) - 1, qint64(len) + 1);
        return true;
    }

private:
    QFile* open(int binNo)
    {
        auto it = m_files.find(binNo);
        if (it == m_files.end()) {
            auto file = std::make_unique<QFile>(BinPath(m_bank, m_kind, binNo));
            // A missing container is remembered as a null pointer, so it is looked for once and
            // each item in it is left out.
            if (!file->exists())
                file.reset();
            else
                OpenStoreFile(*file, QIODevice::ReadOnly);
            it = m_files.emplace(binNo, std::move(file)).first;
        }
        return it->second.get();
    }

    OpenBank& m_bank;
    StoreKind m_kind;
    quint8 m_shift;
    std::map<int, std::unique_ptr<QFile>> m_files;
};

QString insertSql(const QString& table, const QStringList& columns)
{
    QStringList names, marks;
    // Starts at 1 because column 0, the bank's own number for the item, is not carried over;
    // columns past colPackageNo are not named either.
    for (int c = 1; c < colPackageNo + 1; ++c) {
        names << db::Database::quoteIdentifier(columns.at(c));
        marks << QStringLiteral("?");
    }
    // exportRows() binds its last five values in this same order, so the two must change together.
    for (const char* extra : {"m0", "m1", "m2", "t2", "t3"}) {
        names << QLatin1String(extra);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(db::Database::quoteIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// Calls visit on each row of list not deleted since it was read, from the first to the last; leaves
// list at the position it had.
void forEachLiveRow(db::Recordset& list, const std::function<void()>& visit)
{
    const int saved = list.absolutePosition();
    const int count = list.recordCount();
    try {
        for (int pos = 1; pos <= count; ++pos) {
            list.setAbsolutePosition(pos);
            // Fetches a new batch at positions 1, 257, 513 and so on, just before its first row is
            // needed.
            if ((pos - 1) % kReadAhead == 0)
                list.readAhead(kReadAhead);
            if (!list.isDeleted())
                visit();
        }
    } catch (...) {
        // The list belongs to the caller, so its position is put back on an error too.
        list.setAbsolutePosition(saved);
        throw;
    }
    list.setAbsolutePosition(saved);
}

// Copies every row of list into the package table with its blocks; returns the rows written.
int exportRows(OpenBank& bank, db::Database& pkg, const QString& table, StoreKind kind, db::Recordset* list,
               QList<qint64>& leftOut)
{
    // With nothing to export, the table stays as the template has it and the count is 0.
    if (!list || !list->isOpen() || list->recordCount() == 0)
        return 0;
    // The list's values are taken by position, so a list with fewer columns could not fill the
    // row.
    if (list->fieldCount() < TimuColumnCount)
        throw Error(QStringLiteral("导出的列表不是完整的题目表（只有 %1 列）").arg(list->fieldCount()));
    const QStringList columns = pkg.columns(table);
    if (columns.size() < TimuColumnCount + 5)
        throw Error(QStringLiteral("资源包模板的表 %1 不完整").arg(table));
    const QString sql = insertSql(table, columns);
    Containers bins(bank, kind);
    int written = 0;
    forEachLiveRow(*list, [&] {
        const qint64 id = list->value(colId).toLongLong();
        // Another tool's row past the numbers the program holds has no documents it can read.
        if (id > MaxItemId) {
            leftOut << id;
            return;
        }
        const DocIndexRecord rec = ReadIdxRec(bank, kind, id);
        QByteArray t2, t3;
        // Both blocks are read before the insert, so an item goes in whole or not at all.
        if (!bins.read(rec.binNo, rec.tiPos, rec.tiLen, t2) || !bins.read(rec.binNo, rec.daPos, rec.daLen, t3)) {
            leftOut << id;
            return;
        }
        QVariantList values;
        values.reserve(colPackageNo + 5);
        for (int c = 1; c <= colPackageNo; ++c)
            values << list->value(c);
        // The seed is widened to int so that it is stored as the integer Package::check() asks for
        // in m0.
        values << int(rec.seed) << rec.tiLen << rec.daLen;
        // A zero length goes with a NULL block; check() looks at t2 and t3 only when their length
        // is above 0.
        values << (rec.tiLen > 0 ? QVariant(t2) : QVariant());
        values << (rec.daLen > 0 ? QVariant(t3) : QVariant());
        pkg.execute(sql, values);
        ++written;
    });
    return written;
}

} // namespace

int LiveRows(db::Recordset* list)
{
    // Counts rows before their blocks are looked at, so an export may write fewer than this.
    return list && list->isOpen() ? list->liveRowCount() : 0;
}

PackageExportResult ExportPackage(OpenBank& bank, const QString& target, const QString& templatePath,
                                  const UDBinfo& info, const QString& subjectName, db::Recordset* questions,
                                  db::Recordset* papers)
{
    // Tested before the temporary file exists, so a missing template leaves nothing to clean up.
    if (!QFileInfo(templatePath).isFile())
        throw Error(kMakeResMissing + templatePath);
    // The temporary file shares the target's folder, so the rename stays on one file system and
    // replaces the target in one step.
    QString folder = QFileInfo(target).absolutePath();
    QString ext = QStringLiteral("tmp");
    const QString tmp = GetTmpName(folder, ext, 8);
    PackageExportResult result;
    try {
        WriteWholeFile(tmp, ReadWholeFile(templatePath));
        {
            // This scope ends the transaction and the connection before the file is synced and
            // renamed, or removed after an error.
            db::Database pkg;
            pkg.open(tmp);
            for (const char* table : {"sjbbz", "timu", "sjk"})
                if (!pkg.hasTable(QLatin1String(table)))
                    throw Error(QStringLiteral("资源包模板没有表 %1：%2").arg(QLatin1String(table), templatePath));
            db::Transaction t(pkg);
            result.questions =
                exportRows(bank, pkg, QStringLiteral("timu"), StoreKind::Dat, questions, result.leftOutQuestions);
            result.papers = exportRows(bank, pkg, QStringLiteral("sjk"), StoreKind::Sjk, papers, result.leftOutPapers);
            // The header counts what the package holds.
            UDBinfo header = info;
            // Items left out are not counted, so the header agrees with the rows really in the
            // package.
            header.TMS = result.questions;
            header.SJS = result.papers;
            // Package::open() reads the first row of sjbbz, so a row that came with the template
            // must go.
            pkg.execute(QStringLiteral("DELETE FROM sjbbz"));
            pkg.execute(QStringLiteral("INSERT INTO sjbbz (info, 科目) VALUES (?, ?)"),
                        {header.toBytes(), subjectName});
            t.commit();
            pkg.close();
        }
        // The contents reach the disk before the target's name points at them; syncing the folder
        // afterwards makes the rename itself last.
        SyncPath(tmp);
        RenamePath(tmp, target);
        SyncDir(folder);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    return result;
}

} // namespace quor::exchange
