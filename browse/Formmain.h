#pragma once
// The main window of the bank program: the category trees on the left, the paged question grid with
// its button bar on the right, the office preview of the selected question below it, and the menus
// that reach every other window. One instance for the program's run (Formmain::instance()).
//
// Geometry of the panes is kept in twips (ui::Twips), as the layout rules state it; the controls are
// placed by hand inside the central widget, not by Qt layouts.
#include "core/bank/ContentDocs.h"
#include "core/bank/MdlShiJuan.h"
#include "core/bank/OpenBank.h"
#include "platform/db/Query.h"
#include "platform/office/WordDoc.h"
#include "platform/ui/AtQuit.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPixmap>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quor::ui {
class FlexGrid;
}
namespace quor::office {
class DocPane;
class PaneSet;
}

namespace quor {

class Formmain : public QMainWindow {
    Q_OBJECT
public:
    // withPreview false builds the window without the office preview (DocPreview stays null): for
    // hosts without an office, such as tests on the offscreen platform.
    explicit Formmain(quor::OpenBank& bank, quor::OpenPaper& paper, bool withPreview = true, QWidget* parent = nullptr);
    ~Formmain() override;

    // The program's main window, or nullptr when none exists.
    static Formmain* instance();
    // The unit the common error box names after a procedure of this window ("Private Sub X()/Formmain").
    static constexpr QLatin1StringView kUnit{"/Formmain"};

    // --- Start-up and bank loading ---
    // Runs once: builds the preview, then opens the bank named by commandLine (the program's
    // arguments joined by one space), else the first existing bank of the recent list.
    void Form_Load(const QString& commandLine);
    // Loads the bank of DBPath into the window (type list, caption, field names, trees, grid, page 1).
    void GUIinit();
    // 题库 > 打开题库.
    void fOpenDB_Click();
    void Form_Activate();
    // Opens path as the bank of the window when it passes the check; otherwise the bank that was
    // open stays open and shown. True when path was loaded. Shared by the three ways of opening.
    // showPath: the refusal message names the path.
    bool OpenBank(const QString& path, bool showPath);

    // --- Layout and splitters (twips) ---
    void Form_Resize();
    // The layout for a client area of w by h twips.
    void LayoutPanes(int w, int h);
    void ShowFenGeXian();
    void PictureW_MouseDown(int button, int shift, int x, int y);
    void PictureW_MouseMove(int button, int shift, int x, int y);
    void PictureW_MouseUp(int button, int shift, int x, int y);
    void Picture2_MouseDown(int button, int shift, int x, int y);
    void Picture2_MouseMove(int button, int shift, int x, int y);
    void Picture2_MouseUp(int button, int shift, int x, int y);
    // Client size in twips that the layout works with (the central widget's size).
    int ClientWidth() const;
    int ClientHeight() const;

    // --- Question grid ---
    // Shows page `page` of rsList; recount rebuilds PageCount, the page label and the page selector.
    void ShowRS(int page, bool recount);
    void ShowMFG();
    void ShowGrid();
    void PaiXu(int col);
    static bool HaveSJBZ(const QString& text);
    void HideTS();
    void MSFlexGrid1_MouseDown(int button, int shift, int x, int y);
    void MSFlexGrid1_RowColChange();
    void MSFlexGrid1_Scroll();
    // A right-button release selects row SelGridRow and opens the popup Fmenu.
    void MSFlexGrid1_MouseUp(int button, int shift, int x, int y);
    // popup > 显示所有列: columns 0 to 26 at 900 twips each, or back to the settings' widths.
    void mtShowAllCols_Click();
    // The page count for n questions at pageSize per page (1 or more per page).
    static int PagesFor(int n, int pageSize);

