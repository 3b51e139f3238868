#pragma once
// "新建题库": a new bank from the template, named and placed by the user, with the subject id of
// its stage and subject, and the lists of an information workbook (NewBank). Modal; it stays open
// for another bank after each one.
#include "core/bank/OpenBank.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quor {

class frmXinJianTiKu : public QDialog {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kUnit{"/frmXinJianTiKu"};
    explicit frmXinJianTiKu(OpenBank& bank, QWidget* parent = nullptr);

    // The file dialog (filter, mode 1 save / 2 open); tests replace it.
    std::function<QString(const QString& filter, int mode)> FileDialog;

    // 确定: true when a bank was made.
    bool Command1_Click();
    void Command3_Click(); // browse for the bank file
    void Command4_Click(); // 示例文件
    void Command5_Click(); // browse for the workbook

    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text4 = nullptr;
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QCheckBox* CheckJTX = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;

private:
    OpenBank& m_bank;
};

} // namespace quor
