#include "browse/Formmain.h"

#include "core/windows/BankBoxes.h"
#include "core/bank/AttributeLists.h"
#include "core/bank/OpenBank.h"
#include "core/bank/TypeKeys.h"
#include "core/windows/CommonDialog.h"
#include "core/windows/FileChooser.h"
#include "core/bank/MDLWord.h"
#include "core/bank/MdlMakePaper.h"
#include "core/bank/MdlSYS.h"
#include "core/windows/MdlSetBackColor.h"
#include "core/bank/Module1.h"
#include "core/bank/ProgramState.h"
#include "core/bank/RecentFile.h"
#include "core/bank/WorkFolders.h"
#include "core/bank/SettingsStore.h"
#include "core/bank/TimuColumns.h"
#include "core/windows/WindowDecoration.h"
#include "core/windows/WindowPlacement.h"
#include "core/links/AssemblyLinks.h"
#include "core/links/EntryLinks.h"
#include "core/links/ExchangeLinks.h"
#include "core/links/MainListLinks.h"
#include "core/links/MaintenanceLinks.h"
#include "core/links/PaperLibraryLinks.h"
#include "core/links/PaperLinks.h"
#include "core/links/QueryLinks.h"
#include "platform/db/Recordset.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/PaneSet.h"
#include "platform/os/Error.h"
#include "platform/os/Launch.h"
#include "platform/os/TextFile.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quor {

using ui::ErrorScope;
using ui::MsgBox;

namespace {

const QString kWordDocFilter = QStringLiteral("Word文档|*.doc");

Formmain* s_instance = nullptr;

const QString kAllTypes = QStringLiteral("所有题型");

QString recentListFile()
{
    return SysPath(QStringLiteral("RecentTDB.cfg"));
}

// The bank at the head of the recent list, as the list file names it; empty when none. Naming it
// to the list keeps the order, where an empty name would move the first existing bank up.
QString recentListHead()
{
    const std::optional<QStringList> lines = os::readTextLines(recentListFile());
    if (!lines)
        return {};
    QString folder = AppDir;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    for (const QString& line : *lines) {
        if (line.startsWith(QStringLiteral("abs:")))
            return line.mid(4);
        if (line.startsWith(QStringLiteral("dep:")))
            return folder + line.mid(4);
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('\'')))
            return {};
    }
    return {};
}