    // --- Type filter and page selector ---
    void Combo1_Click(); // the type filter: a type picked (所有题型 = none)
    void Combo2_Click(); // the page selector: a page picked
    // The statement the list runs for query, filtered to type ("所有题型" or empty: no filter), the
    // type condition binding every row of the query's condition, then ordered by orderBy (the
    // settings' ORDER BY). A query that carries its own ORDER BY keeps it and takes no second one.
    static db::Query FilteredQuery(const db::Query& query, const QString& type, const QString& orderBy);
    // Closes rsList and opens it on statement through DBCn; keeps the statement in ListSQL, so the
    // list can be reopened after a refused bank. Every list query of the window goes through here.
    void OpenList(const db::Query& statement);
    // Reads the list again on ListSQL from its first page: questions another window stored are
    // counted and shown, the tree node and the type filter stay.
    void RefreshList();

    // --- Menu and buttons ---
    void fBakDB_Click();         // 题库 > 备份题库
    void MHshouCe_Click();       // 帮助 > 使用手册
    void MHcjwt_Click();         // 帮助 > 题库使用常见问题
    void FExit_Click();          // 题库 > 退出
    void mtdb1_Click(int index); // 题库 > 打开的题库<index> (1 to 3)

    // --- Preview buttons ---
    void Command1_Click();     // 题目
    void Command5_Click();     // 答案
    void Command15_Click();    // 保存答案 / 保存题目 / 保存修改
    // Command15's store; true when the preview's question or answer was stored.
    bool StorePreview();
    // Stores the preview's question ("ti") or answer ("da"); split: the part of the question-with-answer
    // preview (SavePreviewPart). True when it was stored; the row's cell then shows its text.
    bool StorePreviewAs(const QString& kind, bool split);
    void mtChaKanDaAn_Click(); // popup > 查看答案, and its twin 试题 > 查看答案

    // --- Closing ---
    // Keeps the shown columns' widths, asks about every unsaved edit of every window (ui::AtQuit: this
    // window names every document on screen with unsaved changes and each part of the preview holding an
    // edit in the one list; 保存 stores a part as Command15 does and keeps each document: in its own file,
    // else as Word 97 where the teacher says; 不保存 lets them go with the office), closes the window's
    // office documents and ends the program. False when the user answered 取消, cancelled a save dialog or
    // a save failed: the window stays open and nothing was closed.
    bool ExitWord();
    // The name the exit's Save As writes: path with ".doc" added when typed without it.
    static QString WithDocSuffix(const QString& path);
    // Keeps a document on screen at the program's end: in its own file, else as Word 97 where the teacher
    // says (the dialog names it name). False when the teacher cancelled; a failed save throws.
    static bool KeepDocument(office::WordDoc& doc, const QString& name);

    // --- Controls ---
    QWidget* Client = nullptr; // the central widget every pane lies in
    QTabWidget* SSTab1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QTreeWidget* TreeView2 = nullptr;
    QTreeWidget* TreeView3 = nullptr;
    QTreeWidget* TreeView4 = nullptr;
    ui::FlexGrid* MSFlexGrid1 = nullptr;
    QWidget* PictureCTL = nullptr;
    QPushButton* Command1 = nullptr;  // 题目
    QPushButton* Command5 = nullptr;  // 答案
    QPushButton* Command15 = nullptr; // 保存答案 / 保存题目 / 保存修改
    QPushButton* Command10 = nullptr; // 查询
    QComboBox* Combo1 = nullptr;      // type filter
    QComboBox* Combo2 = nullptr;      // page selector
    QLabel* Label1 = nullptr;         // page label
    QLineEdit* Text2 = nullptr;       // count of the page's questions
    QWidget* PictureW = nullptr;      // horizontal splitter bar
    QWidget* Picture2 = nullptr;      // vertical splitter bar
    QWidget* PictureDoc = nullptr;    // host of the preview pane
    QLineEdit* Text1 = nullptr;       // in-cell editors, parked when idle
    QListWidget* List1 = nullptr;

