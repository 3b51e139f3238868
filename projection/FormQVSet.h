#pragma once
// 投影设置: the open document's settings record (passwords, play settings, template) and the defaults
// file QVSET.cfg. Passwords never reach a box: a set one shows as placeholders; an untouched box keeps
// its hash, a cleared one removes the password, a typed one is hashed.
#include "projection/store/SettingsRecord.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace quor::show {

inline const QString kNoTemplate = QStringLiteral("（不使用模板）");
inline const QString kPwdTooLong = QStringLiteral("密码位数超过128位！");
inline const QString kNoDefaults = QStringLiteral("默认设置文件不存在！");
// What a box holding a stored password shows.
inline const QString kPwdPlaceholder = QStringLiteral("********");

// The template folders, the user's writable one first: programDir()/模板 and AppDir/模板.
QStringList TemplateFolders();
// The ".doc"/".docx" files of those folders by name (the user's file wins), sorted; with their paths.
QList<QPair<QString, QString>> ListTemplates();

class FormQVSet : public QDialog {
    Q_OBJECT
public:
    // Loads the controls from the open document's stored record.
    explicit FormQVSet(QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QLineEdit* TextpwdOpen;
    QLineEdit* TextPWDEdit;
    QGroupBox* Frame2;
    QCheckBox* CheckFull;
    QLineEdit* TextZoom;
    QComboBox* ComboJS;
    QLineEdit* TextTime;
    QCheckBox* CheckAuto;
    QComboBox* ComboMB;
    QPushButton* Command3; // 默认设置
    QPushButton* Command4; // 设为默认
    QPushButton* Command1; // 确定
    QPushButton* Command2; // 取消

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PwdBox {
        QLineEdit* edit = nullptr;
        QByteArray hash;      // what an untouched box stands for
        bool touched = false; // typed into or cleared since it was filled
    };
    void Form_Load();
    void fillPwdBox(PwdBox& box, const QByteArray& hash);
    // The record of the controls; false (and the message shown) when a password is too long.
    bool recordFromControls(qvty::SettingsRecord& record, bool forDefaults);

    PwdBox m_open, m_edit;
    bool m_filling = false;
    QList<QPair<QString, QString>> m_templates;
};

} // namespace quor::show
