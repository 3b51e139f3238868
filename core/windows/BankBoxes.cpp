#include "core/windows/BankBoxes.h"

#include "core/bank/BankReplace.h"
#include "core/bank/BankState.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>

namespace quor {

using ui::ErrorScope;

namespace {

StepRunner stepsOf(ErrorScope& s)
{
    return [&s](const std::function<void()>& step) { return s.step(step); };
}

BankOpenResult openDB()
{
    BankOpenResult r;
    ErrorScope::run(kOpenDBProc, [&](ErrorScope& s) { r = OpenDB(stepsOf(s)); });
    return r;
}

bool shown(const BankOpenResult& r)
{
    if (!r.message.isEmpty())
        ui::MsgBox(r.message);
    return r.opened;
}

} // namespace

bool OpenDBInBoxes()
{
    return shown(openDB());
}

bool OpenBankInBoxes()
{
    if (!BankOpen)
        return false;
    // A replacement of the bank's files that was cut off is finished or undone first; a bank it
    // could not bring to one whole state is not opened.
    bool recovered = false;
    ErrorScope::run(kTestTkProc, [&] {
        if (!DBPath.isEmpty() && QFileInfo(DBPath).absoluteDir().exists())
            RecoverBankFolder(QFileInfo(DBPath).absolutePath());
        recovered = true;
    });
    if (!recovered)
        return false;
    BankOpenResult r = openDB();
    if (r.opened) {
        r.opened = false;
        ErrorScope::run(kTestTkProc, [&] {
            r.message = LoadStoreHeads();
            r.opened = r.message.isEmpty();
        });
    }
    return shown(r);
}

bool GetDocInBox(DocFetch& rec, qint64 id, const QString& folder)
{
    if (id <= 0 || id == rec.id)
        return false;
    bool fetched = false;
    ErrorScope::run(kGetDocProc, [&](ErrorScope& s) { fetched = GetDoc(rec, id, folder, stepsOf(s)); });
    return fetched;
}

void DuQuShiJuanInBox(const QString& name)
{
    QStringList deleted;
    ErrorScope::run(kDuQuShiJuanProc, [&](ErrorScope& s) { deleted = DuQuShiJuan(name, stepsOf(s)); });
    for (const QString& note : deleted)
        ui::MsgBox(note);
}

bool SaveSetStepInBox(const std::function<void()>& save)
{
    return ErrorScope::run(kSaveSetProc, [&] { save(); });
}

bool SaveSetInBox()
{
    return SaveSetStepInBox(SaveSet);
}

void DftSetInitInBox()
{
    DftSetInit(SaveSetStepInBox);
}

void LoadSetFileInBoxes()
{
    const QString message = LoadSetFile(SaveSetStepInBox);
    if (!message.isEmpty())
        ui::MsgBox(message);
}

void MakeDocInPicInBox(const office::WordDoc& doc, office::DocPane*& hwnd, QWidget* pic)
{
    hwnd = nullptr;
    ErrorScope::run(kMakeDocInPicProc, [&](ErrorScope& s) { MakeDocInPic(doc, hwnd, pic, stepsOf(s)); });
}

void GetOrderByInBox()
{
    ErrorScope::run(kGetOrderByProc, [] { GetOrderBy(); });
}

} // namespace quor