// Runs a call once, from the event loop, after the first paint of the widget it watches (the whole
// window is painted and shown by then), or after a second without one; at once when the widget is
// not visible, since no paint may come.
class AfterFirstPaint : public QObject {
public:
    static void run(QWidget* watched, std::function<void()> call)
    {
        if (!watched->isVisible()) {
            call();
            return;
        }
        auto* after = new AfterFirstPaint(watched, std::move(call));
        watched->installEventFilter(after);
        QTimer::singleShot(1000, after, [after] { after->fire(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(
                this, [this] { fire(); }, Qt::QueuedConnection);
        return false;
    }

private:
    AfterFirstPaint(QWidget* watched, std::function<void()> call) : QObject(watched), m_call(std::move(call)) {}

    void fire()
    {
        if (!m_call)
            return;
        const std::function<void()> call = std::move(m_call);
        m_call = nullptr;
        deleteLater();
        call();
    }

    std::function<void()> m_call;
};

// Places w at a rectangle given in twips.
void placeTw(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(ui::twipsToPx(left), ui::twipsToPx(top), ui::twipsToPx(width), ui::twipsToPx(height));
}

} // namespace

Formmain::Formmain(quor::OpenBank& bank, quor::OpenPaper& paper, bool withPreview, QWidget* parent)
    : QMainWindow(parent), m_bank(bank), m_paper(paper), m_withPreview(withPreview)
{
    s_instance = this;
    setWindowTitle(AppTitle);
    BuildControls();
    BuildMenus();
    WireInsert();
    WireAddDelete();
    WireEditing();
    WireUpdate();
    WireQuery();
    WireAssembly();
    WireSettings();
    WireMaintenance();
    InputBox = [this](const QString& title, const QString& prompt) {
        return QInputDialog::getText(this, title, prompt);
    };
    // At the program's end the preview's edit goes back into the bank, named first, then the documents.
    new ui::AtQuit(this, [this] { return PreviewUnsaved(); });
    new ui::AtQuit(this, [this] { return DocumentsUnsaved(); });
    resize(1000, 700);
}

Formmain::~Formmain()
{
    if (s_instance == this)
        s_instance = nullptr;
    // The hooks call into this window.
    queryLinks() = {};
    maintenanceLinks() = {};
    mainListLinks() = {};
}

Formmain* Formmain::instance() { return s_instance; }

void Formmain::BuildControls()
{
    Client = new QWidget(this);
    setCentralWidget(Client);
    Client->installEventFilter(this);

    SSTab1 = new QTabWidget(Client);
    const QString tabs[] = {QStringLiteral("章节"), QStringLiteral("知识点"), QStringLiteral("考试类型"),
                            QStringLiteral("时间")};
    for (const QString& caption : tabs)
        SSTab1->addTab(new QWidget, caption);
    // The trees lie on the tab control itself, so their geometry is the tab control's; the current
    // tab's tree is the one shown.
    QTreeWidget** trees[] = {&TreeView1, &TreeView2, &TreeView3, &TreeView4};
    for (QTreeWidget** t : trees) {
        *t = new QTreeWidget(SSTab1);
        (*t)->setHeaderHidden(true);
    }
    for (QTreeWidget* t : {TreeView3, TreeView4})
        connect(t, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
            if (node->parent() == nullptr)
                FillOpenLeaves(node->treeWidget());
        });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        const QList<QTreeWidget*> all{TreeView1, TreeView2, TreeView3, TreeView4};
        for (int i = 0; i < all.size(); ++i) {
            all[i]->setVisible(i == index);
            if (i == index)
                all[i]->raise();
        }
        SSTab1_Click();
    });
    placeTw(SSTab1, 0, 0, 3150, 8000);
    for (QTreeWidget** t : trees)
        placeTw(*t, 30, 330, 3120, 7650);
    Q_EMIT SSTab1->currentChanged(0);

    Picture2 = new QWidget(Client);
    placeTw(Picture2, 3150, 0, 60, 8000);
    Picture2->setCursor(Qt::SizeHorCursor);
    MSFlexGrid1 = new ui::FlexGrid(Client);
    placeTw(MSFlexGrid1, 3210, 0, 8790, 4755);
    PictureCTL = new QWidget(Client);
    placeTw(PictureCTL, 3210, 4755, 8790, 405);
    PictureW = new QWidget(Client);
    placeTw(PictureW, 3210, 5160, 8790, 60);
    PictureW->setCursor(Qt::SizeVerCursor);
    PictureDoc = new QWidget(Client);
    placeTw(PictureDoc, 3210, 5220, 8790, 2780);
    for (QWidget* bar : {PictureW, Picture2}) {
        bar->installEventFilter(this);
        bar->setAttribute(Qt::WA_OpaquePaintEvent);
    }

    Command1 = new QPushButton(QStringLiteral("题目"), PictureCTL);
    Command5 = new QPushButton(QStringLiteral("答案"), PictureCTL);
    Command15 = new QPushButton(QStringLiteral("保存答案"), PictureCTL);
    Command10 = new QPushButton(QStringLiteral("查询"), PictureCTL);
    placeTw(Command1, 15, 30, 705, 345);
    placeTw(Command5, 735, 30, 690, 345);
    placeTw(Command15, 1440, 30, 1005, 345);
    placeTw(Command10, 2460, 30, 765, 345);
    Combo1 = new QComboBox(PictureCTL);
    placeTw(Combo1, 3240, 30, 1755, 345);
    Combo1->addItem(kAllTypes);
    Combo2 = new QComboBox(PictureCTL);
    placeTw(Combo2, 5010, 30, 1110, 345);
    Label1 = new QLabel(QStringLiteral("共0页，0题"), PictureCTL);
    placeTw(Label1, 6165, 30, 2805, 345);
    Text2 = new QLineEdit(PictureCTL);
    Text2->setReadOnly(true);
    placeTw(Text2, 9000, 30, 900, 345);

    Text1 = new QLineEdit(Client);
    List1 = new QListWidget(Client);
    Text1->resize(ui::twipsToPx(1200), ui::twipsToPx(300));
    List1->resize(ui::twipsToPx(1800), ui::twipsToPx(2400));
    // The preview is a native window of the office; the pick list hangs down over it, so it needs a
    // native window of its own to be stacked above.
    if (m_withPreview)
        List1->setAttribute(Qt::WA_NativeWindow);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command15, &QPushButton::clicked, this, [this] { Command15_Click(); });
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseDown, this,
            [this](int b, int s, int x, int y) { MSFlexGrid1_MouseDown(b, s, x, y); });
    connect(MSFlexGrid1, &ui::FlexGrid::mouseUp, this,
            [this](int b, int s, int x, int y) { MSFlexGrid1_MouseUp(b, s, x, y); });
    connect(MSFlexGrid1, &ui::FlexGrid::rowColChange, this, [this] { MSFlexGrid1_RowColChange(); });
    connect(MSFlexGrid1, &ui::FlexGrid::scroll, this, [this] { MSFlexGrid1_Scroll(); });
    for (QTreeWidget* tree : {TreeView1, TreeView2, TreeView3, TreeView4})
        tree->viewport()->installEventFilter(this);
}

