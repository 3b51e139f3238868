/*
 * Turns a paper's paragraph texts into question records and answer records that refer to
 * paragraphs by number, counted from 1. FenXiDOC makes one Walk, and run picks the pass by mode:
 * mode 2 takes questions and their answer labels together, while mode 1 collects questions, fenced
 * groups and answers first and then joins them by number in pair. A numbered question's end is not
 * known when its record is appended, so a later paragraph writes it into the record before. A
 * pending big-question heading moves that end up in front of itself. A fence error ends the run
 * before pairing and drops what was collected.
 */
#include "entry/split/FenXiDOC.h"

#include "entry/split/Detectors.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quor::split {

namespace {

constexpr QChar Bel(7);
const QString Crlf = QStringLiteral("\r\n");

// One examined paragraph: its piece without a leading BEL, the piece trimmed, the blanks trimmed from
// its start, and whether an end-of-cell mark ends it.
struct Para {
    QStringView raw;
    QStringView text;
    // Added to a position found in text, this gives a count from the start of raw, which is what
    // the stored lengths use.
    int lead = 0;
    bool cell = false;
};

// State of a single run. It keeps references to the paragraph list and the options, and the views
// in Para point into the list's strings, so both must outlive it. run moves the results out, so a
// Walk serves one call.
class Walk {
public:
    Walk(const QStringList& paras, const SplitOptions& options)
        : m_paras(paras), m_opt(options), m_paraLast(int(paras.size()) - 1)
    {
    }

    SplitResult run();

private:
    QStringView raw(int n) const
    {
        // Paragraph n is element n - 1. The BEL in front closes the cell before it and is not part
        // of this paragraph's text.
        QStringView piece = m_paras[n - 1];
        return piece.startsWith(Bel) ? piece.sliced(1) : piece;
    }
    Para para(int n) const
    {
        Para p;
        p.raw = raw(n);
        p.text = trimBlanks(p.raw, &p.lead);
        // Element n is the next paragraph: the end-of-cell mark of paragraph n stands at the start
        // of that piece.
        p.cell = n < m_paras.size() && m_paras[n].startsWith(Bel);
        return p;
    }
    // The number a paragraph begins with; position gets the separator position, letter the A/B mark.
    double detect(const Para& p, int& position)
    {
        position = 0;
        // The detectors' own test for a final code 7 cannot work here, because the split left the
        // BEL in the next piece; cells have to be ruled out by the flag.
        if (p.cell) {
            position = NoNumber;
            return 0;
        }
        // With checkAB the second call replaces both number and position: "12A.B" gives 0 at
        // first, then 12 with position 4 and the letter "A".
        double number = GetTiHao(p.text, position);
        if (m_opt.checkAB)
            number = GetTiHaoAB(p.text, position, m_letter);
        return number;
    }
    SplitItem& append()
    {
        // The reference points into the list's storage, so it must not be used after another
        // append.
        return m_items.emplaceBack();
    }
    // The record before the newest one, so it is meant to be called right after append; null when
    // the newest is the first.
    SplitItem* previous() { return m_items.size() > 1 ? &m_items[m_items.size() - 2] : nullptr; }
    // A big-question heading ends the item before it only when a numbered paragraph that starts an
    // item (or an answer) comes next; any other numbered paragraph or label in between keeps it inside.
    static void noteHeading(int& heading, const Para& p, int n)
    {
        // The first heading of a run is kept, so further heading paragraphs before the next item
        // fall into its range.
        if (heading == 0 && !p.cell && isHeading(p.text))
            heading = n;
    }
    // The heading, if one is pending, goes with the item just appended, which starts at paragraph first.
    void takeHeading(int& heading, int first)
    {
        // With a heading at paragraph 10 and the item starting at 12, the heading range becomes 10
        // to 11.
        if (heading > 0) {
            m_items.last()[DaTiDuanQi] = heading;
            m_items.last()[DaTiDuanZhi] = first - 1;
        }
        heading = 0;
    }
    bool fail(int paragraph, const QString& text)
    {
        // Returns false so that a walk can stop and report in one statement.
        m_fence = {paragraph, text};
        return false;
    }

