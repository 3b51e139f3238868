#pragma once
// The editor window of quorshow: the question list on the left, the question and answer panes on the
// right. Split by topic: the window, its menus and the document lifecycle (Form1ZhiZuoShiJuan.cpp), list
// and preview (…List.cpp), entry and save (…Entry.cpp), media (…Media.cpp), layout (…Layout.cpp, the
// arithmetic in EditorLayout). The open document is DocCn of wptPKG.
#include "projection/EditorImport.h"
#include "projection/EditorLayout.h"
#include "projection/EditorMedia.h"
#include "projection/EditorQuestion.h"
#include "platform/office/OfficeApp.h"

#include <QMainWindow>
#include <QSize>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace quor::office {
class DocPane;
class HeldEdits;
}
namespace quor::ui {
class FlexGrid;
}

namespace quor::show {

inline const QString kSaveCurrentQuestion = QStringLiteral("当前题目已修改，是否保存？");
inline const QString kHelpFileName = QStringLiteral("quorshow帮助文件.doc");
inline const QString kHelpMissing = QStringLiteral("帮助文件丢失！");
inline const QString kNoAssociatedHelp = QStringLiteral("没有相关联的应用程序 打开文件");
inline const QString kReplaceExisting = QStringLiteral("文件已存在，是否替换原有文件？");
inline const QString kDeleteConfirm = QStringLiteral("确实要删除题目 ");
inline const QString kDeleteTitle = QStringLiteral("确认删除");
// The office went away under the panes: the current question (its number) is shown again as stored.
inline const QString kEditorOfficeGone =
    office::kOfficeGoneText + QStringLiteral("，第 %1 题未保存的修改已丢失，题目将重新显示。");

class Form1ZhiZuoShiJuan : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1ZhiZuoShiJuan(QWidget* parent = nullptr);
    ~Form1ZhiZuoShiJuan() override;

    // The one editor of the program, made on first use.
    static Form1ZhiZuoShiJuan& instance();
    static bool hasInstance();

    // Hooks that tests replace. openHelp opens a document with the desktop (false: nothing opens it);
    // openUrl a web page; chooseMediaFile the media file chooser (default: the program's file chooser).
    std::function<bool(const QString& path)> openHelp;
    std::function<void(const QString& url)> openUrl;
    MediaFileChooser chooseMediaFile;
    // Ends the program after the window closed (default: the office quits, then the application).
    std::function<void()> endProgram;
    // Opens the list's popup menu (default: at the pointer, without blocking).
    std::function<void(QMenu*)> popupMenu;
    // Whether the office panes are made at load (false in tests without an office).
    bool withOffice = true;

    // ---- window and lifecycle
    void Form_Load();
    // The program's start of the editor: shows, loads, then opens DocPath after "MAKE".
    void Start();
    void ShowMainMenu(bool on);
    // Opens DocPath with its passwords and shows it; false when refused (the previous document stays).
    bool OpenFile(const QString& path);
    void MfNew_Click();
    void MfOpen_Click();
    void mZJDK_Click(int index);
    bool mfSave_Click();
    void mfSaveAs_Click();
    void mSet_Click();
    void mYL_Click();
    // The player ended a play this window started.
    void ReturnFromPlayer();
    void mfDaoRuShiJuan_Click();
    void Mhelp_Click();
    void mFindUp_Click();
    void Mabout_Click();
    void MfExit_Click();
    // The start was "MAKE" with DocPath set: opens it when it exists, else offers it in "新建".
    void StartWithMake();

    // ---- list and preview
    // Reloads the list from the document (rows that live only in the list are gone).
    void ShowTMXX();
    void ShowGrid();
    // Shows stored question id in the panes, boxes and indicators; false when no row has it.
    bool ShowQuestion(qint64 id);
    void InitChoice();
    void SetDaAn(const QString& text);
    void UpdateXuHao();
    // A left click on grid row `row` (the save question first).
    void SelectRow(int row);
    // A release on the grid: the right button opens the popup (popupRow), any other chooses the row.
    void gridMouseUp(Qt::MouseButton button, int row);
    void Command6_Click(); // up
    void Command7_Click(); // down
    // Deletes rows from the current row to the right-clicked one (`popupRow`).
    void mtDelSel_Click();
    void MshowDOcMenu_Click();
    void SetDocRec();

    // ---- entry and save
    void Command5_Click();
    void AddTi();
    // Stores the current question; false when it was not stored (reason shown).
    bool Command15_Click();
    // The save question when the current question changed: true to go on (是 stored, 否 discarded),
    // false on 取消 or a failed store. A read-only document never asks.
    bool AskSaveCurrent();
    bool CurrentChanged() const;
    // As CurrentChanged, once the office is gone: the ticks, and what the panes' office counted.
    bool ChangedAtEnd() const;
    // Ticked answer letters in order ("BD").
    QString TickedLetters() const;

