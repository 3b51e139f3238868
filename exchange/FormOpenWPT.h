#pragma once
// The slide-set dialog "新建投影": a new set (its header row written here) or one of the bank's sets
// becomes the current set CurWPTName, into which the main window's "加入Word投影片" adds questions.
// Shown modal, made afresh at each showing.
#include "core/bank/MdlShiJuan.h"
#include "core/bank/OpenBank.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quor::exchange {

inline const QString kSetClash = QStringLiteral("同名  幻灯片  已存在，请更改  幻灯片名！");
inline const QString kOpenWPTProc = QStringLiteral("Private Sub Command1_Click/FormOpenWPT");

class FormOpenWPT : public QDialog {
    Q_OBJECT
public:
    explicit FormOpenWPT(OpenBank& bank, OpenPaper& paper, QWidget* parent = nullptr);

    // Makes the dialog, loads it and runs it modal; returns when it closes.
    static void showModal(OpenBank& bank, OpenPaper& paper);

    void Form_Load();
    void setEnable();
    void texttym_Change();
    void Command1_Click();
    void Command2_Click();

    QRadioButton* Option1 = nullptr; // 新建投影片
    QRadioButton* Option2 = nullptr; // 打开原有投影片
    QLabel* Label2 = nullptr;
    QLineEdit* TextTYM = nullptr;
    QLabel* Picture1 = nullptr; // the tick: no set of the typed name yet
    QLabel* Label3[3] = {};
    QLineEdit* TextSM = nullptr;
    QLineEdit* TextZZR = nullptr;
    QLineEdit* TextTime = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* Command1 = nullptr; // 确定
    QPushButton* Command2 = nullptr; // 退出

private:
    OpenBank& m_bank;
    OpenPaper& m_paper;
};

} // namespace quor::exchange
