#include "entry/ShiJuanFromImport.h"
#include "entry/split/FenXiDOC.h"
#include "core/bank/WordPiece.h"
#include "platform/os/PrivateTemp.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

namespace quor::entry {

using office::DocRange;
using office::WordDoc;
using split::SplitItem;

namespace {

const QString kForm = QStringLiteral("FormDRSJ");
// Items gathered in a small document before they go into their target: a lookup by paragraph number
// reads the whole document it works on, and the targets grow with every item.
const int kPieceItems = 8;

// Copies paragraphs from..to of source to the end of the piece, cuts `lead` leading characters (then at
// most two separators) from the first of them, puts "i." in front.
void addCopy(Piece& piece, const WordDoc& source, int from, int to, int lead, int i)
{
    WordDoc& doc = piece.doc();
    // The paste goes over an empty last paragraph; one empty paragraph follows each item.
    if (piece.items() > 0)
        doc.addParagraph();
    const int k = doc.paragraphCount();
    piece.itemDone();
    source.copyParagraphs(from, to, doc, k);
    const DocRange first = doc.paragraphRange(k);
    QString text = doc.paragraphText(k);
    text.chop(text.endsWith(QStringLiteral("\r\x07")) ? 2 : 1);
    const int cut = split::leadCut(text, lead);
    if (cut > 0)
        doc.remove(DocRange{first.start, first.start + cut});
    doc.insertBefore(DocRange{first.start, first.start}, QString::number(i) + QLatin1Char('.'));
}

int leadOf(const SplitItem& r, int slot)
{
    if (r.isEmpty(slot))
        return 0;
    const int n = int(r.num(slot));
    return n == split::NoNumber ? 0 : n;
}

bool hasRange(const SplitItem& r, int from, int to) { return r.num(from) > 0 && r.num(to) > 0; }

} // namespace

QString notCopiedText(const QList<int>& items)
{
    if (items.isEmpty())
        return {};
    QStringList numbers;
    for (int i : items)
        numbers << QString::number(i);
    return QStringLiteral("下列题目的题目或答案未能复制：\r\n") + numbers.join(QStringLiteral("、"));
}

ShiJuanDocs buildShiJuan(const WordDoc& source, const split::TiMuFX& list, ui::ProgressWindow* progress)
{
    ShiJuanDocs out;
    ui::ErrorScope::run(QStringLiteral("Private Sub makeShiJuan_Click/") + kForm, [&](ui::ErrorScope& s) {
        s.step([&] {
            out.paper = WordDoc::createHidden();
            out.paper.setText(QStringLiteral("试卷名\r班级____________学号____________姓名____________成绩____________\r\r\r"));
            out.paper.setAlignment(1, office::Align::Center);
            out.paper.setBold(1, true);
            out.paper.setFontSize(1, 16);
            out.paper.setAlignment(2, office::Align::Center);
            out.paper.setBold(2, false);
            out.paper.setFontSize(2, 10.5);
        });
        s.step([&] {
            out.answers = WordDoc::createHidden();
            out.answers.setText(QStringLiteral("参考答案\r"));
            out.answers.setAlignment(1, office::Align::Center);
            out.answers.setBold(1, true);
            out.answers.setFontSize(1, 16);
        });
        if (out.paper.isNull() || out.answers.isNull())
            return;
        Piece paper(out.paper, Piece::Join::ReplaceLast, kPieceItems);
        Piece answers(out.answers, Piece::Join::ReplaceLast, kPieceItems);
        const int n = list.TiMuFXCount();
        for (int i = 1; i <= n; ++i) {
            const SplitItem& r = list.item(i);
            // FenLiTiMu: one item; its Cancel ends this item only.
            ui::ErrorScope::run(QStringLiteral("Private Sub FenLiTiMu(i As Integer)/") + kForm, [&](ui::ErrorScope& f) {
                bool whole = true;
                if (hasRange(r, split::TiMuDuanQi, split::TiMuDuanZhi)) {
                    f.step([&] {
                        if (int(r.num(split::TiHaoChang)) == split::NoNumber)
                            ui::MsgBox(r.text(split::TiMuWenBen) + QStringLiteral("没有找到题号！\n\n"));
                        // An item of several questions keeps its own numbers.
                        const int lead = r.num(split::TiShu) < 2 ? leadOf(r, split::TiHaoChang) : 0;
                        addCopy(paper, source, int(r.num(split::TiMuDuanQi)), int(r.num(split::TiMuDuanZhi)), lead, i);
                    });
                } else {
                    whole = false;
                }
                if (hasRange(r, split::DaAnDuanQi, split::DaAnDuanZhi)) {
                    f.step([&] {
                        if (!r.isEmpty(split::DaAnBiaoChang) && int(r.num(split::DaAnBiaoChang)) == split::NoNumber)
                            ui::MsgBox(r.text(split::TiMuWenBen) + QStringLiteral("没有找到答案号！\n\n"));
                        addCopy(answers, source, int(r.num(split::DaAnDuanQi)), int(r.num(split::DaAnDuanZhi)),
                                    leadOf(r, split::DaAnBiaoChang), i);
                    });
                } else {
                    whole = false;
                }
                if (!whole)
                    out.notCopied << i;
            });
            if (paper.full() || i == n)
                s.step([&] { paper.flush(); });
            if (answers.full() || i == n)
                s.step([&] { answers.flush(); });
            if (progress)
                progress->setProgress(i * 100 / n, QStringLiteral("生成试卷  ") + QString::number(i * 100 / n) +
                                                       QStringLiteral("%"));
        }
        s.step([&] {
            out.answers.replaceAll(QStringLiteral("答案:"), QString());
            out.answers.replaceAll(QStringLiteral("^p^p"), QStringLiteral("^p"));
            out.answers.replaceAll(QStringLiteral("答案："), QString());
            out.answers.replaceAll(QStringLiteral("^p^p"), QStringLiteral("^p"));
        });
    });
    return out;
}

} // namespace quor::entry
