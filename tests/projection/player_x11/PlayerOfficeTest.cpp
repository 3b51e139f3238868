// The player with the office: real Word questions played in the play window, answers appended, a
// question saved back, and the view taken from the settings record; with a window manager and without, the
// bar, the drawing and the media window stay above the full-screen page, and Esc ends the play.
#include "platform/office/DocPane.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Paths.h"
#include "platform/os/PrivateTemp.h"
#include "platform/ui/AtQuit.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/BarMovie.h"
#include "projection/DocPlay.h"
#include "projection/Drawing.h"
#include "projection/DrawingDefaults.h"
#include "projection/FormQVTY.h"
#include "projection/FrmHT_HuaBu.h"
#include "projection/FrmHT_Tool.h"
#include "projection/FrmSWF.h"
#include "projection/MediaPlay.h"
#include "projection/PaletteMovie.h"
#include "projection/ShowState.h"
#include "projection/store/Document.h"
#include "projection/wptPKG.h"
#include "support/AviBytes.h"
#include "support/OfficeTestEnv.h"
#include "support/PngBytes.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "support/X11Stacking.h"

using namespace quor;
using namespace quor::show;
using test::waitFor;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

// A Word 97 file of the paragraphs, made by the office.
QByteArray wordBytes(const QString& paragraphs)
{
    office::WordDoc doc = office::WordDoc::createHidden();
    doc.setText(paragraphs);
    QString text;
    const QByteArray bytes = SaveDoc(doc, text);
    doc.close();
    return bytes;
}

// A template whose pages carry a header line.
const QByteArray kTemplateRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Noto Serif CJK SC;}}"
                                "{\\header\\pard CLASS HEADER LINE\\par}\\pard\\par}";

// The document's text and, paragraph by paragraph, whether it is red, read from an HTML copy of bytes.
struct Rendered {
    QString text;
    QString html;
};

Rendered render(const QByteArray& wordFile)
{
    const QString doc = os::tempFilePath(QStringLiteral("doc"));
    QFile f(doc);
    f.open(QIODevice::WriteOnly);
    f.write(wordFile);
    f.close();
    office::WordDoc w = office::WordDoc::open(doc);
    Rendered r{w.text(), {}};
    const QString html = os::tempFilePath(QStringLiteral("html"));
    w.saveAs(html, QStringLiteral("HTML (StarWriter)"));
    w.close();
    QFile h(html);
    h.open(QIODevice::ReadOnly);
    r.html = QString::fromUtf8(h.readAll());
    return r;
}

// The HTML of the paragraph holding text ("" when none); text must not mix scripts, which the office
// writes in separate font runs.
QString paragraphHtml(const QString& html, const QString& text)
{
    const int at = html.indexOf(text);
    if (at < 0)
        return {};
    const int start = html.lastIndexOf(QStringLiteral("<p"), at);
    const int end = html.indexOf(QStringLiteral("</p>"), at);
    return html.mid(start, end - start);
}

bool isRed(const QString& paragraph)
{
    return paragraph.contains(QRegularExpression(QStringLiteral("color[:=]\\s*\"?#ff0000"),
                                                 QRegularExpression::CaseInsensitiveOption));
}

