#pragma once
// The chapter entry dialog of 题库设置: three editable lists (edition, chapter, section) preset from the
// node it was opened on. 确定 adds a 章节 row (EditMode 1) or renames the node in 章节 and in the questions
// filed under it (EditMode 2), then has the settings window rebuild its tree and select the node.
#include "core/bank/OpenBank.h"
#include "maintenance/ChapterStatements.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace quor {

class FormZJWH;

class FormZJWHTC : public QDialog {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kUnit{"/FormZJWHTC"};

    // editMode 1 add, 2 rename; node: the stored values of the node acted on, edition first.
    FormZJWHTC(OpenBank& bank, FormZJWH* owner, int editMode, const ChapterPath& node);

    int EditMode = 1;
    ChapterPath NodeValues;
    int NodeLevel = 0;
    int Activated = 0;

    QLabel* Label1_0 = nullptr; // heading, set by the caller
    std::array<QComboBox*, 3> Combo1{};
    QPushButton* Command1 = nullptr; // 取消
    QPushButton* Command2 = nullptr; // 确定

    void SetCombo();
    void Form_Activate();
    void Combo1_Click(int index);
    // Writes the bank and refreshes the settings window; false when the write failed or was cancelled.
    bool SaveEdit();
    void Command2_Click();

    // What a list stands for: the stored value of the entry shown (a null stays null), else its text.
    QVariant comboValue(int index) const;

protected:
    bool event(QEvent* e) override;

private:
    void fillCombo(int index, const QVariantList& values, const QVariant& chosen);
    FormZJWH* m_owner;
    OpenBank& m_bank;
};

} // namespace quor
