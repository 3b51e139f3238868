#pragma once
// The order of a paper as a Word document gives it back: the paper's rows as the reorder document
// was built from them, one monitor pass over the document's lines (what it finds, which marker
// lines it rewrites, what keeps the order from being applied), the summary the monitor shows, and
// applying a complete order to the paper's 组卷 rows. No office and no window here.
#include "papers/PaperLoad.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quor {
struct OpenBank;
}

namespace quor::papers {

// Caption of the reorder document's frame.
inline const QString kOrderDocTitle = QStringLiteral("调整题目顺序或删除题目");
// What marks a big-question marker line and a question's information line.
inline const QString kBigMarkerTag = QStringLiteral("[题目标志：第");
inline const QString kInfoTag = QStringLiteral("[题目标志：题号");
inline const QString kRepeatedOrderText = QStringLiteral("Word文档中有重复或无法识别的题目，试卷未修改！");

// The canonical big-question marker "[题目标志：第 n 大题]".
QString BigMarker(int n);

// One question of the paper being reordered, as the grid held it when the document was built.
struct OrderRow {
    PaperRowId id;        // its 组卷 row and the 库编号 stored there
    QString type;         // 题型 (grid column 11)
    int bigNo = 0;        // 大题号 stored in its 组卷 row
    bool deleted = false; // the question is gone from timu ("已删除")
};

// The grid's rows in grid order, each with the 大题号 its 组卷 row stores (one read of the paper).
std::vector<OrderRow> OrderRowsFromGrid(OpenBank& bank, const ui::FlexGrid& grid, const QString& paper);

// One question found in the document.
struct OrderEntry {
    int bigNo = 0;  // big-question markers above it
    qint64 id = 0;  // 库编号 on its information line
    QString type;   // the paper's 题型 of that question; empty when the paper has none
    bool operator==(const OrderEntry&) const = default;
};

// A marker paragraph to be given its canonical text (paragraph numbered from 1, text without mark).
struct OrderRewrite {
    int paragraph = 0;
    QString text;
    bool operator==(const OrderRewrite&) const = default;
};

enum class OrderProblem {
    None,
    Repeated, // a 库编号 met again: the pass ended there
    Unknown,  // a 库编号 the paper does not hold (0 included)
    TooMany,  // more information lines than the paper has questions
};

struct OrderPass {
    std::vector<OrderEntry> entries; // in document order (up to the repeated line when the pass ended)
    std::vector<OrderRewrite> rewrites;
    OrderProblem problem = OrderProblem::None; // the first met; a repeat outranks the others
    qint64 problemId = 0;                      // the repeated or unknown 库编号
    int problemParagraph = 0;                  // paragraph of the repeated information line
    // Only a complete pass may be applied to the paper.
    bool complete() const { return problem == OrderProblem::None; }
};

// The document's text split into lines at the paragraph marks: line i is paragraph i + 1.
QStringList OrderLines(const QString& text);

// One pass over the lines. Big-question markers count from the top and get the canonical text;
// an information line whose number is not its position gets WordPaiXuInfo(position, type, id).
// A repeated 库编号 ends the pass at its line (the rewrites before it stand).
OrderPass ReadOrderPass(const QStringList& lines, const std::vector<OrderRow>& paper);

// "总题数 n", an empty line, one line per question type in the order met with its count, an empty line.
QString OrderSummary(const std::vector<OrderEntry>& entries);

// Writes a complete order: rows of the paper whose 库编号 is not among the entries leave 组卷, and
// entry k's row gets 小题号 k and the entry's 大题号. Rows are addressed by their 组卷 key, never
// the header row. One transaction: a failure (a row without a key, a row gone) throws and leaves
// 组卷 as it was.
void ApplyOrder(OpenBank& bank, const std::vector<OrderRow>& paper, const std::vector<OrderEntry>& entries);

} // namespace quor::papers