    // Menus of the bar, in order.
    QMenu* mFile = nullptr;               // 题库
    QAction* fOpenDB = nullptr;           // 打开题库
    QAction* fNewDB = nullptr;            // 新建题库
    QAction* fTKWH = nullptr;             // 题库设置
    QAction* fPackDB = nullptr;           // 压缩题库
    QAction* fBakDB = nullptr;            // 备份题库
    QAction* fDaoRuZiYuan = nullptr;      // 导入资源
    QAction* fDaoChuZiYuan = nullptr;     // 导出资源
    QList<QAction*> mtdb1;                // 打开的题库1..3: the recent banks, entries 1..3 at 0..2
    QAction* FExit = nullptr;             // 退出
    QMenu* MShiTi = nullptr;              // 试题
    QAction* msChaXun = nullptr;          // 试题查询 (Ctrl+Q)
    QAction* msSouSuoXinXi = nullptr;     // 更新知识点
    QAction* mzQCXX = nullptr;            // 清除试题引用信息
    QAction* msSDLRXT = nullptr;          // 手动录入新题
    QAction* msZDLRXT = nullptr;          // 自动录入新题
    QAction* msJCCT = nullptr;            // 检测重题
    QAction* msXiuGaiTiMuXinXi = nullptr; // 修改题目信息 (checkable)
    QAction* msPanxu = nullptr;           // 自定义排序
    QAction* msChaRuWord = nullptr;       // 插入Word (Ctrl+W)
    QAction* msChaKanDaAn = nullptr;      // 查看答案 (Ctrl+D)
    QAction* msToDoc = nullptr;           // 导出到Word
    QMenu* MZhuJuan = nullptr;            // 试卷
    QAction* mzJiaRuShiJuan = nullptr;    // 加入试卷 (Ctrl+S)
    QAction* mzShouDongZhuJuan = nullptr; // 手动组卷
    QAction* mzZiDongZhuJuan = nullptr;   // 自动组卷
    QAction* mzCenter = nullptr;          // 试卷中心
    QAction* mzLuRuShiJuanKu = nullptr;   // ★录入原始试卷★
    QAction* mzSJK = nullptr;             // ★浏览原始试卷★
    QMenu* mWordProject = nullptr;        // Word投影片
    QAction* MWNewWPT = nullptr;          // 新建Word投影片
    QAction* mwJiaRu = nullptr;           // 加入Word投影片 (Ctrl+T)
    QAction* mwCenter = nullptr;          // 投影中心
    QAction* mSettings = nullptr;         // 显示设置 (an item of the bar itself)
    QMenu* mUpdate = nullptr;             // 升级
    QAction* MUPtkrj = nullptr;           // 题库软件升级
    QAction* MUPTKSJ = nullptr;           // 题库升级
    QAction* MUPtkrjInfo = nullptr;       // 浏览题库软件升级信息
    QAction* MUPTKSJinfo = nullptr;       // 浏览题库升级信息
    QMenu* mHelp = nullptr;               // 帮助
    QAction* MHshouCe = nullptr;          // 使用手册
    QAction* MHcjwt = nullptr;            // 题库使用常见问题
    QAction* Mabout = nullptr;            // 关于
    QAction* mzXSSJXX = nullptr;          // 试卷信息 (an item of the bar itself)
    // Popup of the grid.
    QMenu* Fmenu = nullptr;               // 右键弹出菜单
    QAction* mtChaRuWord = nullptr;       // 插入Word(&W)
    QAction* mtJiaRuShiJuan = nullptr;    // 加入试卷(&S)
    QAction* MT_THTM = nullptr;           // 加入试卷并替换题目 (shown while the paper centre has a row picked)
    QAction* mtJiaRuTouYing = nullptr;    // 加入Word投影片(&T)
    QAction* mtXiuGaiTiMuXinXi = nullptr; // 修改题目信息 (checkable)
    QAction* mtShowAllCols = nullptr;     // 显示所有列 (checkable)
    QAction* mtChaKanDaAn = nullptr;      // 查看答案; data(): the 库编号 whose answer was appended last
    QAction* mtDelSti = nullptr;          // 删除选中题目
    QAction* mtDelAll = nullptr;          // 删除当前页题目
    // Popup of the trees.
    QMenu* mTreeE = nullptr;         // 目录树编辑
    QAction* mTreeEdit = nullptr;    // 编辑
    QAction* MTreeDelItem = nullptr; // 删除项目和对应题目

