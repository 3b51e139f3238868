#pragma once
// "试卷中心": one paper at a time in a grid, the current question and its answer in two Writer panes
// below it, the paper lists (assembled papers, whole papers by exam type, search) on the left.
// The window exists once; closing hides it and keeps paper, rows and panes.
//
// Split by concern: FormSJZX.cpp (frame, panes, grid mouse, in-cell box, column widths),
// FormSJZXLayout.cpp (layout and splitter), FormSJZXEdit.cpp (saves, moves, deletes, replacements,
// the buttons), FormSJZXTrees.cpp (the three trees and the search box).
#include "core/bank/ContentDocs.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/SheetDoc.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/AtQuit.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quor::office {
class DocPane;
class PaneSet;
}
namespace quor::ui {
class FlexGrid;
}

namespace quor {
struct OpenBank;
struct OpenPaper;
}

namespace quor::papers {

inline const QString kSJZXCaption = QStringLiteral("试卷中心");
inline const QString kSJZXCaptionPaper = QStringLiteral("试卷中心 - 当前试卷：");
inline const QString kNothingToSave = QStringLiteral("当前没有打开的题目，不能保存！");
inline const QString kOpenQuestionFailed = QStringLiteral("打开题目文件失败！");
inline const QString kNoCandidate =
    QStringLiteral("没有找到和当前题目有相同的： 章、节、题型 的题目，不能进行直接替换。请使用 浏览替换！");
inline const QString kHideBars = QStringLiteral("隐藏菜单");
inline const QString kShowBars = QStringLiteral("显示菜单");
inline const QString kDeletePaperTitle = QStringLiteral("删除试卷");
inline const QString kPanesOfficeGone =
    office::kOfficeGoneText + QStringLiteral("，试卷中心窗格中未保存的修改已丢失，题目将从题库重新显示。");

// Geometry of the window in twips for a client area of sw x sh and the tab control's width (the
// one value a drag of the splitter changes). Every size is clamped at 0.
struct SJZXGeometry {
    QRect tab, splitter, grid, strip, frame1, frame2, pic1, pic2;
    QSize paneSize; // the embedded office windows, pixels: 2 beyond every edge of their picture box
    int colWidth = 0; // the default width of each grid column
};
inline constexpr int kSJZXTabHeight = 4815;
inline constexpr int kSJZXTabWidth = 2385;
inline constexpr int kSJZXSplitterWidth = 60;
inline constexpr int kSJZXStripHeight = 435;
inline constexpr int kSJZXMinGridPx = 60; // the splitter never squeezes the grid below this
SJZXGeometry SJZXLayout(int sw, int sh, int tabWidth);
// Where the splitter's left edge may go for a client width sw (twips): from the window's left edge
// to where the grid keeps kSJZXMinGridPx.
int SJZXClampSplitter(int left, int sw);

class FormSJZX : public QWidget {
    Q_OBJECT
public:
    // Embedded: two panes inside Picture1 and Picture2 (needs the office on X11). Hidden: the two
    // documents are hidden documents of the office (no window of the office). None: no office at all,
    // the panes' content is not shown (windows tests of grid and trees).
    enum class Panes { Embedded, Hidden, None };
    explicit FormSJZX(OpenBank& bank, OpenPaper& paper, Panes panes = Panes::Embedded, QWidget* parent = nullptr);
    ~FormSJZX() override;

    // The program's one window, created on first use; existing() is nullptr before.
    static FormSJZX& instance(OpenBank& bank, OpenPaper& paper);
    static FormSJZX* existing();
    // "试卷中心": shows the window (modeless) and gives it the focus.
    static void showWindow(OpenBank& bank, OpenPaper& paper);

    // Controls, named as the window's design names them.
    QTabWidget* SSTab1;
    QTreeWidget* TreeView1; // 我的试卷
    QTreeWidget* TreeView2; // 套卷
    QLineEdit* TextSS;
    QTreeWidget* TreeView3; // 搜索
    ui::FlexGrid* MSFlexGrid1;
    QLineEdit* TextEdit;
    QWidget* PictureSX;
    QWidget* Picture3;
    QGroupBox* Frame1;
    QWidget* Picture1;
    QGroupBox* Frame2;
    QWidget* Picture2;
    QPushButton* Command4;  // 保存题目
    QPushButton* Command1;  // 保存答案
    QPushButton* Command2;  // 双向细目
    QPushButton* Command5;  // Word排序
    QPushButton* Command8;  // 试卷格式
    QPushButton* Command3;  // 生成试卷
    QPushButton* Command6;  // 电子试卷
    QPushButton* Command7;  // 隐藏菜单 / 显示菜单
    QPushButton* Command9;  // ↑
    QPushButton* Command10; // ↓
    QMenu* mflex;
    QAction* mZJTH;    // 直接替换
    QAction* MLLTH;    // 浏览替换
    QAction* mDelTiMu; // 删除选中题目
    QMenu* mtc2;
    QAction* mDelSJ; // 删除试卷

    office::DocPane* hWndSJZXTi = nullptr;
    office::DocPane* hWndSJZXDa = nullptr;
    office::WordDoc DocSJZXTi;
    office::WordDoc DocSJZXDa;

