#pragma once
// "试卷格式": how a paper is numbered and laid out when it is generated (numeral style of the big
// questions and the text behind it, small-question numbers, continuity, where answers go, the Word
// template), with a live sample. It edits the seven format fields of element 0 of the paper array
// it was opened on; "确定" writes them into that array only, "退出" writes nothing.
//
// The boxes are drop-down lists without free text. A stored value that matches none of a box's
// items leaves that box without a choice, and "确定" then keeps that field as it was.
#include "core/bank/MdlShiJuan.h"

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace quor {

class FormSJGS : public QDialog {
    Q_OBJECT
public:
    // Modal over parent, on paper; returns QDialog::Accepted after "确定".
    static int showModal(QWidget* parent, Paper& paper);

    // paper must outlive the dialog (modeless use keeps the array it was opened on).
    FormSJGS(Paper& paper, QWidget* parent = nullptr);

    // The sample text of a format: the two big questions of two questions each, lines ended by
    // CR LF, answers after each question or under "参考答案：".
    static QString ShiLiText(const PaperItem& format);

    QComboBox* Combo1 = nullptr; // 大题序号
    QComboBox* Combo2 = nullptr; // 大题格式
    QComboBox* Combo3 = nullptr; // 小题格式
    QComboBox* Combo4 = nullptr; // 题号连续
    QComboBox* Combo5 = nullptr; // 答案显示
    QComboBox* Combo6 = nullptr; // 试卷模板
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr; // 确定
    QPushButton* Command2 = nullptr; // 退出

    void Command1_Click();
    void Command2_Click();
    // The working record as the boxes show it.
    const PaperItem& working() const { return m_work; }

private:
    void init();
    void ShowShiLi();
    // The boxes into the working record; a box without a choice leaves its field.
    void readBoxes();

    Paper& m_paper;
    PaperItem m_work;
    bool m_filled = false;
};

} // namespace quor
