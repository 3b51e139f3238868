#pragma once
// 播放设置: the timing of the running play (mode, minutes per question, auto-next) in the settings record
// in memory, and the play window's full-screen view and zoom. Nothing is stored: the document and the
// defaults file keep their settings. It shows the play as it runs now, so an opening closed with 取消
// leaves an earlier 确定 in force.
#include "projection/PlayViewLinks.h"
#include "projection/store/SettingsRecord.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace quor::show {

class FormQVBFSet : public QDialog {
    Q_OBJECT
public:
    // Stops the clock and fills the controls from settings and the play window's view.
    FormQVBFSet(PlayViewLinks links, qvty::SettingsRecord& settings, QWidget* parent = nullptr);

    QComboBox* ComboJS;   // 计时模式
    QLineEdit* TextMTSJ;  // 每题时间 (minutes)
    QCheckBox* Check2;    // 到时自动进入下一题
    QCheckBox* Check1;    // 全屏显示
    QLineEdit* TextZoom;  // 放大比例
    QPushButton* Command2; // 确定
    QPushButton* Command1; // 取消

    // Applies and closes; a timed mode without minutes is refused, the minutes box gets the focus.
    void Command2_Click();
    void Command1_Click();

    void done(int result) override;

private:
    PlayViewLinks m_links;
    qvty::SettingsRecord& m_settings;
};

} // namespace quor::show