    // --- State ---
    QString GridMode = QStringLiteral("FIND"); // "FIND" browsing, "EDIT" editing question fields
    // The last category query: a SELECT over timu with its WHERE and placeholders, no ORDER BY.
    // Empty until the first tree click; a bank load keeps it.
    db::Query CurSQL;
    // The statement rsList was last opened on (OpenList).
    db::Query ListSQL;
    int PageCount = 0;
    QString PageLabel;
    int PageQuestionCount = 0; // questions on the page shown
    int ListQuestionCount = 0; // questions of the list, as the page label counts them
    int SelGridRow = 0;   // the grid's current row as the commands see it (0 = header)
    int GridCol = 0;      // column under the mouse at the last press
    int EditRow = 0;      // row under the mouse at the last press
    int SortCol = -1;     // column whose header carries the sort mark, -1 none
    int CurRow = 0;       // row last pressed with the mouse
    bool SortAscending = true; // column-sort direction flag
    int PreviewTopOffset = 8;  // the office's pixels its window is raised above the preview pane
    bool DragW = false;
    int DragWStartY = 0;
    bool Drag2 = false;
    int Drag2StartX = 0;

    // What the preview pane holds; decides what saving may store. Whoever loads the preview sets it.
    enum class PreviewContent {
        Nothing,           // empty (before the first question, after a tree click without rows)
        Question,          // the question document alone
        Answer,            // the answer alone (document or text)
        QuestionAndAnswer, // the question with its answer appended below
        Failure,           // the text of a failed fetch
    };
    PreviewContent PreviewShows = PreviewContent::Nothing;
    // Where the preview came from: the bank load it was fetched under (BankLoads then) and that bank's
    // file; with PreviewFetch.id (the question) and PreviewShows (which of its documents) the whole
    // source. The buttons and saving act only while PreviewFromOpenBank().
    quint64 PreviewLoad = 0;
    QString PreviewBank;
    // Counts the banks loaded into the window (GUIinit) and the times it was left without one.
    quint64 BankLoads = 0;
    // True while the preview holds a fetch of the bank loaded and open now.
    bool PreviewFromOpenBank() const;
    // Says once per fetch that the shown question's answer could not be read (PreviewFetch.daFault).
    void TellAnswerFault();
    bool PreviewFaultTold = false;
    // Set while a command that names a damaged answer itself has the preview show the question.
    bool PreviewFaultQuiet = false;

    // Where the answer begins in a preview of the question with its answer: the paragraph counts
    // of the question part and of the answer part (from its "答案：" paragraph to the end) as shown.
    int PreviewQuestionParagraphs = 0;
    int PreviewAnswerParagraphs = 0;
    // The paragraph (from 1) that begins the answer in a document whose paragraph texts are
    // paragraphs: one that starts with "答案：", the one standing where the shown counts put it
    // (counted from the end, else from the start), else the only one. 0 when none can be told.
    static int AnswerBoundary(const QStringList& paragraphs, int questionParagraphs, int answerParagraphs);
    // The same for the document the preview shows now; parts, when given, receives the texts of the
    // question part and of the answer part (from its "答案：" paragraph on) when the boundary is found.
    int PreviewAnswerBoundary(std::pair<QString, QString>* parts = nullptr) const;
    // Those texts as the bank holds them: as the question with its answer was shown, then as each part's
    // store left them. A part's store leaves the preview unmodified when the other part still reads so.
    std::optional<std::pair<QString, QString>> PreviewPartsStored;
    // Stores the part of the question-with-answer preview before its answer (kind "ti") or from
    // its answer on, without the "答案：" label ("da"), as the question's document. False when the
    // boundary is gone (the box says so, nothing is stored) or the store failed; text receives
    // the stored part's text.
    bool SavePreviewPart(const QString& kind, QString& text);
    // Stores doc as the previewed question's question ("ti") or answer ("da") document and its
    // row. True only when the store succeeded: a store that threw or reported failure ends here,
    // and the caller runs no later step.
    bool StorePreviewDoc(office::WordDoc& doc, const QString& kind, QString& text);

    // Asks for a line of text (title, prompt); empty when cancelled. Tests replace it.
    std::function<QString(const QString&, const QString&)> InputBox;

    // The user's own document that received inserted questions (null while none).
    office::WordDoc DocInsert;

