#pragma once
// "导入试卷" of the main window's "★录入原始试卷★": lists the Word papers of a folder with what their
// file names say (year, region, exam kind, grade and term), lets the user correct and tick them, and
// stores the ticked or all listed papers into the original-paper library. One window for the
// program's run: closing hides it and keeps its list. The list is the folder's: while shown, the
// window keeps it across a change of bank, forgetting the numbers its papers took in the old one.
#include "core/bank/OpenBank.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

namespace quor::entry {

struct PaperRun;

class FormLuRuShiJuan : public QWidget {
    Q_OBJECT
public:
    explicit FormLuRuShiJuan(OpenBank& bank, QWidget* parent = nullptr);
    ~FormLuRuShiJuan() override;

    // The window of the program's run (made on first use), shown and raised.
    static FormLuRuShiJuan* showNew(OpenBank& bank);
    // The window made so far; nullptr before the first use.
    static FormLuRuShiJuan* current();

    QGroupBox* Frame3;
    ui::FlexGrid* MSFlexGrid1;
    QLineEdit* TextEdit;
    QListWidget* List1;
    QPushButton* Command2; // 载入试卷
    QPushButton* Command3; // 选择导入
    QPushButton* Command4; // 全部导入
    QPushButton* Command1; // 删除试卷
    QPixmap Picture1;      // the tick of a ticked row
    QMenu* MFG;
    QAction* mfgSet;

    QString PaperFolder;
    int EditRow = 0;
    int EditCol = 0;
    office::WordDoc DocLRSJ;
    bool ListReady = false;

    void Command2_Click();
    // Lists folder's papers (the grid emptied first); the window's error box reports a failure.
    void listF(const QString& folder);
    void Command3_Click();
    void Command4_Click();
    void Command1_Click();
    // A release of button (1 left, 2 right) over the cell under the mouse.
    void MSFlexGrid1_MouseUp(int button);
    void MSFlexGrid1_MouseMove();
    void List1_Click(QListWidgetItem* item);
    // Enter in the text editor.
    void TextEdit_Return();
    void mfgSet_Click();
    // Parks the text editor and the pick list out of view.
    void parkEditors();
    bool editorShown() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Stores the listed (or listed and ticked) rows; the end message counts the stored papers.
    void importRows(bool tickedOnly, const QString& proc);
    void ShowList();
    void layoutControls();

    OpenBank& m_bank;
    BankSubscription m_bankFollow;
};

} // namespace quor::entry