    void walkByQuestion();
    bool walkAnswerSection();
    void pair();
    QString answerTexts(int from, int to) const;

    const QStringList& m_paras;
    const SplitOptions& m_opt;
    // The last paragraph examined. "a\rb\r" splits into "a", "b" and "", which gives 2; an empty
    // list gives -1 and the loops do not run.
    const int m_paraLast;
    // Written by detect when checkAB is set; otherwise it stays empty.
    QString m_letter;
    QList<SplitItem> m_items;
    QList<SplitItem> m_answers;
    QString m_report;
    FenceError m_fence;
};

// Mode 2: each numbered paragraph opens an item, whatever the order of the numbers, and a label
// paragraph splits the current item into question and answer.
void Walk::walkByQuestion()
{
    int heading = 0;
    for (int n = 1; n <= m_paraLast; ++n) {
        const Para p = para(n);
        // GetTiHaoAB leaves the letter alone when a paragraph has no separator, so an old mark
        // would otherwise remain.
        m_letter.clear();
        int position = 0;
        const double number = detect(p, position);
        if (number > 0) {
            SplitItem& r = append();
            r[TiMuWenBen] = p.text.toString();
            r[TiHao] = number;
            r[TiHaoAB] = m_letter;
            r[TiMuDuanQi] = n;
            // position counts up to and including the separator in the trimmed text: for "12．"
            // behind one blank it is 3, and the stored length is 4.
            r[TiHaoChang] = position + p.lead;
            const int end = (heading > 0 ? heading : n) - 1;
            if (SplitItem* prev = previous(); prev && prev->num(DaAnDuanQi) > 0)
                (*prev)[DaAnDuanZhi] = end;
            else if (prev && heading > 0 && prev->num(TiMuDuanQi) > 0)
                (*prev)[TiMuDuanZhi] = end; // a question without label ends at the heading
            takeHeading(heading, n);
        } else if (isDa(p.text)) {
            heading = 0; // a heading before a label lies inside its question
        } else {
            noteHeading(heading, p, n);
        }
        // A label before the first question has no item to go to and is passed over. A second
        // label in the same item overwrites the first.
        if (isDa(p.text) && !m_items.isEmpty()) {
            SplitItem& r = m_items.last();
            r[DaAnWenBen] = p.text.toString();
            r[DaAnDuanQi] = n;
            if (m_opt.variant == SplitVariant::Bank)
                r[DaAnBiaoChang] = 3 + p.lead;
            if (r.num(TiMuDuanQi) > 0)
                r[TiMuDuanZhi] = n - 1;
        }
    }
    if (!m_items.isEmpty()) {
        SplitItem& r = m_items.last();
        r[DaAnDuanZhi] = m_paraLast;
        if (r.num(TiMuDuanQi) > 0)
            r[TiMuDuanZhi] = int(r.num(DaAnDuanQi)) - 1;
    }
}

// Mode 1: one pass that collects questions and fenced groups until the "参考答案" paragraph, and
// answers from there on. Returns false when a fence is unbalanced, with the place in m_fence.
bool Walk::walkAnswerSection()
{
    bool section = false;
    double accepted = 0;
    int fenceFirst = 0, fenceLast = 0;
    double metFirst = 0, metLast = 0;
    int heading = 0;
    for (int n = 1; n <= m_paraLast; ++n) {
        const Para p = para(n);
        // Width folding cannot change these characters: an exact search finds the same.
        const bool marker = p.text.contains(u"参考答案");
        if (marker) {
            if (fenceFirst != 0)
                return fail(n, FenceNotClosedText);
            if (!m_items.isEmpty()) {
                SplitItem& r = m_items.last();
                // A fenced group already has its end. Bank keeps it, so paragraphs between the
                // fence and the marker stay outside the record; Show extends the record up to the
                // marker.
                if (m_opt.variant == SplitVariant::Show || r.num(TiMuDuanZhi) == 0)
                    r[TiMuDuanZhi] = n - 1;
            }
            // Answers are numbered from the start again. After question 20, answers 1 to 20 would
            // otherwise all fail the comparison with accepted.
            accepted = 0;
            section = true;
            heading = 0;
        }
        int position = 0;
        const double number = detect(p, position);
        if (section) {
            // Numbers must rise. After answer 5, a step numbered "1." inside its solution is not a
            // new answer and stays in the text of answer 5.
            if (number > 0 && number > accepted) {
                accepted = number;
                SplitItem& a = m_answers.emplaceBack();
                // position is 1-based, so it is also the index just behind the separator: "12.AB"
                // has position 3 and leaves "AB".
                a[DaAnWenBen] = p.text.sliced(std::min<qsizetype>(position, p.text.size())).toString();
                a[TiHao] = number;
                a[TiHaoAB] = m_letter;
                a[DaAnDuanQi] = n;
                a[TiHaoChang] = position + p.lead;
                if (m_answers.size() > 1)
                    m_answers[m_answers.size() - 2][DaAnDuanZhi] = (heading > 0 ? heading : n) - 1;
                // Answer records carry no heading range; the heading only served to end the answer
                // before.
                heading = 0;
            } else if (number > 0) {
                heading = 0;
            } else if (!marker) {
                noteHeading(heading, p, n);
            }
            continue;
        }
        // The end marker is searched with folding, so its full-width forms match too, and it may
        // stand anywhere in the paragraph. It is looked for first because it also begins with the
        // three backslashes of the start marker.
        const qsizetype end = foldedIndexOf(p.text, u"\\\\\\=");
        if (end < 0 && p.text.size() >= 3 && p.text[0] == u'\\' && p.text[1] == u'\\' && p.text[2] == u'\\') {
            if (fenceFirst != 0)
                return fail(n, FenceNotClosedText);
            // The group's content begins behind the marker paragraph. A value other than 0 also
            // means that a fence is open.
            fenceFirst = n + 1;
        }
        if (end >= 0) {
            if (fenceFirst == 0)
                return fail(n, FenceNotOpenedText);
            fenceLast = n - 1;
            double rangeFirst = 0, rangeLast = 0;
            const QStringView range = p.text.sliced(end + 4);
            if (!range.isEmpty()) {
                const QList<QStringView> pieces = range.split(u'-');
                rangeFirst = leadingNumber(pieces[0]);
                if (pieces.size() == 2)
                    rangeLast = leadingNumber(pieces[1]);
            }
            // Whatever the end marker does not state comes from the numbers met inside the fence:
            // with 21 met first, 25 last and nothing behind the marker, the range is 21 to 25 and
            // TiShu is 5.
            if (rangeFirst == 0)
                rangeFirst = metFirst;
            if (rangeLast == 0)
                rangeLast = metLast;
            // The next question outside has to be numbered above the whole group.
            accepted = rangeLast;
            SplitItem& r = append();
            r[TiMuWenBen] = raw(fenceFirst).toString();
            r[TiHao] = rangeFirst;
            r[TiShu] = rangeLast - rangeFirst + 1;
            r[JieShuTiHao] = rangeLast;
            // An end marker paragraph without a separator does not touch the letter, so the group
            // takes the mark left by an earlier paragraph.
            r[TiHaoAB] = m_letter;
            r[TiMuDuanQi] = fenceFirst;
            r[TiMuDuanZhi] = fenceLast;
            // The paragraph before the start marker, or before a heading in front of it.
            const int start = fenceFirst - 1;
            // With the start marker at paragraph 30 and a heading at 28, the question before ends
            // at 27 and the heading range is 28 to 29.
            if (SplitItem* prev = previous(); prev && prev->num(TiMuDuanQi) > 0 && prev->num(TiMuDuanZhi) == 0)
                (*prev)[TiMuDuanZhi] = (heading > 0 ? heading : start) - 1;
            takeHeading(heading, start);
            fenceFirst = fenceLast = 0;
            metFirst = metLast = 0;
        }
        if (number > 0 && fenceFirst != 0) {
            if (metFirst == 0)
                metFirst = number;
            metLast = number;
        }
        // Inside a fence no item starts and no heading is noted, so a heading seen before the
        // fence is still pending when it closes.
        if (fenceFirst != 0)
            continue;
        // The same rising rule as for answers: after question 7, a paragraph numbered "1." remains
        // part of question 7.
        if (number > 0 && number > accepted) {
            accepted = number;
            SplitItem& r = append();
            r[TiMuWenBen] = p.text.toString();
            r[TiHao] = number;
            r[TiShu] = 1;
            r[TiHaoAB] = m_letter;
            r[TiMuDuanQi] = n;
            r[TiHaoChang] = position + p.lead;
            if (SplitItem* prev = previous(); prev && prev->num(TiMuDuanQi) > 0 && prev->num(TiMuDuanZhi) == 0)
                (*prev)[TiMuDuanZhi] = (heading > 0 ? heading : n) - 1;
            takeHeading(heading, n);
        } else if (number > 0) {
            heading = 0; // part of the question before
        } else if (end < 0) {
            noteHeading(heading, p, n);
        }
    }
    if (fenceFirst != 0)
        return fail(m_paraLast, FenceNotClosedText);
    // No later answer closes the last one, so it runs to the end of the examined paragraphs.
    if (!m_answers.isEmpty())
        m_answers.last()[DaAnDuanZhi] = m_paraLast;
    return true;
}

// Joins whole paragraphs, numbers included, with a CR LF after each; the bounds are clamped to the
// list, and to < from gives an empty text.
QString Walk::answerTexts(int from, int to) const
{
    QString out;
    for (int n = std::max(from, 1); n <= to && n <= m_paras.size(); ++n) {
        out += raw(n);
        out += Crlf;
    }
    return out;
}

// Answers are looked up by number in one sorted index: one pass over the records, never records
// times answers.
void Walk::pair()
{
    struct Key {
        double number;
        int index;
    };
    std::vector<Key> index;
    index.reserve(size_t(m_answers.size()));
    for (int k = 0; k < m_answers.size(); ++k)
        index.push_back({m_answers[k].num(TiHao), k});
    // Stable, so answers with equal numbers keep their list order, on which each relies.
    std::stable_sort(index.begin(), index.end(), [](const Key& a, const Key& b) { return a.number < b.number; });
    const auto lower = [&](double x) {
        return std::lower_bound(index.begin(), index.end(), x, [](const Key& a, double v) { return a.number < v; });
    };
    // Without checkAB the number alone decides; with it the A/B marks must be equal as well.
    const auto answers = [&](const SplitItem& a, const SplitItem& r) {
        return !m_opt.checkAB || a.text(TiHaoAB) == r.text(TiHaoAB);
    };
    // Calls f(answer) for every answer of number x, in list order.
    const auto each = [&](double x, const SplitItem& r, auto&& f) {
        // f returns false to stop after the first match and true to go on to further answers with
        // the same number.
        for (auto it = lower(x); it != index.end() && it->number == x; ++it)
            if (answers(m_answers[it->index], r) && !f(m_answers[it->index]))
                return;
    };

    QString lonelyQuestions, lonelyAnswers;
    for (int j = 0; j < m_items.size(); ++j) {
        SplitItem& r = m_items[j];
        if (r.num(TiShu) > 1) {
            const double first = r.num(TiHao), last = r.num(JieShuTiHao);
            // A group takes its answer's start from the answer to its first question and its end
            // from the answer to its last one.
            each(first, r, [&](SplitItem& a) {
                r[DaAnDuanQi] = a[DaAnDuanQi];
                return false;
            });
            each(last, r, [&](SplitItem& a) {
                r[DaAnDuanZhi] = a[DaAnDuanZhi];
                // Without a start found above there is no range to join, so the answer text stays
                // unset.
                if (r.num(DaAnDuanQi) > 0)
                    r[DaAnWenBen] = answerTexts(int(r.num(DaAnDuanQi)), int(r.num(DaAnDuanZhi)));
                return false;
            });
            // Every answer numbered first, first + 1, ... up to last.
            for (auto it = lower(first); it != index.end() && it->number <= last; ++it) {
                const double step = it->number - first;
                SplitItem& a = m_answers[it->index];
                if (std::floor(step) == step && answers(a, r))
                    a[YiPeiDui] = 1;
            }
        } else {
            // Goes on through all matches: the fields of the last one remain, and each is marked
            // as paired.
            each(r.num(TiHao), r, [&](SplitItem& a) {
                r[DaAnDuanQi] = a[DaAnDuanQi];
                r[DaAnDuanZhi] = a[DaAnDuanZhi];
                r[DaAnWenBen] = a[DaAnWenBen];
                // The length of the answer's number takes the place of the label length that mode
                // 2 stores here.
                r[DaAnBiaoChang] = a[TiHaoChang];
                a[YiPeiDui] = 1;
                return true;
            });
        }
        // A group that found just one end of its answer is not reported. The list names records by
        // their place, j + 1, not by question number.
        if (r.isEmpty(DaAnDuanQi) && r.isEmpty(DaAnDuanZhi))
            lonelyQuestions += QString::number(j + 1) + u'、';
    }
    for (const SplitItem& a : std::as_const(m_answers))
        if (a.num(YiPeiDui) == 0)
            lonelyAnswers += a.text(TiHao) + a.text(TiHaoAB) + u'、';
    if (lonelyQuestions.isEmpty() && lonelyAnswers.isEmpty())
        return;
    if (!lonelyQuestions.isEmpty())
        lonelyQuestions = QStringLiteral("下列题目没有对应的答案：") + Crlf + lonelyQuestions.chopped(1);
    if (!lonelyAnswers.isEmpty())
        lonelyAnswers = QStringLiteral("下列 答案 没有对应的 题目：") + Crlf + lonelyAnswers.chopped(1);
    m_report = lonelyQuestions + Crlf + Crlf + lonelyAnswers;
}

SplitResult Walk::run()
{
    // Any other mode, such as the 0 of analysisMode, examines nothing and gives no records.
    if (m_opt.mode == 2) {
        walkByQuestion();
    } else if (m_opt.mode == 1) {
        // Just the fence is passed on; half-collected records would have open ends.
        if (!walkAnswerSection())
            return SplitResult{{}, {}, {}, m_fence};
        pair();
    }
    if (m_opt.variant == SplitVariant::Bank)
        for (SplitItem& r : m_items)
            r[WenJianMing] = m_opt.fileTitle;
    if (!m_opt.reportFirstLine.isEmpty())
        m_report = m_report.isEmpty() ? m_opt.reportFirstLine : m_opt.reportFirstLine + Crlf + m_report;
    return SplitResult{std::move(m_items), std::move(m_answers), std::move(m_report), {}};
}

} // namespace

