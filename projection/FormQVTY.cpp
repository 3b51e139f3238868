#include "projection/FormQVTY.h"

#include "platform/office/OfficeApp.h"
#include "platform/office/PaneSet.h"
#include "platform/os/PrivateTemp.h"
#include "platform/ui/AtQuit.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Twips.h"
#include "projection/BarMovie.h"
#include "projection/Drawing.h"
#include "projection/FormQVBFSet.h"
#include "projection/FormQVHelp.h"
#include "projection/FormZoom.h"
#include "projection/FrmHT_HuaBu.h"
#include "projection/FrmSWF.h"
#include "projection/MediaPlay.h"
#include "projection/OverlayX11.h"
#include "projection/PlayViewLinks.h"
#include "projection/ShowHooks.h"
#include "projection/ShowState.h"
#include "projection/WindowDrag.h"
#include "projection/wptPKG.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace quor::show {

namespace {

QPointer<FormQVTY> g_bar;

const QString kUnit = QStringLiteral("/FormQVTY");

QString proc(const char* name)
{
    return QStringLiteral("Public Sub ") + QLatin1String(name) + kUnit;
}

// "第01题" … "第09题", then "第10题", "第123题".
QString listItem(int position)
{
    return QStringLiteral("第") + QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0')) + QStringLiteral("题");
}

// The template's bytes as a Word file for the office; empty when the document has none.
QString templateFile()
{
    const QByteArray bytes = DocCn->playTemplate();
    if (bytes.isEmpty())
        return {};
    const QString path = os::tempFilePath(QStringLiteral("doc"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        throw Error(QStringLiteral("无法写入文件：%1").arg(path));
    return path;
}

void setIndicator(BarMovie& bar, const QString& icon, const QString& button, bool hasMedia)
{
    bar.TSetProperty(icon, 6, hasMedia ? QStringLiteral("100") : QStringLiteral("50"));
    bar.TSetProperty(button, 7, hasMedia ? QStringLiteral("-1") : QStringLiteral("0"));
}

// A step of the play page whose office went away: officeEnded says so and shows the question again.
template <class F> void unlessOfficeGone(F&& f)
{
    try {
        f();
    } catch (const office::OfficeGone&) {
    }
}

} // namespace

FormQVTY::FormQVTY(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    ShockwaveFlash1 = new BarMovie(this);
    ShockwaveFlash1->move(0, 0);
    m_drag = new WindowDrag(this, ShockwaveFlash1);
    setFixedSize(ShockwaveFlash1->size());

    Combo1 = new QComboBox(this);
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(10.5);
    Combo1->setFont(f);
    Combo1->setGeometry(ShockwaveFlash1->listRect().adjusted(1, 2, -1, -2));
    connect(Combo1, &QComboBox::currentIndexChanged, this, &FormQVTY::Combo1_Click);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &FormQVTY::Timer1_Timer);

    connect(ShockwaveFlash1, &BarMovie::FSCommand, this, &FormQVTY::ShockwaveFlash1_FSCommand);
}

FormQVTY::~FormQVTY() = default;

FormQVTY* FormQVTY::instance()
{
    return g_bar.data();
}

FormQVTY* FormQVTY::Load()
{
    bool ok;
    if (!g_bar) {
        g_bar = new FormQVTY;
        ok = g_bar->Form_Load();
    } else {
        ok = g_bar->OpenQV();
    }
    if (!ok)
        return nullptr;
    g_bar->show();
    g_bar->raise();
    g_bar->activateWindow();
    return g_bar.data();
}

bool FormQVTY::Form_Load()
{
    QVLoaded = 222;
    if (!g_bar)
        g_bar = this;
    placeOnScreen();
    ShockwaveFlash1->SetVariable(QStringLiteral("js"), QString());
    new office::PaneSet(this, [this] { return QList<office::DocPane*>{m_docPlay ? m_docPlay->docPane() : nullptr}; },
                        {[this] { return lostAtEnd() ? kPlayOfficeGone : QString(); }, [this] { officeEnded(); }});
    new ui::AtQuit(this, [this] { return unsavedAtQuit(); });
    return OpenQV();
}

void FormQVTY::placeOnScreen()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect g = s->geometry();
    const int margin = ui::twipsToPx(30);
    move(g.right() + 1 - margin - width(), g.top() + margin);
}

