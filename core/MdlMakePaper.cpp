#include "core/MdlMakePaper.h"

#include "core/FormJDT.h"
#include "core/ProgramState.h"
#include "platform/os/Error.h"
#include "platform/os/Paths.h"
#include "platform/os/PrivateTemp.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QFile>
#include <QStringList>

#include <memory>

namespace quor {

int ItemCount = 0;
bool UserDocUnsaved = false;
DocFetch PaperFetch;

namespace {

using office::DocRange;
using office::Place;
using office::WordDoc;
using ui::ErrorScope;

const QString kProcedure = QStringLiteral("Public Sub MakePaper(items() As PaperItem)/MdlMakePaper");
const int kRed = 255;
const int kBlack = 0;
const QString kAnswerLead = QStringLiteral("答案：");
// Questions gathered in a piece before it goes into its document.
const int kPieceQuestions = 8;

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

// The fetch's word on a damaged answer of a sound question, where the fetch record carries one.
template <class Fetch>
QString answerFault(const Fetch& f)
{
    if constexpr (requires { f.daFault; })
        return f.daFault;
    else
        return {};
}

void needFile(const QString& file, const QString& what)
{
    if (file.isEmpty())
        throw Error(QStringLiteral("没有") + what);
}

// Paragraphs bound for the end of a document, gathered in a small hidden document and put in with
// one insertion: the office's calls on a document grow with its length, and a paper grown question by
// question would pay that over its whole length for every question. Each question goes into the
// piece in a few calls (its number and colour with the file, headings and answer texts formatted as
// they go in); only the first paragraph of a piece is written through its paragraph number.
class Piece {
public:
    explicit Piece(WordDoc& target) : m_target(target) {}
    ~Piece() { m_doc.close(); }
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    // The questions whose paragraphs the piece holds, named when it cannot go in.
    QStringList& contents() { return m_contents; }

    void addEmpty()
    {
        begin();
        if (m_empty) {
            m_empty = false;
            return;
        }
        m_doc.addParagraph();
    }

    // A new last paragraph holding text (paragraph marks in it make more), in bold or not and in color.
    void addText(const QString& text, bool bold, int color)
    {
        begin();
        if (!m_empty) {
            m_doc.appendParagraph(text, bold, color);
            return;
        }
        m_empty = false;
        m_doc.setParagraphText(1, text);
        const DocRange all = m_doc.contentRange();
        m_doc.setBold(all, bold);
        m_doc.setColor(all, color);
    }

    // The file's paragraphs after the last one, the first of them coloured (unless color < 0) with
    // lead in front.
    void addFile(const QString& path, const QString& lead, int color)
    {
        begin();
        if (!m_empty) {
            m_doc.appendFile(path, lead, color);
            return;
        }
        m_empty = false;
        m_doc.insertFile(path);
        // Coloured first: the number then takes the colour.
        if (color >= 0)
            m_doc.setColor(1, color);
        m_doc.insertBefore(DocRange{0, 0}, lead);
    }

    // Puts the paragraphs after the target's last paragraph and starts an empty piece.
    void flush()
    {
        if (m_empty)
            return;
        const QString file = os::tempFilePath(QStringLiteral("doc"));
        m_doc.saveAsWord97(file);
        m_target.appendFile(file);
        QFile::remove(file);
        clear();
    }

    // Drops what the piece holds; never fails (a piece that cannot be emptied is made anew).
    void clear()
    {
        try {
            if (!m_doc.isNull())
                m_doc.setText(QString());
        } catch (const std::exception&) {
            m_doc.close();
            m_doc = WordDoc();
        }
        m_empty = true;
        m_contents.clear();
    }

private:
    void begin()
    {
        if (m_doc.isNull())
            m_doc = WordDoc::createHidden();
    }

