#include "core/bank/MdlMakePaper.h"

#include "core/bank/ProgramState.h"
#include "platform/os/Error.h"
#include "platform/os/Paths.h"
#include "platform/os/PrivateTemp.h"

#include <QFile>

#include <functional>

namespace quor {

int ItemCount = 0;
bool UserDocUnsaved = false;
DocFetch PaperFetch;

namespace {

using office::Place;
using office::WordDoc;
const int kRed = 255;
const int kBlack = 0;
const QString kAnswerLead = QStringLiteral("答案：");

// Element 0's format fields as the paper is generated in. A header whose format was never set (no
// format code) takes the default code; answers placed neither after each question nor after the
// paper go after the paper, so that no answer is silently dropped.
PaperItem formatOf(const PaperItem& e0)
{
    PaperItem f = e0;
    const bool unset = e0.bigStyle == 0 && e0.continuity == 0 && e0.answerPlace == 0 && e0.bigSep.isEmpty() &&
                       e0.smallLeft.isEmpty() && e0.smallRight.isEmpty();
    if (unset) {
        SJGSFromCode(DefaultPaperFormat, f);
        f.templateName = e0.templateName;
    }
    if (f.answerPlace != 1 && f.answerPlace != 2)
        f.answerPlace = 2;
    return f;
}

QString headingOf(const PaperItem& e, const PaperItem& fmt)
{
    if (fmt.bigStyle == 3)
        return e.name + e.note;
    return e.seqText + fmt.bigSep + e.name + e.note;
}

void needFile(const QString& file, const QString& what)
{
    if (file.isEmpty())
        throw Error(QStringLiteral("没有") + what);
}

// Runs a fetch's steps, a failure kept in rec.msg.
StepRunner quietSteps(DocFetch& rec)
{
    return [&rec](const std::function<void()>& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            const auto* own = dynamic_cast<const Error*>(&e);
            rec.msg = own ? own->text() : QString::fromUtf8(e.what());
            return false;
        }
    };
}

} // namespace

bool FetchDocQuietly(OpenBank& bank, DocFetch& rec, qint64 id, const QString& folder)
{
    return GetDoc(bank, rec, id, folder, quietSteps(rec));
}

bool FetchBytesQuietly(OpenBank& bank, DocFetch& rec, qint64 id, const QString&)
{
    return GetDocBytes(bank, rec, id, quietSteps(rec));
}

DocFetcher QuietFetcher(OpenBank& bank)
{
    return std::bind_front(FetchDocQuietly, std::ref(bank));
}

DocFetcher QuietBytesFetcher(OpenBank& bank)
{
    return std::bind_front(FetchBytesQuietly, std::ref(bank));
}

bool FetchCopyDocs(const DocFetcher& fetch, qint64 id, int xh, DocFetch& rec, QStringList& failures)
{
    rec = DocFetch();
    if (fetch(rec, id, QStringLiteral("tmp"))) {
        if (!rec.daFault.isEmpty())
            failures << QStringLiteral("第%1题（库编号%2）的答案：%3").arg(xh).arg(id).arg(rec.daFault);
        return true;
    }
    const QString why = rec.msg.isEmpty() ? QStringLiteral("打开文件出错！") : rec.msg;
    failures << QStringLiteral("第%1题（库编号%2）：%3").arg(xh).arg(id).arg(why);
    return false;
}

bool HasAnswer(const DocFetch& rec) { return !rec.daText.isEmpty() || !rec.daFile.isEmpty(); }

void AppendAnswer(WordDoc& doc, const DocFetch& rec, const QString& lead, int textBgr, int fileBgr)
{
    if (!rec.daText.isEmpty())
        doc.appendParagraph(lead + rec.daText, false, textBgr);
    else if (!rec.daFile.isEmpty())
        doc.appendFile(rec.daFile, lead, fileBgr);
}