bool FormQVTY::OpenQV()
{
    // A refused open password leaves no document: there is nothing to play and no bar.
    if (!DocCn || !DocCn->isOpen())
        return false;
    return ui::ErrorScope::run(proc("OpenQV"), [&](ui::ErrorScope& s) {
        s.step([&] { ReadQVSet(); });
        s.step([&] {
            if (m_docPlay)
                m_docPlay->close();
            m_docPlay = playPaneHooks().MakePlayPane ? playPaneHooks().MakePlayPane() : makeOfficePlayPane();
            // Ending the play closes the play window: the key's handling must be over first.
            m_docPlay->escape = [this] { QTimer::singleShot(0, this, &FormQVTY::endPlay); };
            m_docPlay->open(templateFile());
        });
        s.step([&] {
            m_docPlay->setFullScreen(QVSet.fullScreen != 0);
            if (QVSet.zoom > 0)
                m_docPlay->setZoom(QVSet.zoom);
            m_docPlay->activate();
            stayAbove(m_docPlay->window());
        });
        s.step([&] {
            m_listClick = false;
            Combo1->clear();
            m_xhs.clear();
            for (const qvty::ListRow& row : DocCn->list())
                m_xhs.append(row.xh);
            TiMuCount = int(m_xhs.size());
            for (int i = 1; i <= TiMuCount; ++i)
                Combo1->addItem(listItem(i));
        });
        CurXHQV = m_xhs.isEmpty() ? 1 : m_xhs.first();
        ShowTi(CurXHQV);
    });
}

bool FormQVTY::lostAtEnd() const
{
    // A play that ended has nothing on show.
    if (!m_docPlay || !isVisible())
        return false;
    // The drawing over the page goes with the page (officeEnded).
    FrmHT_HuaBu* canvas = DrawingCanvas();
    return m_docPlay->edited() || (canvas && canvas->board().HTCount() > 0);
}

void FormQVTY::officeEnded()
{
    // A play that ended has nothing on show: the bar does not play again.
    if (!m_docPlay || !isVisible())
        return;
    // The drawing over the page is part of what was lost (lostAtEnd): it does not come back with the page.
    ClearDrawing();
    const bool answerShown = m_answerShown;
    const bool ran = ui::ErrorScope::run(proc("OpenQV"), [&](ui::ErrorScope& s) {
        s.step([&] { m_docPlay->reopen(templateFile()); });
        s.step([&] {
            m_docPlay->activate();
            stayAbove(m_docPlay->window());
        });
    });
    if (!ran || !m_docPlay)
        return;
    // The same question with its clock running on, and its answer when it was shown.
    showTi(CurXHQV, false);
    if (answerShown)
        ShowDA(CurXHQV);
}

void FormQVTY::stayAbove(QWidget* play)
{
    // A window manager puts a focused full-screen window above every window that stays on top, but keeps
    // a window's transients above it: the bar and the media window belong to the play window.
    FrmSWF* media = mediaWindow();
    const bool mediaShown = media && media->isVisible();
    x11::holdAbove(this, play);
    if (mediaShown)
        x11::holdAbove(media, play);
    // Without one, the page just raised covers them all until they are raised again.
    RaiseDrawingTools();
    if (mediaShown)
        media->raise();
    raise();
}

void FormQVTY::fTool()
{
    OpenDrawingTools(m_docPlay && m_docPlay->window() ? m_docPlay->window() : this);
}

void FormQVTY::PlayTimu(int step)
{
    const int target = int(m_xhs.indexOf(CurXHQV)) + step;
    if (target < 0 || target >= m_xhs.size())
        return;
    CurXHQV = m_xhs[target];
    ShowTi(CurXHQV);
}

void FormQVTY::ShowTi(int xh)
{
    showTi(xh, true);
}

