#pragma once
// The analysis of an imported paper: numbered questions, fenced groups and their answers found in the
// document's paragraph texts.
#include "entry/split/SplitItem.h"

#include <QStringList>

namespace quor::split {

// quorshow's engine differs in three points: mode 2 leaves DaAnBiaoChang empty (its copies keep the
// "答案：" label), the "参考答案" paragraph always ends the last record before it, and no WenJianMing.
enum class SplitVariant { Bank, Show };

struct SplitOptions {
    int mode = 1; // 1: one answer section after "参考答案"; 2: an answer label after each question
    bool checkAB = false; // "题号后含AB"
    SplitVariant variant = SplitVariant::Bank;
    QString fileTitle; // WenJianMing of every record (Bank only)
    QString reportFirstLine; // put before the report, which then always shows (quorshow's window)
};

// A fence that does not close or open: the text to show and the paragraph (from 1) to select.
struct FenceError {
    int paragraph = 0; // 0: none
    QString text;
};

inline const QString FenceNotClosedText =
    QStringLiteral("在选中的段落前面  没有找到与 分割开始标志 \\\\\\    对应的结束标志 \\\\\\=");
inline const QString FenceNotOpenedText =
    QStringLiteral("在选中的段落前面  没有找到与 结束标志 \\\\\\=    对应的分割开始标志 \\\\\\");

struct SplitResult {
    QList<SplitItem> items;   // TiMuFX records 1..n
    QList<SplitItem> answers; // AnswerItems (mode 1)
    QString report;           // empty when every item is paired (nothing to show)
    FenceError fence;         // a stopped run leaves items, answers and report empty
    bool stopped() const { return fence.paragraph > 0; }
};

// paraTexts: the document's text with line feeds removed, split at CR (Word's text rules). Paragraph n
// is element n - 1; the piece behind the last paragraph mark is not examined. A piece that begins with
// BEL follows an end-of-cell mark: the BEL is dropped and the paragraph before it is a table cell,
// which never counts as numbered.
SplitResult FenXiDOC(const QStringList& paraTexts, const SplitOptions& options);

// The import window's caption after an analysis: "导入试卷  共 N 题  ".
QString splitCaption(int count);

// "分析文档" helpers: Word's text as the paragraph list (LF removed, split at CR), and the mode its
// "参考答案" markers call for: 1 once, 2 none, 0 more than once (the analysis stops with
// MarkerNotUniqueText).
QStringList paragraphTexts(const QString& wordText);
int analysisMode(QStringView wordText);
inline const QString MarkerNotUniqueText = QStringLiteral("“参考答案”标志不唯一，停止分析。请修改后重试！");

// How many leading characters a cut of a paragraph removes: n characters (the number or label), then
// at most two of ".、． " that follow. n counts from the paragraph's start; pass 0 to strip separators only.
int leadCut(QStringView paragraph, int n);
inline QString withoutLead(const QString& paragraph, int n) { return paragraph.mid(leadCut(paragraph, n)); }

} // namespace quor::split