void Formmain::WireActions(std::initializer_list<std::pair<QAction*, Handler>> items)
{
    for (const auto& [action, handler] : items)
        BankCommand(action, [this, h = handler] { (this->*h)(); });
}

void Formmain::BankCommand(QAction* action, std::function<void()> run)
{
    const QList<QAction*> withoutBank{fOpenDB,     fNewDB,      FExit,    mSettings, mtShowAllCols, MUPtkrj,
                                      MUPtkrjInfo, MUPTKSJinfo, MHshouCe, MHcjwt,    Mabout};
    const bool needsBank = !withoutBank.contains(action);
    connect(action, &QAction::triggered, this, [this, needsBank, run = std::move(run)] {
        if (needsBank && !m_bank.DBCn.isOpen()) {
            MsgBox(kNoOpenBank);
            return;
        }
        run();
    });
    action->setEnabled(true);
}

void Formmain::BuildMenus()
{
    QMenuBar* bar = menuBar();
    // Every item starts disabled and is enabled as its handler is connected (WireActions): the
    // window's own commands at the end here, the others by their command group (WireInsert, ...).
    // An item no one connects, because its window is not built yet, stays in the menu disabled.
    auto item = [](QMenu* menu, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setEnabled(false);
        return a;
    };

    mFile = bar->addMenu(QStringLiteral("题库"));
    fOpenDB = item(mFile, QStringLiteral("打开题库"));
    fNewDB = item(mFile, QStringLiteral("新建题库"));
    mFile->addSeparator();
    fTKWH = item(mFile, QStringLiteral("题库设置"));
    fPackDB = item(mFile, QStringLiteral("压缩题库"));
    fBakDB = item(mFile, QStringLiteral("备份题库"));
    mFile->addSeparator();
    fDaoRuZiYuan = item(mFile, QStringLiteral("导入资源"));
    fDaoChuZiYuan = item(mFile, QStringLiteral("导出资源"));
    mFile->addSeparator();
    for (int i = 1; i <= 3; ++i) {
        QAction* a = item(mFile, QStringLiteral("打开的题库%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mtdb1_Click(i); });
        a->setEnabled(true);
        mtdb1.append(a);
    }
    mFile->addSeparator();
    FExit = item(mFile, QStringLiteral("退出"));

    MShiTi = bar->addMenu(QStringLiteral("试题"));
    msChaXun = item(MShiTi, QStringLiteral("试题查询"));
    msChaXun->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    MShiTi->addSeparator();
    msSouSuoXinXi = item(MShiTi, QStringLiteral("更新知识点"));
    mzQCXX = item(MShiTi, QStringLiteral("清除试题引用信息"));
    MShiTi->addSeparator();
    msSDLRXT = item(MShiTi, QStringLiteral("手动录入新题"));
    msZDLRXT = item(MShiTi, QStringLiteral("自动录入新题"));
    MShiTi->addSeparator();
    msJCCT = item(MShiTi, QStringLiteral("检测重题"));
    MShiTi->addSeparator();
    msXiuGaiTiMuXinXi = item(MShiTi, QStringLiteral("修改题目信息"));
    msXiuGaiTiMuXinXi->setCheckable(true);
    msPanxu = item(MShiTi, QStringLiteral("自定义排序"));
    MShiTi->addSeparator();
    msChaRuWord = item(MShiTi, QStringLiteral("插入Word"));
    msChaRuWord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    msChaKanDaAn = item(MShiTi, QStringLiteral("查看答案"));
    msChaKanDaAn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    MShiTi->addSeparator();
    msToDoc = item(MShiTi, QStringLiteral("导出到Word"));

    MZhuJuan = bar->addMenu(QStringLiteral("试卷"));
    mzJiaRuShiJuan = item(MZhuJuan, QStringLiteral("加入试卷"));
    mzJiaRuShiJuan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MZhuJuan->addSeparator();
    mzShouDongZhuJuan = item(MZhuJuan, QStringLiteral("手动组卷"));
    mzZiDongZhuJuan = item(MZhuJuan, QStringLiteral("自动组卷"));
    MZhuJuan->addSeparator();
    mzCenter = item(MZhuJuan, QStringLiteral("试卷中心"));
    MZhuJuan->addSeparator();
    mzLuRuShiJuanKu = item(MZhuJuan, QStringLiteral("★录入原始试卷★"));
    mzSJK = item(MZhuJuan, QStringLiteral("★浏览原始试卷★"));

    mWordProject = bar->addMenu(QStringLiteral("Word投影片"));
    MWNewWPT = item(mWordProject, QStringLiteral("新建Word投影片"));
    mwJiaRu = item(mWordProject, QStringLiteral("加入Word投影片"));
    mwJiaRu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    mWordProject->addSeparator();
    mwCenter = item(mWordProject, QStringLiteral("投影中心"));

    mSettings = bar->addAction(QStringLiteral("显示设置"));
    mSettings->setEnabled(false);

    mUpdate = bar->addMenu(QStringLiteral("升级"));
    MUPtkrj = item(mUpdate, QStringLiteral("题库软件升级"));
    MUPTKSJ = item(mUpdate, QStringLiteral("题库升级"));
    mUpdate->addSeparator();
    MUPtkrjInfo = item(mUpdate, QStringLiteral("浏览题库软件升级信息"));
    MUPTKSJinfo = item(mUpdate, QStringLiteral("浏览题库升级信息"));

    mHelp = bar->addMenu(QStringLiteral("帮助"));
    MHshouCe = item(mHelp, QStringLiteral("使用手册"));
    MHcjwt = item(mHelp, QStringLiteral("题库使用常见问题"));
    mHelp->addSeparator();
    Mabout = item(mHelp, QStringLiteral("关于"));

    mzXSSJXX = bar->addAction(QStringLiteral("试卷信息"));
    mzXSSJXX->setEnabled(false);

    Fmenu = new QMenu(QStringLiteral("右键弹出菜单"), this);
    mtChaRuWord = item(Fmenu, QStringLiteral("插入Word(&W)"));
    Fmenu->addSeparator();
    mtJiaRuShiJuan = item(Fmenu, QStringLiteral("加入试卷(&S)"));
    MT_THTM = item(Fmenu, QStringLiteral("加入试卷并替换题目"));
    MT_THTM->setVisible(false);
    Fmenu->addSeparator();
    mtJiaRuTouYing = item(Fmenu, QStringLiteral("加入Word投影片(&T)"));
    Fmenu->addSeparator();
    mtXiuGaiTiMuXinXi = item(Fmenu, QStringLiteral("修改题目信息"));
    mtXiuGaiTiMuXinXi->setCheckable(true);
    Fmenu->addSeparator();
    mtShowAllCols = item(Fmenu, QStringLiteral("显示所有列"));
    mtShowAllCols->setCheckable(true);
    Fmenu->addSeparator();
    mtChaKanDaAn = item(Fmenu, QStringLiteral("查看答案"));
    Fmenu->addSeparator();
    mtDelSti = item(Fmenu, QStringLiteral("删除选中题目"));
    mtDelAll = item(Fmenu, QStringLiteral("删除当前页题目"));

    mTreeE = new QMenu(QStringLiteral("目录树编辑"), this);
    mTreeEdit = item(mTreeE, QStringLiteral("编辑"));
    mTreeE->addSeparator();
    MTreeDelItem = item(mTreeE, QStringLiteral("删除项目和对应题目"));

    WireActions({
        {fOpenDB, &Formmain::fOpenDB_Click},
        {fBakDB, &Formmain::fBakDB_Click},
        {FExit, &Formmain::FExit_Click},
        {msChaKanDaAn, &Formmain::mtChaKanDaAn_Click},
        {mtChaKanDaAn, &Formmain::mtChaKanDaAn_Click},
        {mtShowAllCols, &Formmain::mtShowAllCols_Click},
        {MHshouCe, &Formmain::MHshouCe_Click},
        {MHcjwt, &Formmain::MHcjwt_Click},
    });
    entryLinks().RestoreMainWindow = [w = QPointer<QWidget>(this)] { bringBack(w); };
    mainListLinks().QuestionsChanged = [this] { RefreshList(); };
    // 自动录入新题 is live only while the paper import window is part of the program.
    if (entryLinks().ShowFormDRSJ) {
        BankCommand(msZDLRXT, [this] {
            showMinimized();
            entryLinks().ShowFormDRSJ();
        });
    }
    if (entryLinks().ShowFormLuRuShiJuan) {
        BankCommand(mzLuRuShiJuanKu, [] { entryLinks().ShowFormLuRuShiJuan(); });
    }
    if (paperLinks().ShowPaperCentre) {
        BankCommand(mzCenter, [] { paperLinks().ShowPaperCentre(); });
    }
    if (paperLinks().ShowExportToWord) {
        BankCommand(msToDoc, [] { paperLinks().ShowExportToWord(); });
    }
    if (paperLibraryLinks().show) {
        BankCommand(mzSJK, [] { paperLibraryLinks().show(); });
    }
    if (entryLinks().ShowFormLRTK) {
        BankCommand(msSDLRXT, [this] {
            showMinimized();
            entryLinks().ShowFormLRTK();
        });
    }
    // The slide-set and package windows, each live while its hook is filled.
    if (assemblyLinks().ShowOpenWPT) {
        BankCommand(MWNewWPT, [] { assemblyLinks().ShowOpenWPT(); });
    }
    for (auto [action, hook] : {std::pair{mwCenter, &ExchangeLinks::ShowWPT},
                                std::pair{fDaoChuZiYuan, &ExchangeLinks::ShowDaoChu},
                                std::pair{fDaoRuZiYuan, &ExchangeLinks::ShowDaoRu}}) {
        if (!(exchangeLinks().*hook))
            continue;
        BankCommand(action, [hook] { (exchangeLinks().*hook)(); });
    }
}

// ---------------------------------------------------------------- start-up and bank loading

void Formmain::Form_Load(const QString& commandLine)
{
    ErrorScope::run(QStringLiteral("Private Sub Form_Load()") + kUnit, [&](ErrorScope& s) {
        s.step([&] {
            QString icon;
            SetWindowIcon(this, icon, 0);
        });
        s.step([&] { HideTS(); });
        s.step([&] { SetListItemHeight(List1, 16); });
        s.step([&] {
            for (QWidget* bar : {PictureW, Picture2}) {
                QPalette p = bar->palette();
                p.setColor(QPalette::Window, OleToColor(RGB(128, 128, 255)));
                bar->setPalette(p);
            }
            MSFlexGrid1->setBackColorBkg(OleToColor(RGB(240, 240, 240)));
        });
        s.step([&] { SortAscending = true; });
        s.step([&] { SSTab1->move(0, SSTab1->y()); });
        s.step([&] { SetSStabBackColor(SSTab1, RGB(130, 254, 129), RGB(255, 255, 196)); });
        s.step([&] {
            // The button bar's tile: a pale blue gradient, lighter at the top.
            QImage tile(4, 43, QImage::Format_RGB32);
            for (int y = 0; y < tile.height(); ++y) {
                const double f = double(y) / (tile.height() - 1);
                const QColor c(qRound(218 - 34 * f), qRound(219 - 35 * f), qRound(254 + 1 * f));
                for (int x = 0; x < tile.width(); ++x)
                    tile.setPixelColor(x, y, c);
            }
            FillPic(QPixmap::fromImage(tile), PictureCTL);
        });
        if (m_withPreview) {
            s.step([&] { PreviewTopOffset = 8; });
            // The office starts once the bank's first page is on screen, in the background: the pane says
            // it is coming, and MakePreviewPane makes it once the office answers. Started any earlier, the
            // office's own start (its process, its first calls to the display) delayed the first page by
            // 0.1-0.2 s on a busy computer.
            s.step([&] {
                PreviewComing = new QLabel(QStringLiteral("正在启动文档引擎…"), PictureDoc);
                PreviewComing->setAlignment(Qt::AlignCenter);
                auto* place = new QVBoxLayout(PictureDoc);
                place->setContentsMargins(0, 0, 0, 0);
                place->addWidget(PreviewComing);
                PreviewComing->show();
                PreviewAwaitsOffice = true;
                AfterFirstPaint::run(this, [this] {
                    office::OfficeApp::instance().startInBackground(this, [this] { MakePreviewPane(); });
                });
            });
        }
        s.step([] { ClearTmpFiles(1); });
        s.step([&] { m_bank.DBPath = commandLine; });
        s.step([&] {
            // The menu shows the list as it stands; a bank moves to its head only once it opened.
            QString head = recentListHead();
            ErrorScope::run(kRecentFileProc, [&] { RecentFile(head, 3, AppDir, recentListFile(), mtdb1); });
            for (QAction* entry : mtdb1) {
                const QString path = entry->data().toString();
                if (m_bank.DBPath.isEmpty() && entry->isVisible() && entry->isEnabled() && QFileInfo(path).isFile())
                    m_bank.DBPath = path;
            }
        });
        s.step([&] {
            if (m_bank.DBPath.isEmpty()) {
                MsgBox(QStringLiteral("没有可用题库，请选择一个题库打开！"));
                m_bank.BankOpen = false;
                return;
            }
            OpenBank(m_bank.DBPath, true);
        });
    });
    Form_Resize();
    FindUp();
}

void Formmain::MakePreviewPane()
{
    // The pane's load runs the event loop: a preview requested before must wait until it is made.
    ErrorScope::run(QStringLiteral("Private Sub Form_Load()") + kUnit, [&](ErrorScope& s) {
        s.step([&] {
            delete PreviewComing;
            PreviewComing = nullptr;
        });
        s.step([&] {
            DocPreview = new office::DocPane(PictureDoc);
            // The office's view starts at the pane's own size: made smaller and grown later, it keeps the
            // top of the page scrolled out of sight on a scaled screen.
            SetDocRec();
            DocPreview->newDocument();
        });
        s.step([&] {
            if (DocPreview)
                DocPreview->setBars(false);
        });
        s.step([&] {
            if (DocPreview)
                DocPreview->setPageBoundaries(false);
        });
        s.step([&] {
            if (DocPreview)
                DocPreview->show();
            SetDocRec();
        });
    });
    PreviewAwaitsOffice = false;
    if (!PreviewPanes)
        PreviewPanes = new office::PaneSet(this, [this] { return QList<office::DocPane*>{DocPreview}; },
                                           {[this] { return PreviewEndSaid(); }, [this] { PreviewOfficeEnded(); }});
    // The row selected while the office started.
    if (DocPreview && m_bank.BankOpen && SelGridRow >= 1)
        RequestPreview();
}

bool Formmain::OpenBank(const QString& path, bool showPath)
{
    const QString previous = m_loadedPath;
    m_bank.DBPath = path;
    m_bank.BankOpen = true;
    ErrorScope::run(kCloseRSProc, [this] { CloseRS(m_bank.rsList); });
    // TestTk opens the bank itself; a file that does not exist leaves the connection where it was,
    // so the check only counts when the connection is on the new file.
    const bool accepted = OpenBankInBoxes(m_bank) && m_bank.DBCn.isOpen() && m_bank.DBCn.path() == path;
    if (accepted) {
        QString head = path;
        ErrorScope::run(kRecentFileProc, [&] { RecentFile(head, 3, AppDir, recentListFile(), mtdb1); });
        GUIinit();
        m_loadedPath = path;
        return true;
    }
    // A bank in use, a file that is no bank or bad file numbers: OpenDB has said so already.
    if (m_bank.OpenDBRefusal.isEmpty())
        MsgBox(showPath ? QStringLiteral("题库文件不匹配！\n\n") + path : QStringLiteral("题库文件不匹配！"));
    if (previous.isEmpty()) {
        // Nothing was shown: the refused bank is not kept open either.
        ErrorScope::run(QStringLiteral("Private Function OpenBank() As Boolean") + kUnit, [this] { CloseDB(m_bank); });
        return false;
    }
    // The bank shown before stays the open one, its list usable as it was.
    m_bank.DBPath = previous;
    if (OpenBankInBoxes(m_bank) && !ListSQL.isEmpty())
        ErrorScope::run(QStringLiteral("Private Function OpenBank() As Boolean") + kUnit,
                        [&] { m_bank.rsList.open(m_bank.DBCn, ListSQL); });
    return false;
}

void Formmain::GUIinit()
{
    ErrorScope::run(QStringLiteral("Public Sub GUIinit()") + kUnit, [&](ErrorScope& s) {
        // Nothing the preview shows or waits for belongs to the bank loaded now.
        ++BankLoads;
        s.step([&] { ClearPreview(); });
        s.step([] { LoadSetFileInBoxes(); });
        s.step([] { ClearTmpFiles(0); });
        s.step([&] { HideTS(); });
        s.step([&] { Label1->clear(); });
        s.step([&] { SetEditMode(false); });
        if (!m_bank.DBPath.isEmpty()) {
            s.step([&] {
                m_bank.FieldNames = TimuFields(m_bank.DBCn);
                MSFlexGrid1->setCols(int(m_bank.FieldNames.size()));
                for (int i = 0; i < m_bank.FieldNames.size(); ++i)
                    MSFlexGrid1->setTextMatrix(0, i, m_bank.FieldNames[i]);
                // The headers are written afresh: no column carries a sort mark now.
                SortCol = -1;
            });
            s.step([&] { FillCombo1(); });
            s.step([&] {
                m_bank.BankName = m_bank.DBCn.scalar(QStringLiteral("select id from tkbz where 编号=?"), {2}).toString();
                if (m_bank.BankName.isEmpty())
                    m_bank.BankName = QStringLiteral("未命名题库");
            });
            s.step([&] { setWindowTitle(AppTitle + QStringLiteral(" - ") + m_bank.BankName + QStringLiteral("  ") + m_bank.DBPath); });
            s.step([&] { ShowTreeZJ(); });
            s.step([&] { ShowTreeZSD(); });
            s.step([&] { ShowTreeWD(); });
            s.step([&] { ShowTreeShiJian(); });
            s.step([&] { ShowMFG(); });
            s.step([&] { ShowGrid(); });
            s.step([this] { GetOrderByInBox(m_bank); });
            // The first list is in bank-number order whatever the sort setting.
            s.step([&] { OpenList(db::Query(QStringLiteral("select * from timu order by 库编号"))); });
            s.step([&] { ShowRS(1, true); });
        }
        s.step([&] { GridMode = QStringLiteral("FIND"); });
        s.step([&] { MSFlexGrid1->setCols(TimuColumnCount); });
        s.step([&] { Form_Resize(); });
    });
}

void Formmain::FillCombo1()
{
    Combo1->clear();
    for (const QVariant& type : AttributeRows(m_bank, QStringLiteral("题型"), RowOrder::AsStored))
        Combo1->addItem(type.toString());
    Combo1->addItem(kAllTypes);
    Combo1->setCurrentIndex(Combo1->count() - 1);
}

void Formmain::OpenList(const db::Query& statement)
{
    ErrorScope::run(kCloseRSProc, [this] { CloseRS(m_bank.rsList); });
    ListSQL = statement;
    KeepTypeKeysCurrent(m_bank.DBCn); // another program may have written types since
    m_bank.rsList.open(m_bank.DBCn, statement);
}

void Formmain::RefreshList()
{
    if (!m_bank.BankOpen || ListSQL.isEmpty())
        return;
    ErrorScope::run(QStringLiteral("Public Sub RefreshList()") + kUnit, [&](ErrorScope& s) {
        if (!s.step([&] { OpenList(ListSQL); }))
            return;
        s.step([&] { ShowRS(1, true); });
    });
}

void Formmain::fOpenDB_Click()
{
    const QString chosen = ShowFileDialog(TDBFilter, 2);
    if (chosen.isEmpty())
        return;
    OpenBank(chosen, false);
}

void Formmain::mtdb1_Click(int index)
{
    if (index < 1 || index > mtdb1.size())
        return;
    const QString path = mtdb1[index - 1]->data().toString();
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("当前题库不存在，打开题库失败！\n") + path, ui::Buttons::Ok, ui::Icon::None,
               QStringLiteral("打开题库"));
        return;
    }
    OpenBank(path, true);
}

