// The player's bar window over a real projection document made by the store, with a play pane that
// keeps the document as text: the list, moving, answers, saving, the bar's words and keys, the clock's
// wiring and the end of a play.
#include "support/PngBytes.h"
#include "projection/BarMovie.h"
#include "projection/Drawing.h"
#include "projection/FormQVTY.h"
#include "projection/ShowHooks.h"
#include "projection/FrmSWF.h"
#include "projection/MediaPlay.h"
#include "projection/ShowState.h"
#include "projection/wptPKG.h"
#include "projection/store/Document.h"
#include "platform/os/Paths.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::show;
using ui::Answer;

namespace {

// A failed read gives a marker text, so that it cannot pass for an empty question in a comparison.
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(f.readAll());
}

// What the bar did to its play document.
struct PaneState {
    // Kept outside the pane, because the bar destroys its pane at the end of a play and the tests
    // look at the state afterwards. The counter runs on over several openings.
    int opened = 0;
    QString templateText; // the template's content at the last opening ("" when new and empty)
    bool open = false;
    QString body;
    bool full = false;
    int zoom = 100;
    QList<bool> fulls;
};

// The play document as text: a question file's bytes are its text.
class TextPane : public PlayPane {
public:
    // Borrows the state, which must outlive the pane. The fixture holds it as a member and deletes
    // the bar in TearDown, before its members go.
    explicit TextPane(PaneState& s) : m_s(s) {}
    void open(const QString& templateFile) override
    {
        ++m_s.opened;
        m_s.open = true;
        m_s.templateText = templateFile.isEmpty() ? QString() : readText(templateFile);
        m_s.body = m_s.templateText;
    }
    void close() override { m_s.open = false; }
    bool isOpen() const override { return m_s.open; }
    // Replaces the whole page, including answers appended to the question before; an empty file
    // name gives an empty page.
    void showQuestion(const QString& file) override { m_s.body = file.isEmpty() ? QString() : readText(file); }
    // A file wins over the text, and each call adds to what is there. Question 1 gets
    // "\n【答案】答案文档1" from its file, question 2 "\n【答案】答案2" from its text.
    void appendAnswer(const QString& file, const QString& text) override
    {
        m_s.body += QStringLiteral("\n【答案】") + (file.isEmpty() ? text : readText(file));
    }
    // Hands back the same content twice, as text and as bytes, so a stored question decoded as
    // UTF-8 can be compared directly with the body.
    QByteArray save(QString& text) override
    {
        text = m_s.body;
        return m_s.body.toUtf8();
    }
    void setFullScreen(bool on) override
    {
        m_s.fulls << on;
        m_s.full = on;
    }
    bool fullScreen() const override { return m_s.full; }
    void setZoom(int percent) override { m_s.zoom = percent; }
    int zoom() const override { return m_s.zoom; }
    void activate() override {}
    QWidget* window() const override { return nullptr; }

private:
    PaneState& m_s;
};

