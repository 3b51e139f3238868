#include "entry/ShiJuanFromImport.h"
#include "entry/FormLRTKGrid.h"
#include "entry/split/FenXiDOC.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <utility>

namespace quor::entry {

using office::WordDoc;
using split::SplitItem;

namespace {

const QString kForm = QStringLiteral("FormDRSJ");

// Items go straight to the end of their target: no paragraph of the growing target is looked up, so
// each item costs the same however long the paper already is.
class Target {
public:
    explicit Target(WordDoc& doc) : m_doc(doc) {}

    // Copies paragraphs from..to of source to the end, cuts `lead` leading characters (then at most two
    // separators) from the first of them unless lead is kKeep, puts prefix in front.
    void add(const WordDoc& source, int from, int to, int lead, const QString& prefix)
    {
        // The copy goes in front of an empty last paragraph; one empty paragraph follows each item.
        if (m_items > 0)
            m_doc.addParagraph();
        ++m_items;
        int cut = 0;
        if (lead != kKeep) {
            QString text = source.paragraphText(from);
            text.chop(text.endsWith(QStringLiteral("\r\x07")) ? 2 : 1);
            cut = split::leadCut(text, lead);
        }
        source.copyParagraphsToEnd(from, to, m_doc, cut, prefix);
    }
    // An item of text alone: a paragraph of its own, in the same place a copy would take.
    void addText(const QString& text)
    {
        ++m_items;
        m_doc.appendParagraph(text, false, -1);
        m_doc.addParagraph();
    }
    static constexpr int kKeep = -1; // the first paragraph keeps its beginning

private:
    WordDoc& m_doc;
    int m_items = 0;
};

int leadOf(const SplitItem& r, int slot)
{
    if (r.isEmpty(slot))
        return 0;
    const int n = int(r.num(slot));
    return n == split::NoNumber ? 0 : n;
}

bool hasRange(const SplitItem& r, int from, int to) { return r.num(from) > 0 && r.num(to) > 0; }

} // namespace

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
        // The import document on screen would scroll to every item copied out of it.
        const WordDoc::FrozenViews frozen(source);
        Target paper(out.paper), answers(out.answers);
        const int n = list.TiMuFXCount();
        // Every paragraph the copies start or end at, fetched in one walk of the source.
        s.step([&] {
            QList<int> ends;
            const int last = source.paragraphCount();
            for (int i = 1; i <= n; ++i) {
                const SplitItem& r = list.item(i);
                const std::pair<int, int> ranges[] = {{int(r.num(split::DaTiDuanQi)), int(r.num(split::DaTiDuanZhi))},
                                                      {int(r.num(split::TiMuDuanQi)), questionEnd(list, i)},
                                                      {int(r.num(split::DaAnDuanQi)), int(r.num(split::DaAnDuanZhi))}};
                for (const auto& [a, b] : ranges) {
                    if (a <= 0 || b <= 0)
                        continue;
                    // A copy that ends with a table row runs on to the paragraph after it.
                    for (const int p : {a, b, b + 1}) {
                        if (p <= last) // a wrong number fails its own item, not the fetch
                            ends << p;
                    }
                }
            }
            source.fetchParagraphs(ends);
        });
        for (int i = 1; i <= n; ++i) {
            const SplitItem& r = list.item(i);
            // FenLiTiMu: one item; its Cancel ends this item only.
            ui::ErrorScope::run(QStringLiteral("Private Sub FenLiTiMu(i As Integer)/") + kForm, [&](ui::ErrorScope& f) {
                bool whole = true;
                const QString number = QString::number(i) + QLatin1Char('.');
                // A big-question heading before the item stands in the paper as it is.
                if (hasRange(r, split::DaTiDuanQi, split::DaTiDuanZhi)) {
                    f.step([&] {
                        paper.add(source, int(r.num(split::DaTiDuanQi)), int(r.num(split::DaTiDuanZhi)), Target::kKeep,
                                  QString());
                    });
                }
                const int tiEnd = questionEnd(list, i);
                if (r.num(split::TiMuDuanQi) > 0 && tiEnd > 0) {
                    f.step([&] {
                        if (int(r.num(split::TiHaoChang)) == split::NoNumber)
                            ui::MsgBox(r.text(split::TiMuWenBen) + QStringLiteral("没有找到题号！\n\n"));
                        // An item of several questions keeps its own numbers and its beginning.
                        const int lead = r.num(split::TiShu) < 2 ? leadOf(r, split::TiHaoChang) : Target::kKeep;
                        paper.add(source, int(r.num(split::TiMuDuanQi)), tiEnd, lead, number);
                    });
                } else {
                    whole = false;
                }
                if (hasRange(r, split::DaAnDuanQi, split::DaAnDuanZhi)) {
                    f.step([&] {
                        if (!r.isEmpty(split::DaAnBiaoChang) && int(r.num(split::DaAnBiaoChang)) == split::NoNumber)
                            ui::MsgBox(r.text(split::TiMuWenBen) + QStringLiteral("没有找到答案号！\n\n"));
                        answers.add(source, int(r.num(split::DaAnDuanQi)), int(r.num(split::DaAnDuanZhi)),
                                    leadOf(r, split::DaAnBiaoChang), number);
                    });
                } else if (r.num(split::DaAnDuanQi) <= 0 && tiEnd > 0) {
                    // No answer was found: an empty answer under the question's number, as storing the
                    // question makes it.
                    f.step([&] { answers.addText(number); });
                } else {
                    whole = false;
                }
                if (!whole)
                    out.notCopied << i;
            });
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

void nameShiJuan(ShiJuanDocs& docs, const QString& title)
{
    if (title.isEmpty())
        return;
    if (!docs.paper.isNull())
        docs.paper.setTitle(title);
    if (!docs.answers.isNull())
        docs.answers.setTitle(title + QStringLiteral("（参考答案）"));
}

} // namespace quor::entry
