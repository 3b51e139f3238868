#pragma once
// "压缩数据库": compacts the open bank (Compaction) with a progress bar, says so once the new bank is
// in place, then the main window opens the bank again. Modal; it cannot be closed while the compaction runs.
#include "core/bank/OpenBank.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quor {

inline const QString kCompactDone = QStringLiteral("压缩完毕!");

class FormPKG : public QDialog {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kUnit{"/FormPKG"};
    explicit FormPKG(OpenBank& bank, QWidget* parent = nullptr);

    // 开始压缩: true when the bank was compacted.
    bool Command1_Click();
    void Command2_Click(); // 退出

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    OpenBank& m_bank;
    bool m_busy = false;
};

} // namespace quor