// The player works on globals such as DocCn, QVSet and the hooks. SetUp and TearDown put them into
// a known state, so that one test's play does not leak into the next.
class Player : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        chooseMediaBackend();
        // Each play gets a new TextPane over the same state. The hook captures the fixture, so
        // TearDown must clear it.
        playPaneHooks().MakePlayPane = [this] { return std::make_unique<TextPane>(pane); };
        // Counts the quits instead of ending the test program.
        QuitPlayer = [this] { ++quits; };
        PlayFromEditor = false;
        DocReadOnly = false;
        // Zeroed so that the value a test finds after Form_Load was set by that load.
        QVLoaded = 0;
    }
    void TearDown() override
    {
        // The bar goes first, while the document and the hooks it was using are still there. It
        // may be null, for a test that never played or has already deleted it.
        delete bar;
        // Some tests end with a media window still open, and it would otherwise be found by the
        // next one.
        if (QWidget* w = mediaWindow())
            delete w;
        DocCn.reset();
        playPaneHooks().MakePlayPane = nullptr;
        QuitPlayer = nullptr;
        QVSet = {};
    }

    // A document of n questions "题目k" with answers "答案k" (a Word file for odd k, text for even k),
    // settings record given; question 2 carries a picture.
    void makeDocument(int n, const qvty::SettingsRecord& record = {}, const QByteArray& moban = {})
    {
        path = dir.filePath(QStringLiteral("play.QVTY"));
        ASSERT_TRUE(qvty::createDocument(path, record, os::appDir() + qvty::kTemplateFile));
        DocCn = std::make_unique<qvty::Document>();
        DocCn->openReadOnly(path);
        // The questions and settings below are written through this same connection, so it has to
        // be writable first.
        DocCn->reopenWritable();
        // Without moban no template is written and the play opens on an empty document.
        if (!moban.isEmpty())
            DocCn->writeSettings(record, moban);
        for (int k = 1; k <= n; ++k) {
            qvty::QuestionFields f;
            f.tmbin = QStringLiteral("题目%1").arg(k).toUtf8();
            f.tmwb = QStringLiteral("题目%1").arg(k);
            f.dawb = QStringLiteral("答案%1").arg(k);
            // An odd question has both answers, with different words, so a test can see that the
            // Word file is preferred to the text.
            if (k % 2 == 1)
                f.dabin = QStringLiteral("答案文档%1").arg(k).toUtf8();
            const qint64 id = DocCn->appendQuestion(f);
            if (k == 2)
                DocCn->setMedia(id, qvty::Side::Question, QStringLiteral("png"), test::pngBytes(8, 8));
        }
    }

    // Writes the column directly, found by the question's number and not its row id. An invalid
    // QVariant stores NULL.
    void setDtsj(int xh, const QVariant& seconds)
    {
        DocCn->database().execute(QStringLiteral("UPDATE tm SET DTSJ=? WHERE xh=?"), {seconds, xh});
    }

    // Loads the bar without showing it; a test that needs keys or the mouse calls show() itself.
    // TearDown deletes the bar unless the test has done so and set the pointer to null.
    void play()
    {
        bar = new FormQVTY;
        ASSERT_TRUE(bar->Form_Load());
        bar->Timer1->stop(); // ticks come from the tests
    }

    QStringList listItems() const
    {
        QStringList items;
        for (int i = 0; i < bar->Combo1->count(); ++i)
            items << bar->Combo1->itemText(i);
        return items;
    }

    // Reads from the document and not from the pane, which shows whether a change on the page was
    // really saved.
    QByteArray storedQuestion(int xh) const { return DocCn->blob(DocCn->idOfXh(xh), qvty::Blob::Question); }

    QTemporaryDir dir;
    QString path;
    PaneState pane;
    int quits = 0;
    FormQVTY* bar = nullptr;
};

// Twelve questions give numbers of one and two digits, so the list shows the padding: 1 becomes
// 第01题, while 12 stays as it is.
TEST_F(Player, OpensWithListFirstQuestionAndSettings)
{
    qvty::SettingsRecord r;
    r.fullScreen = -1;
    r.zoom = 120;
    makeDocument(12, r, QStringLiteral("页眉一行").toUtf8());
    play();

    EXPECT_EQ(QVLoaded, 222);
    EXPECT_EQ(TiMuCount, 12);
    EXPECT_EQ(listItems(), QStringList({"第01题", "第02题", "第03题", "第04题", "第05题", "第06题", "第07题",
                                        "第08题", "第09题", "第10题", "第11题", "第12题"}));
    EXPECT_EQ(bar->CurXHQV, 1);
    EXPECT_EQ(bar->Combo1->currentIndex(), 0);
    EXPECT_EQ(pane.templateText, QStringLiteral("页眉一行"));
    EXPECT_EQ(pane.body, QStringLiteral("题目1"));
    EXPECT_TRUE(pane.full);
    EXPECT_EQ(pane.zoom, 120);
    EXPECT_EQ(bar->ShockwaveFlash1->GetVariable(QStringLiteral("js")), QString());

    // The editor's next play opens a new document; zoom 0 leaves the zoom alone, full screen off.
    QVSet = {};
    // OpenQV reads the settings from the document again. With std::nullopt the template stored
    // earlier is gone too, which leaves templateText empty.
    DocCn->writeSettings(qvty::SettingsRecord{}, std::nullopt);
    // 77 is in neither record, so finding it afterwards means that no zoom was set.
    pane.zoom = 77;
    ASSERT_TRUE(bar->OpenQV());
    EXPECT_EQ(pane.opened, 2);
    EXPECT_EQ(pane.templateText, QString());
    EXPECT_FALSE(pane.full);
    EXPECT_EQ(pane.zoom, 77);
}