void Formmain::Form_Activate()
{
    // The window may not take the focus at this moment: nothing to report then.
    MSFlexGrid1->setFocus();
}

// ---------------------------------------------------------------- menu commands

void Formmain::fBakDB_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub fBakDB_Click()") + kUnit, [&] {
        const int cut = m_bank.DBPath.lastIndexOf(QLatin1Char('/'));
        if (cut < 0)
            throw Error(QStringLiteral("无效的过程调用或参数"));
        // A bank in the root folder: the folder is the root itself.
        const QString folder = cut == 0 ? QStringLiteral("/") : m_bank.DBPath.left(cut);
        MsgBox(QStringLiteral("程序将打开题库所在目录：\n") + folder
               + QStringLiteral("\n\n您可用自己喜欢的压缩将该目录所有文件打包压缩，保存在其它位置！"));
        if (!os::openDocument(folder))
            MsgBox(QStringLiteral("未能打开题库所在目录，请在文件管理器中自己打开：\n") + folder);
    });
}

void Formmain::MHshouCe_Click()
{
    ErrorScope::run(QStringLiteral("Private Sub MHshouCe_Click()") + kUnit, [&] {
        const QString path = AppPath(QStringLiteral("quorbank帮助文件.doc"));
        if (!QFileInfo(path).isFile()) {
            MsgBox(QStringLiteral("帮助文件丢失！\n\n") + path);
            return;
        }
        // A window of its own, with the office's bars.
        office::WordDoc::open(path, false, true);
    });
}

