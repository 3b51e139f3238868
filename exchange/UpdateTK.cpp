#include "exchange/UpdateTK.h"

#include "core/windows/FormJDT.h"
#include "platform/ui/MessageBoxes.h"

#include <memory>

namespace quor::exchange {

bool UpdateTK(Package& pkg, const UDBinfo& info, bool rename, bool showMessages)
{
    ImportRequest req;
    req.package = &pkg.db();
    req.packagePath = pkg.path();
    req.kmid = info.KMID;
    req.weiYiBZ = QString::fromLatin1(info.WeiYiBZ);
    req.clash = rename ? PaperClash::Rename : PaperClash::Skip;
    req.confirmReplace = [showMessages] {
        return !showMessages
               || ui::MsgBox(kReplaceQuestion, ui::Buttons::YesNo, ui::Icon::Question, kReplaceTitle) == ui::Answer::Yes;
    };
    std::unique_ptr<FormJDT> jdt;
    int shown = -1;
    req.progress = [&jdt, &shown](int done, int total) {
        if (total <= kProgressFromRows)
            return;
        if (!jdt) {
            jdt = std::make_unique<FormJDT>();
            jdt->show();
        }
        // One repaint per percent: the rows are written on this thread.
        const int percent = done * 100 / total;
        if (percent != shown) {
            shown = percent;
            jdt->setProgress(percent, QStringLiteral("正在导入资源……"));
        }
    };
    const ImportOutcome out = ImportPackage(req);
    jdt.reset();

    switch (out.status) {
    case ImportStatus::Done:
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
        break;
    }
    if (!out.bankUnchanged)
        throw ImportLeftUnfinished(kImportUnfinished + QLatin1Char('\n') + out.message);
    throw Error(out.message);
}

} // namespace quor::exchange