TEST_F(Player, MovesByWordsListAndKeysAndStopsAtTheEnds)
{
    makeDocument(12);
    play();
    auto command = [&](const char* word) { bar->ShockwaveFlash1_FSCommand(QLatin1String(word), QString()); };

    // On the first question "pre" has nowhere to go, so number and page stay; "next" on question
    // 12 is the same case at the other end.
    command("pre");
    EXPECT_EQ(bar->CurXHQV, 1);
    EXPECT_EQ(pane.body, QStringLiteral("题目1"));
    command("next");
    EXPECT_EQ(bar->CurXHQV, 2);
    EXPECT_EQ(bar->Combo1->currentIndex(), 1);
    EXPECT_EQ(pane.body, QStringLiteral("题目2"));

    bar->Combo1->setCurrentIndex(11); // as a pick in the list
    EXPECT_EQ(bar->CurXHQV, 12);
    EXPECT_EQ(pane.body, QStringLiteral("题目12"));
    command("next");
    EXPECT_EQ(bar->CurXHQV, 12);
    EXPECT_EQ(pane.body, QStringLiteral("题目12"));

    // Keys act on the bar once it has the focus: Up, Down, Space. Down opens no media.
    bar->show();
    bar->ShockwaveFlash1->setFocus();
    QTest::keyClick(bar->ShockwaveFlash1, Qt::Key_Up);
    EXPECT_EQ(bar->CurXHQV, 11);
    QTest::keyClick(bar->ShockwaveFlash1, Qt::Key_Space);
    EXPECT_EQ(pane.body, QStringLiteral("题目11\n【答案】答案文档11"));
    // Back to question 1, so that Down has to step onto the question with the picture.
    bar->Combo1->setCurrentIndex(0);
    QTest::keyClick(bar->ShockwaveFlash1, Qt::Key_Down); // onto question 2, which has a picture
    EXPECT_EQ(bar->CurXHQV, 2);
    EXPECT_EQ(mediaWindow(), nullptr);
}

// A question's own DTSJ is in seconds and wins when it is above zero: 90 holds against 5 minutes,
// which would be 300. Zero, NULL and an empty string fall back to the minutes, 1.5 * 60 = 90, and
// with 0 minutes the limit is 0.
TEST_F(Player, TimeLimitOfEachQuestion)
{
    struct Case {
        QVariant dtsj;
        double minutes;
        double limit;
    } cases[] = {
        {90, 5, 90},
        {0, 1.5, 90},
        {QVariant(), 1.5, 90},
        {QStringLiteral(""), 1.5, 90},
        {QVariant(), 0, 0},
    };
    // One question for each case: case i is stored in question i + 1.
    makeDocument(int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i)
        setDtsj(i + 1, cases[i].dtsj);
    play();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        QVSet.timePerQuestion = cases[i].minutes; // a new value counts from the next question shown
        bar->ShowTi(i + 1);
        EXPECT_EQ(bar->clock().timeLimit(), cases[i].limit) << "question " << i + 1;
        // Showing a question also starts its seconds again from zero.
        EXPECT_EQ(bar->clock().questionSeconds(), 0);
    }
}

