#pragma once
// "设置表格宽度": the user types the width of every column of another window's grid; OK stores
// them in that window's column-width file. The caller's grid is only read: the caller applies the
// file after the dialog closes.
//
//     FormMFGset dlg;
//     dlg.SetMFGLieKuan(grid);
//     dlg.MyReadSet(SysDir + "LRTK.CFG", grid);
//     dlg.exec();
//     MFGReadSet(SysDir + "LRTK.CFG", grid);   // whatever way the dialog closed
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace quor {

namespace ui {
class FlexGrid;
}

class FormMFGset : public QDialog {
    Q_OBJECT
public:
    explicit FormMFGset(QWidget* parent = nullptr);

    // One row per column of the grid, with the column's header text.
    void SetMFGLieKuan(const ui::FlexGrid& grid);
    // Remembers the file and shows the grid's current widths (twips).
    void MyReadSet(const QString& path, const ui::FlexGrid& grid);
    // Writes the typed widths, "/"-separated, as one CR LF line. False when it could not.
    bool MySaveSet(const QString& path);

    const QString& cfgPath() const { return CFGPath; }

    ui::FlexGrid* MSFlexGrid1;
    QLineEdit* TextEdit;
    QPushButton* Command1; // 取消
    QPushButton* Command2; // 确定

public Q_SLOTS:
    void Command1_Click();
    void Command2_Click();

private:
    void MSFlexGrid1_MouseUp();
    void TextEdit_Change();
    void parkEditor();
    bool eventFilter(QObject* o, QEvent* e) override;

    QString CFGPath;
    int m_mouseRow = 0;
    int m_mouseCol = 0;
};

} // namespace quor