void FormQVTY::showTi(int xh, bool startClock)
{
    // The question's seconds start again even when it has no row.
    if (startClock)
        m_clock.startQuestion(m_clock.timeLimit());
    if (!DocCn || !m_docPlay)
        return;
    ui::ErrorScope::run(proc("ShowTi"), [&](ui::ErrorScope& s) {
        std::optional<qvty::PlayRow> row;
        s.step([&] { row = DocCn->playRow(xh); });
        if (!row)
            return;
        CurXHQV = xh;
        m_answerShown = false;
        if (startClock)
            m_clock.startQuestion(timeLimitFor(row->dtsj, QVSet.timePerQuestion));
        s.step([&] {
            QString file;
            if (!GetDoc(row->id, qvty::Blob::Question, file))
                file.clear();
            unlessOfficeGone([&] { m_docPlay->showQuestion(file); });
        });
        m_tmmtm = row->tmmtm;
        m_damtm = row->damtm;
        setIndicator(*ShockwaveFlash1, QStringLiteral("tm"), QStringLiteral("ctltmmt"), !m_tmmtm.isEmpty());
        setIndicator(*ShockwaveFlash1, QStringLiteral("da"), QStringLiteral("ctldamt"), !m_damtm.isEmpty());
        m_listClick = false;
        Combo1->setCurrentIndex(int(m_xhs.indexOf(xh)));
        m_listClick = true;
    });
}

void FormQVTY::ShowDA(int xh)
{
    if (!DocCn || !m_docPlay)
        return;
    ui::ErrorScope::run(proc("ShowDA"), [&](ui::ErrorScope& s) {
        std::optional<qvty::PlayRow> row;
        s.step([&] { row = DocCn->playRow(xh); });
        if (!row)
            return;
        m_tmmtm = row->tmmtm;
        m_damtm = row->damtm;
        s.step([&] {
            QString file;
            const bool doc = GetDoc(row->id, qvty::Blob::Answer, file);
            unlessOfficeGone([&] {
                m_docPlay->appendAnswer(doc ? file : QString(), doc ? QString() : row->dawb);
                m_answerShown = true;
            });
        });
    });
}

bool FormQVTY::pSaveTiOnly(int xh)
{
    if (!DocCn || !m_docPlay)
        return false;
    if (DocReadOnly || DocCn->isReadOnly()) {
        ui::MsgBox(kReadOnlySave);
        return false;
    }
    bool done = false;
    ui::ErrorScope::run(proc("pSaveTiOnly"), [&](ui::ErrorScope& s) {
        qint64 id = 0;
        s.step([&] { id = DocCn->idOfXh(xh); });
        if (id == 0)
            return;
        QString text;
        QByteArray bytes;
        // The store is one write: a failed save of the document stores nothing.
        bool saved = false;
        const bool ran = s.step([&] {
            unlessOfficeGone([&] {
                bytes = m_docPlay->save(text);
                saved = true;
            });
        });
        if (!ran || !saved)
            return;
        const bool stored = s.step([&] {
            qvty::QuestionFields fields;
            fields.tmbin = bytes;
            fields.tmwb = text;
            DocCn->updateQuestion(id, fields);
        });
        done = stored;
        try {
            if (stored)
                m_docPlay->markStored();
        } catch (const Error&) {
            // The page still counts as edited: an end would say more was lost than was.
        }
    });
    return done;
}

QList<ui::Unsaved> FormQVTY::unsavedAtQuit()
{
    // A read-only document takes no save; a play that ended has no page.
    if (!m_docPlay || !isVisible() || !DocCn || DocReadOnly || DocCn->isReadOnly() || !m_docPlay->isOpen()
        || !m_docPlay->edited())
        return {};
    const int xh = CurXHQV;
    return {{QStringLiteral("播放页面上的第 %1 题").arg(xh), [this, xh] { return pSaveTiOnly(xh); }}};
}

void FormQVTY::Combo1_Click(int index)
{
    if (!m_listClick || index < 0 || index >= m_xhs.size())
        return;
    CurXHQV = m_xhs[index];
    ShowTi(CurXHQV);
}

void FormQVTY::Timer1_Timer()
{
    const int index = Combo1->currentIndex();
    const bool hasNext = index + 1 < Combo1->count();
    switch (m_clock.tick(QVSet.timingMode, QVSet.autoNext != 0, hasNext)) {
    case PlayClock::Step::Shown:
        break;
    case PlayClock::Step::MoveOn:
        // The list's change shows the question, which starts its clock.
        Combo1->setCurrentIndex(index + 1);
        break;
    case PlayClock::Step::Finished:
        // Stopped before the box, so no tick meanwhile shows it again.
        Timer1->stop();
        ShockwaveFlash1->SetVariable(QStringLiteral("js"), m_clock.text());
        ui::MsgBox(kAllQuestionsDone);
        return;
    case PlayClock::Step::Stopped:
        return;
    }
    ShockwaveFlash1->SetVariable(QStringLiteral("js"), m_clock.text());
}