    // Window state.
    QString CurPaper;    // the paper the grid shows (empty while none)
    QString SJKind;      // "我的试卷" or "套卷": the kind of that paper
    int ClickRow = 0;    // the current row; the panes show its question
    int ClickCol = 0;
    int SelTop = 0;      // the two ends of the rows picked by dragging
    int SelBottom = 0;
    // The question the panes show: SJZXDocFetch.id, 0 while they show none.
    DocFetch SJZXDocFetch;
    bool ShowsWholePaper() const;

    // The main window to the front ("浏览替换"); filled by the program.
    static std::function<void()>& focusMainWindowHook();

    // Shows the question of row ClickRow in the panes; nothing when they show it already.
    void XianShiTiSJ();
    void ShowTreeWD();
    void ShowTreeTJ();
    void FindSJ(const QString& text);
    // Loads the assembled paper / the whole paper into grid and array and shows its first row;
    // false when nothing was loaded (the grid keeps the paper it showed).
    bool LoadAssembledPaper(const QString& name);
    bool LoadWholePaper(const QString& source, bool byNumberThenId);
    void SJZXSet();
    void SJZXSaveSet();
    QString cfgPath() const;

    // What the main window's "加入试卷并替换题目" uses (paperCentreLinks()).
    bool CTJC(qint64 id) const;
    // The 库编号 stored in the 组卷 row of grid row ReplaceRow; 0 when there is none.
    qint64 OldID() const;
    // The grid half of a replacement already stored: row takes the new question's 29 fields in
    // columns 5 to 33 and stands for it from now on; the panes show it.
    void TiHuanTiMu(int row, const QStringList& cells);

    // Forgets the paper: grid, panes, CurPaper, SJKind, SJZXPaper, ReplaceRow and the fetch record;
    // the trees are refilled at the next show. Run when another bank is opened.
    void forgetPaper();

    // Commands.
    void Command4_Click(); // 保存题目
    void Command1_Click(); // 保存答案
    office::SheetDoc Command2_Click(); // 双向细目: the workbook, left to the user
    void Command5_Click(); // Word排序
    void Command8_Click(); // 试卷格式
    void Command3_Click(); // 生成试卷
    void Command6_Click(); // 电子试卷
    void Command7_Click(); // 隐藏菜单
    void Command9_Click(); // ↑
    void Command10_Click(); // ↓
    void mZJTH_Click();
    void MLLTH_Click();
    void mDelTiMu_Click();
    void mDelSJ_Click();

    // Mouse on the grid (button 1 left, 2 right) at a row and column.
    void MSFlexGrid1_MouseDown(int row);
    void MSFlexGrid1_MouseUp(int button, int row, int col);
    void TextEdit_Change();
    void TextEdit_KeyUp(int key);
    // Mouse-up on a tree over item (nullptr: no node there).
    void TreeView1_MouseUp(int button, QTreeWidgetItem* item);
    void TreeView2_MouseUp(int button, QTreeWidgetItem* item);
    void TreeView3_MouseUp(int button, QTreeWidgetItem* item);
    void TextSS_KeyUp(int key);
    // The node the tree menu acts on (the one right-clicked) and its tree.
    QTreeWidgetItem* menuNode() const { return m_menuNode; }

    // Layout.
    void Form_Resize();
    // Splitter drag in twips inside the bar.
    void PictureSX_MouseDown(int x);
    void PictureSX_MouseMove(int x);
    void PictureSX_MouseUp();
    int tabWidth() const { return m_tabWidth; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildControls();
    void Form_Load();
    void makePanes();
    // After the office's end (PaneSet): the panes made again show the current question from the bank.
    void showPanesAgain();
    // Whether the panes held an edit of the teacher's as the office ended (asked once it is gone).
    bool lostEdits() const;
    void placePanes();
    void writeHeadings();
    void clearPanes();
    // Drops the paper shown: grid rows, panes, CurPaper, SJKind, SJZXPaper, the fetch record and the
    // grid's click state; the caption and commands are the caller's.
    void clearShownPaper();
    void afterLoad(bool loaded, const QString& name, const QString& kind);
    void parkTextEdit();
    void updateCommands();
    void refillTrees();
    void selectShownNode();
    void applyDrag(int left);
    void popupTreeMenu(QTreeWidget* tree, QTreeWidgetItem* item);
    int rowOfQuestion(qint64 id) const;
    // Stores the question's pane, or the answer's, into the question it shows; true when stored.
    bool saveDoc(bool answer);
    // What the program's end names of the panes, closed or not: each pane edited since it was filled or
    // saved, with its save. Panes gone with their office hold nothing to save (their end said so).
    QList<ui::Unsaved> unsavedAtQuit();
    void setPaneText(office::WordDoc& doc, const QString& text);

    OpenBank& m_bank;
    OpenPaper& m_paper;
    Panes m_panes;
    int m_tabWidth = kSJZXTabWidth;
    bool m_splitDragging = false;
    int m_splitStartX = 0;
    int m_splitLeft = 0;
    bool m_editing = false; // the in-cell box is being written by code
    bool m_downBelowRows = false; // the last mouse-down on the grid was below its rows
    QTreeWidgetItem* m_menuNode = nullptr;
    QTreeWidget* m_menuTree = nullptr;
    int m_bankCallback = 0;
    office::PaneSet* m_paneSet = nullptr; // the panes, while the window has any
};

} // namespace quor::papers
