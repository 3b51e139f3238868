#pragma once
// The text tool's dialog "文字": text, font, size, bold, italic and a centred preview.
#include "projection/mdlBiaoZhu.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace quor::show {

class FrmHT_Text : public QDialog {
    Q_OBJECT
public:
    explicit FrmHT_Text(QWidget* parent = nullptr);

    // Where the new text goes on the canvas (pixels); unused when an existing label is edited.
    int X = 0;
    int Y = 0;

    // Selects the items matching the preset (a family that is not listed: the one it resolves to).
    void preset(const HTTextSpec& spec);
    // What the boxes hold now.
    HTTextSpec spec() const;
    // Redraws the preview.
    void ShowYL();

    // Shows the dialog modally preset; the text on "确定" or Enter, nothing on "取消" or the close box.
    static std::optional<HTTextSpec> ask(QWidget* parent, QPoint at, const HTTextSpec& preset);

    QLineEdit* txtText;
    QComboBox* cboFont;
    QComboBox* cboSize;
    QCheckBox* Check1;
    QCheckBox* Check2;
    QWidget* pPreview;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

} // namespace quor::show
