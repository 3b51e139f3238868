/*
 * Carries a projection document from opening to editing or play through shared state. OpenDB fills
 * DocCn, DocPath, QVSet and the password and read-only flags; ReadDBSet, ReadDBEdit and GetDoc
 * then work on whatever DocCn holds open. OpenForPlay needs its order of calls, since UserListTest
 * looks only at DBSetStr, which ReadDBSet fills. GetDoc leaves its temporary file to the caller,
 * while SaveDoc deletes its own.
 */
#include "projection/wptPKG.h"

#include "projection/FormPWD.h"
#include "projection/ShowState.h"
#include "projection/store/StringBlock.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"
#include "platform/os/PrivateTemp.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

namespace quor::show {

bool ShowPasswordPrompt(PwdPrompt which, const QString& docPath, const QByteArray& hash)
{
    bool ok = false;
    const FormPWD::Check check = [hash](const QString& typed) { return qvty::checkPassword(hash, typed); };
    std::unique_ptr<FormPWD> prompt;
    if (which == PwdPrompt::Open)
        prompt = std::make_unique<FormPWDOpen>(docPath, check, ok, QApplication::activeWindow());
    else
        prompt = std::make_unique<FormPWDEdit>(docPath, check, ok, QApplication::activeWindow());
    prompt->exec();
    return ok;
}

namespace {

bool ask(PwdPrompt which, const QString& path, const QByteArray& hash)
{
    return AskPassword ? AskPassword(which, path, hash) : ShowPasswordPrompt(which, path, hash);
}

} // namespace

bool OpenDB(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The flags describe this document only, whatever an earlier one left.
    PwdOpenOK = false;
    PwdEditOK = false;
    if (!DocCn)
        DocCn = std::make_unique<qvty::Document>();
    qvty::SettingsRecord record;
    qvty::Document::Opening opening;
    try {
        // Each callback stores its answer in the flag as well as returning it, so a prompt that is
        // not reached leaves its flag false.
        opening = DocCn->openWithPasswords(
            path, [&](const QByteArray& hash) { return PwdOpenOK = ask(PwdPrompt::Open, path, hash); },
            [&](const QByteArray& hash) { return PwdEditOK = ask(PwdPrompt::Edit, path, hash); }, &record);
    } catch (const Error& e) {
        ui::tellError(e);
        return false;
    }
    if (opening == qvty::Document::Opening::OpenRefused) {
        ui::MsgBox(kOpenPwdRefused);
        return false;
    }
    // With no password set there is nothing to confirm, so the flag counts as passed.
    if (!record.hasOpenPassword())
        PwdOpenOK = true;
    if (!record.hasEditPassword())
        PwdEditOK = true;
    // OpenRefused has already returned, so this covers the refused edit password and the
    // write-protected file.
    DocReadOnly = opening != qvty::Document::Opening::Opened;
    if (opening == qvty::Document::Opening::OpenedReadOnly)
        ui::MsgBox(kEditPwdRefused);
    else if (opening == qvty::Document::Opening::OpenedWriteProtected)
        ui::MsgBox(qvty::kReadOnlyText);
    // Assigned after every early return, so a failed opening keeps the earlier path and record,
    // although the two password flags have been reset by then.
    DocPath = path;
    QVSet = record;
    return true;
}

void ReadQVSet()
{
    if (DocCn && DocCn->isOpen())
        QVSet = DocCn->readSettings();
}

void ReadDBSet()
{
    QStringList strings;
    if (DocCn && DocCn->isOpen())
        strings = qvty::decodeStringBlock(DocCn->settingsImage());
    // The decoder yields 15 strings; filling up to 20 makes indexes 0 to 19 valid even with no
    // document open.
    while (strings.size() < qvty::kStringCount)
        strings.append(QString());
    DBSetStr = strings;
}

bool UserListTest()
{
    PlayAllowed = qvty::playAllowed(DBSetStr);
    return PlayAllowed;
}

bool OpenForPlay(const QString& path)
{
    // Cleared first so that a failed opening cannot leave an earlier document's permission
    // standing.
    PlayAllowed = false;
    if (!OpenDB(path))
        return false;
    ReadDBSet();
    if (!UserListTest()) {
        ui::MsgBox(kUserListRefused);
        return false;
    }
    return true;
}

void ReadDBEdit(ui::FlexGrid& grid)
{
    const QList<qvty::ListRow> rows = DocCn && DocCn->isOpen() ? DocCn->list() : QList<qvty::ListRow>();
    TiMuCount = int(rows.size());
    grid.setRows(1);
    // Row 0 is kept apart from the questions, so three of them need four rows and question i lands
    // in row i + 1.
    grid.setRows(TiMuCount + 1);
    for (int i = 0; i < TiMuCount; ++i) {
        const qvty::ListRow& r = rows.at(i);
        const int row = i + 1;
        grid.setTextMatrix(row, 0, QString::number(r.xh));
        grid.setTextMatrix(row, 1, r.z);
        grid.setTextMatrix(row, 2, r.j);
        grid.setTextMatrix(row, 3, r.zsd);
        grid.setTextMatrix(row, 4, r.tmwb);
        grid.setTextMatrix(row, 5, QString::number(r.id));
    }
}

bool GetDoc(qint64 id, qvty::Blob which, QString& path)
{
    if (!DocCn || !DocCn->isOpen())
        throw Error(QStringLiteral("没有打开的文档"));
    // The path is handed back before the blob is looked at, so it is set even when the result is
    // false.
    path = os::tempFilePath(QStringLiteral("doc"));
    return DocCn->blobToFile(id, which, path);
}

QByteArray SaveDoc(office::WordDoc& doc, QString& text)
{
    const QString file = os::tempFilePath(QStringLiteral("doc"));
    // Removes the temporary file on every way out, including the throws below. The QFile is
    // declared later and therefore destroyed, and closed, before this deletes the file.
    struct Remove {
        QString f;
        ~Remove() { QFile::remove(f); }
    } remove{file};
    doc.storeCopyWord97(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取文件：%1").arg(file));
    const QByteArray bytes = f.readAll();
    // readAll returns an empty array on a read error too, so no bytes counts as failure.
    if (bytes.isEmpty())
        throw Error(QStringLiteral("无法读取文件：%1").arg(file));
    text = doc.text();
    return bytes;
}

} // namespace quor::show