void FormQVTY::Form_Activate()
{
    m_clock.resume();
    Timer1->start();
}

void FormQVTY::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_docPlay && m_docPlay->fullScreen()) {
        endPlay();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FormQVTY::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(event);
}

void FormQVTY::ShockwaveFlash1_FSCommand(const QString& command, const QString& args)
{
    Q_UNUSED(args);
    if (command == QLatin1String("tuodong"))
        m_drag->start();
    else if (command == QLatin1String("end"))
        endPlay();
    else if (command == QLatin1String("tool"))
        fTool();
    else if (command == QLatin1String("zoomit"))
        showZoom();
    else if (command == QLatin1String("set"))
        showSettings();
    else if (command == QLatin1String("save"))
        pSaveTiOnly(CurXHQV);
    else if (command == QLatin1String("help"))
        showHelp();
    else if (command == QLatin1String("pre"))
        PlayTimu(-1);
    else if (command == QLatin1String("next"))
        PlayTimu(1);
    else if (command == QLatin1String("key"))
        ShowDA(CurXHQV);
    else if (command == QLatin1String("tmmt"))
        playMediaOf(QStringLiteral("tm"));
    else if (command == QLatin1String("damt"))
        playMediaOf(QStringLiteral("da"));
}

void FormQVTY::playMediaOf(const QString& prefix)
{
    const QString& type = prefix == QLatin1String("tm") ? m_tmmtm : m_damtm;
    if (!type.isEmpty() && DocCn)
        PlayMedia(*DocCn, prefix, CurXHQV);
    ClosePlayWindow(CurXHQV);
    // The media window on show belongs above the page: a window manager would leave the window that stays
    // open for the answer under the page while the page or the bar has the focus.
    if (FrmSWF* media = mediaWindow(); media && media->isVisible() && m_docPlay) {
        x11::holdAbove(media, m_docPlay->window());
        media->raise();
    }
    // The bar stays above every window, the media window just shown included.
    raise();
}

void FormQVTY::endPlay()
{
    // An end of the program asks first about every unsaved edit (the page's among them); 取消 plays on.
    if (!PlayFromEditor && !ui::AtQuit::settle(proc("Form_QueryUnload")))
        return;
    // The drawing belongs to the play: left open it would cover the editor with a picture of the play.
    CloseDrawingTools();
    if (m_docPlay && m_docPlay->fullScreen())
        m_docPlay->setFullScreen(false);
    Timer1->stop();
    if (m_docPlay) {
        m_docPlay->close();
        m_docPlay.reset();
    }
    if (PlayFromEditor) {
        hide();
        if (showHooks().ReturnToEditor)
            showHooks().ReturnToEditor();
        return;
    }
    if (QuitPlayer) {
        QuitPlayer();
        return;
    }
    office::OfficeApp::instance().quit();
    QCoreApplication::quit();
}

void FormQVTY::showZoom()
{
    FormZoom dialog(viewLinks(), this);
    dialog.exec();
}

void FormQVTY::showSettings()
{
    // The dialog changes the play's settings in memory (QVSet); nothing is stored.
    FormQVBFSet dialog(viewLinks(), QVSet, this);
    dialog.exec();
}

void FormQVTY::showHelp()
{
    ShockwaveFlash1->clearHighlight();
    auto* help = new FormQVHelp(grab(), ShockwaveFlash1->items());
    help->setAttribute(Qt::WA_DeleteOnClose);
    if (QScreen* s = screen())
        help->move(s->availableGeometry().center() - help->rect().center());
    help->show();
}

PlayViewLinks FormQVTY::viewLinks()
{
    PlayViewLinks links;
    QPointer<FormQVTY> self(this);
    links.zoom = [self] { return self && self->m_docPlay ? self->m_docPlay->zoom() : 100; };
    links.setZoom = [self](int percent) {
        if (self && self->m_docPlay)
            self->m_docPlay->setZoom(percent);
    };
    links.fullScreen = [self] { return self && self->m_docPlay && self->m_docPlay->fullScreen(); };
    links.setFullScreen = [self](bool on) {
        if (self && self->m_docPlay)
            self->m_docPlay->setFullScreen(on);
    };
    links.setClockEnabled = [self](bool on) {
        if (!self)
            return;
        if (on)
            self->Form_Activate();
        else
            self->Timer1->stop();
    };
    return links;
}

} // namespace quor::show
