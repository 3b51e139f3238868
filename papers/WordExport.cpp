#include "papers/WordExport.h"

#include "core/bank/CellText.h"
#include "core/bank/OpenBank.h"
#include "core/bank/WordPiece.h"
#include "platform/db/Jet.h"
#include "platform/db/Recordset.h"
#include "platform/office/MadeDocs.h"
#include "platform/os/Error.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <optional>

namespace quor::papers {

namespace {

using office::WordDoc;
const int kRed = 255;
// Questions gathered before a piece joins its document: the join's own cost (a save and one insert)
// spread thin, and the piece still small. Answers are short: their pieces join half as often.
const int kQuestionsPerPiece = 50;
const int kAnswersPerPiece = 100;

QString fieldAt(const QStringList& fields, int i)
{
    return i < fields.size() ? fields.at(i) : QString();
}

} // namespace

QString ExportCapQuestion(int n)
{
    return QStringLiteral("当前选出的题目共 %1 道，一次最多导出 %2 道。\n\n将导出前 %2 道题目，是否继续？")
        .arg(n)
        .arg(kExportCap);
}

QString ExportIncompleteMessage(const QStringList& failures)
{
    return QStringLiteral("下列内容未能导出：\n\n") + failures.join(QLatin1Char('\n')) +
           QStringLiteral("\n\n文件尚未保存，请保存文件！");
}

// Everything goes to the end of its document in one office call each (appendFile, appendParagraph),
// so a question costs the same at the start and at the end of a long export.
void BuildWordExport(const std::vector<QStringList>& rows, const ExportChoices& c, WordExportResult& out,
                     const StepRunner& run, const DocFetcher& fetch, const std::function<void(int, int)>& progress)
{
    out = {};
    const bool separate = c.layout == 2;
    QStringList& failures = out.failures;
    auto failed = [&](const QString& what) {
        if (!failures.contains(what))
            failures << what;
    };
    QString context;
    auto step = [&](auto&& f) {
        const bool ok = run(f);
        if (!ok)
            failed(context);
        return ok;
    };
    WordDoc& questions = out.questions;
    WordDoc& answers = out.answers;
    const int n = int(rows.size());

    context = QStringLiteral("题目文档");
    if (!step([&] { questions = WordDoc::createHidden(); }))
        return;
    if (separate) {
        context = QStringLiteral("答案文档");
        step([&] { answers = WordDoc::createHidden(); });
    }

    QString chapter;
    if (c.chapters && n > 0) {
        chapter = fieldAt(rows[0], 2);
        context = QStringLiteral("章信息 ") + chapter;
        step([&] {
            questions.setParagraphText(1, u'[' + chapter + u']');
            questions.setBold(1, true);
            questions.setColor(1, kRed);
        });
    }

    // Each document grows through a small piece document that joins it every few questions: every
    // office call works on a handful of questions, whatever the export's size.
    struct Building {
        Building(WordDoc& target, int perPiece) : piece(target, perPiece) {}
        Piece piece;
        QStringList pending; // what the piece holds, lost with it when it cannot join
    };
    Building q(questions, kQuestionsPerPiece);
    std::optional<Building> a;
    if (!answers.isNull()) {
        a.emplace(answers, kAnswersPerPiece);
        // The answers' pieces are kept as files, so that the same files join the question document
        // under 参考答案 at the end: nothing copies the whole answer document.
        a->piece.keepJoined();
    }
    auto done = [&](Building& b, const QString& what) {
        b.pending << what;
        b.piece.itemDone();
        if (!b.piece.full())
            return;
        const QString was = context;
        context = QStringLiteral("合并文档");
        if (!step([&] { b.piece.flush(); })) {
            for (const QString& p : b.pending)
                failed(p);
        }
        b.pending.clear();
        context = was;
    };

    DocFetch rec;
    for (int i = 1; i <= n; ++i) {
        const QStringList& fields = rows[size_t(i - 1)];
        if (progress)
            progress(i, n);
        if (c.chapters && fieldAt(fields, 2) != chapter) {
            chapter = fieldAt(fields, 2);
            context = QStringLiteral("章信息 ") + chapter;
            step([&] { q.piece.doc().appendParagraph(u'[' + chapter + u']', true, kRed); });
        }
        const QString label = ExportLabel(fields, i);
        const double idValue = db::val(fieldAt(fields, 0));
        const qint64 id = idValue >= 1 ? qint64(idValue) : 0;
        context = QStringLiteral("第%1题（库编号%2）").arg(i).arg(fieldAt(fields, 0));

        // Every question fetched anew, its failure its own: one failed fetch spoils no other question.
        rec.id = 0;
        rec.msg.clear();
        if (id <= 0 || !fetch(rec, id, QStringLiteral("tmp"))) {
            const QString why = rec.msg.isEmpty() ? QStringLiteral("打开文件出错！") : rec.msg;
            failed(context + QStringLiteral("：") + why);
            step([&] { q.piece.doc().appendParagraph(label + kExportFetchFailed, false, -1); });
            done(q, context);
            continue;
        }
        const bool in = step([&] {
            if (rec.tiFile.isEmpty())
                throw Error(QStringLiteral("没有题目文件"));
            q.piece.doc().appendFile(rec.tiFile, label, -1);
        });
        const QString question = context;
        if (in) {
            // An answer without its question would stand under no number.
            context += QStringLiteral("的答案");
            if (!rec.daFault.isEmpty())
                failed(context + QStringLiteral("：") + rec.daFault);
            const bool hasAnswer = !rec.daText.isEmpty() || !rec.daFile.isEmpty();
            if (hasAnswer && !separate) {
                step([&] {
                    if (!rec.daText.isEmpty())
                        q.piece.doc().appendParagraph(kExportAnswerLead + rec.daText, false, -1);
                    else
                        q.piece.doc().appendFile(rec.daFile, kExportAnswerLead, -1);
                });
            } else if (hasAnswer && a) {
                const QString lead = QString::number(i) + u'.';
                step([&] {
                    if (!rec.daText.isEmpty())
                        a->piece.doc().appendParagraph(lead + rec.daText, false, -1);
                    else
                        a->piece.doc().appendFile(rec.daFile, lead, -1);
                });
                done(*a, context);
            } else if (hasAnswer) {
                failed(context);
            }
        }
        done(q, question);
    }
    // The last pieces join, full or not.
    context = QStringLiteral("合并文档");
    for (Building* b : {&q, a ? &*a : nullptr}) {
        if (!b)
            continue;
        if (!step([&] { b->piece.flush(); })) {
            for (const QString& p : b->pending)
                failed(p);
        }
        b->pending.clear();
    }

    // A new document starts with an empty paragraph, which would stand above the first question.
    context = QStringLiteral("合并文档");
    for (WordDoc* d : {&questions, &answers}) {
        if (!d->isNull())
            step([&] {
                if (d->paragraphCount() > 1 && d->paragraphText(1) == QStringLiteral("\r"))
                    d->remove(office::DocRange{0, 1});
            });
    }
    if (separate) {
        context = kExportAnswersTitle;
        step([&] { questions.appendParagraph(kExportAnswersTitle, false, -1); });
        if (a) {
            // The answer document's own pieces, as files: the clipboard is never touched, and the
            // answer document stays the user's own unsaved document.
            for (const QString& file : a->piece.joined())
                step([&] { questions.appendFile(file); });
        }
    }
    context = QStringLiteral("显示文档");
    step([&] { questions.show(); });
    if (!answers.isNull())
        step([&] { answers.show(); });
    UserDocUnsaved = true;
}

std::vector<QStringList> QuestionListRows(OpenBank& bank, int count)
{
    std::vector<QStringList> rows;
    if (!bank.rsList.isOpen() || count <= 0)
        return rows;
    bank.rsList.moveFirst();
    const int fields = qMin(bank.rsList.fieldCount(), TimuColumnCount);
    for (int i = 0; i < count && !bank.rsList.eof(); ++i) {
        QStringList r;
        for (int f = 0; f < TimuColumnCount; ++f)
            r << (f < fields ? CellText(bank.rsList.value(f)) : QString());
        rows.push_back(r);
        bank.rsList.moveNext();
    }
    return rows;
}

namespace {

// The documents on screen are the teacher's to save: an office's end that takes them unsaved names them.
void nameExport(const WordExportResult& r)
{
    office::madeOnScreen(r.questions, kExportWhat);
    office::madeOnScreen(r.answers, kExportAnswersWhat);
}

} // namespace

WordExportResult ExportCommand(OpenBank& bank, const ExportChoices& c, const std::vector<QStringList>& pageRows,
                               const std::function<void(int, int)>& caption, const DocFetcher& fetch)
{
    WordExportResult r;
    std::vector<QStringList> rows;
    if (c.range == 1) {
        rows = pageRows;
    } else {
        int count = 0;
        if (!ui::ErrorScope::run(kExportProc, [&] { count = bank.rsList.isOpen() ? bank.rsList.recordCount() : 0; }))
            return r;
        if (count > kExportCap) {
            if (ui::MsgBox(ExportCapQuestion(count), ui::Buttons::OkCancel) != ui::Answer::Ok)
                return r;
            count = kExportCap;
        }
        if (count > 0 && !ui::ErrorScope::run(kExportProc, [&] { rows = QuestionListRows(bank, count); }))
            return r;
    }
    if (rows.empty()) {
        ui::MsgBox(kExportNothing);
        return r;
    }

    const bool finished = ui::ErrorScope::run(kExportProc, [&](ui::ErrorScope& s) {
        BuildWordExport(
            rows, c, r, [&s](const std::function<void()>& f) { return s.step(f); }, fetch ? fetch : QuietFetcher(bank),
            caption);
    });
    if (!finished) {
        // Cancelled: what was made is the user's, not left hidden.
        for (WordDoc* d : {&r.questions, &r.answers}) {
            if (d->isNull())
                continue;
            try {
                d->show();
                UserDocUnsaved = true;
            } catch (const std::exception&) {
                // The office is gone with the document.
            }
        }
        nameExport(r);
        return r;
    }
    if (r.questions.isNull())
        return r;
    nameExport(r);
    ui::MsgBox(r.failures.isEmpty() ? kExportDone : ExportIncompleteMessage(r.failures));
    // The box gave the front back to the export window, over the main window: the new documents come above
    // both, the questions on top.
    for (WordDoc* d : {&r.answers, &r.questions}) {
        if (d->isNull())
            continue;
        try {
            d->toFront();
        } catch (const std::exception&) {
            // The office is gone with the document.
        }
    }
    return r;
}

} // namespace quor::papers
