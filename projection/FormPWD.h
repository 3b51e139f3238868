#pragma once
// The two password prompts shown when a document opens: FormPWDOpen (open password) and FormPWDEdit
// (edit password). The caller hands over a check of the stored hash, never a password; only a typed
// text that passes it sets the prompt's flag.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quor::show {

class FormPWD : public QDialog {
    Q_OBJECT
public:
    using Check = std::function<bool(const QString& typed)>;
    // flag: PwdOpenOK or PwdEditOK; set False now, True only when 确定 (or Enter) finds the typed text right.
    FormPWD(const QString& request, const QString& docPath, Check check, bool& flag, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Command1; // 确定
    QPushButton* Command2; // 取消

    void Command1_Click();
    void Command2_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    Check m_check;
    bool& m_flag;
};

inline const QString kPwdOpenRequest = QStringLiteral("请输入 打开文档 所需的密码.");
inline const QString kPwdEditRequest = QStringLiteral("请输入 修改文档 所需的密码，否则以只读方式打开.");
inline const QString kPwdWrong = QStringLiteral("密码错误！");

class FormPWDOpen : public FormPWD {
    Q_OBJECT
public:
    FormPWDOpen(const QString& docPath, Check check, bool& flag, QWidget* parent = nullptr)
        : FormPWD(kPwdOpenRequest, docPath, std::move(check), flag, parent)
    {
        setObjectName(QStringLiteral("FormPWDOpen"));
    }
};

class FormPWDEdit : public FormPWD {
    Q_OBJECT
public:
    FormPWDEdit(const QString& docPath, Check check, bool& flag, QWidget* parent = nullptr)
        : FormPWD(kPwdEditRequest, docPath, std::move(check), flag, parent)
    {
        setObjectName(QStringLiteral("FormPWDEdit"));
    }
};

} // namespace quor::show
