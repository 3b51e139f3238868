#pragma once
// The projection centre "投影中心": the bank's Word slide sets in a tree, the questions of the chosen
// set in a grid, the selected question and its answer in two embedded office panes. The panes can be
// corrected and saved back into the content store, rows moved to set the export order, and the set
// exported as a projection document ("生成投影").
//
// Modeless, made on first use; closing hides it. The window remembers the bank its contents belong
// to: each showing rebuilds the tree, and another bank empties grid and panes; while shown it follows
// the bank's changes at once. A save writes the
// question the panes show, into the bank it was fetched from, and never by the grid's current row.
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/OpenBank.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/AtQuit.h"

#include <QWidget>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace quor {
namespace office {
class DocPane;
class PaneSet;
}
namespace ui {
class FlexGrid;
}
} // namespace quor

namespace quor::exchange {

inline const QString kWPTCaption = QStringLiteral("投影中心");
inline const QString kSetsRoot = QStringLiteral("投影片");
inline const QString kGoneNote = QStringLiteral("题目已被删除！");
inline const QString kNoQuestionToSave = QStringLiteral("当前没有打开的题目，不能保存！");
inline const QString kOtherBank = QStringLiteral("题库已更换，当前题目不能保存到新题库！");
inline const QString kOpenFailed = QStringLiteral("打开题目文件失败！");
inline const QString kDeleteSet = QStringLiteral("确实要删除幻灯片 %1 吗？");
inline const QString kDeleteAllSets = QStringLiteral("确实要删除所有幻灯片吗？");
inline const QString kHideBars = QStringLiteral("隐藏菜单");
inline const QString kShowBars = QStringLiteral("显示菜单");
inline const QString kCentreOfficeGone =
    office::kOfficeGoneText + QStringLiteral("，投影中心窗格中未保存的修改已丢失，题目将从题库重新显示。");

class FormWPT : public QWidget {
    Q_OBJECT
public:
    // Embedded: two office panes; Hidden: hidden documents (tests); None: no office at all.
    enum class Panes { Embedded, Hidden, None };
    explicit FormWPT(OpenBank& bank, OpenPaper& paper, Panes panes = Panes::Embedded, QWidget* parent = nullptr);
    ~FormWPT() override;

    // The program's window, made on first use.
    static FormWPT& instance(OpenBank& bank, OpenPaper& paper);
    static FormWPT* existing();
    // mwCenter: loads the window the first time, else rebuilds its tree (and empties it for another
    // bank), then shows it.
    static void showWindow(OpenBank& bank, OpenPaper& paper);
    void showCentre();

    void Form_Load();
    void Form_Resize();
    void ReNewXuHao();
    void ShowTreeWPT();
    void ShowWPT(const QString& name);
    void XianShiTi();

    void TreeView1_MouseUp(Qt::MouseButton button);
    void MSFlexGrid1_MouseUp();
    void Command1_Click();  // 保存答案
    void Command3_Click();  // 生成投影
    void Command4_Click();  // 保存题目
    void Command7_Click();  // 隐藏菜单
    void Command9_Click();  // ↑
    void Command10_Click(); // ↓
    void mDelWpt_Click();

    QTreeWidget* TreeView1 = nullptr;
    ui::FlexGrid* MSFlexGrid1 = nullptr;
    QWidget* Picture3 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QWidget* Picture1 = nullptr;
    QWidget* Picture2 = nullptr;
    QMenu* mtc2 = nullptr;
    QAction* mDelWpt = nullptr;

    office::WordDoc DocWPTTi;
    office::WordDoc DocWPTDa;
    office::DocPane* hWndTi = nullptr;
    office::DocPane* hWndDa = nullptr;

    // Window state.
    QString CurSetName;   // text of the tree node clicked last
    QString ShownSet;     // the set whose rows the grid holds; empty while none
    int CurRow = 0;       // the grid's current row at the last click
    int SelTop = 1;
    int SelBottom = 1;
    qint64 ShownId = 0;   // the question the panes show; 0 while none
    bool ShownGone = false; // the panes show a row whose question is gone
    DocFetch PaneRec;     // the panes' last fetch
    QString PaneBank;     // the bank the panes' question came from
    QString GridBank;     // the bank the tree and grid were read from
    bool Loaded = false;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void makePanes();
    void placePanes();
    // After the office's end (PaneSet): the panes made again show the question they showed from the bank.
    void showPanesAgain();
    // Shows question id in the panes (gone: the note that it left the bank).
    void showQuestion(qint64 id, bool gone);
    // Whether the panes held an edit of the teacher's as the office ended (asked once it is gone).
    bool lostEdits() const;
    void clearGrid();
    void clearPanes();
    void setPaneText(office::WordDoc& doc, const QString& text);
    // Rebuilds the window for the bank open now when its contents belong to another; true when they
    // already belonged to it.
    bool sameBank();
    // The bank changed or closed: grid and panes forgotten, the tree read from the bank open now.
    void bankChanged();
    // Stores the question's pane, or the answer's, into the question it shows; true when stored.
    bool saveDoc(bool answer);
    // What the program's end names of the panes, closed or not: each pane edited since it was filled or
    // saved, with its save. Panes gone with their office hold nothing to save (their end said so).
    QList<ui::Unsaved> unsavedAtQuit();
    void moveRows(int offset);

    OpenBank& m_bank;
    OpenPaper& m_paper;
    Panes m_panes;
    BankSubscription m_bankFollow;
    office::PaneSet* m_paneSet = nullptr; // the panes, while the window has any
};

} // namespace quor::exchange
