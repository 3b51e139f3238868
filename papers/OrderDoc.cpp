#include "papers/OrderDoc.h"

#include "core/bank/MDLWord.h"
#include "core/bank/WordPiece.h"
#include "platform/office/MadeDocs.h"
#include "platform/os/Error.h"

namespace quor::papers {

using office::WordDoc;

WordDoc& DocSJZX = *new WordDoc;

namespace {

// Questions per piece: each piece joins the document as one file (saved, then inserted), so a
// few large pieces cost less than many small ones; the pieces stay far smaller than the document.
const int kPieceQuestions = 25;

QString describe(const std::exception& e)
{
    const auto* own = dynamic_cast<const Error*>(&e);
    return own ? own->text() : QString::fromUtf8(e.what());
}

} // namespace

QStringList BuildOrderDoc(WordDoc& doc, const std::vector<OrderRow>& rows, DocFetch& rec, const DocFetcher& fetch,
                          const std::function<void(int row)>& step)
{
    QStringList failures;
    QString context;
    auto attempt = [&](auto&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            failures << context + QStringLiteral("：") + describe(e);
            return false;
        }
    };

    context = QStringLiteral("清空文档");
    // A reused document starts empty: blocks of an earlier paper must not be read back.
    if (!attempt([&] { doc.setText(QString()); }))
        return failures;

    Piece piece(doc, kPieceQuestions);
    int markers = 0;
    for (int i = 1; i <= int(rows.size()); ++i) {
        const OrderRow& row = rows[size_t(i - 1)];
        if (step)
            step(i);
        context = QStringLiteral("第%1题（库编号%2）").arg(i).arg(row.id.storedId);
        attempt([&] {
            WordDoc& d = piece.doc();
            // Questions above the first big question (大题号 0) stand above every marker, and keep 0.
            const bool above = markers == 0 && row.bigNo <= 0;
            if (!above && (i == 1 || row.bigNo != rows[size_t(i - 2)].bigNo))
                d.appendParagraph(BigMarker(++markers), true, kBigMarkerColor);
            d.appendParagraph(WordPaiXuInfo(i, row.type, row.id.storedId), false, kInfoLineColor);
        });
        if (row.deleted) {
            attempt([&] { piece.doc().appendParagraph(kDeletedNote, false, -1); });
        } else {
            // The same question twice in a row is fetched again; msg tells this fetch's failure only.
            rec.id = 0;
            rec.msg.clear();
            if (!fetch(rec, row.id.storedId, QStringLiteral("test"))) {
                const QString why = rec.msg.isEmpty() ? QStringLiteral("打开文件出错！") : rec.msg;
                failures << context + QStringLiteral("：") + why;
                attempt([&] { piece.doc().appendParagraph(why, false, -1); });
            } else {
                attempt([&] {
                    if (rec.tiFile.isEmpty())
                        throw Error(QStringLiteral("没有题目文件"));
                    piece.doc().appendFile(rec.tiFile);
                });
                context += QStringLiteral("的答案");
                attempt([&] {
                    if (!rec.daText.isEmpty() || rec.daFile.isEmpty())
                        piece.doc().appendParagraph(kAnswerLead + rec.daText, false, -1);
                    else
                        piece.doc().appendFile(rec.daFile, kAnswerLead, -1);
                });
            }
        }
        piece.itemDone();
        if (piece.full() || i == int(rows.size())) {
            context = QStringLiteral("第%1题之前的题目").arg(i + 1);
            if (!attempt([&] { piece.flush(); }))
                break; // the office failed: what follows would not go in either
        }
    }
    return failures;
}

OrderPass PassOverDoc(WordDoc& doc, const std::vector<OrderRow>& rows)
{
    const QStringList lines = OrderLines(doc.text());
    OrderPass pass = ReadOrderPass(lines, rows);
    if (pass.rewrites.empty())
        return pass;
    // Marker paragraphs are named by their place among the lines holding the common tag: the office
    // finds them by search, without walking the document.
    const QString tag = QStringLiteral("[题目标志：");
    QList<std::pair<int, QString>> texts;
    int k = 0;
    size_t next = 0;
    for (int i = 0; i < lines.size() && next < pass.rewrites.size(); ++i) {
        if (!lines[i].contains(tag))
            continue;
        ++k;
        if (pass.rewrites[next].paragraph == i + 1)
            texts.append({k, pass.rewrites[next++].text});
    }
    doc.replaceTaggedParagraphTexts(tag, texts);
    return pass;
}

WordDoc& OrderDocument()
{
    if (IsWordClosed(DocSJZX)) {
        StartWord();
        DocSJZX = WordDoc::createHidden();
    }
    return DocSJZX;
}

void ShowOrderDocument(WordDoc& doc)
{
    for (const auto& f : std::initializer_list<std::function<void()>>{
             [&] { doc.setTitle(kOrderDocTitle); },
             [&] { doc.show(); },
             [&] { SetWordBars(doc, true); },
             [&] { doc.maximize(); },
             [&] { doc.toFront(); },
             // Left on screen after the monitor closes, it is the teacher's like any document made.
             [&] { office::madeOnScreen(doc, kOrderDocWhat); },
         }) {
        try {
            f();
        } catch (const std::exception&) {
            // Passed over: the document is there to be edited all the same.
        }
    }
}

} // namespace quor::papers