    // --- trees and preview (FormmainTrees.cpp, FormmainPreview.cpp) ---
    // Tree fills; each empties its tree and fills it from the open bank. The papers under the exam
    // types and the time root are read when their node opens in the shown tree (FillTreeLeaves):
    // ShowTreeWD and ShowTreeShiJian make only the groups.
    void ShowTreeZJ();
    void ShowTreeZSD();
    void ShowTreeWD();
    void ShowTreeShiJian();
    // Reads a group's papers once (nothing for a node already filled); the tab change and a node's
    // opening call it for the nodes open in the shown tree.
    void FillTreeLeaves(QTreeWidgetItem* node);
    // Node clicks: build CurSQL from the node, OpenList(FilteredQuery(CurSQL, Combo1->currentText(),
    // OrderBySQL)) and call ShowRS(1, true).
    void TreeView1_MouseUp(int button, int shift, int x, int y);
    void TreeView2_MouseUp(int button, int shift, int x, int y);
    void TreeView3_MouseUp(int button, int shift, int x, int y);
    void TreeView4_MouseUp(int button, int shift, int x, int y);
    // Brings the question of row SelGridRow into the preview; sets Command15's caption and
    // PreviewShows. Does nothing while DocPreview is null beyond the fetch.
    void XianShiTi();
    // XianShiTi once the grid is painted: from the event loop, after a paint of the grid. A newer
    // request, or a new list or page, cancels one still waiting (PreviewGeneration counts them).
    void RequestPreview();
    quint64 PreviewGeneration = 0;
    // Places and zooms the preview pane inside PictureDoc (failures ignored).
    void SetDocRec();
    // The preview pane inside PictureDoc; null when the window was built without the office, and
    // until the office that Form_Load starts in the background (once the first page is painted)
    // answers: MakePreviewPane then makes it and shows the row selected meanwhile. PreviewComing
    // says meanwhile that it is coming.
    office::DocPane* DocPreview = nullptr;
    void MakePreviewPane();
    // After the office's end (PreviewPanes): the question comes again from the bank into a pane of a new
    // office.
    void PreviewOfficeEnded();
    // What the preview says of an end: that it lost an edit of the teacher's, or that the end cut a preview
    // command short; else nothing was lost and nothing is said.
    QString PreviewEndSaid() const;
    // True while the preview holds an edit of the teacher's (modified since the program showed or stored
    // what it shows) of a question of the open bank; false when its office no longer answers.
    bool PreviewHoldsEdit() const;
    // What the program's end names of the preview: the part shown, or each part of the question with its
    // answer whose text differs from what the bank holds (both when that cannot be told), with its store.
    QList<ui::Unsaved> PreviewUnsaved();
    // What it names of the documents on screen, each kept in its own file or as Word 97 where the teacher says.
    QList<ui::Unsaved> DocumentsUnsaved();
    bool PreviewCutByEnd = false;
    office::PaneSet* PreviewPanes = nullptr;
    bool PreviewAwaitsOffice = false;
    QLabel* PreviewComing = nullptr;
    // The fetch record of the previewed question; its id is CurTKID.
    DocFetch PreviewFetch;
    // True while duplicate detection fills the grid: row changes then leave the preview alone.
    bool JCCTBusy = false;
    // The 16 by 16 mark that duplicate detection puts into a grid row's first cell.
    QPixmap PictureX;
    // 题库 > 新建题库 / 压缩题库, 试题 > 检测重题 (FormmainMaintenance.cpp).
    void fNewDB_Click();
    void fPackDB_Click();
    void msJCCT_Click();
    // No bank shown: empty trees, grid and preview, caption without a bank, BankOpen false.
    void ShowNoBank();
    // Tab change of the tree tabs: SetTips. SetTips puts the current tab's tooltip on SSTab1.
    void SSTab1_Click();
    void SetTips();
    // Node data of the trees. TreeTagRole: the timu column a node stands for ("章", "节", "知识点",
    // "试题来源"), empty on grouping nodes; TreeValueRole: the stored value the node stands for (its
    // text; null for a null value); TreeKindRole: a TreeNodeKind; TreeLeavesRole: on a group whose
    // papers are not read yet, which papers (a TreeLeaves).
    static constexpr int TreeTagRole = Qt::UserRole;
    static constexpr int TreeValueRole = Qt::UserRole + 1;
    static constexpr int TreeKindRole = Qt::UserRole + 2;
    static constexpr int TreeLeavesRole = Qt::UserRole + 3;
    enum TreeNodeKind { NodeValue = 0, NodeBank, NodeGroup, NodeNotSet };
    // The papers of an exam type (the group's value), of the types not listed ("其它"), every paper.
    enum TreeLeaves { TypePapers = 1, OtherPapers, AllPapers };
    static QString TreeTag(const QTreeWidgetItem* node);
    // Set by the trees' mouse-up: the node released on, the condition of the last node query
    // (without "where"), the text of the node last released on in TreeView2 to TreeView4.
    QTreeWidgetItem* CurTreeNode = nullptr;
    db::Query TreeWhere;
    QString TreeNodeText;
    // The category query of a node of TreeView<tree> (1 to 4), as a left click stores it in CurSQL;
    // its condition part goes to where.
    static db::Query TreeNodeQuery(quor::OpenBank& bank, int tree, const QTreeWidgetItem* node, db::Query* where = nullptr);

private:
    void TreeMouseUp(int tree, int button);
    // "column=?" with the value, or "column is null" for a null value: the bank rows of a node's
    // stored value.
    static db::Query ValueCondition(const QString& column, const QVariant& value);
    // Lets go of CurTreeNode when it belongs to tree (the tree is about to be emptied).
    void ForgetTreeNode(const QTreeWidget* tree);
    // FillTreeLeaves for the open top-level nodes of tree when it is the shown one.
    void FillOpenLeaves(QTreeWidget* tree);
    // Writes a failure text into the preview (red, 22 points); false when the pane refused it.
    bool ShowPreviewText(const QString& text);
    // Empties the preview, forgets its question and drops a preview still waiting, so the next
    // XianShiTi fetches again.
    void ClearPreview();
    // ClearPreview when the previewed question has left the bank (a category delete).
    void ForgetDeletedPreview();
    // --- end trees and preview ---

