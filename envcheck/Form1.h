#pragma once
// The environment check window: tests the document engine, the database and the X display and reports in a
// text box.
#include "platform/ui/DisplaySession.h"

#include <QString>
#include <QWidget>
#include <functional>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace quor {

// The component folder: the program folder followed by "ado/", with no doubled separator.
QString ComponentFolder(const QString& programFolder);

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);

    // The results exactly as written (Word's paragraph mark and CR LF line breaks kept).
    const QString& resultText() const { return m_result; }

    // The Word test's probe: writes the test text into a new visible document and returns the first
    // paragraph read back with its paragraph mark. Throws on failure. Tests replace it.
    std::function<QString()> wordProbe;
    // Why no X display the programs can use answers; empty when one does. Tests replace it.
    std::function<QString()> displayProbe = ui::x11DisplayProblem;
    // Folder holding ado/ (the read-only data folder by default).
    QString programFolder;

    QGroupBox* Frame1;
    QPlainTextEdit* Text1;
    QPushButton* Command1; // 开始检测
    QPushButton* Command2; // 退出

public Q_SLOTS:
    void Command1_Click(); // 开始检测: runs the office and database tests
    void Command2_Click(); // 退出

private:
    void Form_Load();
    void TestWD();
    void TestDB();
    void TestX11();
    void appendText(const QString& s);
    void setText(const QString& s);

    QString m_result;
};

// The default probe on the program's office.
QString OfficeWordProbe();

} // namespace quor