TEST_F(Player, MediaIndicatorsFollowTheQuestion)
{
    makeDocument(3);
    DocCn->setMedia(DocCn->idOfXh(3), qvty::Side::Answer, QStringLiteral("wav"), QByteArray("RIFF"));
    play();
    // A side with media has its clip at opacity 100 and its control visible; a side without has 50
    // and a hidden control. The order matters: question 1 comes after 2 to show that the
    // indicators go off again, and it cannot come first, since picking the index already current
    // signals no change.
    struct Case {
        int xh;
        int tm, da;
        bool ctltmmt, ctldamt;
    } cases[] = {{2, 100, 50, true, false}, {1, 50, 50, false, false}, {3, 50, 100, false, true}};
    const BarMovie& b = *bar->ShockwaveFlash1;
    for (const Case& c : cases) {
        bar->Combo1->setCurrentIndex(c.xh - 1);
        EXPECT_EQ(b.clipOpacity(QStringLiteral("tm")), c.tm) << c.xh;
        EXPECT_EQ(b.clipOpacity(QStringLiteral("da")), c.da) << c.xh;
        EXPECT_EQ(b.clipVisible(QStringLiteral("ctltmmt")), c.ctltmmt) << c.xh;
        EXPECT_EQ(b.clipVisible(QStringLiteral("ctldamt")), c.ctldamt) << c.xh;
    }
}

// Answers change only the page until "save", which stores the whole page, answers included, as the
// question. Both the stored bytes and the list's plain text are replaced.
TEST_F(Player, AnswersAppendEachTimeAndSaveStoresThem)
{
    makeDocument(2);
    play();
    auto command = [&](const char* word) { bar->ShockwaveFlash1_FSCommand(QLatin1String(word), QString()); };
    command("key");
    command("key");
    EXPECT_EQ(pane.body, QStringLiteral("题目1\n【答案】答案文档1\n【答案】答案文档1"));
    command("save");
    EXPECT_EQ(QString::fromUtf8(storedQuestion(1)), pane.body);
    EXPECT_EQ(DocCn->list().first().tmwb, pane.body);

    command("next"); // an answer without a Word document shows its text
    command("key");
    EXPECT_EQ(pane.body, QStringLiteral("题目2\n【答案】答案2"));
    // Nothing was saved for question 2, so its stored content is still without the answer shown on
    // the page.
    EXPECT_EQ(QString::fromUtf8(storedQuestion(2)), QStringLiteral("题目2"));
}

TEST_F(Player, ReadOnlyDocumentRefusesToSave)
{
    makeDocument(1);
    // Opened again only after makeDocument has done its writing. The DocReadOnly flag is separate
    // from the connection and has to be set as well.
    DocCn->openReadOnly(path);
    DocReadOnly = true;
    play();
    // The answer makes the page differ from the stored question, so a save that went through would
    // be seen in the last check.
    bar->ShowDA(1);
    ui::ScriptedMessageBoxes boxes{Answer::Ok};
    bar->ShockwaveFlash1_FSCommand(QStringLiteral("save"), QString());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().text, kReadOnlySave);
    EXPECT_EQ(QString::fromUtf8(storedQuestion(1)), QStringLiteral("题目1"));
}