// The help web page ships with the program, so it opens without a network.
void Formmain::MHcjwt_Click()
{
    os::openDocument(AppPath(QStringLiteral("help/faq.html")));
}

void Formmain::FExit_Click() { close(); }

// ---------------------------------------------------------------- closing

void Formmain::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (ExitWord()) {
        hide();
        QCoreApplication::exit(0);
    }
}

QString Formmain::WithDocSuffix(const QString& path)
{
    return WithFilterExtension(path, kWordDocFilter);
}

QList<ui::Unsaved> Formmain::DocumentsUnsaved()
{
    QList<ui::Unsaved> out;
    const quint64 inserted = DocInsert.isNull() ? 0 : DocInsert.documentId();
    for (office::WordDoc doc : office::WordDoc::unsavedOnScreen()) {
        const QString title = doc.title();
        const QString name = inserted != 0 && doc.documentId() == inserted
            ? kInsertedWhat + QStringLiteral("（") + title + QStringLiteral("）")
            : title;
        out << ui::Unsaved{name, [doc, name]() mutable { return KeepDocument(doc, name); }};
    }
    return out;
}

bool Formmain::KeepDocument(office::WordDoc& doc, const QString& name)
{
    QString path = doc.ownFile();
    // One never saved goes where the teacher says, as Word 97.
    if (path.isEmpty())
        path = WithDocSuffix(
            chooseFile({FileRequest::Save, QStringLiteral("保存文件 - ") + name, kWordDocFilter, QString()}));
    if (path.isEmpty())
        return false;
    doc.keepAs(path);
    return true;
}