    // --- Inserting into the user's document, replacing a paper question, knowledge points
    //     (FormmainInsert.cpp) ---
    void mtChaRuWord_Click();   // popup > 插入Word(&W), and its twin 试题 > 插入Word
    void MT_THTM_Click();       // popup > 加入试卷并替换题目
    void msSouSuoXinXi_Click(); // 试题 > 更新知识点
    int InsertCounter = 0; // running number of numbering mode 2; seeded when 0

    // --- Adding to a paper or a slide set; deleting questions, clearing usage
    //     (FormmainAdd.cpp, FormmainDelete.cpp) ---
    void mtJiaRuShiJuan_Click(); // popup > 加入试卷(&S)
    void mzJiaRuShiJuan_Click(); // 试卷 > 加入试卷
    void mtJiaRuTouYing_Click(); // popup > 加入Word投影片(&T)
    void mwJiaRu_Click();        // Word投影片 > 加入Word投影片
    void mtDelSti_Click();       // popup > 删除选中题目
    void mtDelAll_Click();       // popup > 删除当前页题目
    void mzQCXX_Click();         // 试题 > 清除试题引用信息
    // After `deleted` questions left the bank and their rows the grid: the counts follow the grid, and
    // the current row (row, or the last one left) and the preview follow the row.
    void FollowGridAfterDelete(int row, int deleted);
    // The questions of the list's statement (ListSQL) in the bank now; 0 without a list.
    int ListedQuestions();
    // The stored rows of the grid's questions, by 库编号; a question gone from the bank has none.
    QHash<qint64, QVariantList> GridRowsInBank();
    // After a category delete: the rows of the questions that went leave the grid, and the counts
    // (the list held listedBefore questions), the current row and the preview follow as after a
    // question delete.
    void FollowGridAfterCategoryDelete(int listedBefore);
    // ListedQuestions under the error box (0 after a failure).
    int ListedBeforeDelete();
    // Renumbers and inserts the paper row of question id in one transaction (mtJiaRuShiJuan_Click).
    void AddToPaper(qint64 id);