TEST_F(Player, UnknownWordChangesNothing)
{
    makeDocument(3);
    play();
    // Starts from question 2, where a step either way would be possible and so would be noticed.
    bar->ShockwaveFlash1_FSCommand(QStringLiteral("next"), QString());
    const QString body = pane.body;
    const QPoint at = bar->pos();
    ui::ScriptedMessageBoxes boxes; // any box fails the test
    // "NEXT" and "Key" differ from real words only in case: the words are matched exactly.
    for (const char* word : {"zoom", "NEXT", "", "Key"})
        bar->ShockwaveFlash1_FSCommand(QLatin1String(word), QString());
    EXPECT_EQ(bar->CurXHQV, 2);
    EXPECT_EQ(pane.body, body);
    EXPECT_EQ(bar->pos(), at);
    EXPECT_TRUE(pane.open);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(Player, DialogsHelpAndDragFromTheBar)
{
    makeDocument(2);
    play();
    bar->show();
    // The modal dialogs open in the middle of the screen, not over the bar at its corner.
    const QPoint middle = bar->screen()->availableGeometry().center();
    for (const char* word : {"zoomit", "set"}) {
        QString title;
        QPoint centre;
        // The dialog is modal and holds up the command until it closes, so the timer is set
        // beforehand and fires inside the dialog's own event loop. It notes the title and place,
        // then closes the dialog; with no modal dialog the title stays empty and the check fails.
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                title = w->windowTitle();
                centre = w->geometry().center();
                w->close();
            }
        });
        bar->ShockwaveFlash1_FSCommand(QLatin1String(word), QString());
        EXPECT_FALSE(title.isEmpty()) << word;
        EXPECT_LE((centre - middle).manhattanLength(), 8) << word; // up to a frame's width off
    }
    EXPECT_EQ(pane.body, QStringLiteral("题目1"));

    bar->ShockwaveFlash1_FSCommand(QStringLiteral("help"), QString());
    QWidget* help = nullptr;
    // The help window is not modal: the command returns with it still open, and it is found by its
    // title.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("帮助"))
            help = w;
    ASSERT_NE(help, nullptr);
    EXPECT_GT(help->width(), bar->width());
    help->close();

    // Dragging: without a window manager the bar follows the mouse until the button goes up.
    BarMovie* movie = bar->ShockwaveFlash1;
    const QPoint start = bar->pos();
    const QPoint grip = movie->items().first().rect.center();
    QTest::mousePress(movie, Qt::LeftButton, {}, grip);
    // Built by hand to give the event a global position with the left button held. That position
    // is 40 to the left and 25 down from the press, and the bar must move by just as much.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip), QPointF(movie->mapToGlobal(grip) + QPoint(-40, 25)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(movie, &move);
    QTest::mouseRelease(movie, Qt::LeftButton, {}, grip);
    EXPECT_EQ(bar->pos(), start + QPoint(-40, 25));
}

TEST_F(Player, QuestionMediaPlaysAndAnotherQuestionsWindowCloses)
{
    // Question 2 has a picture on its question side from makeDocument, question 3 has nothing, and
    // question 4 gets one on its answer side.
    makeDocument(4);
    DocCn->setMedia(DocCn->idOfXh(4), qvty::Side::Answer, QStringLiteral("png"), test::pngBytes(8, 8));
    play();
    bar->ShockwaveFlash1_FSCommand(QStringLiteral("next"), QString());
    bar->ShockwaveFlash1_FSCommand(QStringLiteral("tmmt"), QString());
    ASSERT_NE(mediaWindow(), nullptr);
    EXPECT_TRUE(mediaWindow()->showsPicture());
    EXPECT_EQ(mediaWindow()->tag(), QStringLiteral("2"));

    // Question 3 has no media: "tmmt" only closes the window of question 2.
    bar->ShockwaveFlash1_FSCommand(QStringLiteral("next"), QString());
    bar->ShockwaveFlash1_FSCommand(QStringLiteral("tmmt"), QString());
    // Runs the deletions put off with deleteLater, which would otherwise wait for an event loop;
    // only then can the window be expected gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mediaWindow(), nullptr);
    EXPECT_FALSE(MediaWinOpen);

    // "damt" plays the answer's media of the question on show.
    bar->ShockwaveFlash1_FSCommand(QStringLiteral("next"), QString());
    bar->ShockwaveFlash1_FSCommand(QStringLiteral("damt"), QString());
    ASSERT_NE(mediaWindow(), nullptr);
    EXPECT_TRUE(mediaWindow()->showsPicture());
    EXPECT_EQ(mediaWindow()->tag(), QStringLiteral("4"));
}

TEST_F(Player, ToolOpensTheDrawingOverThePlay)
{
    makeDocument(2);
    play();
    QWidget palette;
    // The hook refers to a palette on the stack and TearDown does not clear it, so the test has to
    // do so before it returns.
    drawingHooks().DrawingPalette = [&] { return &palette; };
    bar->ShockwaveFlash1_FSCommand(QStringLiteral("tool"), QString());
    EXPECT_NE(DrawingCanvas(), nullptr);
    EXPECT_TRUE(palette.isVisible());
    CloseDrawingTools(); // play goes on
    EXPECT_EQ(DrawingCanvas(), nullptr);
    bar->ShockwaveFlash1_FSCommand(QStringLiteral("next"), QString());
    EXPECT_EQ(pane.body, QStringLiteral("题目2"));
    drawingHooks().DrawingPalette = nullptr;
}

