#pragma once
// "导入试卷": quorbank's paper import window, a small tool window kept above the import document's
// maximised window. Opens a Word paper into the import document, analyses it, converts answer keys and
// builds a paper and its answers from what it found.
#include "core/bank/OpenBank.h"
#include "entry/import/ImportDocWindow.h"
#include "entry/split/SplitItem.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/FlexGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace quor::entry {

class FormDRSJ : public QWidget {
    Q_OBJECT
public:
    // Form_Load: a new import document in its own window, then this window above it.
    explicit FormDRSJ(OpenBank& bank, QWidget* parent = nullptr);
    ~FormDRSJ() override;

    // The window the main window opened last (nullptr before).
    static FormDRSJ* current();
    // Shows the window (loading it anew when it was closed), as "自动录入新题" does.
    static FormDRSJ* showNew(OpenBank& bank);

    ImportDocWindow& docWindow() const { return *m_docWindow; }
    office::DocPane& pane() const { return m_docWindow->pane(); }

    QLabel* Label7;
    QCheckBox* CheckAB;
    QCheckBox* CheckKuoHao;
    QGroupBox* Frame3;
    ui::FlexGrid* MSFlexGrid1;
    QMenuBar* menuBar;
    QAction* mOpen;
    QAction* mFX;
    QAction* mSZXX;
    QAction* mKsLr;
    QMenu* mZH;
    QAction* zBiaoGeShangXia;
    QAction* zBiaoGeZuoYou;
    QAction* z15ABBCD;
    QAction* zHunhe;
    QAction* zKongGe;
    QAction* mTishi;
    QAction* makeShiJuan;

    QString ImportFileTitle;
    office::WordDoc DocSJTi;
    office::WordDoc DocSJDa;

    void mOpen_Click();
    // True when the analysis ran to its end.
    bool mFX_Click();
    // "录入题目": the found items to the question entry window.
    void mKsLr_Click();
    void mTishi_Click();
    void makeShiJuan_Click();
    void MSFlexGrid1_MouseUp();
    void MSFlexGrid1_MouseMove();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    OpenBank& m_bank;
    ImportDocWindow* m_docWindow = nullptr;
};

} // namespace quor::entry
