#pragma once
// "导出到Word": the choices of the export of questions to Word, a sample that follows every change,
// and the export itself ("导出"). The choices are stored (settings entries 37 to 40) only when the
// user exports; "退出" drops what was changed since the window opened.
#include "papers/ExportOptions.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace quor {
struct OpenBank;
}

namespace quor::papers {

// What the opener hands over: the main grid's header texts (columns 0 to 26) and the rows of its
// current page (timu fields 0 to 28 as text). The question list is rsList.
struct ExportSource {
    QStringList header;
    std::vector<QStringList> pageRows;
};

class FormTOWORD : public QDialog {
    Q_OBJECT
public:
    explicit FormTOWORD(OpenBank& bank, ExportSource source, QWidget* parent = nullptr);
    // Modal over parent, as the menu command "导出到Word" shows it.
    static void showModal(OpenBank& bank, QWidget* parent, ExportSource source);

    // Element 0 of each array is unused where the controls count from 1.
    std::array<QRadioButton*, 3> OptionFW{};
    std::array<QRadioButton*, 4> OptionCRTH{};
    std::array<QRadioButton*, 3> OptionPB{};
    std::array<QRadioButton*, 3> OptionTMXX{};
    std::array<QComboBox*, 4> Combo1{};
    QLineEdit* TextCSZ = nullptr;
    QLineEdit* TextTHBZ = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* CheckZ = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QPushButton* Command1 = nullptr; // 退出
    QPushButton* Command2 = nullptr; // 导出

    // The choices as the controls show them.
    ExportChoices choices() const;
    // The sample as built last (lines ended by CR LF).
    const QString& sampleText() const { return m_sample; }

    void ShowShiLi1();
    // Copies the choices into settings entries 37 to 40 and saves the settings file; false when the
    // save was cancelled in its error box.
    bool SaveSetDC();
    void Command1_Click();
    void Command2_Click();

private:
    void build();
    void Form_Load();

    OpenBank& m_bank;
    ExportSource m_source;
    QString m_sample;
    bool m_loading = true;
};

} // namespace quor::papers
