#pragma once
// "编辑大题信息": the stored big-question headings (dtxx) in a grid sorted by name, with boxes for
// the current row's name and description. "添加" adds a row, "保存" stores the current row (a row
// read from the table is updated, a new one inserted and then shows its id), "删除" asks and removes
// the current row (from the table when it is stored), "退出" closes. With no row or the title row
// current, "保存" and "删除" do nothing.
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quor {

struct OpenBank;

namespace ui {
class FlexGrid;
}

class FormXGDTXX : public QDialog {
    Q_OBJECT
public:
    static void showModal(OpenBank& bank, QWidget* parent);
    explicit FormXGDTXX(OpenBank& bank, QWidget* parent = nullptr);

    ui::FlexGrid* MSFlexGrid1 = nullptr;
    QLineEdit* TextMC = nullptr;
    QPlainTextEdit* TextXX = nullptr;
    QPushButton* Command4 = nullptr; // 添加
    QPushButton* Command6 = nullptr; // 删除
    QPushButton* Command1 = nullptr; // 保存
    QPushButton* Command2 = nullptr; // 退出

    void ReadFromDB();
    // The row the boxes write into; 0 for none.
    int currentRow() const { return m_current; }
    // A click on grid row `row` (what a mouse release there does).
    void MSFlexGrid1_MouseUP(int row);
    void Command4_Click();
    void Command1_Click();
    void Command6_Click();

private:
    void TextMC_Change();
    void TextXX_Change();
    void renumber();

    OpenBank& m_bank;
    int m_current = 0;
    bool m_filling = false;
};

} // namespace quor