SplitResult FenXiDOC(const QStringList& paraTexts, const SplitOptions& options)
{
    // The Walk lives only for this call, and the records get their texts as copies, so the result
    // does not depend on paraTexts.
    return Walk(paraTexts, options).run();
}

QString splitCaption(int count)
{
    return QStringLiteral("导入试卷  共 %1 题  ").arg(count);
}

QStringList paragraphTexts(const QString& wordText)
{
    // Line feeds go first, so a CR LF pair counts as one paragraph break.
    QString text = wordText;
    text.remove(u'\n');
    return text.split(u'\r');
}

int analysisMode(QStringView wordText)
{
    const QStringView marker = u"参考答案";
    const qsizetype first = wordText.indexOf(marker);
    if (first < 0)
        return 2;
    // The second search starts behind the first hit; finding one there is enough for 0, so further
    // markers are not counted.
    return wordText.indexOf(marker, first + marker.size()) < 0 ? 1 : 0;
}

int leadCut(QStringView paragraph, int n)
{
    static const QStringView separators = u".、． ";
    // An n below 0 or beyond the text is brought into range, so the index below stays valid.
    qsizetype cut = std::clamp<qsizetype>(n, 0, paragraph.size());
    // For "1. ．A" and n = 2 the blank and the "．" go as well, and the result is 4; a third
    // separator would stay.
    for (int i = 0; i < 2 && cut < paragraph.size() && separators.contains(paragraph[cut]); ++i)
        ++cut;
    return int(cut);
}

} // namespace quor::split
