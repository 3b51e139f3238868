#pragma once
// "Word排序": the monitor of the reorder document. While the teacher cuts, pastes and deletes
// question blocks in Writer, it reads the document again every three seconds, renumbers the marker
// lines there, and lists the questions in their new order with a count per question type. When it
// closes (its close box, or the document closed in Writer) it reads the document once more while it
// can, and that order goes to the paper through DelTiMuFromDoc.
#include "core/bank/MdlShiJuan.h"
#include "papers/PaperOrder.h"
#include "platform/office/WordDoc.h"

#include <QDialog>

#include <functional>
#include <vector>

class QPlainTextEdit;
class QTimer;

namespace quor::ui {
class FlexGrid;
}

namespace quor {
struct OpenBank;
}

namespace quor::papers {

// The order found by the monitor's last pass: element 0 the paper's name and, in bigNo, the
// number of entries; element k the k-th question's big-question number (bigNo), 库编号 (value 0)
// and 题型 (value 6). Kept after the monitor closed.
extern Paper TZSXPaper;

inline const QString kTZSXCaption = QStringLiteral("Word排序");
inline const QString kTZSXProc = QStringLiteral("Private Sub ShowTiXX/FormSJZX_TZSX");
inline const QString kDelTiMuProc = QStringLiteral("Public Sub DelTiMuFromDoc/FormSJZX");
// The document changed after the last pass and could not be read again (closed in Writer).
inline const QString kOutdatedOrderText =
    QStringLiteral("最后一次读取之后Word文档又有修改，但已无法读取，试卷未修改！");
inline const QString kSaveOrderTitle = QStringLiteral("保存修改");
inline const QString kSaveOrderText =
    QStringLiteral("是否保存修改？\n\n在Word中删除的题目会从试卷中移除， 不会  删除题库中的实际题目！");
// The box of a repeated 库编号.
QString RepeatedText(qint64 id);

class FormSJZX_TZSX : public QDialog {
    Q_OBJECT
public:
    // Watches doc, built from rows of the paper named paper.
    FormSJZX_TZSX(office::WordDoc doc, std::vector<OrderRow> rows, QString paper, QWidget* parent = nullptr);
    ~FormSJZX_TZSX() override;

    ui::FlexGrid* MSFlexGrid1;
    QPlainTextEdit* Text1;
    QTimer* Timer1;

    // One pass: the document gone closes the window; otherwise the document is read, its markers
    // renumbered, and grid, summary and TZSXPaper follow it. A repeated 库编号 is shown in a box, its
    // line selected in Writer, and the list keeps the previous pass. The timer rests meanwhile.
    void ShowTiXX();

    // The last pass, and whether one ran.
    const OrderPass& lastPass() const { return m_last; }
    bool passed() const { return m_passed; }
    // True when no pass could read the document at closing and it changed after the text the last
    // pass read (a change made just before the document was closed in Writer).
    bool outdated() const;
    const std::vector<OrderRow>& rows() const { return m_rows; }
    const QString& paper() const { return m_paper; }

    // Runs once when the window closes, whatever closed it (the paper centre applies the order).
    std::function<void(FormSJZX_TZSX&)> onClose;
    // Runs when the document was closed in Writer (the paper centre shows itself again).
    std::function<void()> onDocumentGone;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void Form_Resize();
    void showList(const std::vector<OrderEntry>& entries);
    void docToFront();
    // Closing runs one last pass while the document can be read.
    void finish();
    // One pass over the document into the list and TZSXPaper (m_last; the count it covers in m_seen).
    // False when the read failed.
    bool readDoc();

    office::WordDoc m_doc;
    std::vector<OrderRow> m_rows;
    QString m_paper;
    OrderPass m_last;
    bool m_passed = false;
    quint64 m_seen = 0;         // the document's edit count the last pass's text covers
    bool m_readAtClose = false; // the pass at closing read the document
    bool m_busy = false;        // a pass or its box is running
    bool m_loaded = false;      // the first show ran its pass
    bool m_finished = false;
};

// What the paper centre runs when the monitor closes: applies the monitor's last pass to the paper
// when it was complete and the user agrees (OK in the box kSaveOrderTitle). A pass older than the
// document's last change is refused with kOutdatedOrderText, an incomplete or missing pass with
// kRepeatedOrderText; neither changes anything. True when the order was written (the caller loads
// the paper again).
bool DelTiMuFromDoc(OpenBank& bank, const FormSJZX_TZSX& monitor);

// "Word排序" of the paper centre: builds the reorder document from the grid's rows of paper (a
// progress window meanwhile), shows the monitor modal over parent, and when it closes applies the
// order (DelTiMuFromDoc) and calls reload(paper). Whole papers (rows without 组卷 rows) are refused.
void WordPaiXu(OpenBank& bank, QWidget* parent, const ui::FlexGrid& grid, const QString& paper,
               const std::function<void(const QString&)>& reload);

} // namespace quor::papers