    // ---- media
    void mfTimuMedia_Click();
    void mfDaAnMedia_Click();
    void Msctmmt_Click();
    void Mscdamt_Click();
    void Mptm_Click();
    void MpDA_Click();
    void ShowMediaState(const qvty::MediaInfo& media);

    // ---- layout
    void Form_Resize();
    void ShowFenGeXian();
    // The inner size in twips.
    QSize innerTwips() const;
    EditorGeometry geometryNow() const;
    void applyGeometry(const EditorGeometry& g);

    bool documentOpen() const;
    // The grid row of the current question (0 when none) and the id in a row's column 5 (0 when none).
    int currentRow() const;
    qint64 rowId(int row) const;
    QString caption() const;

    // Controls, named as the window's code knows them.
    ui::FlexGrid* MSFlexGrid1 = nullptr;
    QWidget* PictureTi = nullptr;
    QWidget* PictureDa = nullptr;
    QWidget* PictureCTL = nullptr;
    QWidget* PictureW = nullptr;
    QWidget* PictureH = nullptr;
    office::DocPane* DocTi = nullptr;
    office::DocPane* DocDa = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command15 = nullptr;
    QToolButton* Command6 = nullptr;
    QToolButton* Command7 = nullptr;
    std::array<QCheckBox*, 4> Check1{};
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    QMenu* mF = nullptr;
    QAction* MfNew = nullptr;
    QAction* MfOpen = nullptr;
    QAction* mfDaoRuShiJuan = nullptr;
    QAction* MshowDOcMenu = nullptr;
    QAction* mfSave = nullptr;
    QAction* mfSaveAs = nullptr;
    std::array<QAction*, 3> mZJDK{};
    QAction* MfExit = nullptr;
    QAction* mSet = nullptr;
    QAction* mYL = nullptr;
    QAction* Mhelp = nullptr;
    QAction* mFindUp = nullptr;
    QAction* Mabout = nullptr;
    QAction* jjjj = nullptr;
    QMenu* mmt = nullptr;
    QAction* mfTimuMedia = nullptr;
    QAction* mfDaAnMedia = nullptr;
    QAction* Msctmmt = nullptr;
    QAction* Mscdamt = nullptr;
    QMenu* mplay = nullptr;
    QAction* Mptm = nullptr;
    QAction* MpDA = nullptr;
    QMenu* mtt = nullptr;
    QAction* mtDelSel = nullptr;

    // The grid row right-clicked for the popup (0: the header).
    int popupRow = 0;
    // What the panes and boxes showed, for the save question and the save rules.
    AnswerSource answerShownFrom = AnswerSource::Empty;
    QString answerShownText;
    QString boxesShown;
    // Bar drags.
    bool DragW = false, DragH = false;
    double DragWStartY = 0, DragHStartX = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildControls();
    // Makes the panes that show no document (at the load, and again for a document shown after the office
    // could not be started); a failure is shown and leaves them out.
    void makePanes();
    // The office went away (OfficeApp::onEnded): new panes show the current question again (one sentence
    // says so when they lost an edit: HeldEdits).
    void officeEnded();
    void updateCommandStates();
    // The panes of a read-only document take no typing; a failure is shown.
    void readOnlyPanes();
    void refreshRecent(QString& path);
    void newDocument(const QString& proposed);
    void showDocument();
    void placeholderRow();
    void afterImport(qint64 lastId);
    void clearPanes();
    // What the panes and boxes show counts as unchanged from here; panes: the panes are marked too.
    void markShown(AnswerSource from, const QString& text, bool panes = true);
    int storedRowCount() const;
    // The row of stored question id, or (id 0) the list's own row that had unsavedBefore such rows above it,
    // not counting the current row.
    int findRow(qint64 id, int unsavedBefore) const;
    void moveRows(int step);
    // Reloads the list from the document; the list's own rows follow the stored ones, and the current
    // question (currentId, or the list's own current row) stays current.
    void reloadKeepingUnsaved(qint64 currentId);
    // The list read anew with `unsaved` numbered rows behind it for the questions not stored yet;
    // returns the number of stored rows.
    int relistWithUnsaved(int unsaved);
    void addMedia(qvty::Side side);
    void removeMedia(qvty::Side side);
    void setMediaCaptions(int xh);
    void setCurrentRow(int row);
    // Shows stored question id, or (id 0, or a row that is no question) empty panes and boxes.
    void showRowQuestion(qint64 id);
    MediaTarget mediaTarget();
    void barPress(QWidget* bar, QPoint pos);
    void barMove(QWidget* bar, QPoint pos);
    void barRelease(QWidget* bar);

    bool m_loaded = false;
    bool m_docOpen = false;
    // A play this window started runs: the player tells of an office's end, the return shows the question.
    bool m_playing = false;
    office::HeldEdits* m_held = nullptr;
    int m_curRow = 0;
    qvty::MediaInfo m_media;
    EditorGeometry m_geom;
};

// The editor, made and shown modeless; the ShowEditor hook of apps/quorshow.
QWidget* ShowEditorWindow();

} // namespace quor::show
