#pragma once
// "导入资源": chooses a resource package, shows its header, checks password, subject and damage on
// that one open package, and hands the same open package to the importer. Modeless, made on first
// use. The window keeps its own header record (see FormDaoChu).
#include "core/bank/OpenBank.h"
#include "exchange/Package.h"
#include "exchange/UDBinfo.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quor::exchange {

// What the window hands a checked package to: its bank, the open package, its header as checked, and
// the choice for papers whose name the bank holds (true: rename, false: skip). True when the import is
// complete (skipped: the names left out); false when it stopped at the user's word with nothing
// changed. A failure throws quor::Error with the cause and leaves the bank unchanged. Empty: the
// import button stays off.
using PackageImporter =
    std::function<bool(OpenBank& bank, Package& pkg, const UDBinfo& info, bool rename, QStringList& skipped)>;
PackageImporter& packageImporter();

class FormDaoRu : public QWidget {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kUnit{"/FormDaoRu"};
    explicit FormDaoRu(OpenBank& bank, QWidget* parent = nullptr);
    ~FormDaoRu() override;

    // The one window, made on first use.
    static FormDaoRu& instance(OpenBank& bank);

    // 打开资源: choose a package; a cancel keeps the package shown.
    void Command1_Click();
    // Opens path and shows its header; false (package closed, boxes emptied, import off) when it
    // cannot be read as a package.
    bool ShowUDBinfo(const QString& path);
    // 导入资源: the checks, then the import. True when the import completed.
    bool Command3_Click();
    void Command2_Click(); // 退出

    const QString& PkgPath() const { return m_pkg.path(); }
    const UDBinfo& header() const { return m_pkg.header(); }
    Package& package() { return m_pkg; }

    QLineEdit* TextKM = nullptr;
    QLineEdit* TextTMXX = nullptr;
    QLineEdit* TextTS = nullptr;
    QLineEdit* TextSJXX = nullptr;
    QLineEdit* TextSJFS = nullptr;
    QLineEdit* TextZZR = nullptr;
    QLineEdit* TextTIME = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* TextPWS = nullptr;
    QLabel* Label11 = nullptr;
    QRadioButton* OptionButton1 = nullptr;
    QRadioButton* OptionButton2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void clearBoxes();
    void updateImportButton();
    OpenBank& m_bank;
    Package m_pkg;
};

// Shows the import window (exchangeLinks().ShowDaoRu).
void ShowDaoRu(OpenBank& bank);

inline const QString kWrongPassword = QStringLiteral("密码错误！");
inline const QString kSubjectWarning = QStringLiteral("资源包的科目与当前题库的科目不一致，不能导入！");
inline const QString kSubjectStop = QStringLiteral("资源包的科目与当前题库的科目不一致，停止导入！");
inline const QString kImportDone = QStringLiteral("导入完成！");
inline const QString kSkippedPapers = QStringLiteral("以下重名试卷未导入：");
inline const QString kImportFailed = QStringLiteral("导入失败，题库未作任何修改。");
inline const QString kNoPassword = QStringLiteral("（没有密码）");

} // namespace quor::exchange
