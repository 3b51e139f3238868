#pragma once
// "导出资源": writes a resource package of the main window's question list (rsList) and the paper
// library's list (rsSjk). Modeless, made on first use. The window keeps its own header record: a
// package viewed in the import window never lends it a password.
#include "core/bank/OpenBank.h"
#include "exchange/UDBinfo.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quor::exchange {

class FormDaoChu : public QWidget {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kUnit{"/FormDaoChu"};
    explicit FormDaoChu(OpenBank& bank, QWidget* parent = nullptr);

    // The one window, made on first use.
    static FormDaoChu& instance(OpenBank& bank);

    // 导出资源: true when a package was written.
    bool Command1_Click();
    void Command2_Click(); // 退出
    void Command3_Click(); // 刷新资源: both counts from the lists

    // The record of the last export.
    const UDBinfo& header() const { return m_info; }

    QLineEdit* TextKM = nullptr;
    QLineEdit* TextTMXX = nullptr;
    QLineEdit* TextTMS = nullptr;
    QCheckBox* CheckTM = nullptr;
    QLineEdit* TextSJXX = nullptr;
    QLineEdit* TextSJS = nullptr;
    QCheckBox* CheckSJ = nullptr;
    QLineEdit* TextZZR = nullptr;
    QLineEdit* TextTime = nullptr;
    QLineEdit* TextPWD1 = nullptr;
    QLineEdit* TextPWD2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    OpenBank& m_bank;
    UDBinfo m_info;
    // Its counts are of the bank's lists: while shown, the window closes when the bank changes or closes.
    BankSubscription m_bankFollow;
};

// Shows the export window (exchangeLinks().ShowDaoChu).
void ShowDaoChu(OpenBank& bank);

// Messages of the export.
inline const QString kNothingToExport = QStringLiteral("没有选择导出内容，请选择要导出的内容！");
inline const QString kPwdMismatch =
    QStringLiteral("两次输入的密码不一致！\n\n请重新输入密码，两次输入的密码必须一致！");
inline const QString kTemplateLost = QStringLiteral("关键文件  MYUDB.dll  丢失，无法导出资源！");
inline const QString kExportDone = QStringLiteral("完成 导出资源 ！");
inline const QString kPackageFilter = QStringLiteral("资源文件|*.udb");

} // namespace quor::exchange