bool Formmain::ExitWord()
{
    bool proceed = true;
    // 取消 in an error box leaves the exit: the program stays.
    const bool ran = ErrorScope::run(QStringLiteral("Public Sub ExitWord()") + kUnit, [&](ErrorScope& s) {
        s.step([&] {
            bool changed = false;
            for (int i = 0; i < TimuUserColumns && i < MSFlexGrid1->cols(); ++i) {
                SettingPair& e = DFTSet[size_t(i)];
                const int width = MSFlexGrid1->colWidth(i);
                if (SettingText(e.value1) == QStringLiteral("是") && qRound(SettingNumber(e.value2)) != width) {
                    e.value2 = double(width);
                    changed = true;
                }
            }
            if (changed)
                SaveSetInBox();
        });
        // Every window is asked about what it holds unsaved; false: the program stays (取消, or a save that
        // was cancelled or failed).
        proceed = ui::AtQuit::settle(QStringLiteral("Public Sub ExitWord()") + kUnit);
        if (!proceed)
            return;
        // The window's office documents go on every way out.
        s.step([&] {
            if (DocPreview)
                DocPreview->close();
        });
        s.step([&] {
            if (!DocInsert.isNull())
                DocInsert.close();
            DocInsert = office::WordDoc();
        });
    });
    return ran && proceed;
}

} // namespace quor
