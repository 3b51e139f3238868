#pragma once
// The paper set-up dialog: a new paper's name, note, author, time and type with its big questions
// (name, description, question types, number of small questions) in a grid, or a stored paper; named
// set-ups of the big questions, stored headings, the paper format; and the three starts: manual
// assembly, direct assembly and the hand-over to automatic assembly.
//
// The dialog takes its mode from ZJMode once, when it is opened ("SDZJ" manual, "ZDZJ" automatic),
// and uses it for its buttons, the numerals, the format code it stores and the set-ups it saves.
// The work itself is in PaperSetup, AssemblyDraws and SetupStore; this window gathers the boxes and
// shows the messages.
#include "assembly/PaperSetup.h"
#include "core/bank/OpenBank.h"

#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

namespace quor {

struct OpenBank;
struct OpenPaper;

namespace ui {
class FlexGrid;
}

class FormOpenShiJuan : public QWidget {
    Q_OBJECT
public:
    // Opens the program's dialog afresh with this caption ("手动组卷" or "自动组卷"), modeless.
    static FormOpenShiJuan* open(OpenBank& bank, OpenPaper& paper, const QString& caption);
    // The open dialog; null when none is open.
    static FormOpenShiJuan* current();

    explicit FormOpenShiJuan(OpenBank& bank, OpenPaper& paper, QWidget* parent = nullptr);
    ~FormOpenShiJuan() override;

    // Fills every control (the load steps); reads ZJMode.
    void Form_Load();

    // Controls
    QRadioButton* Option1 = nullptr; // 新建试卷
    QRadioButton* Option2 = nullptr; // 打开已有试卷
    QComboBox* Combo1 = nullptr;     // stored papers
    QLineEdit* Text1 = nullptr;      // 试卷名
    QLabel* Picture1 = nullptr;      // the name may be used
    QLineEdit* Text2 = nullptr;      // 说明
    QLineEdit* Text6 = nullptr;      // 命题人
    QLineEdit* Text7 = nullptr;      // 命题时间
    QComboBox* ComboSJLX = nullptr;  // 试卷类型
    QComboBox* Combo2 = nullptr;     // 选择试卷设置
    QComboBox* Combo3 = nullptr;     // 大题数
    ui::FlexGrid* MSFlexGrid1 = nullptr;
    QLineEdit* TextEdit = nullptr;
    QListWidget* List1 = nullptr;      // question types
    QListWidget* ListDT0 = nullptr;    // heading names ("不选" first)
    QListWidget* ListDT1 = nullptr;    // their descriptions, by position
    QPushButton* Command4 = nullptr;   // 手动组卷
    QPushButton* Command1 = nullptr;   // 自动组卷
    QPushButton* Command6 = nullptr;   // 直接组卷
    QPushButton* Command7 = nullptr;   // 试卷格式
    QPushButton* Command5 = nullptr;   // 保存设置
    QPushButton* Command3 = nullptr;   // 删除设置
    QPushButton* Command2 = nullptr;   // 退出
    QMenu* mPop = nullptr;
    QAction* mSaveDTXX = nullptr;      // 保存大题信息
    QAction* mEditDTXX = nullptr;      // 修改大题信息

    int EditRow = 0;
    int EditCol = 0;
    QString BigQuestionText;
    bool ListReady = false;

    // Windows the dialog opens modal; tests replace them.
    std::function<void(QWidget*, Paper&)> ShowFormatDialog;
    std::function<bool(QWidget*, const QString& caption, const QString& label)> AskName;
    std::function<void(QWidget*)> ShowHeadingEditor;
    // Generation of a direct paper (MakePaper by default).
    std::function<void(Paper&)> GeneratePaper;

    // The mode taken at load.
    const QString& mode() const { return m_mode; }
    // The grid's big questions.
    std::vector<SetupRow> gridRows() const;
    // Everything the starts read from the dialog.
    SetupForm form() const;

    void Option_Click();
    void Text1_Change();
    void Combo3_Click();
    void Combo2_Click();
    void MSFlexGrid1_MouseUP(int button);
    void TextEdit_Change();
    void List1_Click();
    void ListDT_Click();
    // Opens the heading list below the name cell being edited (a click on its editor, F4, Alt+Down).
    void OpenHeadingList();
    void FindKeYongTishu(int typesRow, int countRow);
    void KeYong(bool enabled);
    void Command4_Click();
    void Command1_Click();
    void Command6_Click();
    void Command7_Click();
    void Command5_Click();
    void Command3_Click();
    void mSaveDTXX_Click();
    void mEditDTXX_Click();
    // Rewrites column 0 with the numerals of the mode's paper format.
    void ShowNumerals();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void ShowKSLX();
    void ShowSaveSZ();
    // Fills the headings list ("不选" first) and their descriptions from the table, in id order.
    void ShowHeadings();
    void park(QWidget* w);
    // Ends a cell's edit: its editor hides and its heading list closes.
    void EndCellEdit();
    // Element 0 of the mode's paper (made with the default format when the array is empty); null
    // for another mode.
    PaperItem* modeHeader();

    OpenBank& m_bank;
    OpenPaper& m_paper;
    QString m_mode;
    // Its papers, set-ups and counts are the bank's: the dialog closes when the bank changes or closes.
    BankSubscription m_bankFollow;
};

} // namespace quor
