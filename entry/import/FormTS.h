#pragma once
// "分析结果": the report of the last analysis, a plain text viewer that floats above an import window.
// One instance for the whole run; closing hides it, so it keeps its text and size.
#include <QPlainTextEdit>
#include <QWidget>

namespace quor::entry {

class FormTS : public QWidget {
    Q_OBJECT
public:
    static FormTS& instance();

    // Shows the window modeless with its top edge on `below`'s top edge minus its own height; its left
    // edge and size stay.
    void showAbove(QWidget* below);

    QPlainTextEdit* Text1 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    FormTS();
};

} // namespace quor::entry
