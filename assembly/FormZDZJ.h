#pragma once
// "自动组卷": the window in which the slots of a new paper (ZDZJPaper, one element per small
// question) get their conditions, cell by cell or from a stored scheme, show how many questions each
// slot can get, are filled one question each under a usage filter, and the paper is generated.
//
// One window for the program, made and loaded on first use (instance()) and deleted when closed, so
// the next use loads it anew. The conditions, the counts, the selection and the schemes are the
// modules AutoCondition, AutoSelect, AutoSchemes and AutoCells; this window gathers the cells and
// shows the boxes.
#include "assembly/AutoCondition.h"
#include "core/bank/MdlShiJuan.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quor {

namespace ui {
class FlexGrid;
}
class CTooltip;
class SlotCounter;
struct OpenBank;
struct OpenPaper;

class FormZDZJ : public QWidget {
    Q_OBJECT
public:
    // The program's window, made and loaded when it does not exist.
    static FormZDZJ& instance(OpenBank& bank, OpenPaper& paper);
    static bool exists();

    explicit FormZDZJ(OpenBank& bank, OpenPaper& paper, QWidget* parent = nullptr);
    ~FormZDZJ() override;

    // Rebuilds columns 0 to 3 of the grid from ZDZJPaper; the other columns of rows that stay keep
    // their texts.
    void ShowSJGS();

    // Controls
    QLabel* Label1 = nullptr;  // background
    QLabel* Label2 = nullptr;  // 组卷方案
    QLabel* Label4 = nullptr;  // one character, for measuring
    QComboBox* Combo1 = nullptr; // schemes
    QPushButton* Command6 = nullptr; // 删除方案 (no action)
    QPushButton* Command1 = nullptr; // 保存方案
    ui::FlexGrid* MSFlexGrid1 = nullptr;
    QLineEdit* TextTS = nullptr;     // days of "(?)天未使用过的题目"
    QComboBox* ComboFW = nullptr;    // usage filter
    QPushButton* Command7 = nullptr; // 可用题数
    QPushButton* Command4 = nullptr; // 试卷格式
    QPushButton* Command2 = nullptr; // 开始选题
    QPushButton* Command5 = nullptr; // 试卷中心
    QPushButton* Command3 = nullptr; // 生成试卷
    QTreeWidget* TreeView1 = nullptr;
    QListWidget* List1 = nullptr;
    QLineEdit* Text4 = nullptr;
    QMenu* MFGKD = nullptr;
    QAction* SetMFGwidth = nullptr; // 设置表格宽度

    // Form state
    QStringList ColNames;
    bool ListFilling = false;
    CTooltip* GridTip = nullptr;
    int TipRow = 0, TipCol = 0;
    int EditRow = 0, EditCol = 0;
    int DownRow = 0, DownCol = 0;

    // Windows the window opens modal, the generation and the clock; tests replace them.
    std::function<void(QWidget*, Paper&)> ShowFormatDialog;
    std::function<bool(QWidget*, const QString& caption, const QString& label)> AskName;
    std::function<void(QWidget*)> ShowWidthDialog;
    std::function<void(Paper&)> GeneratePaper;

    // Handlers (5.101)
    void Form_Load();
    void ComboFW_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command7_Click();
    // The selection (5.102)
    void Command2_Click();
    // Schemes (5.105)
    void ShowSaveZJSZ();
    void Combo1_Click();
    void Command1_Click();
    // Counts (5.104): the conditions of row condRow, the count into row outRow.
    void FindKeYongTishu(int condRow, int outRow);
    // Condition editing (5.103); buttons 1 left, 2 right.
    void ShowTreeZJ();
    void MSFlexGrid1_MouseDown();
    void MSFlexGrid1_MouseUP();
    void MSFlexGrid1_MouseMove();
    void MSFlexGrid1_Scroll();
    void List1_Click();
    void List1_MouseDown(int button);
    void TreeView1_MouseUp(int button);
    void TreeView1_KeyUp(int key);
    void Text4_Change();
    void Text4_KeyDown(int key);
    void SetMFGwidth_Click();
    // Moving the mouse over the window outside its controls.
    void Form_MouseMove();

    // The tree's nodes in node order, with their full paths ("版\章\节").
    QList<QTreeWidgetItem*> treeNodes() const;
    static QString nodePath(const QTreeWidgetItem* node);
    // The five condition cells of a row (columns 3 to 7) and of every slot row.
    SlotCells conditionCells(int row) const;
    std::vector<SlotCells> allConditionCells() const;
    // The usage filter the window shows.
    UsageFilter usageFilter() const;
    // The slot rows (the grid's rows but the header).
    int slotRows() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Resize();
    void findDB(int column);
    void ShowDbInfo();
    void openTree();
    void parkEditors();
    // Writes text into column col of rows.
    void writeRows(const QList<int>& rows, int col, const QString& text);

    OpenBank& m_bank;
    OpenPaper& m_paper;
    int m_bankCallback = 0;
    QStringList m_treePaths; // paths of TreeView1's nodes, in node order
    // The paper whose last selection run here completed (its rows stored); none while none did.
    // Only such a paper is generated: a stopped run leaves slots that are neither run's nor 组卷's.
    std::optional<QString> m_completedPaper;
    SlotCounter* m_counter = nullptr; // the counts of the press of Command7 under way
};

} // namespace quor
