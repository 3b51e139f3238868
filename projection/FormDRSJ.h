#pragma once
// "导入试卷" of quorshow: a small window kept above the import document's maximised window. Opens a Word
// paper into the import document, analyses it, converts answer keys, and adds what it found to the
// document open in the editor with a chapter, a section and a knowledge point.
#include "entry/import/ImportDocWindow.h"
#include "entry/split/SplitItem.h"
#include "platform/ui/FlexGrid.h"
#include "projection/EditorImport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace quor::show {

class FormDRSJ : public QWidget {
    Q_OBJECT
public:
    // Form_Load: a new import document in its own window, then this window at the screen's right edge.
    explicit FormDRSJ(ImportHost host, QWidget* editor = nullptr);
    ~FormDRSJ() override;

    // The window open now (nullptr when none).
    static FormDRSJ* current();

    entry::ImportDocWindow& docWindow() const { return *m_docWindow; }
    office::DocPane& pane() const { return m_docWindow->pane(); }
    void setHost(ImportHost host) { m_host = std::move(host); }

    QLabel* Label7;
    QCheckBox* CheckAB;
    QCheckBox* CheckKuoHao;
    QGroupBox* Frame1;
    QComboBox* ComboZ;
    QComboBox* ComboJ;
    QLineEdit* TextZSD;
    QGroupBox* Frame3;
    ui::FlexGrid* MSFlexGrid1;
    QMenuBar* menuBar;
    QAction* mOpen;
    QAction* mFX;
    QAction* mKsLr;
    QMenu* mZH;
    QAction* zBiaoGeShangXia;
    QAction* zBiaoGeZuoYou;
    QAction* z15ABBCD;
    QAction* zHunhe;
    QAction* zKongGe;
    QAction* mTishi;

    void mOpen_Click();
    // True when the analysis ran to its end.
    bool mFX_Click();
    // "加入试卷": the inputs into every record, then the records stored in the editor's document.
    void mKsLr_Click();
    void mTishi_Click();
    void MSFlexGrid1_MouseUp();
    void MSFlexGrid1_MouseMove();

protected:
    // The editor minimised itself for the import: closing the import brings it back.
    void closeEvent(QCloseEvent* e) override;

private:
    void bringEditorBack();

    ImportHost m_host;
    QWidget* m_editor = nullptr;
    entry::ImportDocWindow* m_docWindow = nullptr;
};

} // namespace quor::show
