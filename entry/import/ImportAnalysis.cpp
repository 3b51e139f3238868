/*
 * Analyses the import document into a list of questions and lets the user look at the result.
 * analyseImport reads the text, has FenXiDOC split it, stores the items with a stamp of the
 * document's state, and fills the grid and the report window. showItem later compares that stamp
 * with the present state before it turns an item's paragraph numbers into a selection. The
 * remaining functions build the widgets, whose positions are given in twips, and word the closing
 * message.
 */
#include "entry/import/ImportAnalysis.h"
#include "entry/import/FormTS.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include <QElapsedTimer>

namespace quor::entry {

using split::SplitItem;

split::TiMuFX& TiMuFX()
{
    static split::TiMuFX list;
    return list;
}

void addNumberFormatRow(QWidget* form, int top, QLabel*& label, QCheckBox*& checkAB, QCheckBox*& checkKuoHao)
{
    const auto px = ui::twipsToPx;
    label = new QLabel(QStringLiteral("题号格式："), form);
    label->setGeometry(px(90), top + px(75), px(1080), px(240));
    checkAB = new QCheckBox(QStringLiteral("题号后含AB"), form);
    checkAB->setGeometry(px(1207), top + px(75), px(1410), px(240));
    checkKuoHao = new QCheckBox(QStringLiteral("题号在括号中"), form);
    checkKuoHao->setGeometry(px(2655), top + px(75), px(1575), px(240));
}

void addResultFrame(QWidget* form, int top, int y, QGroupBox*& frame, ui::FlexGrid*& grid)
{
    const auto px = ui::twipsToPx;
    frame = new QGroupBox(QStringLiteral("分析结果"), form);
    frame->setGeometry(px(60), top + px(y), px(6480), px(4020));
    grid = new ui::FlexGrid(frame);
    grid->setGeometry(px(75), px(240), px(6315), px(3675));
}

void setupResultGrid(ui::FlexGrid& grid, int width)
{
    static const char* const headers[] = {"序号", "开始题号", "结束题号", "题数", "题目", "答案"};
    static const double factors[] = {0.6, 1, 1, 0.6, 1.4, 1.4};
    grid.setCols(6);
    grid.setFixedRows(1);
    // The factors add up to 6, so the columns together take the width less 300 twips. A width of
    // 6300 gives w = 1000 and columns of 600, 1000, 1000, 600, 1400 and 1400.
    const double w = double(width - 300) / 6;
    for (int c = 0; c < 6; ++c) {
        grid.setColWidth(c, int(std::lround(w * factors[c])));
        grid.setTextMatrix(0, c, QString::fromUtf8(headers[c]));
    }
}

split::SourceStamp sourceNow(const office::WordDoc& doc)
{
    split::SourceStamp s;
    // Document 0 means there is none. A document whose change count cannot be read gets the same
    // 0, so it counts as absent instead of raising an error here.
    s.document = doc.isNull() ? 0 : doc.documentId();
    if (s.document) {
        try {
            s.changeCount = doc.changeCount();
        } catch (...) {
            s.document = 0;
        }
    }
    return s;
}

void fillResultGrid(ui::FlexGrid& grid, const split::TiMuFX& list)
{
    const int n = list.TiMuFXCount();
    grid.setRedraw(false);
    // Cutting back to the header row first drops the rows of the previous run. The loop below
    // colours crosses red but never sets a colour back.
    grid.setRows(1);
    grid.setRows(n + 1);
    auto cross = [&](int row, int col) {
        grid.setTextMatrix(row, col, QStringLiteral("×"));
        grid.setRow(row);
        grid.setCol(col);
        grid.setCellForeColor(QColor(255, 0, 0));
        // Scrolls only while row 1 is still on top, so with crosses in rows 7 and 12 the grid goes
        // to 7 and stays there.
        if (grid.topRow() == 1)
            grid.setTopRow(row);
    };
    for (int i = 1; i <= n; ++i) {
        const SplitItem& r = list.item(i);
        grid.setTextMatrix(i, 0, QString::number(i));
        grid.setTextMatrix(i, 1, r.text(split::TiHao));
        grid.setTextMatrix(i, 2, r.text(split::JieShuTiHao));
        grid.setTextMatrix(i, 3, r.text(split::TiShu));
        // A range counts only when both its first and last paragraph are set; paragraph numbers
        // start at 1, and 0 means missing.
        if (r.num(split::TiMuDuanQi) > 0 && r.num(split::TiMuDuanZhi) > 0)
            grid.setTextMatrix(i, 4, r.text(split::TiMuWenBen));
        else
            cross(i, 4);
        if (r.num(split::DaAnDuanQi) > 0 && r.num(split::DaAnDuanZhi) > 0)
            grid.setTextMatrix(i, 5, r.text(split::DaAnWenBen));
        else
            cross(i, 5);
    }
    grid.setRedraw(true);
}

bool analyseImport(office::DocPane& pane, split::TiMuFX& list, ui::FlexGrid& grid, QWidget* window,
                   split::SplitOptions options, AnalysisTimes* times)
{
    QElapsedTimer t;
    t.start();
    // Clears the old results before the work starts; a run that stops leaves these blank rows.
    grid.setRows(1);
    grid.setRows(10);
    office::WordDoc doc = pane.document();
    // The state first: a change while the text is read makes the list refuse, never lie.
    const split::SourceStamp stamp = sourceNow(doc);
    const QString text = doc.text();
    if (times)
        times->textNs = t.nsecsElapsed();
    auto stop = [&] {
        list.clear();
        if (window)
            window->setWindowTitle(split::splitCaption(0));
        return false;
    };
    const int mode = split::analysisMode(text);
    if (mode == 0) {
        // The list is emptied before the box opens, so old items are already gone while the
        // message is on screen.
        stop();
        ui::MsgBox(split::MarkerNotUniqueText);
        return false;
    }
    t.restart();
    // options is this function's own copy, so setting the mode and the first report line does not
    // reach the caller.
    options.mode = mode;
    // quorshow's report always opens with the layout it found.
    if (options.variant == split::SplitVariant::Show)
        options.reportFirstLine = mode == 1 ? QStringLiteral("文档格式：答案在所有题目后, ")
                                            : QStringLiteral("文档格式：题目后答案, ");
    split::SplitResult result = split::FenXiDOC(split::paragraphTexts(text), options);
    if (times)
        times->engineNs = t.nsecsElapsed();
    if (result.stopped()) {
        stop();
        ui::MsgBox(result.fence.text);
        const office::DocRange p = doc.paragraphRange(result.fence.paragraph);
        pane.select(p);
        return false;
    }
    t.restart();
    // Only the items are moved out; result.report is still read below. The stamp is the one taken
    // before the text was read.
    list.assign(std::move(result.items), stamp);
    fillResultGrid(grid, list);
    if (window)
        window->setWindowTitle(split::splitCaption(list.TiMuFXCount()));
    if (times)
        times->gridNs = t.nsecsElapsed();
    // A report of nothing but line breaks counts as empty. The breaks are removed from a copy, so
    // the text shown keeps them.
    if (!QString(result.report).remove(QStringLiteral("\r\n")).isEmpty()) {
        FormTS& ts = FormTS::instance();
        ts.Text1->setPlainText(result.report);
        ts.showAbove(window);
    }
    return true;
}

void updateGridTooltip(ui::FlexGrid& grid)
{
    const int r = grid.mouseRow(), c = grid.mouseCol();
    if (r >= 0 && r < grid.rows() && c >= 0 && c < grid.cols())
        grid.setToolTipText(grid.textMatrix(r, c));
}

QString showItem(office::DocPane& pane, const split::TiMuFX& list, int row, int col)
{
    if (row < 1 || row > list.TiMuFXCount())
        return {};
    const SplitItem& r = list.item(row);
    // Column 5 is the answer column set up in setupResultGrid; a click in any other column, the
    // number included, shows the question.
    const bool answer = col == 5;
    const int from = int(r.num(answer ? split::DaAnDuanQi : split::TiMuDuanQi));
    const int to = int(r.num(answer ? split::DaAnDuanZhi : split::TiMuDuanZhi));
    if (from <= 0 || to <= 0)
        return {};
    office::WordDoc doc = pane.hasDocument() ? pane.document() : office::WordDoc();
    // The paragraph numbers fit only the state that was analysed, so this check must come before
    // paragraphRange. Without a document the null doc gives a stamp of 0, and sourceCheck decides
    // on that as well.
    if (const QString refused = list.sourceCheck(sourceNow(doc)); !refused.isEmpty())
        return refused;
    pane.select(office::DocRange{doc.paragraphRange(from).start, doc.paragraphRange(to).end});
    return {};
}

QString notCopiedText(const QList<int>& items)
{
    if (items.isEmpty())
        return {};
    QStringList numbers;
    for (int i : items)
        numbers << QString::number(i);
    return QStringLiteral("下列题目的题目或答案未能复制：\r\n") + numbers.join(QStringLiteral("、"));
}

} // namespace quor::entry
