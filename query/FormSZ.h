#pragma once
// "显示设置": the display settings of the question list (shown columns and their widths, row
// height, wrapping, font, questions per page), the switches of the office preview, and how a
// question is written into the user's document (number, layout of question and answer, an
// information line), with a sample of the latter.
//
// 确定 and 应用 check the page size and row height, copy the dialog into DFTSet, write the settings
// file and let the main window re-lay its grid and preview (queryLinks().settingsApplied).
// 默认设置 stores the defaults and shows them; 取消 stores nothing.
//
// Modal; each opening loads the dialog afresh:
//     FormSZ::showModal(bank, this);
#include "core/bank/OpenBank.h"

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace quor {

namespace ui {
class FlexGrid;
}

class FormSZ : public QDialog {
    Q_OBJECT
public:
    // The unit the common error box names after a procedure of this dialog.
    static constexpr QLatin1StringView kUnit{"/FormSZ"};
    // Opens the dialog modal over parent and returns when it has closed (QDialog::Accepted after 确定).
    static int showModal(OpenBank& bank, QWidget* parent);

    // Builds the dialog and loads it from DFTSet.
    explicit FormSZ(OpenBank& bank, QWidget* parent = nullptr);

    // Stores the dialog (entries 0 to 26 and 29 to 36), writes the settings file and refreshes the
    // main window; closes the dialog when closeAfter. A page size outside 1 to 1000 or a row height
    // outside the accepted range stores nothing. True when stored.
    bool SaveCurSet(bool closeAfter);
    // Rebuilds the sample in Text3 from the controls of the tab "插入Word".
    void ShowShiLi1();

    void Command1_Click(); // 确定
    void Command2_Click(); // 取消
    void Command3_Click(); // 默认设置
    void Command4_Click(); // 应用

    // Accepted row heights of the question list, twips.
    static constexpr int MinRowHeight = 100;
    static constexpr int MaxRowHeight = 15000;

    QTabWidget* SSTab1 = nullptr;
    // Tab 显示
    QGroupBox* FrameColumns = nullptr; // holds the column grid and its width editor
    ui::FlexGrid* MSFlexGrid1 = nullptr;
    QLineEdit* Text1 = nullptr; // width editor laid over a cell
    QLineEdit* TextHG = nullptr;
    QLineEdit* TextZH = nullptr;
    QComboBox* ComboFont = nullptr;
    QCheckBox* CheckDuoHang = nullptr;
    QLineEdit* TextMYTS = nullptr;
    QCheckBox* CheckDocMenu = nullptr;
    QCheckBox* CheckTHXSDA = nullptr;
    QCheckBox* CheckZDSF = nullptr;
    // Tab 插入Word; option groups are numbered from 1 as stored: OptionCRTH[n - 1] is option n.
    std::array<QRadioButton*, 3> OptionCRTH{};
    QLineEdit* TextCSZ = nullptr;
    QLineEdit* TextTHBZ = nullptr;
    std::array<QRadioButton*, 2> OptionPB{};
    QCheckBox* Check1 = nullptr;
    std::array<QRadioButton*, 2> OptionTMXX{};
    std::array<QComboBox*, 4> Combo1{};
    QPlainTextEdit* Text3 = nullptr;
    // Buttons
    QPushButton* Command3 = nullptr; // 默认设置
    QPushButton* Command4 = nullptr; // 应用
    QPushButton* Command2 = nullptr; // 取消
    QPushButton* Command1 = nullptr; // 确定

private:
    void buildTabShow(QWidget* page);
    void buildTabInsert(QWidget* page);
    void Form_Load();
    // Shows DFTSet in the controls; a stored value that does not read shows its entry's default.
    void ShowSettings();
    void MSFlexGrid1_MouseDown();
    void MSFlexGrid1_MouseUp();
    void Text1_KeyUp(int key);
    void TextMYTS_Change();
    void parkEditor();
    bool eventFilter(QObject* o, QEvent* e) override;

    OpenBank& m_bank;

    // Grid rows of the last press and release, and the release's column; 0 until the first.
    int DownRow = 0;
    int UpRow = 0;
    int UpCol = 0;
    bool m_clearingPageSize = false;
};

} // namespace quor