void clickAt(QPoint at)
{
    test::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// On the screen, not only shown: a window manager maps a window some time after Qt showed it.
bool shownOnScreen(QWidget* w)
{
    return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

// A click on a row of one of the palette's lists.
void clickRow(QListWidget* list, int row)
{
    clickAt(list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center()));
}

// Where a palette's list stands after a click meant for it, for a failure's message.
std::string listState(QListWidget* list, QWidget* palette, QWidget* canvas)
{
    if (!list->isVisible())
        return "the list hidden";
    return QStringLiteral("the list shown at row %1, %2 the palette, %3 the overlay")
        .arg(list->currentRow())
        .arg(test::stackedAbove(list, palette) ? QStringLiteral("above") : QStringLiteral("under"))
        .arg(test::stackedAbove(list, canvas) ? QStringLiteral("above") : QStringLiteral("under"))
        .toStdString();
}

// The windows stay above the page: checked for a while, as a window manager restacks after the focus moved.
::testing::AssertionResult stayAbove(const QList<QWidget*>& windows, QWidget* page)
{
    QWidget* below = nullptr;
    const bool moved = waitFor(
        [&] {
            for (QWidget* w : windows)
                if (!w->isVisible() || !test::stackedAbove(w, page))
                    return (below = w), true;
            return false;
        },
        1500);
    if (moved)
        return ::testing::AssertionFailure() << below->metaObject()->className() << " went under the page";
    return ::testing::AssertionSuccess();
}

// Whether a text cursor blinks in area of the screen: looks a moment apart that differ in a thin upright bar
// alone, more than once (a single change is a cursor put away, as the office's one paint of it when it gets a
// focus and at once loses it). Looked at for several of the office's blinks (half a second each), or for
// lookMs: a busy computer may grab the screen only a few times a second, and then a blink wanted is waited for.
bool cursorBlinks(const QRect& area, int lookMs = 3000)
{
    int barChanges = 0;
    QImage last;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < lookMs) {
        const QImage now = QGuiApplication::primaryScreen()
                               ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
        if (last.size() == now.size()) {
            QRect changed;
            for (int y = 0; y < now.height(); ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(last.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(now.constScanLine(y));
                if (std::equal(a, a + now.width(), b))
                    continue;
                for (int x = 0; x < now.width(); ++x)
                    if (a[x] != b[x])
                        changed |= QRect(x, y, 1, 1);
            }
            if (!changed.isEmpty() && changed.width() <= 4 && changed.height() >= 8 && ++barChanges == 2)
                return true;
        }
        last = now;
        QTest::qWait(100);
    }
    return false;
}

// The program's palette for the drawing, for the time of a test; the drawing closes with it.
struct ProgramPalette {
    ProgramPalette()
    {
        drawingHooks().DrawingPalette = [] { return FrmHT_Tool::Default(); };
    }
    ~ProgramPalette()
    {
        CloseDrawingTools();
        drawingHooks().DrawingPalette = nullptr;
    }
};

class PlayerOffice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        playPaneHooks().MakePlayPane = nullptr;
        QuitPlayer = [this] { ++quits; };
        PlayFromEditor = false;
        DocReadOnly = false;
        const QString path = dir.filePath(QStringLiteral("class.QVTY"));
        qvty::SettingsRecord r;
        r.fullScreen = -1;
        r.zoom = 120;
        ASSERT_TRUE(qvty::createDocument(path, r, os::appDir() + qvty::kTemplateFile));
        DocCn = std::make_unique<qvty::Document>();
        DocCn->openReadOnly(path);
        DocCn->reopenWritable();
        DocCn->writeSettings(r, kTemplateRtf);

        qvty::QuestionFields q1;
        q1.tmbin = wordBytes(QStringLiteral("一、计算 1+1\r（A）1  （B）2\r最后一段"));
        q1.dabin = wordBytes(QStringLiteral("答案是B\r因为1+1=2"));
        DocCn->appendQuestion(q1);
        qvty::QuestionFields q2;
        q2.tmbin = wordBytes(QStringLiteral("二、填空"));
        q2.dawb = QStringLiteral("只有文字的答案");
        DocCn->appendQuestion(q2);
        qvty::QuestionFields q3; // no Word content at all
        q3.tmwb = QStringLiteral("空");
        DocCn->appendQuestion(q3);
    }
    void TearDown() override
    {
        // A palette of the test is gone by now.
        drawingHooks().DrawingPalette = nullptr;
        CloseDrawingTools();
        delete bar;
        DocCn.reset();
        QuitPlayer = nullptr;
        QVSet = {};
    }

    office::WordDoc playDoc() const
    {
        auto* w = qobject_cast<DocPlay*>(bar->DocPlay()->window());
        return w ? w->pane().document() : office::WordDoc();
    }
    DocPlay* playWindow() const { return qobject_cast<DocPlay*>(bar->DocPlay()->window()); }
    void command(const char* word) { bar->ShockwaveFlash1_FSCommand(QLatin1String(word), QString()); }
    // The bar loaded and shown, its clock stopped; the play window (null when none).
    DocPlay* startPlay()
    {
        bar = new FormQVTY;
        if (!bar->Form_Load())
            return nullptr;
        bar->Timer1->stop();
        bar->show();
        return playWindow();
    }
    // The player as the program starts it, its clock stopped; the play window once it fills the screen (null
    // when it never does).
    DocPlay* loadFullScreen()
    {
        bar = FormQVTY::Load();
        if (!bar)
            return nullptr;
        bar->Timer1->stop();
        DocPlay* play = playWindow();
        const bool shown =
            play && waitFor([&] {
                return play->windowHandle()->isExposed() && play->frameGeometry() == play->screen()->geometry();
            });
        return shown ? play : nullptr;
    }
    // "end" closes the play window and ends the player.
    void expectEnds(DocPlay* window)
    {
        QPointer<DocPlay> gone(window);
        command("end");
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull());
        EXPECT_EQ(quits, 1);
    }

    // The teacher draws on the page: Esc ends the drawing (bar and drawing go, as the bar's own exit does)
    // and leaves the player's bar above the page; a second Esc ends the play.
    void escEndsTheDrawingThenThePlay()
    {
        ui::ScriptedMessageBoxes boxes;
        drawingHooks().DrawingPalette = [] { return FrmHT_Tool::Default(); };
        bar = FormQVTY::Load();
        ASSERT_NE(bar, nullptr);
        bar->Timer1->stop();
        DocPlay* play = playWindow();
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(waitFor([&] { return play->windowHandle()->isExposed(); }));
        command("tool");
        QWidget* palette = FrmHT_Tool::Default();
        ASSERT_TRUE(waitFor([&] { return palette->isActiveWindow() && DrawingCanvas(); }));

        test::xdotool({"key", "Escape"});
        EXPECT_TRUE(waitFor([&] { return !DrawingCanvas() && !palette->isVisible(); })) << "Esc left the drawing open";
        EXPECT_TRUE(waitFor([&] { return test::stackedAbove(bar, play); })) << "the page covers the bar";
        EXPECT_EQ(quits, 0);
        test::xdotool({"key", "Escape"});
        EXPECT_TRUE(waitFor([&] { return quits == 1; })) << "the second Esc did not end the play";
        EXPECT_TRUE(boxes.shown().isEmpty());
        drawingHooks().DrawingPalette = nullptr;
    }

    // The office killed in the middle of a play: one sentence, then the same page in a new office, in the same
    // window: the question on show with its answer, its clock running on, the view as it was; the play goes
    // on. The drawing over the page was lost with it: the pen chosen again draws on an empty overlay. A play
    // that ended hears no later end.
    void officeKilledDuringThePlay()
    {
        QWidget palette(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        drawingHooks().DrawingPalette = [&] { return &palette; };
        DocPlay* window = startPlay();
        ASSERT_NE(window, nullptr);
        command("next");
        command("key");
        command("tool");
        ASSERT_NE(DrawingCanvas(), nullptr);
        HTMode = HTCurve;
        ApplyDrawingMode();
        HTBoard& board = DrawingCanvas()->board();
        board.HuiTuKS(QPoint(40, 40));
        board.HUiTu(QPoint(80, 60));
        board.HuiTuJS(QPoint(120, 90));
        ASSERT_EQ(board.HTCount(), 1);
        const QString page = QStringLiteral("二、填空\r\r【答案】只有文字的答案\r");
        ASSERT_EQ(playDoc().text(), page);
        for (int i = 0; i < 3; ++i)
            bar->Timer1_Timer();
        ASSERT_EQ(bar->clock().questionSeconds(), 3);
        const QRect view = window->pane().visibleArea();
        office::OfficeApp& app = office::OfficeApp::instance();
        const quint64 generation = app.generation();

        ui::ScriptedMessageBoxes boxes{ui::Answer::Ok};
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        ASSERT_TRUE(waitFor([&] { return !boxes.shown().isEmpty(); }, 120'000));
        EXPECT_EQ(boxes.shown()[0].text,
                  QStringLiteral("办公软件已不再响应，播放页面上未保存的修改已丢失，题目将重新显示。"));
        ASSERT_TRUE(waitFor([&] { return window->pane().hasDocument() && playDoc().text() == page; }, 120'000))
            << playDoc().text().toStdString();
        EXPECT_GT(app.generation(), generation);
        EXPECT_EQ(playWindow(), window);
        EXPECT_EQ(bar->CurXHQV, 2);
        EXPECT_EQ(bar->Combo1->currentIndex(), 1);
        EXPECT_EQ(bar->clock().questionSeconds(), 3);
        EXPECT_TRUE(window->isFullScreen());
        EXPECT_EQ(window->pane().zoom(), 120);
        EXPECT_TRUE(window->pane().visibleBars().isEmpty()) << window->pane().visibleBars().join(' ').toStdString();
        // The page came back to the front: the overlay, the palette and the bar over it again.
        EXPECT_TRUE(stayAbove({DrawingCanvas(), &palette, bar}, window));
        // The view's width as before. Its height is not compared: the office now and then brings its status
        // bar back at the foot of a play page by itself, at the first opening as after this one.
        EXPECT_TRUE(waitFor([&] { return window->pane().visibleArea().width() == view.width(); }, 3000))
            << view.width() << " twips wide before, " << window->pane().visibleArea().width() << " after";

        HTMode = HTLine; // the pen chosen again
        ApplyDrawingMode();
        ASSERT_NE(DrawingCanvas(), nullptr);
        EXPECT_EQ(DrawingCanvas()->board().HTCount(), 0);
        EXPECT_EQ(DrawingCanvas()->board().ink().pixelColor(80, 60).alpha(), 0) << "the lost stroke shows";

        command("pre");
        EXPECT_EQ(playDoc().text(), QStringLiteral("一、计算 1+1\r（A）1  （B）2\r最后一段\r"));
        EXPECT_EQ(bar->clock().questionSeconds(), 0);
        EXPECT_EQ(boxes.shown().size(), 1);

        expectEnds(window);
        QObject probe;
        bool told = false;
        app.onEnded(&probe, [&] { told = true; });
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        ASSERT_TRUE(waitFor([&] { return told; }, 120'000));
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.shown().size(), 1);
        EXPECT_FALSE(app.answers()) << "the ended play started an office";
    }

    // The teacher draws with the palette: a rectangle, the tool deselected, a click on the page, ✎, the width 8
    // and the colour 蓝 from the palette's lists. After each, the overlay and the palette lie above the page and
    // the rectangle shows on the screen.
    void drawingStaysAboveThePage()
    {
        ui::ScriptedMessageBoxes boxes;
        ProgramPalette palette;
        // Made first: its load steps choose their own colour and width.
        FrmHT_Tool* tool = FrmHT_Tool::Default();
        PaletteMovie* movie = tool->ShockwaveFlash1;
        test::resetDrawingSettings(0x0000FF /* red */, 5);
        movie->TGotoFrame(QStringLiteral("ht.beeline"), 1);
        DocPlay* play = loadFullScreen();
        ASSERT_NE(play, nullptr) << "the page does not fill the screen";
        command("tool");
        FrmHT_HuaBu* canvas = DrawingCanvas();
        ASSERT_NE(canvas, nullptr);
        ASSERT_TRUE(waitFor([&] { return tool->isActiveWindow() && canvas->isVisible(); }));
        const auto clickItem = [&](PaletteMovie::Item item) {
            clickAt(movie->mapToGlobal(movie->itemRect(item).center()));
        };
        // On the rectangle's upper edge, away from the palette.
        const QPoint onStroke(400, 300);
        const auto inFront = [&](const char* step) {
            EXPECT_TRUE(stayAbove({canvas, tool}, play)) << step;
            EXPECT_EQ(canvas->board().HTCount(), 1) << step;
            EXPECT_TRUE(waitFor(
                [&] {
                    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                    return QColor(shot.pixel(onStroke)) == QColor(Qt::red);
                },
                3000))
                << step << ": the rectangle does not show";
        };

        clickItem(PaletteMovie::Rectangle);
        // The overlay takes the mouse once it is back on the screen with the snapshot under it.
        ASSERT_TRUE(waitFor([&] { return HTMode == HTRect && canvas->inputMode() && shownOnScreen(canvas); }));
        test::xdotool({"mousemove", "300", "300", "mousedown", "1", "mousemove", "400", "350", "mousemove", "500",
                       "400", "mouseup", "1"});
        ASSERT_TRUE(waitFor([&] { return canvas->board().HTCount() == 1; }));
        inFront("a rectangle drawn");

        clickItem(PaletteMovie::Rectangle);
        ASSERT_TRUE(waitFor([] { return HTMode == HTNone; }));
        inFront("the tool deselected");

        clickAt(QPoint(800, 700));
        ASSERT_TRUE(waitFor([&] { return test::xFocusWithin(play->winId()); })) << "the page did not take the click";
        inFront("a click on the page");

        // ✎ again, which brings back what went under: the drawing stays as it is.
        command("tool");
        inFront("✎ again");

        clickItem(PaletteMovie::Width);
        ASSERT_TRUE(waitFor([&] { return shownOnScreen(tool->combo1); }));
        clickRow(tool->combo1, 7);
        ASSERT_TRUE(waitFor([&] { return HTLineWidth == 8 && !tool->combo1->isVisible(); }))
            << "width " << HTLineWidth << "; " << listState(tool->combo1, tool, canvas);
        inFront("the width 8 chosen");

        clickItem(PaletteMovie::LineColour);
        ASSERT_TRUE(waitFor([&] { return shownOnScreen(tool->combo2); }));
        clickRow(tool->combo2, 4);
        ASSERT_TRUE(waitFor([&] { return HTLineColor == 0xFF0000 && !tool->combo2->isVisible(); }))
            << "colour " << HTLineColor << "; " << listState(tool->combo2, tool, canvas);
        inFront("the colour 蓝 chosen");
        EXPECT_TRUE(boxes.shown().isEmpty());
    }

    // Question 3's picture open, its answer's video goes into the same window, which stays above the page
    // while the teacher clicks the bar's buttons.
    void mediaWindowStaysAboveThePage()
    {
        ui::ScriptedMessageBoxes boxes;
        chooseMediaBackend();
        const qint64 id = DocCn->idOfXh(3);
        DocCn->setMedia(id, qvty::Side::Question, QStringLiteral("png"), test::pngBytes(64, 48));
        DocCn->setMedia(id, qvty::Side::Answer, QStringLiteral("avi"), test::aviBytes(32, 24, 10));
        DocPlay* play = loadFullScreen();
        ASSERT_NE(play, nullptr) << "the page does not fill the screen";
        bar->Combo1->setCurrentIndex(2);
        ASSERT_EQ(bar->CurXHQV, 3);
        const auto clickButton = [&](const char* word) {
            clickAt(bar->ShockwaveFlash1->mapToGlobal(bar->ShockwaveFlash1->itemRect(QLatin1String(word)).center()));
        };

        clickButton("tmmt");
        ASSERT_TRUE(waitFor([] { return mediaWindow() && mediaWindow()->showsPicture(); }));
        QPointer<FrmSWF> media = mediaWindow();
        ASSERT_TRUE(waitFor([&] { return media->windowHandle()->isExposed(); }));
        EXPECT_TRUE(stayAbove({media}, play)) << "the question's picture";

        clickButton("damt");
        ASSERT_TRUE(waitFor([] { return mediaWindow() && mediaWindow()->hasVideo(); }));
        media = mediaWindow();
        EXPECT_TRUE(stayAbove({media}, play)) << "the answer's video";
        EXPECT_TRUE(test::stackedAbove(bar, media)) << "the media window covers the bar";
        EXPECT_TRUE(boxes.shown().isEmpty());
        media->close();
    }

    // No text cursor blinks on the page until the teacher clicks into it: not when the play window is
    // activated with the mouse resting on the page (at the opening, after a media window or the drawing), nor
    // after 答. The office took such an activation for its own focus and kept it after the focus had gone. A
    // click on the page then takes typing, and 保存 stores it.
    void noTextCursorUntilAClickOnThePage()
    {
        ui::ScriptedMessageBoxes boxes;
        ProgramPalette palette;
        chooseMediaBackend();
        DocCn->setMedia(DocCn->idOfXh(1), qvty::Side::Question, QStringLiteral("png"), test::pngBytes(64, 48));
        DocPlay* play = loadFullScreen();
        ASSERT_NE(play, nullptr) << "the page does not fill the screen";
        // The page left of the bar.
        const QRect page(0, 0, bar->frameGeometry().left(), play->height());
        const QString question = playDoc().text();
        const auto clickButton = [&](const char* word) {
            clickAt(bar->ShockwaveFlash1->mapToGlobal(bar->ShockwaveFlash1->itemRect(QLatin1String(word)).center()));
        };
        const auto restOnThePage = [&] {
            test::xdotool({"mousemove", QString::number(page.center().x()), QString::number(page.center().y())});
        };

        // The page's window takes the keyboard focus as when the program or a window manager activates it; set
        // directly, so no window manager's rule against focus stealing keeps it away.
        restOnThePage();
        test::xdotool({"windowfocus", "--sync", QString::number(play->winId())});
        ASSERT_TRUE(waitFor([&] { return test::xFocusWithin(play->winId()); }));
        EXPECT_FALSE(cursorBlinks(page)) << "the play window activated";

        clickButton("key");
        ASSERT_TRUE(waitFor([&] { return playDoc().text().contains(QStringLiteral("【答案】")); }));
        restOnThePage();
        EXPECT_FALSE(cursorBlinks(page)) << "after 答";

        command("tool");
        ASSERT_TRUE(waitFor([&] { return FrmHT_Tool::Default()->isActiveWindow() && DrawingCanvas(); }));
        restOnThePage();
        test::xdotool({"key", "Escape"});
        ASSERT_TRUE(waitFor([&] { return !DrawingCanvas() && !FrmHT_Tool::Default()->isVisible(); }));
        EXPECT_FALSE(cursorBlinks(page)) << "after the drawing";

        clickButton("tmmt");
        ASSERT_TRUE(waitFor([] { return mediaWindow() && mediaWindow()->showsPicture(); }));
        QPointer<FrmSWF> media = mediaWindow();
        ASSERT_TRUE(waitFor([&] { return media->windowHandle()->isExposed(); }));
        restOnThePage();
        media->close();
        ASSERT_TRUE(waitFor([&] { return !media || !media->isVisible(); }));
        EXPECT_FALSE(cursorBlinks(page)) << "after the media window";

        // The teacher's click on the page: the cursor shows, and her typing goes in where she clicked.
        clickAt(QPoint(page.width() / 2, page.height() * 3 / 4));
        ASSERT_TRUE(waitFor([&] { return test::xFocusWithin(play->winId()); })) << "the page did not take the click";
        EXPECT_TRUE(cursorBlinks(page, 30'000)) << "a click on the page";
        test::xdotool({"type", "--delay", "30", "Qq"});
        ASSERT_TRUE(waitFor([&] { return playDoc().text().contains(QStringLiteral("Qq")); }))
            << playDoc().text().toStdString();
        const QString edited = playDoc().text();
        EXPECT_TRUE(edited.startsWith(question));

        // 保存 stores the edited page as the question.
        command("save");
        EXPECT_EQ(render(DocCn->blob(DocCn->idOfXh(1), qvty::Blob::Question)).text.toStdString(), edited.toStdString());
        EXPECT_TRUE(boxes.shown().isEmpty());
    }

    QTemporaryDir dir;
    FormQVTY* bar = nullptr;
    int quits = 0;
};

TEST_F(PlayerOffice, PlaysAnswersSavesAndEnds)
{
    ui::ScriptedMessageBoxes boxes; // no box is expected anywhere in the play
    DocPlay* window = startPlay();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), kPlayTitle);
    EXPECT_TRUE(window->isFullScreen());
    // The page alone: no bar, and no empty progress bar left at the bottom by the question's insertion.
    EXPECT_TRUE(test::waitFor([&] { return window->pane().visibleBars().isEmpty(); }, 3000))
        << window->pane().visibleBars().join(' ').toStdString();
    EXPECT_FALSE(window->pane().pageBoundaries());
    EXPECT_EQ(window->pane().zoom(), 120);

    const QString question = QStringLiteral("一、计算 1+1\r（A）1  （B）2\r最后一段\r");
    EXPECT_EQ(playDoc().text(), question);

    // Twice "key": each answer after a new empty paragraph, the question whole above.
    command("key");
    command("key");
    const QString answer = QStringLiteral("【答案】答案是B\r因为1+1=2\r");
    EXPECT_EQ(playDoc().text(), question + u'\r' + answer + u'\r' + answer);

    // "save" stores what is on show: question and both answers, the text by Word's rules.
    command("save");
    const QByteArray stored = DocCn->blob(DocCn->idOfXh(1), qvty::Blob::Question);
    const Rendered r = render(stored);
    EXPECT_EQ(r.text, question + u'\r' + answer + u'\r' + answer);
    EXPECT_EQ(DocCn->list().first().tmwb, r.text);
    EXPECT_TRUE(r.html.contains(QStringLiteral("CLASS HEADER LINE"))) << "the template's header stays";
    const struct {
        const char* text;
        bool red;
    } colours[] = {{"计算", false}, {"最后一段", false}, {"答案是", true}, {"因为", true}};
    for (const auto& c : colours) {
        const QString p = paragraphHtml(r.html, QString::fromUtf8(c.text));
        ASSERT_FALSE(p.isEmpty()) << c.text;
        EXPECT_EQ(isRed(p), c.red) << p.toStdString();
    }

    // A text-only answer.
    command("next");
    command("key");
    EXPECT_EQ(playDoc().text(), QStringLiteral("二、填空\r\r【答案】只有文字的答案\r"));

    // No Word content: an empty page, no error box.
    command("next");
    EXPECT_EQ(bar->CurXHQV, 3);
    EXPECT_EQ(playDoc().text(), QStringLiteral("\r"));

    // The dialogs' view changes: full screen off gives the framed window with its bars.
    bar->viewLinks().setFullScreen(false);
    QTest::qWait(200);
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_FALSE(window->pane().visibleBars().isEmpty());
    bar->viewLinks().setZoom(80);
    EXPECT_EQ(window->pane().zoom(), 80);

    expectEnds(window);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// A play from the command line ends the program: with the page on show edited, its end asks first, whether
// by the bar's end or by the play window's ✕. 取消 plays on with the page as typed; 保存 stores the page as the
// question, then the program ends.
TEST_F(PlayerOffice, EndingTheProgramAsksAboutAnEditedPage)
{
    DocPlay* window = startPlay();
    ASSERT_NE(window, nullptr);
    playDoc().insertBefore(office::DocRange{0, 0}, QStringLiteral("板书"));
    ASSERT_TRUE(bar->DocPlay()->edited());
    const QString asked = ui::kUnsavedDocuments + QStringLiteral("\n\n播放页面上的第 1 题");
    {
        ui::ScriptedMessageBoxes boxes{ui::Answer::Cancel, ui::Answer::Cancel};
        command("end");
        window->close();
        ASSERT_TRUE(waitFor([&] { return boxes.shown().size() == 2; }));
        for (const ui::MessageBox& box : boxes.shown())
            EXPECT_EQ(box.text, asked);
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(playDoc().text().startsWith(QStringLiteral("板书一、计算"))) << playDoc().text().toStdString();
    }
    ui::ScriptedMessageBoxes boxes{ui::Answer::Yes};
    expectEnds(window);
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(DocCn->list().first().tmwb.startsWith(QStringLiteral("板书一、计算")));
}

TEST_F(PlayerOffice, AnOfficeKilledDuringThePlayComesBackWhereItWas)
{
    officeKilledDuringThePlay();
}

// Zoomed in past the screen's width, the page shows the start of its lines, for the question on show and the
// next: the office's view kept its cursor, which the question's insertion left at the end of its long first
// line, in sight: at the right of the page.
TEST_F(PlayerOffice, AZoomedInPageShowsTheStartOfItsLines)
{
    QString line;
    for (int i = 0; i < 40; ++i)
        line += QStringLiteral("宽");
    qvty::QuestionFields wide;
    wide.tmbin = wordBytes(line + QStringLiteral("\r短"));
    DocCn->appendQuestion(wide);
    DocCn->appendQuestion(wide);
    qvty::SettingsRecord r = DocCn->readSettings();
    r.zoom = 100;
    DocCn->writeSettings(r, kTemplateRtf);

    ui::ScriptedMessageBoxes boxes;
    DocPlay* window = startPlay();
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 3; ++i)
        command("next");
    // The office's border left of the page, then the page's left margin.
    const int textLeft = 284 + 1800;
    for (const char* step : {"zoom", "next"}) {
        if (QLatin1String(step) == QLatin1String("zoom"))
            bar->viewLinks().setZoom(250);
        else
            command("next");
        ASSERT_EQ(playDoc().text(), line + QStringLiteral("\r短\r"));
        int left = 0;
        EXPECT_TRUE(waitFor([&] { return (left = window->pane().visibleArea().left()) < textLeft; }, 3000))
            << step << ": view from " << left << " twips, the text from " << textLeft;
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(PlayerOffice, DamagedWordBytesNeverReachTheOfficeAndTheBarStays)
{
    // A template cut short (its header names sectors beyond its bytes) and a question and answer of
    // random bytes, as in a document received damaged.
    qvty::SettingsRecord r;
    r.fullScreen = -1;
    DocCn->writeSettings(r, wordBytes(QStringLiteral("模板")).left(1024));
    QByteArray noise(4000, '\0');
    QRandomGenerator g(30);
    for (char& c : noise)
        c = char(g.bounded(256));
    qvty::QuestionFields q1;
    q1.tmbin = noise;
    q1.dabin = noise.mid(7);
    DocCn->updateQuestion(DocCn->idOfXh(1), q1);

    ui::ScriptedMessageBoxes boxes; // no box: the play goes on
    DocPlay* window = startPlay();
    ASSERT_NE(window, nullptr);
    const QString damaged = QStringLiteral("题目内容已损坏\r");
    EXPECT_EQ(playDoc().text(), damaged);
    command("key");
    EXPECT_EQ(playDoc().text(), damaged + QStringLiteral("\r【答案】题目内容已损坏\r"));
    EXPECT_TRUE(boxes.shown().isEmpty());
    // 保存 refuses to put the notice in place of the question's bytes.
    boxes.answer(ui::Answer::Cancel);
    command("save");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown().front().text.contains(QStringLiteral("题目内容已损坏")));
    EXPECT_EQ(DocCn->blob(DocCn->idOfXh(1), qvty::Blob::Question), noise);
    // The office still plays the sound questions.
    command("next");
    EXPECT_EQ(playDoc().text(), QStringLiteral("二、填空\r"));
    EXPECT_TRUE(bar->isVisible());
    expectEnds(window);
}

class PlayerUnderWindowManager : public test::UnderWindowManager<PlayerOffice> {};

// A window manager lifts a focused full-screen window above the windows that stay on top: after a media
// window closed and the play window had the focus again, the page covered the bar.
TEST_F(PlayerUnderWindowManager, BarStaysAboveThePageAndEscEndsThePlay)
{
    ui::ScriptedMessageBoxes boxes;
    chooseMediaBackend();
    DocCn->setMedia(DocCn->idOfXh(1), qvty::Side::Question, QStringLiteral("png"), test::pngBytes(64, 48));
    bar = FormQVTY::Load();
    ASSERT_NE(bar, nullptr);
    bar->Timer1->stop();
    DocPlay* play = playWindow();
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(waitFor([&] {
        return play->windowHandle()->isExposed() && play->frameGeometry() == play->screen()->geometry();
    })) << "the page does not fill the screen";

    command("tmmt");
    FrmSWF* media = mediaWindow();
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(waitFor([&] { return media->windowHandle() && media->windowHandle()->isExposed(); }));
    media->close();
    play->activateWindow();
    ASSERT_TRUE(waitFor([&] { return play->isActiveWindow(); }));
    EXPECT_FALSE(waitFor([&] { return !test::stackedAbove(bar, play); }, 1000)) << "the page covers the bar";
    // Still the page alone, at the record's zoom.
    EXPECT_TRUE(play->pane().visibleBars().isEmpty()) << play->pane().visibleBars().join(' ').toStdString();
    EXPECT_EQ(play->pane().zoom(), 120);

    // Esc typed into the page ends the play.
    const QPoint page = play->mapToGlobal(play->rect().center());
    test::xdotool({"mousemove", QString::number(page.x()), QString::number(page.y()), "click", "1"});
    test::xdotool({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return quits == 1; })) << "Esc did not end the play";
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Both with a window manager and without: the bar stays above the page.
TEST_F(PlayerOffice, EscEndsTheDrawingThenThePlay)
{
    escEndsTheDrawingThenThePlay();
}

TEST_F(PlayerUnderWindowManager, AnOfficeKilledDuringThePlayComesBackWhereItWas)
{
    officeKilledDuringThePlay();
}

TEST_F(PlayerUnderWindowManager, EscEndsTheDrawingThenThePlay)
{
    escEndsTheDrawingThenThePlay();
}

TEST_F(PlayerOffice, TheDrawingStaysAboveThePage)
{
    drawingStaysAboveThePage();
}

TEST_F(PlayerUnderWindowManager, TheDrawingStaysAboveThePage)
{
    drawingStaysAboveThePage();
}

TEST_F(PlayerOffice, AMediaWindowStaysAboveThePage)
{
    mediaWindowStaysAboveThePage();
}

TEST_F(PlayerUnderWindowManager, AMediaWindowStaysAboveThePage)
{
    mediaWindowStaysAboveThePage();
}

TEST_F(PlayerOffice, NoTextCursorUntilAClickOnThePage)
{
    noTextCursorUntilAClickOnThePage();
}

TEST_F(PlayerUnderWindowManager, NoTextCursorUntilAClickOnThePage)
{
    noTextCursorUntilAClickOnThePage();
}

} // namespace
