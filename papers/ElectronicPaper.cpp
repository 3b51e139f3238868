/*
 * Builds an electronic paper from grid rows: cells become EPaperRow values, each row is inserted
 * with its fetched documents inside one transaction, and the finished part file then takes the
 * place of the target. ElectronicPaperCommand leads the user from the file chooser to the launch
 * of quorpaper, while WriteElectronicPaper does the building and shows no dialog itself. A failed
 * fetch only adds to the returned list, whereas an Error stops the build, removes the part file
 * and is thrown on with the step that failed.
 */
#include "papers/ElectronicPaper.h"

#include "core/bank/OpenBank.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/ProgramState.h"
#include "core/windows/FileChooser.h"
#include "platform/db/Database.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Launch.h"
#include "platform/os/Paths.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/store/Document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>


namespace quor::papers {

namespace {

QString cell(const QStringList& cells, int col)
{
    // Only the upper end is checked, so col must not be negative.
    return col < cells.size() ? cells.at(col) : QString();
}

// A fetched document: its bytes, or the temporary file of a fetcher that wrote one; null when there
// is none.
QVariant docBlob(const QByteArray& bytes, const QString& path)
{
    // Bytes win over the file; path counts only when the fetcher left the bytes empty.
    if (!bytes.isEmpty())
        return bytes;
    // A QVariant made from the type alone is null but still typed as a byte array, like the
    // starting values in WriteElectronicPaper.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QVariant(QMetaType(QMetaType::QByteArray));
    return ReadWholeFile(path);
}

// A failure's own sentence, the file being built named as the one the user chose (its hidden name
// means nothing to the user).
QString engineDetail(const Error& e, const QString& part, const QString& path)
{
    // Every occurrence of the part name is replaced; a message without it passes through
    // unchanged.
    QString text = e.text();
    return text.replace(part, path);
}

} // namespace

EPaperRow EPaperRowFromCells(const QStringList& cells)
{
    EPaperRow r;
    // The comparison comes before the cast, so 0.5 and -3 both give 0, while 12.7 is cut to 12.
    const double id = db::val(cell(cells, 5));
    r.id = id >= 1 ? qint64(id) : 0;
    r.tmwb = cell(cells, 12);
    r.dawb = cell(cells, 13);
    r.z = cell(cells, 7);
    r.j = cell(cells, 8);
    r.zsd = cell(cells, 14);
    return r;
}

std::vector<EPaperRow> EPaperRowsFromGrid(const ui::FlexGrid& grid)
{
    std::vector<EPaperRow> rows;
    // Row 0 is the heading, so a grid holding nothing else gives an empty list.
    for (int r = 1; r < grid.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.cols(); ++c)
            cells << grid.textMatrix(r, c);
        rows.push_back(EPaperRowFromCells(cells));
    }
    return rows;
}

