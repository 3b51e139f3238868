#pragma once
// "检测重题": finds nearly equal questions (DupScan) and deletes all but the first of each group, at
// once after one question, or page by page from the main window's grid, where the marked rows
// carry the mark picture in their first cell; a click on a marked row's first cell takes the mark
// off or puts it back, so that the row is spared. Modeless; the main grid is reached through
// maintenanceLinks(). Closing removes the marks and leaves the grid's text; the window closes with
// the bank it scanned.
#include "core/bank/OpenBank.h"
#include "maintenance/DupScan.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace quor {

namespace ui {
class FlexGrid;
}

class frmJCCT : public QWidget {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kUnit{"/frmJCCT"};
    explicit frmJCCT(OpenBank& bank, QWidget* parent = nullptr);

    void Command1_Click(); // 检测重题
    void Command2_Click(); // 删除重题
    // With del: deletes the marked questions of the page shown (only rows still showing their
    // question and mark; after the main window refilled its grid, nothing, and the page again);
    // then shows the next page or ends the listing.
    void ShowCT(bool del);
    // Toggles the mark in a cell of the main grid.
    void SetMFGPic(int row, int col);
    // A click on the main grid: on the first cell of a row of the page shown whose question was
    // marked by the scan, toggles that row's mark.
    void MainGridClick();

    QComboBox* Combo1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;

    int PageFirst = 1;
    int PageLast = 0;
    DupScanResult Dup;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    ui::FlexGrid* grid() const;
    void setBusy(bool on) const;
    // The marked state of a cell, read without leaving the cell current.
    bool hasMark(ui::FlexGrid* g, int row, int col) const;
    // The page shown is still in the grid: every row shows the question it was given.
    bool pageOnScreen(ui::FlexGrid* g) const;
    // Rows of the page on screen: list row index (0-based) per grid row from 1.
    int m_shownFirst = 0;
    std::vector<qint64> m_shownIds;
    QPointer<ui::FlexGrid> m_clickGrid; // the grid whose clicks reach MainGridClick
    OpenBank& m_bank;
    // The scan holds the bank's question numbers: the window closes when the bank changes or closes.
    BankSubscription m_bankFollow;
};

} // namespace quor