    // --- Paper assembly commands (FormmainAssembly.cpp) ---
    // 手动组卷 / 自动组卷: the mode's paper becomes a lone header in the default format, ZJMode is set
    // and the set-up dialog opens; 手动组卷 also shows the structure window of a current paper.
    void mzShouDongZhuJuan_Click();
    void mzZiDongZhuJuan_Click();
    // 试卷信息: re-reads the current paper and shows it in the structure window.
    void mzXSSJXX_Click();
public:
    // A short notice that closes by itself, owned by this window (the notice popup's fit); empty
    // shows nothing.
    std::function<void(const QString&)> Notice;
    // The 库编号 shown in column 0 of grid row `row`; 0 when row is no question row of the grid
    // (the header, beyond the last row) or its cell holds no positive whole number.
    qint64 GridQuestionId(int row) const;
    // Heads the list of what an insertion left out of the user's document (a damaged answer).
    static inline const QString kNotInserted = QStringLiteral("下列内容未能插入到Word：");
    // What the document 插入Word makes is called in 退出's list and in the sentence of an office's end.
    static inline const QString kInsertedWhat = QStringLiteral("插入Word中的题目");
    // Heads the rows an in-cell edit stored before 取消 ended it.
    static inline const QString kEditPartlyStored = QStringLiteral("已取消。下列题目已保存（库编号）：\n");
private:

    // --- In-cell editing and tree editing (FormmainEdit.cpp, FormmainTreeEdit.cpp) ---
    void msXiuGaiTiMuXinXi_Click(); // 试题 > 修改题目信息
    void mtXiuGaiTiMuXinXi_Click(); // popup > 修改题目信息
    void List1_Click();             // the in-cell pick list: an entry picked
    void Text1_KeyDown(int keyCode, int shift);
    bool ListReady = false;
    void mTreeEdit_Click(); // tree popup > 编辑
    void TreeEdit(const QString& newText);
    // After a rename: the list that one of the renamed nodes (node, with its query before the rename in
    // oldQueries) gave keeps listing it, and the grid shows the rows as they are stored now.
    void FollowGridAfterRename(const QList<QPair<QTreeWidgetItem*, db::Query>>& oldQueries, int tree);
    void MTreeDelItem_Click(); // tree popup > 删除项目和对应题目
    void DbDelJie();
    void DelZSD();
    void DbDelShiJuan(const QString& name);
    // The node of tree (TreeView<treeNo>) whose list the grid shows, or null (a search's list, the list of
    // another tree's node).
    QTreeWidgetItem* ListedNode(QTreeWidget* tree, int treeNo);
    // After the bank rows of node went: the node leaves its tree, the grid follows the delete (its list held
    // listedBefore questions), and the tree and the grid agree again: the node whose list is shown is the
    // highlighted one, or, when that list was the node's own or one below it, the grid shows the list of the
    // node the tree highlights now.
    void DropDeletedNode(QTreeWidgetItem* node, int listedBefore);
    // Edit-info mode on or off: both ticks, GridMode and the grid's selection kind.
    void SetEditMode(bool on);
    // Opens the editor of the cell (SelGridRow, GridCol) on a left release in edit-info mode.
    void OpenCellEditor();
    // Fills List1 with the entries of column col for row (the rows of one list table).
    void FillEditList(int col, int row);
    // The cells an open in-cell editor writes to: rows EditRow..RowSel of column EditCol, each with
    // its question and the text of what the bank holds. Empty while no editor is open.
    struct EditCell {
        int row;
        QString id;
        QString stored;
    };
    QList<EditCell> EditCells;
    int EditCol = 0;
    bool EditTextOpen = false; // Text1 lies over the cell and its keys write the cells
    // Finds the rows of the edit cells again when the page was refilled or sorted (-1 = gone).
    void LocateEditCells();
    // Writes text into the edit cells, stores every row and shows what the bank then holds. 取消 in a
    // row's error box stores no further row; the rows before it are kept and named (kEditPartlyStored).
    void StoreEditCells(const QString& text);
    // Gives the edit cells back the bank's values and forgets them (an editor left without Enter).
    void RestoreEditCells();
    void WireTreeEditing();
    // A label edit of node ended with text (the AfterLabelEdit of the four trees).
    void TreeView_AfterLabelEdit(QTreeWidgetItem* node, const QString& newText);