// Every question, heading and answer goes straight to the end of its document, each in one office call
// that walks no paragraphs (appendFile, appendParagraph): the cost of a question does not grow with the
// paper. Answers collected for the end are written into a hidden document of their own, thinned out
// there, and join the paper as one file.
void MakePaper(Paper& items, PaperResult& out, const StepRunner& run, const DocFetcher& fetch,
               const PaperProgress& progress)
{
    const PaperItem e0 = items.empty() ? PaperItem{} : items[0];
    const PaperItem fmt = formatOf(e0);
    const bool atEnd = fmt.answerPlace == 2;

    out = {};
    WordDoc& paper = out.doc;
    WordDoc answers;
    // What failed, in the order met, each once: the caller tells the user at the end.
    QStringList& failures = out.failures;
    auto failed = [&](const QString& what) {
        if (!failures.contains(what))
            failures << what;
    };
    // The answers the answer document holds: lost with it when it cannot join the paper.
    QStringList collected;

    try {
        QString context;
        // A step the user skips marks what it was writing as incomplete.
        auto step = [&](auto&& f) {
            const bool ok = run(f);
            if (!ok)
                failed(context);
            return ok;
        };

        context = QStringLiteral("试卷标题");
        if (!step([&] { paper = WordDoc::createHidden(); }))
            return;
        // The paper's windows carry its name from the start.
        step([&] { paper.setTitle(e0.name); });
        if (!fmt.templateName.isEmpty()) {
            context = QStringLiteral("模板文件 ") + fmt.templateName;
            step([&] { paper.insertFile(TemplatePath(fmt.templateName), 1, Place::Replace); });
            context = QStringLiteral("试卷标题");
        }
        if (atEnd) {
            context = QStringLiteral("参考答案");
            step([&] { answers = WordDoc::createHidden(); });
            context = QStringLiteral("试卷标题");
        }

        if (progress.start)
            progress.start();

        step([&] { paper.setParagraphText(1, e0.name + QStringLiteral("\r\n")); });
        if (fmt.templateName.isEmpty()) {
            step([&] {
                paper.setAlignment(1, office::Align::Center);
                paper.setBold(1, true);
            });
            step([&] {
                paper.addParagraph();
                paper.setParagraphText(2, StudentLine);
            });
        }

        QString previous;
        int counter = 0;
        ItemCount = qMax(0, qMin<int>(e0.bigNo, int(items.size()) - 1));
        for (int i = 1; i <= ItemCount; ++i) {
            const PaperItem& e = items[size_t(i)];
            const int p = i * 100 / ItemCount;
            if (progress.step)
                progress.step(p, QStringLiteral("生成Word文档  ") + QString::number(p) + QStringLiteral("%"));

            // A question above the first big question (大题号 0) stands under no heading.
            const QString title = e.bigNo == 0 ? QString() : headingOf(e, fmt);
            if (e.bigNo == 0) {
                previous = QString();
            } else if (title != previous) {
                counter = 0;
                previous = title;
                context = QStringLiteral("大题标题“") + title + QStringLiteral("”");
                // Black: a new paragraph takes on the colour of a red one before it. The empty paragraph
                // in front goes in with the heading.
                step([&] { paper.appendParagraph(QStringLiteral("\r") + title, true, kBlack); });
                if (!answers.isNull())
                    step([&] { answers.appendParagraph(title, true, kBlack); });
            }

            ++counter;
            const int number = fmt.continuity == 1 ? i : counter;
            const QString label = fmt.smallLeft + QString::number(number) + fmt.smallRight;
            const QVariant id = e.values[colId];
            context = QStringLiteral("第%1题（库编号%2）").arg(i).arg(id.toString());

            // A question met again (in this paper, or last in the previous run) is fetched again.
            const qint64 key = id.toLongLong();
            if (key == PaperFetch.id)
                PaperFetch.id = 0;
            PaperFetch.msg.clear();
            if (!fetch(PaperFetch, key, QStringLiteral("tmp"))) {
                const QString why = PaperFetch.msg.isEmpty() ? QStringLiteral("打开文件出错！") : PaperFetch.msg;
                failed(context + QStringLiteral("：") + why);
                step([&] { paper.appendParagraph(label + QStringLiteral("打开文件出错！"), false, kRed); });
                continue;
            }
            if (!step([&] {
                    needFile(PaperFetch.tiFile, QStringLiteral("题目文件"));
                    paper.appendFile(PaperFetch.tiFile, label, kRed);
                }))
                continue; // an answer without its question would stand under the wrong number

            context += QStringLiteral("的答案");
            // A damaged answer of a sound question: the question is in the paper, the answer is listed.
            if (!PaperFetch.daFault.isEmpty())
                failed(context + QStringLiteral("：") + PaperFetch.daFault);
            if (!HasAnswer(PaperFetch)) {
                // nothing to write
            } else if (!atEnd) {
                step([&] { AppendAnswer(paper, PaperFetch, kAnswerLead, kBlack, -1); });
            } else if (!answers.isNull()) {
                if (step([&] { AppendAnswer(answers, PaperFetch, label, kRed, kRed); }))
                    collected << context;
            } else {
                failed(context);
            }
        }

        if (atEnd) {
            context = QStringLiteral("参考答案");
            if (!answers.isNull()) {
                // Runs of empty paragraphs between headings and answers are thinned out.
                step([&] {
                    answers.replaceAll(QStringLiteral("^p^p"), QStringLiteral("^p"));
                    answers.replaceAll(QStringLiteral("^p^p"), QStringLiteral("^p"));
                });
            }
            step([&] { paper.appendParagraph(QStringLiteral("\r\r\r\r\r参考答案"), true, kBlack); });
            if (!answers.isNull()) {
                // As a file: the user's clipboard is never touched, and the paper is not walked.
                const bool joined = step([&] {
                    const QString file = os::tempFilePath(QStringLiteral("doc"));
                    try {
                        answers.saveAsWord97(file);
                        paper.appendFile(file);
                    } catch (...) {
                        QFile::remove(file);
                        throw;
                    }
                    QFile::remove(file);
                });
                if (!joined) {
                    for (const QString& what : collected)
                        failed(what);
                }
            }
            step([&] { paper.addParagraph(); });
        }
        answers.close();
        if (progress.finish)
            progress.finish();

        context = QStringLiteral("显示试卷");
        step([&] { paper.show(); });
        UserDocUnsaved = true;
    } catch (...) {
        // The hidden answer document goes; what was made of the paper is the caller's to show.
        try {
            answers.close();
        } catch (const std::exception&) {
            // The office is gone with the document.
        }
        throw;
    }
}

} // namespace quor
