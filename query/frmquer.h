#pragma once
// The query windows: "试题查询" (frmquer) searches the question table timu into rsList, and
// "试卷查询" (frmquerSJK) searches the original-paper table sjk into rsSjk. One design: a condition
// row per field of the question table (name, words, "与" box and a hidden value list) in two
// columns, the search options above, the statement box and the buttons 排序, 查询, 退出 below.
//
// Each has one instance for the program's run, made and loaded (from the open bank) on first use;
// closing it only hides it, so its conditions stay as the user left them:
//     frmquer::instance(bank).ShowQuery();      // the main window's query command
//     frmquerSJK::instance(bank).ShowQuery();   // the original-paper library's query command
// A run hands its list to the receiver in queryLinks() (showQuestionList / showPaperList).
//
// Geometry is worked out in twips, as the layout rules state it, and placed by hand.
#include "core/bank/OpenBank.h"
#include "query/ConditionSql.h"

#include <QList>
#include <QSize>
#include <QVariantList>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quor {

namespace db {
class Recordset;
}

class frmquer : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Questions, Papers };

    // A question window, loaded from the open bank (DBCn).
    explicit frmquer(OpenBank& bank, QWidget* parent = nullptr) : frmquer(bank, Kind::Questions, parent) {}

    // The program's question window, made and loaded on first use.
    static frmquer& instance(OpenBank& bank);

    // Shows the window modeless (restored when minimized, centred on the screen the first time),
    // in front and with the focus.
    void ShowQuery();

    Kind kind() const { return m_kind; }
    // "timu" or "sjk".
    QString tableName() const;
    // The shared recordset a run fills: rsList or rsSjk.
    db::Recordset& resultSet() const;

    // --- Loading and form events ---
    // Loads the field names, lists and searched columns from the open bank (DBCn); with no bank
    // open the rows stay unnamed and nothing is reported.
    void Form_Load();
    // Loads again when the open bank is not the one the window was loaded from (a bank opened,
    // changed or closed since). ShowQuery, 查询 and the value lists call it first.
    void ReloadIfBankChanged();
    void Form_MouseMove();   // hides the open value list
    void Form_QueryUnload(); // hides the window: it is never unloaded

    // --- Statement ---
    // Rebuilds the statement box from the rows. When no row takes part, a statement built earlier
    // leaves the box (it would run conditions no longer shown); a statement typed by hand stays.
    void sqlCMD();
    void Check1_Click();
    void Check2_Click(); // copies its tick into the "与" boxes of rows 0 to 26
    void Check3_Click(int index);
    void Check4_Click();
    // 查询: runs what the statement box holds. The built statement runs with bound values; a statement
    // typed by hand runs as typed, one statement only, and asks first when it is not read-only.
    void Command1_Click();

    // --- Value lists and buttons ---
    void TextCX_MouseUp(int index); // opens the row's value list
    void TextCX_KeyUp(int index, int keyCode); // Enter (13) also runs the statement
    void TextCX_Change(int index);
    void List1_Click(int index); // appends the selected values to the row, each with a blank
    void List1_DblClick(int index);
    void List1_MouseUp(int index, Qt::MouseButton button);
    void Command2_Click(); // 排序: the sort-order dialog
    void Command3_Click(); // 退出: hides the window

    // The rows and options as the statement builder takes them.
    QList<ConditionRow> conditionRows() const;
    ConditionOptions conditionOptions() const;
    // The table and columns the rows search, checked against the schema when the window loaded.
    const ConditionTable& conditionTable() const { return m_table; }

    // --- Controls ---
    QCheckBox* Check4 = nullptr;   // 模糊搜索
    QCheckBox* Check1 = nullptr;   // 各项条件同时满足
    QCheckBox* Check2 = nullptr;   // 项目中各条件同时满足
    QCheckBox* CheckFGF = nullptr; // 使用关键字分隔符
    QLineEdit* TextFGF = nullptr;  // the separator
    QGroupBox* Frame2 = nullptr;   // 搜索条件: the rows
    QGroupBox* Frame1 = nullptr;   // SQL语句
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr; // 查询
    QPushButton* Command2 = nullptr; // 排序
    QPushButton* Command3 = nullptr; // 退出
    QList<QLabel*> Label1;      // field names, row k = field k
    QList<QLineEdit*> TextCX;   // condition words
    QList<QCheckBox*> Check3;   // 与
    QList<QListWidget*> List1;  // value lists, on the window itself (not in Frame2)

    // The row whose value list was opened last.
    int CurListRow = 0;

protected:
    frmquer(OpenBank& bank, Kind kind, QWidget* parent);
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void loadFromBank();
    // The open bank's path; empty while none is open.
    static QString openBank(OpenBank& bank);
    void fillFieldNames();
    // Fills a value list with the first column of a query's rows, in order.
    static void fillValueList(OpenBank& bank, QListWidget* list, const QString& sql, const QVariantList& values);
    void fillSectionList();
    void layoutRows();
    void layoutWindow();
    void deliverResult();
    QString procedure(const char* declaration) const;

    OpenBank& m_bank;
    Kind m_kind;
    ConditionTable m_table;
    QString m_loadedBank; // the bank the rows were loaded from; empty: none
    ConditionSql m_built; // the statement last built from the rows
    QString m_builtBox;   // the box's text right after it showed m_built: unchanged = not edited by hand
    bool m_placed = false;
    QSize m_rowsSize; // twips taken by the rows: Frame2's size
};

class frmquerSJK : public frmquer {
    Q_OBJECT
public:
    // A paper window, loaded from the open bank (DBCn).
    explicit frmquerSJK(OpenBank& bank, QWidget* parent = nullptr);

    // The program's paper window, made and loaded on first use.
    static frmquerSJK& instance(OpenBank& bank);
};

} // namespace quor