    // --- Version check, update folders, about box (FormmainUpdate.cpp) ---
public:
    // Asks the update address of the settings (empty: no check) for the newest program version and
    // bank-update date; the answer arrives later and goes to ShockwaveFlash1_FSCommand. Sends at most
    // one query per run.
    void FindUp();
    // The answer "version|yyyymmdd" under the command "act": stores both numbers and offers the
    // program's and the bank's download folders when they are newer.
    void ShockwaveFlash1_FSCommand(const QString& command, const QString& args);
    // The download folder of a subject code or "tkrj" (compared without regard to case); empty when
    // none matches or no base address is set.
    QString GetUpFolder(const QString& code);
    // Newest program version and bank-update date of the last answer; 0 until one arrives.
    double LatestVersion = 0;
    double LatestBankDate = 0;
    // Hands an address to the desktop (default: os::openDocument); tests replace it.
    std::function<bool(const QString&)> OpenUpdatePage;

private:
    void MUPtkrj_Click();     // 升级 > 题库软件升级
    void MUPTKSJ_Click();     // 升级 > 题库升级
    void MUPtkrjInfo_Click(); // 升级 > 浏览题库软件升级信息
    void MUPTKSJinfo_Click(); // 升级 > 浏览题库升级信息
    void Mabout_Click();      // 帮助 > 关于
    // Opens address; an empty one (none set) is reported and opens nothing.
    void OpenUpdateAddress(const QString& address);
    bool m_updateAsked = false;     // the query of this run went out
    bool m_updatePrompting = false; // the prompts of an answer are open

    // --- Query windows and dialogs (FormmainQuery.cpp) ---
    void Command16_Click(); // the 查询 button (Command10), and 试题 > 试题查询
    void msPanxu_Click();   // 试题 > 自定义排序
    void mSettings_Click(); // 显示设置

    // --- Bank settings (FormmainSettings.cpp) ---
    void fTKWH_Click(); // 题库 > 题库设置

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Handler = void (Formmain::*)();
    // Connects each action to its handler (through BankCommand) and enables it.
    void WireActions(std::initializer_list<std::pair<QAction*, Handler>> items);
    // Connects action to run, enabled. A command that works on the bank says kNoOpenBank instead
    // while none is open; the few that need none (opening or making a bank, help, leaving) just run.
    void BankCommand(QAction* action, std::function<void()> run);
    // Each command group connects and enables its own menu items and controls; called once by the
    // constructor after the menus are built.
    void WireInsert();
    void WireAddDelete();
    void WireEditing();
    void WireUpdate();
    void WireQuery();
    void WireAssembly();
    void WireSettings();
    void WireMaintenance();
    void BuildControls();
    void BuildMenus();
    void FillCombo1();
    // Label1 := row/PageQuestionCount followed by PageLabel.
    void SetPageLabel(int row);
    // Current cell moved by code (sorting, formatting): the grid's events are not the user's.
    bool m_quietGrid = false;
    // Holds m_quietGrid set for its scope, as QSignalBlocker does for signals, and gives back the
    // earlier state when the scope ends, also when a step inside it throws.
    class QuietGrid {
    public:
        explicit QuietGrid(Formmain* w) : m_flag(w->m_quietGrid), m_was(std::exchange(m_flag, true)) {}
        ~QuietGrid() { m_flag = m_was; }
        QuietGrid(const QuietGrid&) = delete;
        QuietGrid& operator=(const QuietGrid&) = delete;

    private:
        bool& m_flag;
        bool m_was;
    };
    quor::OpenBank& m_bank;
    quor::OpenPaper& m_paper;
    QString m_loadedPath; // the bank the window shows; empty while none
    bool m_withPreview = true;
    bool m_showAllCols = false;
};

} // namespace quor
