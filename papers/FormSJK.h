#pragma once
// "试卷库": the original-paper library. The bank's whole papers (table sjk) in a grid, narrowed by
// three trees (grade, exam type, exam time); the paper of the current row in an embedded Writer
// view, where its question or answer document is edited and saved back; deletes and in-cell edits
// of the papers' attributes. One instance for the program's run; closing hides it.
//
// Split by concern: FormSJK.cpp (window, listing, closing), FormSJKTrees.cpp, FormSJKView.cpp
// (paper view, save, deletes), FormSJKGrid.cpp (sorting, in-cell editors), FormSJKLayout.cpp
// (layout, splitter bars). The bank work is in SjkLibrary.
#include "core/bank/ContentDocs.h"
#include "papers/SjkLibrary.h"
#include "platform/office/OfficeApp.h"
#include "platform/ui/AtQuit.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace quor {

struct OpenBank;

namespace office {
class DocPane;
class PaneSet;
}
namespace ui {
class FlexGrid;
}

namespace papers {

// A splitter bar: its own colour and the grip dots along its length.
class GripBar : public QWidget {
    Q_OBJECT
public:
    GripBar(bool vertical, QWidget* parent);
    int paints = 0; // grip dots drawn so far

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

Q_SIGNALS:
    // Positions in pixels inside the bar.
    void pressed(int x, int y);
    void moved(int x, int y);
    void released(int x, int y);

private:
    bool m_vertical;
};

} // namespace papers

class FormSJK : public QWidget {
    Q_OBJECT
public:
    // withView false: no office pane (windows tested without the office); the view's bookkeeping
    // runs all the same.
    explicit FormSJK(OpenBank& bank, QWidget* parent = nullptr, bool withView = true);
    ~FormSJK() override;
    // The program's one library window, created at its first use and loaded at its first show.
    static FormSJK& instance(OpenBank& bank);
    // Shows the window modeless and gives it the focus (the main window's menu item).
    void showLibrary();

    enum class ViewHolds { Nothing, Question, Answer };

    // 6.201-style interface.
    void Form_Load();
    void GUIinit();
    void ShowRS();
    void ShowGrid();
    void TiShiXX(int k);
    void HideTS();
    void Command2_Click();
    void mtSZBGKD_Click();

    // Trees.
    void ShowTreeNJ();
    void ShowTreeWD();
    void ShowTreeShiJian();
    void TreeMouseUp(QTreeWidget* tree, int button);

    // Paper view, save and deletes.
    void XianShiTi();
    void Command1_Click();
    void Command5_Click();
    // 保存试卷 / 保存答案: what the view holds into the paper it shows; true when stored.
    bool Command15_Click();
    void mtSCSJ_Click();
    void mtSCSYSJ_Click();

    // Grid.
    void PaiXu(int col, const QString& mark);
    void MSFlexGrid1_MouseDown(int button);
    void MSFlexGrid1_MouseUP(int button);
    void MSFlexGrid1_Click();
    void MSFlexGrid1_DblClick();
    void MSFlexGrid1_RowColChange();
    void MSFlexGrid1_Scroll();
    void Text1_Edited();
    void Text1_Enter();
    void List1_Click(int index);

    // Layout.
    void Form_Resize();
    void SetDocRec();
    void ShowFenGeXian();
    // Where the office window lies inside a Word pane of w x h twips, in pixels.
    static QRect DocRect(int wTwips, int hTwips);

    // Controls.
    QTabWidget* SSTab1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QTreeWidget* TreeView2 = nullptr;
    QTreeWidget* TreeView3 = nullptr;
    papers::GripBar* PictureH = nullptr;
    papers::GripBar* PictureW = nullptr;
    ui::FlexGrid* MSFlexGrid1 = nullptr;
    QWidget* PictureCTL = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command2 = nullptr;  // 试卷查询
    QPushButton* Command1 = nullptr;  // 题目
    QPushButton* Command5 = nullptr;  // 答案
    QPushButton* Command15 = nullptr; // 保存修改 / 保存试卷 / 保存答案
    QWidget* PictureDoc = nullptr;
    office::DocPane* DocSJK = nullptr;
    QLineEdit* Text1 = nullptr;
    QListWidget* List1 = nullptr;
    QMenu* mt = nullptr;
    QAction* mtSJLCW = nullptr;
    QAction* mtSCSJ = nullptr;
    QAction* mtSCSYSJ = nullptr;
    QAction* mtSZBGKD = nullptr;

    // State.
    int ClickRow = 0;
    int ClickCol = 0;
    int DownRow = 0;
    int PaperCount = 0;
    bool DragW = false;
    bool DragH = false;
    int DragWStartY = 0;
    int DragHStartX = 0;
    DocFetch SjkDocFetch;
    ViewHolds Holds = ViewHolds::Nothing;

    // Opens the popup menu at a global position; tests replace it.
    std::function<void(const QPoint&)> popupMenu;

    // Twips sizes kept by the bars.
    int leftPaneTwips() const;
    int gridHeightTwips() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void BuildControls();
    void BuildTrees();
    void WireGrid();
    void BankChanged();
    // Fills the listing from a query into rsSjk and shows it (trees and query window).
    void OpenListing(const db::Query& q);

    // The view: what it holds and the office calls behind it.
    void ClearView(ViewHolds holds);
    bool LoadView(const QString& path, ViewHolds holds);
    void SetViewText(const QString& text, ViewHolds holds);
    // After the office's end (PaneSet): the paper of the current row comes again from the bank, so that no
    // empty document stands for it.
    void OfficeEnded();
    // The view holds what the bank holds (shown, emptied or stored): only the teacher's edits count.
    void ViewUnedited();
    // What the program's end names of the view, closed or not: the paper's question or answer it holds
    // edited, with its save.
    QList<ui::Unsaved> UnsavedAtQuit();
    int RowOfPaper(qint64 id) const;
    qint64 PaperOfRow(int row) const;
    bool RowVisible(int row) const;
    // After a delete: the label, the current row and the view go to the first row shown from row
    // `from` on, else the last one before it; with none the label goes.
    void FollowVisibleRow(int from);

    // In-cell editing.
    void OpenEditor();
    void CloseEditors(bool restore);
    void FollowEditor(const QString& text);
    void CommitEdit();
    void PlaceList();

    // Bars.
    void BarHPressed(int x);
    void BarHMoved(int x);
    void BarHReleased();
    void BarWPressed(int y);
    void BarWMoved(int y);
    void BarWReleased();

    OpenBank& m_bank;
    bool m_withView;
    bool m_loaded = false;
    office::PaneSet* m_view = nullptr; // the view's pane
    bool m_bankStale = false;
    bool m_inCode = false; // the grid's current cell is being moved by code
    int m_bankCallback = 0;
    int m_leftPx = 210;  // SSTab1 width (3150 twips)
    int m_gridPx = 317;  // MSFlexGrid1 height (4755 twips)
    // The editor's rows and the texts they held when it opened (given back when it closes unstored).
    QList<int> m_editRows;
    QStringList m_editBackup;
    QStringList m_markBackup;
    int m_editCol = 0;
    bool m_editorOpen = false;
};

// Texts shown by the window.
inline const QString kSaveQuestionCaption = QStringLiteral("保存试卷");
inline const QString kSaveAnswerCaption = QStringLiteral("保存答案");
inline const QString kNothingToSave = QStringLiteral("当前没有打开的试卷，不能保存！");
inline const QString kViewOfficeGone =
    office::kOfficeGoneText + QStringLiteral("，试卷预览中未保存的修改已丢失，试卷将从题库重新显示。");

} // namespace quor
