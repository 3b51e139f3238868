/*
 * Turns an opened package and its header into an ImportRequest, runs ImportPackage and maps the
 * outcome to a return value, a message or an exception. The import calls back through two lambdas,
 * one for the repeated-package question and one for progress.
 */
#include "exchange/UpdateTK.h"

#include "core/windows/FormJDT.h"
#include "platform/ui/MessageBoxes.h"

#include <QElapsedTimer>

#include <memory>

namespace quor::exchange {

namespace {
// Milliseconds between two updates of the progress window.
constexpr qint64 kProgressInterval = 100;
} // namespace

bool UpdateTK(OpenBank& bank, Package& pkg, const UDBinfo& info, bool rename, bool showMessages, QStringList* skipped)
{
    ImportRequest req;
    req.package = &pkg.db();
    req.packagePath = pkg.path();
    req.kmid = info.KMID;
    // Latin-1 maps each byte to one character, so the 50 bytes stay 50 characters.
    req.weiYiBZ = QString::fromLatin1(info.WeiYiBZ);
    req.clash = rename ? PaperClash::Rename : PaperClash::Skip;
    req.confirmReplace = [showMessages] {
        return !showMessages
               || ui::MsgBox(kReplaceQuestion, ui::Buttons::YesNo, ui::Icon::Question, kReplaceTitle) == ui::Answer::Yes;
    };
    std::unique_ptr<FormJDT> jdt;
    QElapsedTimer sinceShown;
    // Holds references to jdt and sinceShown, which live until ImportPackage has returned. The
    // first call above the row limit opens the window; later ones within 100 ms are dropped,
    // except the last (done = total), so 100 % is still shown. 150 of 400 rows shows 37.
    req.progress = [&jdt, &sinceShown](int done, int total) {
        if (total <= kProgressFromRows)
            return;
        if (!jdt) {
            jdt = std::make_unique<FormJDT>();
            jdt->show();
        } else if (sinceShown.elapsed() < kProgressInterval && done < total) {
            // The rows are written on this thread: a repaint per row would cost as much as the rows.
            return;
        }
        jdt->setProgress(done * 100 / total, QStringLiteral("正在导入资源……"));
        sinceShown.start();
    };
    const ImportOutcome out = ImportPackage(bank, req);
    // Closes the progress window before a message box can open.
    jdt.reset();

    switch (out.status) {
    case ImportStatus::Done:
        if (skipped)
            *skipped = out.skippedSources;
        return true;
    case ImportStatus::Declined:
        return false;
    case ImportStatus::OtherSubject:
        if (showMessages)
            ui::MsgBox(out.message);
        return false;
    case ImportStatus::MissingContainer:
        ui::MsgBox(out.message);
        return false;
    case ImportStatus::Failed:
        // Leaves the switch for the throw below.
        break;
    }
    throw Error(out.message);
}

} // namespace quor::exchange
