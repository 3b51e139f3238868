// The editor window: controls, menus, command states and the document lifecycle.
#include "projection/Form1ZhiZuoShiJuan.h"

#include "core/bank/MDLWord.h"
#include "core/bank/RecentFile.h"
#include "core/windows/FileChooser.h"
#include "core/windows/MDLMsFlexGrid.h"
#include "core/windows/WindowPlacement.h"
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/PaneSet.h"
#include "platform/os/Error.h"
#include "platform/os/Launch.h"
#include "platform/os/Paths.h"
#include "platform/ui/AtQuit.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/Form0Logo.h"
#include "projection/FormQVSet.h"
#include "projection/ShowHooks.h"
#include "projection/ShowState.h"
#include "projection/wptPKG.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

namespace quor::show {

namespace {

Form1ZhiZuoShiJuan* g_editor = nullptr;

QString docCaption() { return ShowTitle + QStringLiteral(" - ") + DocPath; }

} // namespace

Form1ZhiZuoShiJuan::Form1ZhiZuoShiJuan(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(ShowTitle);
    openHelp = [](const QString& path) { return os::openDocument(path); };
    openUrl = [](const QString& url) { os::openDocument(url); };
    chooseMediaFile = [](QWidget*, const QString& filter) {
        return chooseFile({FileRequest::Open, QStringLiteral("打开文件"), filter, QString()});
    };
    endProgram = [] {
        office::OfficeApp::instance().quit();
        QApplication::quit();
    };
    buildMenus();
    buildControls();
    updateCommandStates();
    new ui::AtQuit(this, {}, [this] { return AskSaveCurrent(); });
}

Form1ZhiZuoShiJuan::~Form1ZhiZuoShiJuan()
{
    if (g_editor == this)
        g_editor = nullptr;
}

Form1ZhiZuoShiJuan& Form1ZhiZuoShiJuan::instance()
{
    if (!g_editor) {
        g_editor = new Form1ZhiZuoShiJuan;
        g_editor->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    return *g_editor;
}

bool Form1ZhiZuoShiJuan::hasInstance() { return g_editor != nullptr; }

QWidget* ShowEditorWindow()
{
    Form1ZhiZuoShiJuan& w = Form1ZhiZuoShiJuan::instance();
    w.Start();
    return &w;
}

void Form1ZhiZuoShiJuan::Start()
{
    // Shown first: the panes are made once the window is on screen (DocPane).
    show();
    Form_Load();
    if (!DocPath.isEmpty())
        StartWithMake();
}

void Form1ZhiZuoShiJuan::buildMenus()
{
    QMenuBar* bar = menuBar();
    mF = bar->addMenu(QStringLiteral("文件"));
    MfNew = mF->addAction(QStringLiteral("新建"));
    MfNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    MfOpen = mF->addAction(QStringLiteral("打开"));
    MfOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mfDaoRuShiJuan = mF->addAction(QStringLiteral("导入试卷"));
    mF->addSeparator();
    MshowDOcMenu = mF->addAction(QStringLiteral("显示Word菜单"));
    MshowDOcMenu->setCheckable(true);
    MshowDOcMenu->setChecked(true);
    mF->addSeparator();
    mfSave = mF->addAction(QStringLiteral("保存"));
    mfSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mfSaveAs = mF->addAction(QStringLiteral("另存为"));
    mF->addSeparator();
    for (int i = 0; i < int(mZJDK.size()); ++i) {
        mZJDK[i] = mF->addAction(QString());
        connect(mZJDK[i], &QAction::triggered, this, [this, i] { mZJDK_Click(i); });
    }
    mF->addSeparator();
    MfExit = mF->addAction(QStringLiteral("退出"));

    // Top-level items that are commands are actions of the bar.
    mSet = bar->addAction(QStringLiteral("设置"));
    mYL = bar->addAction(QStringLiteral("播放"));
    Mhelp = bar->addAction(QStringLiteral("帮助"));
    mFindUp = bar->addAction(QStringLiteral("检查升级"));
    Mabout = bar->addAction(QStringLiteral("关于"));
    jjjj = bar->addAction(QStringLiteral("||"));
    jjjj->setEnabled(false);

    mmt = bar->addMenu(QStringLiteral("媒体"));
    mfTimuMedia = mmt->addAction(QStringLiteral("插入多媒体文件到题目"));
    mfDaAnMedia = mmt->addAction(QStringLiteral("插入多媒体文件到答案"));
    mmt->addSeparator();
    Msctmmt = mmt->addAction(QStringLiteral("删除题目多媒体文件"));
    Mscdamt = mmt->addAction(QStringLiteral("删除答案多媒体文件"));
    mplay = bar->addMenu(QStringLiteral("播放"));
    Mptm = mplay->addAction(QStringLiteral("播放题目多媒体文件"));
    MpDA = mplay->addAction(QStringLiteral("播放答案多媒体文件"));

    mtt = new QMenu(QStringLiteral("弹出"), this);
    mtDelSel = mtt->addAction(QStringLiteral("删除选中题目"));

    const std::pair<QAction*, void (Form1ZhiZuoShiJuan::*)()> wiring[] = {
        {MfNew, &Form1ZhiZuoShiJuan::MfNew_Click},
        {MfOpen, &Form1ZhiZuoShiJuan::MfOpen_Click},
        {mfDaoRuShiJuan, &Form1ZhiZuoShiJuan::mfDaoRuShiJuan_Click},
        {MshowDOcMenu, &Form1ZhiZuoShiJuan::MshowDOcMenu_Click},
        {mfSaveAs, &Form1ZhiZuoShiJuan::mfSaveAs_Click},
        {MfExit, &Form1ZhiZuoShiJuan::MfExit_Click},
        {mSet, &Form1ZhiZuoShiJuan::mSet_Click},
        {mYL, &Form1ZhiZuoShiJuan::mYL_Click},
        {Mhelp, &Form1ZhiZuoShiJuan::Mhelp_Click},
        {mFindUp, &Form1ZhiZuoShiJuan::mFindUp_Click},
        {Mabout, &Form1ZhiZuoShiJuan::Mabout_Click},
        {mfTimuMedia, &Form1ZhiZuoShiJuan::mfTimuMedia_Click},
        {mfDaAnMedia, &Form1ZhiZuoShiJuan::mfDaAnMedia_Click},
        {Msctmmt, &Form1ZhiZuoShiJuan::Msctmmt_Click},
        {Mscdamt, &Form1ZhiZuoShiJuan::Mscdamt_Click},
        {Mptm, &Form1ZhiZuoShiJuan::Mptm_Click},
        {MpDA, &Form1ZhiZuoShiJuan::MpDA_Click},
        {mtDelSel, &Form1ZhiZuoShiJuan::mtDelSel_Click},
    };
    for (const auto& [action, handler] : wiring)
        connect(action, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    // The save returns whether it stored; the menu does not care.
    connect(mfSave, &QAction::triggered, this, [this] { mfSave_Click(); });
}

void Form1ZhiZuoShiJuan::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // The list: header and one hidden row; only the number and the question text show.
    MSFlexGrid1->setCols(6);
    MSFlexGrid1->setRows(2);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setRowHeight(0, 300);
    MSFlexGrid1->setRowHeight(1, 0);
    for (int c = 0; c < 6; ++c)
        MSFlexGrid1->setColWidth(c, 0);
    MSFlexGrid1->setColWidth(0, kNumberColumn);
    MSFlexGrid1->setColWidth(4, m_geom.list.width() - kNumberColumn);
    const char* headers[] = {"序号", "章", "节", "知识点", "题目文本", "ID"};
    for (int c = 0; c < 6; ++c)
        MSFlexGrid1->setTextMatrix(0, c, QString::fromUtf8(headers[c]));
    Label1->hide();
    m_docOpen = false;
    // The recent list only: no document opens here, not even after "MAKE".
    QString none;
    refreshRecent(none);
    // Last: the panes wait for the office, and the list is ready for whatever comes meanwhile.
    makePanes();
    // A closed editor says nothing; while its play runs, the player tells of the end.
    if (withOffice)
        new office::PaneSet(this,
                            [this] {
                                return QList<office::DocPane*>{DocTi, DocDa};
                            },
                            {[this] {
                                 const bool lost = !m_playing && documentOpen() && m_curRow >= 1 && ChangedAtEnd();
                                 return lost ? kEditorOfficeGone.arg(CurXH) : QString();
                             },
                             [this] { officeEnded(); }});
    updateCommandStates();
}

void Form1ZhiZuoShiJuan::makePanes()
{
    if (!withOffice || (DocTi && DocTi->hasDocument() && DocDa && DocDa->hasDocument()))
        return;
    try {
        office::OfficeApp::instance().ensureRunning();
        for (auto [pic, pane] : {std::pair{PictureTi, &DocTi}, std::pair{PictureDa, &DocDa}}) {
            if (*pane && (*pane)->hasDocument())
                continue;
            MakeDocInPic(office::WordDoc::createHidden(), *pane, pic);
            if (*pane) {
                (*pane)->setZoom(100);
                // Panes made again after an office's end keep the bars the menu says.
                (*pane)->setBars(MshowDOcMenu->isChecked());
                // New and open typed in a pane are the teacher's typing there, not the window's commands:
                // taken from the office too, they do nothing.
                (*pane)->setShortcutHandler([this](const QKeySequence& key) {
                    return MfNew->shortcuts().contains(key) || MfOpen->shortcuts().contains(key);
                });
            }
        }
    } catch (const Error& e) {
        ui::tellError(e);
    }
    // Panes made again after an office's end stay read-only with their document.
    readOnlyPanes();
}

void Form1ZhiZuoShiJuan::officeEnded()
{
    // While its play runs, the return from the play makes the panes again.
    if (m_playing)
        return;
    // Nothing was on show without a document: the panes come back empty.
    const bool shown = documentOpen() && m_curRow >= 1;
    makePanes();
    if (!shown)
        return;
    // The current row stays current: a stored question as stored, a row of the list only empty again.
    showRowQuestion(rowId(m_curRow));
}

void Form1ZhiZuoShiJuan::refreshRecent(QString& path)
{
    QString folder = AppDir;
    try {
        RecentFile(path, int(mZJDK.size()), folder, os::resolveNoCase(SetDir, QStringLiteral("Recent.dat")),
                   QList<QAction*>(mZJDK.begin(), mZJDK.end()));
    } catch (const Error& e) {
        ui::tellError(e);
    }
}

bool Form1ZhiZuoShiJuan::documentOpen() const { return m_docOpen && DocCn && DocCn->isOpen(); }

void Form1ZhiZuoShiJuan::ShowMainMenu(bool on)
{
    m_docOpen = on;
    updateCommandStates();
}

void Form1ZhiZuoShiJuan::updateCommandStates()
{
    const bool open = documentOpen();
    const bool writable = open && !DocReadOnly;
    readOnlyPanes();
    for (QAction* a : {mfSaveAs, mmt->menuAction(), mYL, Mptm, MpDA})
        a->setEnabled(open);
    for (QAction* a : {mfSave, mSet, mfDaoRuShiJuan, mfTimuMedia, mfDaAnMedia, Msctmmt, Mscdamt, mtDelSel})
        a->setEnabled(writable);
    for (QWidget* w : std::initializer_list<QWidget*>{Command5, Command15, Command6, Command7})
        w->setEnabled(writable);
    // The player is another window of the program: without it there is nothing to hand over to.
    mYL->setEnabled(open && bool(showHooks().ShowPlayer));
    mfDaoRuShiJuan->setEnabled(writable && bool(editorImportHooks().ImportPaper));
    Mptm->setEnabled(open && !m_media.questionType.isEmpty());
    MpDA->setEnabled(open && !m_media.answerType.isEmpty());
    const bool anyMedia = !m_media.questionType.isEmpty() || !m_media.answerType.isEmpty();
    mplay->menuAction()->setEnabled(open && anyMedia);
    Label1->setVisible(open && anyMedia);
}

void Form1ZhiZuoShiJuan::readOnlyPanes()
{
    // What the panes would take in could never be stored: the office refuses the typing itself.
    const bool readOnly = documentOpen() && DocReadOnly;
    for (office::DocPane* pane : {DocTi, DocDa}) {
        if (!pane)
            continue;
        try {
            pane->setReadOnly(readOnly);
        } catch (const Error& e) {
            ui::tellError(e);
        }
    }
}

void Form1ZhiZuoShiJuan::ShowMediaState(const qvty::MediaInfo& media)
{
    m_media = media;
    updateCommandStates();
}

void Form1ZhiZuoShiJuan::setMediaCaptions(int xh)
{
    mfTimuMedia->setText(QStringLiteral("插入多媒体文件到第 %1 题题目").arg(xh));
    mfDaAnMedia->setText(QStringLiteral("插入多媒体文件到第 %1 题答案").arg(xh));
}

QString Form1ZhiZuoShiJuan::caption() const { return windowTitle(); }

// A document just opened or made: its list, its first question, the commands.
void Form1ZhiZuoShiJuan::showDocument()
{
    // Panes that could not be made at the start (no office then) are made now.
    makePanes();
    m_docOpen = true;
    // Before the first question shows: the panes' views are made anew.
    readOnlyPanes();
    clearPanes();
    m_media = {};
    ShowTMXX();
    if (TiMuCount < 1) {
        placeholderRow();
    } else {
        setCurrentRow(1);
    }
    setWindowTitle(docCaption());
    ShowGrid();
    ShowMainMenu(true);
}

void Form1ZhiZuoShiJuan::placeholderRow()
{
    MSFlexGrid1->setRows(2);
    for (int c = 0; c < 6; ++c)
        MSFlexGrid1->setTextMatrix(1, c, QString());
    MSFlexGrid1->setTextMatrix(1, 0, QStringLiteral("1"));
    m_curRow = 1;
    CurXH = 1;
    CurID = 0;
    setMediaCaptions(1);
    int last = 1;
    SelRowS(*MSFlexGrid1, 1, last);
    clearPanes();
    InitChoice();
    m_media = {};
    markShown(AnswerSource::Empty, QString());
}

bool Form1ZhiZuoShiJuan::OpenFile(const QString& path)
{
    if (!OpenDB(path))
        return false;
    QString p = DocPath;
    refreshRecent(p);
    showDocument();
    return true;
}

void Form1ZhiZuoShiJuan::StartWithMake()
{
    const QString path = DocPath;
    if (path.isEmpty())
        return;
    // DocPath names only a document that opened.
    DocPath.clear();
    if (QFileInfo::exists(path)) {
        OpenFile(path);
        return;
    }
    // Not there yet: offered as the name of a new document.
    newDocument(path);
}

void Form1ZhiZuoShiJuan::MfNew_Click()
{
    if (!AskSaveCurrent())
        return;
    newDocument(QString());
}

void Form1ZhiZuoShiJuan::newDocument(const QString& proposed)
{
    // The save dialog adds the document extension to a name typed without it.
    const QString target = chooseFile({FileRequest::Save, QStringLiteral("保存文件"), QVTYFilter, proposed});
    if (target.isEmpty())
        return;
    if (QFileInfo::exists(target)
        && ui::MsgBox(kReplaceExisting, ui::Buttons::OkCancel, ui::Icon::None, QStringLiteral("错误"))
               != ui::Answer::Ok)
        return;
    auto doc = std::make_unique<qvty::Document>();
    try {
        qvty::SettingsRecord record = QVSet;
        const bool made =
            qvty::createDocument(target, record, os::resolveNoCase(os::appDir(), qvty::kTemplateFile), [] {
                return ui::MsgBox(QStringLiteral("同名文件已存在，是否覆盖？"), ui::Buttons::YesNo, ui::Icon::None,
                                  QStringLiteral("覆盖提示"))
                    == ui::Answer::Yes;
            });
        if (!made)
            return;
        doc->openReadOnly(target);
        doc->reopenWritable();
    } catch (const Error& e) {
        ui::tellError(e);
        return;
    }
    DocCn = std::move(doc);
    DocPath = target;
    DocReadOnly = false;
    PwdOpenOK = PwdEditOK = true;
    QVSet = DocCn->readSettings();
    QString p = DocPath;
    refreshRecent(p);
    showDocument();
}

void Form1ZhiZuoShiJuan::MfOpen_Click()
{
    if (!AskSaveCurrent())
        return;
    const QString path = chooseFile({FileRequest::Open, QStringLiteral("打开文件"), QVTYFilter, QString()});
    if (path.isEmpty())
        return;
    OpenFile(path);
}

void Form1ZhiZuoShiJuan::mZJDK_Click(int index)
{
    if (index < 0 || index >= int(mZJDK.size()))
        return;
    const QString path = mZJDK[index]->data().toString();
    if (path.isEmpty() || !AskSaveCurrent())
        return;
    OpenFile(path);
}

bool Form1ZhiZuoShiJuan::mfSave_Click()
{
    if (!Command15_Click())
        return false;
    setWindowTitle(docCaption());
    return true;
}

void Form1ZhiZuoShiJuan::mfSaveAs_Click()
{
    if (!documentOpen() || !AskSaveCurrent())
        return;
    const QString target = chooseFile({FileRequest::Save, QStringLiteral("保存文件"), QVTYFilter, QString()});
    if (target.isEmpty())
        return;
    auto doc = std::make_unique<qvty::Document>();
    try {
        DocCn->saveAs(target);
        doc->openReadOnly(target);
        // The copy carries the same passwords: a refused edit password keeps it read-only; a
        // write-protected original gives a writable copy.
        if (PwdEditOK)
            doc->reopenWritable();
    } catch (const Error& e) {
        ui::tellError(e);
        return;
    }
    DocCn = std::move(doc);
    DocPath = target;
    DocReadOnly = !PwdEditOK;
    QString p = DocPath;
    refreshRecent(p);
    setWindowTitle(docCaption());
    updateCommandStates();
}

void Form1ZhiZuoShiJuan::mSet_Click()
{
    if (!documentOpen() || DocReadOnly)
        return;
    FormQVSet dialog(this);
    dialog.exec();
}

void Form1ZhiZuoShiJuan::mYL_Click()
{
    if (!documentOpen() || !showHooks().ShowPlayer || !AskSaveCurrent())
        return;
    ReadDBSet();
    if (!UserListTest()) {
        ui::MsgBox(kUserListRefused);
        return;
    }
    PlayFromEditor = true;
    m_playing = showHooks().ShowPlayer() != nullptr;
    showMinimized();
}

void Form1ZhiZuoShiJuan::ReturnFromPlayer()
{
    m_playing = false;
    bringBack(this);
    // Panes whose office ended during the play come back here.
    makePanes();
    if (CurID != 0)
        ShowQuestion(CurID);
}

void Form1ZhiZuoShiJuan::mfDaoRuShiJuan_Click()
{
    if (!documentOpen() || DocReadOnly || !editorImportHooks().ImportPaper)
        return;
    ImportHost host;
    host.askSaveCurrent = [this] { return AskSaveCurrent(); };
    host.document = []() -> qvty::Document* { return DocCn && DocCn->isOpen() ? DocCn.get() : nullptr; };
    host.afterImport = [this](qint64 lastId) { afterImport(lastId); };
    editorImportHooks().ImportPaper(this, host);
}

void Form1ZhiZuoShiJuan::afterImport(qint64 lastId)
{
    ShowTMXX();
    int row = 0;
    for (int r = 1; r < MSFlexGrid1->rows(); ++r)
        if (rowId(r) == lastId)
            row = r;
    if (row > 0)
        setCurrentRow(row);
    else if (TiMuCount < 1)
        placeholderRow();
    else
        setCurrentRow(1);
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
}

void Form1ZhiZuoShiJuan::Mhelp_Click()
{
    const QString path = os::resolveNoCase(os::appDir(), kHelpFileName);
    if (!QFileInfo::exists(path)) {
        ui::MsgBox(kHelpMissing);
        return;
    }
    if (!openHelp || !openHelp(path))
        ui::MsgBox(kNoAssociatedHelp + QStringLiteral("\n\n") + path);
}

void Form1ZhiZuoShiJuan::mFindUp_Click()
{
    const QString ini = os::resolveNoCase(os::sysDir(), QStringLiteral("update.ini"));
    QSettings file(ini, QSettings::IniFormat);
    const QString key = QStringLiteral("update/SoftwareInfoUrl");
    if (!file.contains(key))
        file.setValue(key, QString());
    const QString address = file.value(key).toString().trimmed();
    if (address.isEmpty()) {
        ui::MsgBox(QStringLiteral("没有设置升级网址。\n\n可在 ") + ini + QStringLiteral(" 中设置。"));
        return;
    }
    if (openUrl)
        openUrl(address);
}

void Form1ZhiZuoShiJuan::Mabout_Click() { ui::MsgBox(kShowVersion); }

void Form1ZhiZuoShiJuan::MfExit_Click() { close(); }

void Form1ZhiZuoShiJuan::closeEvent(QCloseEvent* event)
{
    // The program ends with the window: every window is asked about its unsaved edits, this one's question too.
    if (!ui::AtQuit::settle(QStringLiteral("Private Sub Form_QueryUnload()/Form1ZhiZuoShiJuan"))) {
        event->ignore();
        return;
    }
    event->accept();
    // The panes are discarded unsaved and the office goes with the program, at once.
    for (office::DocPane* pane : {DocTi, DocDa})
        if (pane) {
            try {
                pane->close();
            } catch (const Error&) {
            }
        }
    if (endProgram)
        endProgram();
}

} // namespace quor::show
