#include "projection/TianJiaTiMu.h"
#include "entry/import/ImportAnalysis.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"
#include "platform/ui/ProgressWindow.h"

#include <QElapsedTimer>

#include <algorithm>

namespace quor::show {

using office::WordDoc;
using split::SplitItem;

namespace {

constexpr int kQuestionsPerCall = 10;

bool hasRange(const SplitItem& r, int from, int to) { return r.num(from) > 0 && r.num(to) > 0; }

// Closes the hidden documents whatever happens. Filled once per question, they keep no undo steps and
// their views wait to the end: both made each copy slower than the one before.
struct HiddenDoc {
    WordDoc doc = WordDoc::createHidden();
    const WordDoc::FrozenViews frozen{doc};
    HiddenDoc() { doc.stopUndo(); }
    ~HiddenDoc()
    {
        try {
            doc.close();
        } catch (...) {
        }
    }
};

// The question number as the analysis read it: a whole number stays a number.
QVariant questionNumber(const SplitItem& r)
{
    const QString t = r.text(split::TiHao);
    if (t.isEmpty())
        return {};
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? QVariant(n) : QVariant(t);
}

} // namespace

TianJiaResult TianJiaTiMu(const split::TiMuFX& list, const WordDoc& source, qvty::Document& doc,
                          ui::ProgressWindow* progress, TianJiaTimes* times)
{
    TianJiaResult out;
    // Nothing analysed: nothing to add, and no document to compare.
    const int n = list.TiMuFXCount();
    if (n == 0)
        return out;
    // Paragraph numbers name what the analysis read, or nothing is copied.
    if (const QString refused = list.sourceCheck(entry::sourceNow(source)); !refused.isEmpty()) {
        out.refused = refused;
        return out;
    }
    if (doc.isReadOnly())
        throw Error(qvty::kReadOnlyText);

    QElapsedTimer t;
    HiddenDoc ti, da;
    QList<qvty::QuestionFields> rows;
    rows.reserve(n);
    {
        // The import document on screen would scroll to every piece copied out of it.
        const WordDoc::FrozenViews frozen(source);
        QList<int> ends;
        for (int i = 1; i <= n; ++i) {
            const SplitItem& r = list.item(i);
            for (const auto& [a, b] : {std::pair{split::TiMuDuanQi, split::TiMuDuanZhi},
                                      std::pair{split::DaAnDuanQi, split::DaAnDuanZhi}})
                if (hasRange(r, a, b))
                    ends << int(r.num(a)) << int(r.num(b));
        }
        t.start();
        source.fetchParagraphs(ends);
        // Questions go to the office in batches: each call costs time of its own, and the progress moves
        // once per batch.
        for (int first = 1; first <= n; first += kQuestionsPerCall) {
            const int last = std::min(n, first + kQuestionsPerCall - 1);
            QList<WordDoc::CopyOut> parts;
            QList<bool> answered; // per row of the batch
            const qsizetype batchStart = rows.size();
            for (int i = first; i <= last; ++i) {
                const SplitItem& r = list.item(i);
                const bool question = hasRange(r, split::TiMuDuanQi, split::TiMuDuanZhi);
                const bool answer = hasRange(r, split::DaAnDuanQi, split::DaAnDuanZhi);
                // Only a record left out is reported: one without an answer is stored with an empty one.
                if (!question) {
                    out.notCopied << i;
                    continue;
                }
                qvty::QuestionFields f;
                f.z = r.text(2);
                f.j = r.text(3);
                f.zsd = r.text(9);
                f.dawb = r.text(split::DaAnWenBen);
                const int das = int(r.num(split::TiShu));
                f.das = das == 0 ? 1 : das;
                f.ksdaxh = questionNumber(r);
                rows << f;
                answered << answer;
                // Each hidden document keeps its own empty last paragraph after the copy: joining the copy's
                // last paragraph to it would spread the formatting at the copy's end (a superscript, say)
                // over it. Only the question's text is kept.
                parts.append({int(r.num(split::TiMuDuanQi)), int(r.num(split::TiMuDuanZhi)), &ti.doc});
                if (answer)
                    parts.append({int(r.num(split::DaAnDuanQi)), int(r.num(split::DaAnDuanZhi)), &da.doc, false});
            }
            t.restart();
            const QList<WordDoc::Copied> copied = parts.isEmpty() ? QList<WordDoc::Copied>() : source.copyOutWord97(parts);
            if (times)
                times->copyNs += t.nsecsElapsed();
            qsizetype k = 0;
            for (qsizetype row = 0; row < answered.size(); ++row) {
                qvty::QuestionFields& f = rows[batchStart + row];
                f.tmbin = copied[k].word97;
                f.tmwb = copied[k++].text;
                if (answered[row])
                    f.dabin = copied[k++].word97;
            }
            if (progress)
                progress->setProgress(last * 100 / n,
                                      QStringLiteral("加入试卷  ") + QString::number(last * 100 / n) + QLatin1Char('%'));
        }
    }
    t.restart();
    const QList<qint64> ids = doc.appendQuestions(rows);
    if (times)
        times->storeNs += t.nsecsElapsed();
    out.added = int(ids.size());
    out.lastId = ids.isEmpty() ? 0 : ids.constLast();
    return out;
}

} // namespace quor::show
