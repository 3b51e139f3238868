#pragma once
// "排序设置": up to four sort keys of the question list, each a column of the question table with
// its direction. 确定 stores them in settings entry 41, rebuilds OrderBySQL and writes the settings
// file; lists already shown keep their order until the next list query.
//
// Modeless; one dialog at a time, whichever window opens it:
//     FormSouSuoPaiXu::showDialog(bank, this);
#include "core/bank/OpenBank.h"

#include <QDialog>
#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace quor {

class FormSouSuoPaiXu : public QDialog {
    Q_OBJECT
public:
    // The unit the common error box names after a procedure of this dialog.
    static constexpr QLatin1StringView kUnit{"/FormSouSuoPaiXu"};
    // Shows the dialog, loading it when none is open, and brings it forward. Returns it.
    static FormSouSuoPaiXu* showDialog(OpenBank& bank, QWidget* parent);
    // The open dialog, or nullptr.
    static FormSouSuoPaiXu* instance();

    // Text of a key box that holds no key.
    static const QString NoKeyText;

    std::array<QLabel*, 4> Label1{};
    std::array<QComboBox*, 4> Combo1{}; // keys: column names 0 to 26 of the question table
    std::array<QComboBox*, 4> Combo2{}; // directions: 升序, 降序
    QPushButton* Command1 = nullptr;    // 取消
    QPushButton* Command2 = nullptr;    // 确定

    void Command1_Click();
    void Command2_Click();

private:
    FormSouSuoPaiXu(OpenBank& bank, QWidget* parent);
    void Form_Load();

    OpenBank& m_bank;
};

} // namespace quor
