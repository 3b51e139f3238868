/*
 * Turns the rows of a question grid into a standalone set file. Rows are read from the grid into
 * plain records, and the export command settles the target path and template before handing them
 * to the writer. The writer fills a part copy of the template in one transaction and puts it at
 * the target path only once it is complete. Documents that could not be fetched don't stop the
 * export; they are collected and shown at the end.
 */
#include "exchange/SetExport.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/ProgramState.h"
#include "core/windows/FileChooser.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Paths.h"
#include "platform/os/PrivateTemp.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/store/Document.h"

#include <QFile>
#include <QFileInfo>


namespace quor::exchange {

namespace {

// The bytes of a fetched temporary document; none when there is no file.
std::optional<QByteArray> fileBytes(const QString& path)
{
    // No value, rather than empty bytes, marks a document that was not fetched.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    return ReadWholeFile(path);
}

} // namespace

QList<SetRow> SetRowsFromGrid(const ui::FlexGrid& grid)
{
    QList<SetRow> rows;
    for (int r = 1; r < grid.rows(); ++r) {
        SetRow row;
        // Row 0 is skipped as the heading. Row data that is not a number converts to 0, and
        // negatives are forced to 0, so one test in WriteSetDocument drops them all.
        const qint64 id = grid.rowData(r).toLongLong();
        row.id = id > 0 ? id : 0;
        row.tmwb = grid.textMatrix(r, 8);
        row.dawb = grid.textMatrix(r, 9);
        row.z = grid.textMatrix(r, 3);
        row.j = grid.textMatrix(r, 4);
        row.zsd = grid.textMatrix(r, 10);
        rows << row;
    }
    return rows;
}

QStringList WriteSetDocument(const QString& path, const QString& templateFile, const QList<SetRow>& rows,
                             const QString& bankName, const DocFetcher& fetch)
{
    if (!QFileInfo(templateFile).isFile())
        throw Error(qvty::kTemplateMissingText + templateFile);
    const QString part = PartPathBeside(path);
    QStringList failures;
    try {
        WriteWholeFile(part, ReadWholeFile(templateFile));
        {
            // The inner block ends the transaction and the document before the part file is
            // committed, or removed in the handler.
            qvty::Document doc;
            doc.openReadOnly(part); // the store's own check of the template's tables
            doc.reopenWritable();
            db::Database& file = doc.database();
            qvty::buildWithoutJournal(file);
            db::Transaction t(file);
            int xh = 0;
            for (const SetRow& row : rows) {
                if (row.id <= 0)
                    continue;
                // Counts only rows with an id, and before the fetch: ids 7, 0, 9 get numbers 1 and
                // 2. A row whose fetch fails keeps its number and is still appended, with its
                // texts but no documents.
                ++xh;
                qvty::QuestionFields f;
                DocFetch rec;
                if (FetchCopyDocs(fetch, row.id, xh, rec, failures)) {
                    f.tmbin = fileBytes(rec.tiFile);
                    f.dabin = fileBytes(rec.daFile);
                }
                f.tmwb = row.tmwb;
                f.dawb = row.dawb;
                f.z = row.z;
                f.j = row.j;
                f.zsd = row.zsd;
                f.km = bankName;
                doc.appendQuestion(f);
            }
            qvty::stampFile(file, qvty::kExet);
            t.commit();
            doc.close();
        }
        CommitPartFile(part, path);
    } catch (...) {
        // Unwinding has already destroyed the document, so its files can go; the target path was
        // not written directly.
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
        throw;
    }
    return failures;
}

QString ExportSetCommand(OpenBank& bank, const QList<SetRow>& rows, const DocFetcher& fetch)
{
    const QString path = chooseFile({FileRequest::Save, QStringLiteral("保存文件"), kSetFilter, QString()});
    if (path.isEmpty())
        return {};
    if (QFileInfo::exists(path) &&
        ui::MsgBox(kSetReplace, ui::Buttons::OkCancel, ui::Icon::None, kSetReplaceTitle) != ui::Answer::Ok)
        return {};
    const QString templateFile = os::findNoCase(AppDir, qvty::kTemplateFile);
    if (templateFile.isEmpty()) {
        ui::critical(kMakeResMissing + AppDir + qvty::kTemplateFile);
        return {};
    }
    QStringList failures;
    // Set only after the writer returns, so an exception leaves it false and the caller gets an
    // empty path.
    bool written = false;
    ui::ErrorScope::run(kSetExportProc, [&] {
        failures = WriteSetDocument(path, templateFile, rows, bank.BankName, fetch ? fetch : QuietFetcher(bank));
        written = true;
    });
    if (!written)
        return {};
    if (!failures.isEmpty())
        ui::MsgBox(kSetNotFetched + QStringLiteral("\n\n") + failures.join(QLatin1Char('\n')));
    return path;
}

} // namespace quor::exchange
