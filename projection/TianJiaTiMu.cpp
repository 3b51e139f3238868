#include "projection/TianJiaTiMu.h"
#include "entry/import/ImportAnalysis.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Error.h"
#include "platform/ui/ProgressWindow.h"

#include <QElapsedTimer>

namespace quor::show {

using office::WordDoc;
using split::SplitItem;

namespace {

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
        for (int i = 1; i <= n; ++i) {
            const SplitItem& r = list.item(i);
            const bool question = hasRange(r, split::TiMuDuanQi, split::TiMuDuanZhi);
            const bool answer = hasRange(r, split::DaAnDuanQi, split::DaAnDuanZhi);
            if (!question || !answer)
                out.notCopied << i;
            if (!question)
                continue;
            qvty::QuestionFields f;
            f.z = r.text(2);
            f.j = r.text(3);
            f.zsd = r.text(9);
            f.dawb = r.text(split::DaAnWenBen);
            const int das = int(r.num(split::TiShu));
            f.das = das == 0 ? 1 : das;
            f.ksdaxh = questionNumber(r);

            // Each hidden document keeps its own empty last paragraph after the copy: joining the copy's last
            // paragraph to it would spread the formatting at the copy's end (a superscript, say) over it.
            t.restart();
            QList<WordDoc::CopyOut> parts{{int(r.num(split::TiMuDuanQi)), int(r.num(split::TiMuDuanZhi)), &ti.doc}};
            if (answer)
                parts.append({int(r.num(split::DaAnDuanQi)), int(r.num(split::DaAnDuanZhi)), &da.doc});
            const QList<WordDoc::Copied> copied = source.copyOutWord97(parts);
            f.tmbin = copied[0].word97;
            f.tmwb = copied[0].text;
            if (answer)
                f.dabin = copied[1].word97;
            if (times)
                times->copyNs += t.nsecsElapsed();
            rows << f;
            if (progress)
                progress->setProgress(i * 100 / n,
                                      QStringLiteral("加入试卷  ") + QString::number(i * 100 / n) + QLatin1Char('%'));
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
