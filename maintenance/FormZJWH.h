#pragma once
// "题库设置": the bank's chapter tree (章节) and its six attribute lists, one tab each. Every command writes
// the open bank at once, in one transaction after all its questions were asked. Shown modal by the main
// window (题库设置); the main window rebuilds nothing when it closes.
//
// Split by topic: FormZJWH.cpp the frame and the chapter tree, FormZJWHLists.cpp the list tabs,
// FormZJWHExcel.cpp the chapter workbooks.
#include "core/bank/OpenBank.h"
#include "maintenance/ChapterStatements.h"
#include "platform/office/SheetDoc.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quor {
namespace ui {
class FlexGrid;
}

class FormZJWH : public QDialog {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kUnit{"/FormZJWH"};
    // Item data roles of a tree node: its level (0 edition, 1 chapter, 2 section) and its stored value.
    static constexpr int LevelRole = Qt::UserRole;
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit FormZJWH(OpenBank& bank, QWidget* parent = nullptr);
    ~FormZJWH() override;

    QTabWidget* SSTab1 = nullptr;
    QLabel* Label3 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QPushButton* Command1 = nullptr; // 添加
    QPushButton* Command3 = nullptr; // 修改
    QPushButton* Command2 = nullptr; // 删除
    QPushButton* Command8 = nullptr; // 全部删除
    QPushButton* Command7 = nullptr; // 导出章节
    QPushButton* Command5 = nullptr; // 批量修改
    QPushButton* Command6 = nullptr; // 批量添加
    QMenu* Mtc = nullptr;
    QAction* mAdd = nullptr;
    QAction* mEdit = nullptr;
    QAction* mDelete = nullptr;

    std::array<ui::FlexGrid*, 6> MSFlexGrid1{};
    std::array<QLineEdit*, 6> TextEdit{};
    QPushButton* CommandSave = nullptr; // 保存
    QPushButton* CommandUP = nullptr;   // ↑上移
    QPushButton* CommandDown = nullptr; // ↓下移
    QPushButton* CommandAdd = nullptr;  // 添加
    QPushButton* CommandDel = nullptr;  // 删除

    std::array<QString, 6> SZTable;
    std::array<int, 6> SZRow{};
    std::array<int, 6> SZCol{};

    // The file dialog of the workbook commands (filter, mode 1 save / 2 open); tests replace it.
    std::function<QString(const QString& filter, int mode)> FileDialog;
    // The workbook of the last batch command (a batch change leaves it open in a visible frame).
    office::SheetDoc XlBook;
    QString XlsPath;

    // Chapter tree.
    void ShowTreeZJ();
    // Selects the first node whose stored values equal path; nothing when none does.
    void SelNodeTxt(const ChapterPath& path);
    // The stored values of a node and its ancestors, top first.
    static ChapterPath NodePath(const QTreeWidgetItem* node);
    void TianJia();
    void XiuGai();
    void ShanChu();
    void Command8_Click();

    // Lists.
    void ShowSZ(int k);
    void ShowCMD(bool visible);
    void SSTab1_Click();
    void MSFlexGrid1_MouseUP(int k, int button);
    void TextEdit_Keydown(int k);
    void HideEditor(int k);
    void CommandAdd_Click();
    void CommandDel_Click();
    void CommandUP_Click();
    void CommandDown_Click();
    void CommandSave_Click();
    // The list of the current tab, -1 on the chapter tab.
    int currentList() const;

    // Workbooks.
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();

private:
    void Form_Load();
    void buildChapterTab();
    void buildListTabs();
    void editNode(int mode);
    void moveEntry(int k, int step);

    OpenBank& m_bank;
};

} // namespace quor