TEST_F(Player, EndReturnsToTheEditorOrQuits)
{
    // Two full plays in one test, each with its own document at the same path, bar and counters.
    // The two ways out exclude each other: from the editor one return and no quit, otherwise one
    // quit and no return.
    for (bool fromEditor : {true, false}) {
        SCOPED_TRACE(fromEditor ? "from the editor" : "from the command line");
        makeDocument(2, [] {
            qvty::SettingsRecord r;
            // Starts in full screen, so that finding it off after the end shows that it was
            // switched off.
            r.fullScreen = -1;
            return r;
        }());
        PlayFromEditor = fromEditor;
        quits = 0;
        int returns = 0;
        // Captures a counter local to this turn of the loop, so the hook is cleared again before
        // the turn ends.
        showHooks().ReturnToEditor = [&returns] { ++returns; };
        // Assigned in place: the pane factory refers to this same object and stays valid.
        pane = {};
        play();
        bar->show();
        QWidget palette;
        drawingHooks().DrawingPalette = [&] { return &palette; };
        // Opens the drawing first, so that "end" has something to close along with the play.
        bar->ShockwaveFlash1_FSCommand(QStringLiteral("tool"), QString());
        ASSERT_NE(DrawingCanvas(), nullptr);
        bar->ShockwaveFlash1_FSCommand(QStringLiteral("end"), QString());
        drawingHooks().DrawingPalette = nullptr;
        EXPECT_EQ(DrawingCanvas(), nullptr); // the drawing tools go with the play
        EXPECT_FALSE(palette.isVisible());
        EXPECT_FALSE(pane.open);
        EXPECT_FALSE(pane.full); // full screen is switched off before the document closes
        EXPECT_EQ(bar->DocPlay(), nullptr);
        EXPECT_FALSE(bar->Timer1->isActive());
        EXPECT_EQ(quits, fromEditor ? 0 : 1);
        EXPECT_EQ(returns, fromEditor ? 1 : 0);
        showHooks().ReturnToEditor = nullptr;
        if (fromEditor) {
            EXPECT_FALSE(bar->isVisible());
            // The next play from the editor opens the document again on the same bar.
            ASSERT_TRUE(bar->OpenQV());
            EXPECT_TRUE(pane.open);
            EXPECT_EQ(pane.body, QStringLiteral("题目1"));
        }
        // The null pointer keeps TearDown from deleting the bar twice. The document is let go
        // last, before the next turn creates a new one at the same path.
        delete bar;
        bar = nullptr;
        DocCn.reset();
    }
}

// Esc ends a full-screen play, pressed on the bar or reported by the play window; in the framed view
// the bar leaves Esc alone.
TEST_F(Player, EscEndsAFullScreenPlay)
{
    // The framed play is tried with the key on the bar, where Esc must leave both the play and its
    // document open.
    const struct {
        bool full;
        bool onBar;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "full " << c.full << " on bar " << c.onBar);
        makeDocument(1);
        qvty::SettingsRecord r; // a new document plays full screen: the record says otherwise afterwards
        r.fullScreen = c.full ? -1 : 0;
        DocCn->writeSettings(r, std::nullopt);
        quits = 0;
        pane = {};
        play();
        bar->show();
        if (c.onBar) {
            QTest::keyClick(bar, Qt::Key_Escape);
        } else {
            // The bar fills in this callback when it opens the pane; calling it stands for the
            // play window reporting the key.
            ASSERT_TRUE(bar->DocPlay()->escape);
            bar->DocPlay()->escape();
        }
        // Lets an end that was queued run before the counts are read.
        QApplication::processEvents();
        EXPECT_EQ(quits, c.full ? 1 : 0);
        EXPECT_EQ(pane.open, !c.full);
        delete bar;
        bar = nullptr;
        DocCn.reset();
    }
}

