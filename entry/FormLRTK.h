#pragma once
// "录入题目": the question entry window. A grid of questions (one per row, one field per column) above
// two embedded Writer panes, the question on the left and its answer on the right. Rows come from the
// paper import window (ShowTMXX) or are typed by hand ("录入新题"); "录入题库" and "全部入库" store them.
// The window exists once; closing hides it and resets it to one empty row.
#include "entry/LRTKStore.h"
#include "entry/import/ImportDocWindow.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/ui/FlexGrid.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace quor::entry {

class FormLRTK : public QWidget {
    Q_OBJECT
public:
    // The one window, created (Form_Load) on first use.
    static FormLRTK& instance(OpenBank& bank);
    // The window when it was created, else nullptr.
    static FormLRTK* existing();
    // "手动录入新题": shows the window with the rows it holds.
    static void showWindow(OpenBank& bank);

    // Takes the imported-question list into the grid (one empty row for an empty list) and shows its
    // first row; importDoc is the document the list was analysed from, paper the paper it shows
    // (ImportDocWindow::paper; 0: importDoc itself).
    void ShowTMXX(const office::WordDoc& importDoc, quint64 paper = 0);
    // The same for the rows the import document's window hands over: its document and paper. The window
    // tells at the office's end whether it opens the paper again.
    void ShowTMXX(ImportDocWindow& from);
    // True while a row is not stored: no 库编号 and something in it, or the shown row with its panes
    // edited since they were filled.
    bool NotLROK() const;
    // True while the rows came from an analysis of paper (ImportDocWindow::paper).
    bool showsPaper(quint64 paper) const;

    ui::FlexGrid* MSFlexGrid1;
    QWidget* Picture3;
    QPushButton* Command4; // 全部入库
    QPushButton* Command2; // 下一个
    QPushButton* Command1; // 录入题库
    QPushButton* Command7; // 录入新题
    QPushButton* Command3; // 隐藏菜单 / 显示菜单
    QGroupBox* Frame1;
    QWidget* Picture1;
    QGroupBox* Frame2;
    QWidget* Picture2;
    QListWidget* List1;
    QLineEdit* Text1;
    QMenu* mt;
    QAction* mSetWideth;
    office::DocPane* hwndLRTi = nullptr; // the question pane
    office::DocPane* hwndLRDa = nullptr; // the answer pane

    int CurTiMuRow = 1;
    int MarkRow = 0;
    int EditRow = 0;
    int EditCol = 0;
    bool ListEditing = false;
    int SingleEntry = 0;

    // The row the panes show and whether they were edited since.
    int shownRow() const { return m_st.shown.row; }
    bool panesEdited() const;
    EntryStore& store() { return m_st; }

    void Form_Resize();
    void Command4_Click();
    void Command2_Click();
    void Command1_Click();
    void Command7_Click();
    void Command3_Click();
    void mSetWideth_Click();
    void MSFlexGrid1_MouseDown();
    void MSFlexGrid1_MouseUp(int button);
    void MSFlexGrid1_Scroll();
    void Text1_KeyUp(int key);
    void List1_Click(QListWidgetItem* item);
    // Asks before dropping unstored rows; false when the user kept the window.
    bool Form_QueryUnload();
    // The question of the close and of the program's end when a row is not stored: false when the teacher
    // keeps the rows (取消); true at once when every row is stored.
    bool mayDropRows() const;

    // Fills the panes for row and remembers them as shown.
    void meShowDoc(int row);
    // Both panes' views at the start of their documents, margin included.
    void showPanesAtStart();
    void SetMFGPic(int row);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    explicit FormLRTK(OpenBank& bank, QWidget* parent = nullptr);
    void Form_Load();
    // The pane documents as they stand (a pane made anew when its office had ended).
    void ensurePanes();
    // After the office's end (PaneSet): the current row is shown again, a stored one from the bank.
    void officeEnded();
    bool panesAlive() const;
    // What the window says of the end: what the panes lost, when they held an edit, and that
    // rows cut from the import document wait for a new analysis. During 全部入库 the batch's own end
    // message says it.
    QString officeEndSaid() const;
    // That sentence.
    QString officeEndText() const;
    // The open import window that shows the rows' paper; nullptr when none does.
    ImportDocWindow* paperWindow() const;
    // New panes in the new office, showing the current row again.
    void showAfterOfficeEnd();
    void park(QWidget* w);
    // Back to one empty row with empty panes.
    void resetRows();
    // The bank changed or closed: the window closes as at its close button; the questions stored
    // before and the 库编号 of rows kept are the old bank's and are forgotten.
    void bankChanged();
    QString cfgPath() const;

    OpenBank& m_bank;
    EntryStore m_st;
    QPointer<ImportDocWindow> m_importWindow; // the window that handed the rows over last
    bool m_inBatch = false;                   // 全部入库 runs
    bool m_endInBatch = false;                // and the office's end was heard meanwhile
    bool m_endTold = false;                   // 全部入库 told of an end not heard yet
    BankSubscription m_bankFollow;
};

// The close question, also asked by the paper import window before a new hand-over.
inline const QString kNotStoredQuestion =
    QStringLiteral("原有题目尚未录入完毕，如果继续原有信息将丢失，是否继续？");
inline const QString kNotStoredTitle = QStringLiteral("题目未录入");
inline const QString kEntryOfficeGone =
    office::kOfficeGoneText + QStringLiteral("，录入窗格中未保存的修改已丢失，题目将重新显示。");
// An end with an import document: what was lost (only what was edited), then what became of the paper.
inline const QString kPanesAndPaperLost = QStringLiteral("录入窗格和导入试卷中未保存的修改已丢失，");
inline const QString kPanesLost = QStringLiteral("录入窗格中未保存的修改已丢失，");
inline const QString kPaperLost = QStringLiteral("导入试卷中未保存的修改已丢失，");
inline const QString kPaperReopenedTail = QStringLiteral("试卷已从文件重新打开，尚未录入的题目须重新分析后再录入。");
inline const QString kPaperClosedTail =
    QStringLiteral("导入的试卷已随之关闭，尚未录入的题目须重新打开试卷并分析后再录入。");

} // namespace quor::entry
