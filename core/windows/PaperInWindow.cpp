#include "core/windows/PaperInWindow.h"

#include "core/windows/BankBoxes.h"
#include "core/windows/FormJDT.h"
#include "platform/office/MadeDocs.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <memory>

namespace quor {

using ui::ErrorScope;

office::WordDoc MakePaperInWindow(OpenBank& bank, Paper& items)
{
    std::unique_ptr<FormJDT> jdt;
    PaperProgress progress;
    progress.start = [&] {
        jdt = std::make_unique<FormJDT>();
        jdt->show();
        jdt->refresh();
    };
    progress.step = [&](int percent, const QString& caption) { jdt->setProgress(percent, caption); };
    progress.finish = [&] { jdt.reset(); };

    PaperResult r;
    const auto fetch = [&bank](DocFetch& rec, qint64 id, const QString& folder) {
        return GetDocInBox(bank, rec, id, folder);
    };
    const bool finished = ErrorScope::run(kMakePaperProc, [&](ErrorScope& s) {
        MakePaper(
            items, r, [&s](const std::function<void()>& f) { return s.step(f); }, fetch, progress);
    });
    jdt.reset();

    if (!finished) {
        // Cancelled: nothing stays hidden behind the user's back; what was made of the paper is theirs.
        if (!r.doc.isNull()) {
            try {
                r.doc.show();
                UserDocUnsaved = true;
            } catch (const std::exception&) {
                // The office is gone with the document.
            }
        }
        office::madeOnScreen(r.doc, kPaperWhat);
        return r.doc;
    }
    if (r.doc.isNull())
        return r.doc; // not even the document could be made: its box said so
    office::madeOnScreen(r.doc, kPaperWhat);
    if (r.failures.isEmpty()) {
        ui::MsgBox(QStringLiteral("导出完毕!\n\n试卷尚未保存，请保存试卷。"));
    } else {
        ui::MsgBox(QStringLiteral("试卷已生成，但下列内容未能导出：\n\n") + r.failures.join(QLatin1Char('\n')) +
                   QStringLiteral("\n\n试卷尚未保存，请保存试卷。"));
    }
    // The progress window and the box gave the front back to the window the command came from (a maximised
    // 试卷中心 covers the whole screen): the paper comes above it.
    try {
        r.doc.toFront();
    } catch (const std::exception&) {
        // The office is gone with the document.
    }
    return r.doc;
}

} // namespace quor