    WordDoc& m_target;
    WordDoc m_doc;
    bool m_empty = true;
    QStringList m_contents;
};

} // namespace

WordDoc MakePaper(Paper& items)
{
    const PaperItem e0 = items.empty() ? PaperItem{} : items[0];
    const PaperItem fmt = formatOf(e0);
    const bool atEnd = fmt.answerPlace == 2;

    WordDoc paper;
    WordDoc answers;
    Piece paperEnd(paper);
    Piece answerEnd(answers);
    std::unique_ptr<FormJDT> jdt;
    // What failed, in the order met, each once: the user is told at the end.
    QStringList failures;
    auto failed = [&](const QString& what) {
        if (!failures.contains(what))
            failures << what;
    };

    const bool finished = ErrorScope::run(kProcedure, [&](ErrorScope& s) {
        QString context;
        // A step the user skips marks what it was writing as incomplete.
        auto step = [&](auto&& f) {
            const bool ok = s.step(f);
            if (!ok)
                failed(context);
            return ok;
        };
        // A piece that cannot go in takes its questions with it.
        auto flush = [&](Piece& piece) {
            if (!s.step([&] { piece.flush(); })) {
                for (const QString& what : piece.contents())
                    failed(what);
                piece.clear();
            }
        };

        context = QStringLiteral("试卷标题");
        if (!step([&] { paper = WordDoc::createHidden(); }))
            return;
        // The paper's windows carry its name from the start.
        step([&] { paper.setTitle(e0.name); });
        if (!fmt.templateName.isEmpty()) {
            context = QStringLiteral("模板文件 ") + fmt.templateName;
            step([&] {
                const QString path = os::resolveNoCase(SysDir, QStringLiteral("template/") + fmt.templateName);
                paper.insertFile(path, 1, Place::Replace);
            });
            context = QStringLiteral("试卷标题");
        }
        if (atEnd) {
            context = QStringLiteral("参考答案");
            step([&] { answers = WordDoc::createHidden(); });
            context = QStringLiteral("试卷标题");
        }

        jdt = std::make_unique<FormJDT>();
        jdt->show();
        jdt->refresh();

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
            jdt->setProgress(p, QStringLiteral("生成Word文档  ") + QString::number(p) + QStringLiteral("%"));

            const QString title = headingOf(e, fmt);
            if (title != previous) {
                counter = 0;
                previous = title;
                context = QStringLiteral("大题标题“") + title + QStringLiteral("”");
                // Black: a new paragraph takes on the colour of a red one before it.
                step([&] {
                    paperEnd.addEmpty();
                    paperEnd.addText(title, true, kBlack);
                });
                if (!answers.isNull())
                    step([&] { answerEnd.addText(title, true, kBlack); });
            }

            ++counter;
            const int number = fmt.continuity == 1 ? i : counter;
            const QString label = fmt.smallLeft + QString::number(number) + fmt.smallRight;
            const QVariant id = e.values[colId];
            context = QStringLiteral("第%1题（库编号%2）").arg(i).arg(id.toString());
            paperEnd.contents() << context;
            if (!answers.isNull())
                answerEnd.contents() << context + QStringLiteral("的答案");

            // A question met again (in this paper, or last in the previous run) is fetched again.
            const qint64 key = id.toLongLong();
            if (key == PaperFetch.id)
                PaperFetch.id = 0;
            PaperFetch.msg.clear();
            if (!GetDoc(PaperFetch, key, QStringLiteral("tmp"))) {
                const QString why = PaperFetch.msg.isEmpty() ? QStringLiteral("打开文件出错！") : PaperFetch.msg;
                failed(context + QStringLiteral("：") + why);
                step([&] { paperEnd.addText(label + QStringLiteral("打开文件出错！"), false, kRed); });
                continue;
            }
            if (!step([&] {
                    needFile(PaperFetch.tiFile, QStringLiteral("题目文件"));
                    paperEnd.addFile(PaperFetch.tiFile, label, kRed);
                }))
                continue; // an answer without its question would stand under the wrong number

            context += QStringLiteral("的答案");
            if (const QString fault = answerFault(PaperFetch); !fault.isEmpty())
                failed(context + QStringLiteral("：") + fault);
            // A question without any answer has nothing in the answers, and that is no failure.
            const bool hasAnswer = !PaperFetch.daText.isEmpty() || !PaperFetch.daFile.isEmpty();
            if (!hasAnswer) {
                // nothing to write
            } else if (!atEnd) {
                step([&] {
                    if (!PaperFetch.daText.isEmpty())
                        paperEnd.addText(kAnswerLead + PaperFetch.daText, false, kBlack);
                    else
                        paperEnd.addFile(PaperFetch.daFile, kAnswerLead, -1);
                });
            } else if (!answers.isNull()) {
                step([&] {
                    if (!PaperFetch.daText.isEmpty())
                        answerEnd.addText(label + PaperFetch.daText, false, kRed);
                    else
                        answerEnd.addFile(PaperFetch.daFile, label, kRed);
                });
            } else {
                failed(context);
            }
            if (i % kPieceQuestions == 0) {
                flush(paperEnd);
                flush(answerEnd);
            }
        }
        flush(paperEnd);
        flush(answerEnd);

        if (atEnd) {
            context = QStringLiteral("参考答案");
            if (!answers.isNull()) {
                // Runs of empty paragraphs between headings and answers are thinned out.
                step([&] {
                    answers.replaceAll(QStringLiteral("^p^p"), QStringLiteral("^p"));
                    answers.replaceAll(QStringLiteral("^p^p"), QStringLiteral("^p"));
                });
            }
            step([&] {
                for (int k = 0; k < 5; ++k)
                    paperEnd.addEmpty();
                paperEnd.addText(QStringLiteral("参考答案"), true, kBlack);
                paperEnd.flush();
                paper.addParagraph();
            });
            if (!answers.isNull()) {
                // Document to document: the user's clipboard is never touched.
                step([&] { answers.copyParagraphs(1, answers.paragraphCount(), paper, paper.paragraphCount()); });
            }
        }
        answers.close();
        jdt.reset();

        context = QStringLiteral("显示试卷");
        step([&] { paper.show(); });
        UserDocUnsaved = true;
        if (failures.isEmpty()) {
            ui::MsgBox(QStringLiteral("导出完毕!\n\n试卷尚未保存，请保存试卷。"));
        } else {
            ui::MsgBox(QStringLiteral("试卷已生成，但下列内容未能导出：\n\n") + failures.join(QLatin1Char('\n')) +
                       QStringLiteral("\n\n试卷尚未保存，请保存试卷。"));
        }
    });

    if (!finished) {
        // Cancelled: nothing stays hidden behind the user's back; what was made of the paper is theirs.
        jdt.reset();
        answers.close();
        if (!paper.isNull()) {
            try {
                paperEnd.flush();
            } catch (const std::exception&) {
                // What the piece held is lost with its office.
            }
            try {
                paper.show();
                UserDocUnsaved = true;
            } catch (const std::exception&) {
                // The office is gone with the document.
            }
        }
    }
    return paper;
}

} // namespace quor