TEST_F(Player, NoOpenDocumentNoBar)
{
    // Without a document Load gives null and no pane is opened, yet the bar object exists, hidden.
    // The fixture's bar pointer never took it, so the test deletes the instance itself.
    DocCn.reset();
    EXPECT_EQ(FormQVTY::Load(), nullptr);
    ASSERT_NE(FormQVTY::instance(), nullptr);
    EXPECT_FALSE(FormQVTY::instance()->isVisible());
    EXPECT_EQ(pane.opened, 0);
    delete FormQVTY::instance();
}

// The list counts rows while CurXHQV holds the stored number, so after the change question 5
// stands at index 2 as 第03题. Two steps of PlayTimu go from 1 to 2 to 5, past the missing 3 and 4.
TEST_F(Player, GapInNumbersKeepsLaterQuestions)
{
    makeDocument(3);
    DocCn->database().execute(QStringLiteral("UPDATE tm SET xh=5 WHERE xh=3"));
    play();
    EXPECT_EQ(listItems(), QStringList({"第01题", "第02题", "第03题"}));
    bar->PlayTimu(1);
    bar->PlayTimu(1);
    EXPECT_EQ(bar->CurXHQV, 5);
    EXPECT_EQ(pane.body, QStringLiteral("题目3"));
    EXPECT_EQ(bar->Combo1->currentIndex(), 2);
    bar->Combo1->setCurrentIndex(0);
    EXPECT_EQ(pane.body, QStringLiteral("题目1"));
    bar->ShowTi(3); // no such row: nothing changes
    EXPECT_EQ(pane.body, QStringLiteral("题目1"));
    EXPECT_EQ(bar->CurXHQV, 1);
}

TEST_F(Player, ClockMovesOnAndEndsWithOneBox)
{
    qvty::SettingsRecord r;
    r.timingMode = qvty::CountDown;
    r.timePerQuestion = 0; // limit 0: one second per question
    r.autoNext = -1;
    makeDocument(3, r);
    play();
    // With limit 0 a single tick uses up the question and moves to the next; on the last question
    // the tick ends the play with a box instead.
    bar->Timer1_Timer();
    EXPECT_EQ(bar->CurXHQV, 2);
    EXPECT_EQ(pane.body, QStringLiteral("题目2"));
    bar->Timer1_Timer();
    EXPECT_EQ(bar->CurXHQV, 3);
    {
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        // Started again because play() had stopped it; otherwise finding it inactive below would
        // prove nothing.
        bar->Timer1->start();
        bar->Timer1_Timer();
        bar->Timer1_Timer(); // stopped: no second box
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().first().text, kAllQuestionsDone);
        EXPECT_FALSE(bar->Timer1->isActive());
        EXPECT_EQ(bar->CurXHQV, 3);
    }

    // Activation runs the clock again; mode 2 with a 60-second limit counts up on the bar.
    QVSet.timingMode = qvty::CountUp;
    // The question's own 60 seconds apply, as the minutes in the settings are 0. It is set before
    // the pick in the list, since the limit is taken when a question is shown.
    setDtsj(1, 60);
    bar->Combo1->setCurrentIndex(0);
    bar->Form_Activate();
    EXPECT_TRUE(bar->Timer1->isActive());
    // Stopped again so that only the ticks made here are counted.
    bar->Timer1->stop();
    for (int i = 0; i < 60; ++i)
        bar->Timer1_Timer();
    // After 60 ticks the limit is reached but not passed, so question 1 is still on. Counting up,
    // the seconds are written without a leading zero: 60 is 1:0. The 61st tick moves to question 2
    // and leaves the old text on the bar.
    EXPECT_EQ(bar->ShockwaveFlash1->GetVariable(QStringLiteral("js")), QStringLiteral("1:0"));
    bar->Timer1_Timer();
    EXPECT_EQ(bar->CurXHQV, 2);
    EXPECT_EQ(bar->ShockwaveFlash1->GetVariable(QStringLiteral("js")), QStringLiteral("1:0"));
}

} // namespace