QStringList WriteElectronicPaper(const QString& path, const QString& templateFile, const std::vector<EPaperRow>& rows,
                                 const QString& bankName, const DocFetcher& fetch)
{
    const QString part = PartPathBeside(path);
    // Used by both handlers below. Removing a file that does not exist merely returns false, so it
    // can run after a failure at any step.
    const auto discard = [&] {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
    };
    QStringList failures;
    QString step; // what is being done, for the failure's text
    try {
        step = QStringLiteral("复制模板文件");
        {
            // Made like any new file, so the umask decides who may read the teacher's file; synced
            // once, rows and all, when it is put in place.
            QFile copy(part);
            // NewOnly makes the open fail when a file of this name already exists.
            OpenStoreFile(copy, QIODevice::WriteOnly | QIODevice::NewOnly);
            // The block ends after this write, so the QFile is closed before the database opens
            // the same path.
            WriteAt(copy, 0, ReadWholeFile(templateFile));
        }
        {
            // Declared before the transaction, so an exception destroys the transaction first,
            // while its database still exists, and both are gone before discard removes the file.
            db::Database file;
            step = QStringLiteral("打开文件");
            file.open(part);
            qvty::buildWithoutJournal(file);
            db::Transaction t(file);
            DocFetch rec;
            for (size_t i = 0; i < rows.size(); ++i) {
                const EPaperRow& row = rows[i];
                const int xh = int(i) + 1;
                step = QStringLiteral("写入第%1题").arg(xh);
                // Both start as nulls, so a row with id 0 or a failed fetch is still inserted and
                // the numbering has no gap: if the second of three fetches fails, the file still
                // holds xh 1, 2 and 3.
                QVariant tmbin(QMetaType(QMetaType::QByteArray)), dabin(QMetaType(QMetaType::QByteArray));
                if (row.id > 0) {
                    if (FetchCopyDocs(fetch, row.id, xh, rec, failures)) {
                        tmbin = docBlob(rec.tiBytes, rec.tiFile);
                        dabin = docBlob(rec.daBytes, rec.daFile);
                    }
                }
                qvty::insertBuiltRow(file, {xh, tmbin, dabin, row.tmwb, row.dawb, row.z, row.j, row.zsd, bankName});
            }
            step = QStringLiteral("写入试卷标记");
            qvty::stampFile(file, kQvsjMarker);
            step = QStringLiteral("写入文件");
            t.commit();
            // The database must let go of the part file before it is moved over the target.
            file.close();
        }
        step = QStringLiteral("保存文件");
        CommitPartFile(part, path);
    } catch (const Error& e) {
        discard();
        // This form of arg fills all three places in one pass, so a "%1" inside the path or the
        // detail is not taken for a place.
        throw Error(QStringLiteral("电子试卷保存失败：%1\n\n%2时出错：%3").arg(path, step, engineDetail(e, part, path)));
    } catch (...) {
        // Exceptions of other types get the same cleanup but travel on unchanged.
        discard();
        throw;
    }
    return failures;
}

QString FindQuorpaper(const QString& programDir)
{
    const QString beside = QDir(programDir).filePath(QStringLiteral("quorpaper/quorpaper"));
    const QFileInfo fi(beside);
    // A file that is there but not executable falls through to the search on PATH.
    if (fi.isFile() && fi.isExecutable())
        return fi.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("quorpaper"));
}

QString ElectronicPaperCommand(OpenBank& bank, const std::vector<EPaperRow>& rows, const ElectronicPaperEnv& env)
{
    QString path = chooseFile({FileRequest::Save, QStringLiteral("保存文件"), kQvsjFilter, QString()});
    if (path.isEmpty())
        return {};
    // "a.qvsj" stays as it is, "a" becomes "a.QVSJ" and "a.db" becomes "a.db.QVSJ".
    if (!path.endsWith(kQvsjExt, Qt::CaseInsensitive))
        path += kQvsjExt;
    // Asked only after the extension is added, because that can turn the chosen name into the name
    // of another, existing file.
    if (QFileInfo::exists(path) &&
        ui::MsgBox(kQvsjReplace, ui::Buttons::OkCancel, ui::Icon::None, kQvsjReplaceTitle) != ui::Answer::Ok)
        return {};
    const QString templateFile = os::findNoCase(AppDir, kQvsjTemplate);
    if (templateFile.isEmpty()) {
        ui::critical(kMakeResMissing + AppDir + kQvsjTemplate);
        return {};
    }

    QStringList failures;
    // An empty failures list means either full success or a build that threw, so this flag tells
    // the two apart.
    bool written = false;
    ui::ErrorScope::run(kElectronicPaperProc, [&] {
        failures = WriteElectronicPaper(path, templateFile, rows, bank.BankName,
                                        env.fetch ? env.fetch : QuietBytesFetcher(bank));
        written = true;
    });
    if (!written)
        return {};
    if (!failures.isEmpty())
        ui::MsgBox(kQvsjNotFetched + QStringLiteral("\n\n") + failures.join(QLatin1Char('\n')));

    // Declining still returns the path, since the paper is already written.
    if (ui::MsgBox(kQvsjOpenNow, ui::Buttons::OkCancel, ui::Icon::None, kQvsjOpenNowTitle) != ui::Answer::Ok)
        return path;
    const QString program =
        FindQuorpaper(env.programDir.isEmpty() ? QCoreApplication::applicationDirPath() : env.programDir);
    // An empty program name ends the test early, so no starter is called with it.
    const bool started = !program.isEmpty() && (env.start ? env.start(program, {path})
                                                          : os::startProgram(program, {path}));
    if (!started)
        ui::MsgBox(kQuorpaperMissing);
    return path;
}

} // namespace quor::papers
