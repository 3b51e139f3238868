// The keyboard of every window with office panes, on a real X server with keys and clicks through xdotool
// as a teacher's: a pane clicked holds the keyboard wherever the mouse then rests (over the window's grid,
// list or buttons, or another window), until a click on a widget of its window; no key typed meanwhile
// reaches a widget of the program. With openbox and without a window manager. Keys typed at 1 ms each land
// in the pane once each, in order.
#include "browse/Formmain.h"
#include "core/bank/ProgramState.h"
#include "core/windows/FileChooser.h"
#include "entry/FormDRSJ.h"
#include "entry/FormLRTK.h"
#include "exchange/FormWPT.h"
#include "papers/FormSJK.h"
#include "papers/FormSJZX.h"
#include "papers/SJZXFixture.h"
#include "platform/office/DocPane.h"
#include "platform/office/WordDoc.h"
#include "platform/office/X11Stack.h"
#include "platform/os/Paths.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "projection/DocPlay.h"
#include "projection/Form1ZhiZuoShiJuan.h"
#include "projection/FormQVTY.h"
#include "projection/ShowState.h"
#include "projection/store/Document.h"
#include "projection/wptPKG.h"
#include "support/AnsweredBoxes.h"
#include "support/FreshProgram.h"
#include "support/OfficeTestEnv.h"
#include "support/OneQuestionPlay.h"
#include "support/ProgramBank.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

using namespace quor;
using test::AnsweredBoxes;
using test::ProgramBank;
using test::ProgramPaper;
using test::waitFor;
using test::xdotool;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

// Every key press that reaches a widget of the program.
class KeysToWidgets : public QObject {
public:
    KeysToWidgets() { QApplication::instance()->installEventFilter(this); }
    ~KeysToWidgets() override { QApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            seen << QStringLiteral("'%1' to %2 %3")
                        .arg(static_cast<QKeyEvent*>(event)->text(),
                             QString::fromLatin1(watched->metaObject()->className()), watched->objectName());
        return false;
    }

    QStringList seen;
};

// A window with panes as a row of the table opened it.
struct Opened {
    virtual ~Opened() = default;
    QWidget* window = nullptr;     // holds the panes
    QList<office::DocPane*> panes; // each clicked and typed into in turn
    QWidget* focus = nullptr;      // the program's widget the keyboard was on before (none: the window)
    QWidget* off = nullptr;        // where the mouse rests while the teacher types
    bool escapeIsTheProgramsKey = false;
};

struct Row {
    const char* name;
    std::function<std::unique_ptr<Opened>()> open;
};

QPoint middleOf(const QWidget& w)
{
    return w.mapToGlobal(QPoint(w.width() / 2, w.height() / 2));
}

void moveOnto(const QWidget& w)
{
    const QPoint p = middleOf(w);
    xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
}

QString textOf(office::DocPane* pane)
{
    try {
        return pane->documentText();
    } catch (const std::exception& e) {
        return QStringLiteral("(unread: %1)").arg(QString::fromUtf8(e.what()));
    }
}

bool panesMade(const QList<office::DocPane*>& panes)
{
    for (office::DocPane* pane : panes)
        if (!pane || !pane->hasDocument() || !pane->filledByOffice())
            return false;
    return !panes.isEmpty();
}

// The override-redirect windows on the screen that are not the program's: the office's menus among them.
std::set<xcb_window_t> othersPopups()
{
    std::set<xcb_window_t> ours;
    for (const QWindow* w : QGuiApplication::allWindows())
        if (w->handle())
            ours.insert(xcb_window_t(w->winId()));
    xcb_connection_t* c = office::x11::connection();
    std::set<xcb_window_t> out;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (const xcb_window_t w : office::x11::stack(c, root)) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE && !ours.count(w))
            out.insert(w);
        free(a);
    }
    return out;
}

// The question of a paper analysed in the paper import window and handed to 录入题目.
const QByteArray kPaper = "<p>1．甲题正文</p><p>答案：A</p><p>2．乙题正文</p><p>答案：B</p>";

QString paperFile(const QTemporaryDir& dir)
{
    const QString html = dir.filePath(QStringLiteral("p.html"));
    QFile f(html);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><head><meta charset=\"utf-8\"></head><body>" + kPaper + "</body></html>");
    f.close();
    office::WordDoc d = office::WordDoc::open(html);
    const QString path = dir.filePath(QStringLiteral("p.doc"));
    d.saveAsWord97(path);
    d.close();
    return path;
}

struct Preview : Opened {
    Preview()
    {
        w.show();
        w.MakePreviewPane();
        window = &w;
        panes = {w.DocPreview};
        focus = w.Command1;
        off = w.MSFlexGrid1;
    }
    Formmain w{ProgramBank(), ProgramPaper(), true};
};

// 录入题目 closed with ✕, what it held unstored let go.
void closeEntry()
{
    entry::FormLRTK* w = entry::FormLRTK::existing();
    if (!w || !w->isVisible())
        return;
    ui::ScriptedMessageBoxes discard{ui::Answer::Ok};
    w->close();
    // Until the program has seen the focus go: a window it still thinks focused is never activated anew at
    // its next opening.
    waitFor([&] { return QGuiApplication::focusWindow() != w->windowHandle(); });
}

// 录入题目 as 手动录入新题 opens it; again: opened, closed with ✕ and opened again.
struct HandEntry : Opened {
    explicit HandEntry(bool again)
    {
        entry::FormLRTK::showWindow(ProgramBank());
        entry::FormLRTK& w = *entry::FormLRTK::existing();
        if (again) {
            waitFor([&] { return panesMade({w.hwndLRTi, w.hwndLRDa}); });
            closeEntry();
            entry::FormLRTK::showWindow(ProgramBank());
        }
        window = &w;
        panes = {w.hwndLRTi, w.hwndLRDa};
        focus = w.Command3;
        off = w.MSFlexGrid1;
    }
    ~HandEntry() override { closeEntry(); }
};

// The paper import window, its paper, and 录入题目 with the paper's rows handed over.
struct Import : Opened {
    explicit Import(bool handOver)
    {
        import.show();
        waitFor([&] { return import.pane().hasDocument(); });
        ScriptedFileChooser chooser{paperFile(dir)};
        import.mOpen_Click();
        if (!handOver) {
            window = &import.docWindow();
            panes = {&import.pane()};
            off = import.MSFlexGrid1;
            return;
        }
        {
            // Rows a row before left unstored go.
            ui::ScriptedMessageBoxes discard{ui::Answer::Ok};
            import.mKsLr_Click();
        }
        entry::FormLRTK& w = *entry::FormLRTK::existing();
        waitFor([&] { return w.isVisible(); });
        window = &w;
        panes = {w.hwndLRTi, w.hwndLRDa};
        focus = w.Command3;
        off = w.MSFlexGrid1;
    }
    ~Import() override { closeEntry(); }
    QTemporaryDir dir;
    entry::FormDRSJ import{ProgramBank()};
};

struct PaperCentre : Opened {
    PaperCentre()
    {
        w.resize(1000, 760);
        w.show();
        window = &w;
        panes = {w.hWndSJZXTi, w.hWndSJZXDa};
        focus = w.Command7;
        off = w.MSFlexGrid1;
    }
    papers::FormSJZX w{ProgramBank(), ProgramPaper(), papers::FormSJZX::Panes::Embedded};
};

struct PaperLibrary : Opened {
    PaperLibrary()
    {
        w.resize(1000, 700);
        w.show();
        w.Form_Load();
        window = &w;
        panes = {w.DocSJK};
        focus = w.Command1;
        off = w.MSFlexGrid1;
    }
    FormSJK w{ProgramBank(), nullptr, true};
};

struct ProjectionCentre : Opened {
    ProjectionCentre()
    {
        w.resize(1100, 760);
        w.showCentre();
        window = &w;
        panes = {w.hWndTi, w.hWndDa};
        focus = w.Command7;
        off = w.MSFlexGrid1;
    }
    exchange::FormWPT w{ProgramBank(), ProgramPaper(), exchange::FormWPT::Panes::Embedded};
};

// quorshow's editor on a new document of its own.
struct Editor : Opened {
    Editor()
    {
        show::InitShowPaths();
        QDir().mkpath(show::SetDir);
        w.popupMenu = [](QMenu*) {};
        w.endProgram = [] {};
        w.resize(1000, 700);
        w.show();
        w.Form_Load();
        ScriptedFileChooser chooser{dir.filePath(QStringLiteral("新.QVTY"))};
        w.MfNew_Click();
        window = &w;
        panes = {w.DocTi, w.DocDa};
        focus = w.MSFlexGrid1;
        off = w.MSFlexGrid1;
    }
    ~Editor() override
    {
        show::DocCn.reset();
        show::DocPath.clear();
    }
    QTemporaryDir dir;
    show::Form1ZhiZuoShiJuan w;
};

// quorshow's player on a document of one question: its page is a window of its own beside the bar.
struct Player : Opened {
    Player()
    {
        play.bar->ShowTi(1);
        auto* page = qobject_cast<show::DocPlay*>(play.bar->DocPlay()->window());
        window = page;
        panes = {&page->pane()};
        off = play.bar->Combo1;
        escapeIsTheProgramsKey = true;
    }
    test::OneQuestionPlay play;
};

const Row kRows[] = {
    {"Preview", [] { return std::make_unique<Preview>(); }},
    {"HandEntry", [] { return std::make_unique<HandEntry>(false); }},
    {"HandEntryOpenedAgain", [] { return std::make_unique<HandEntry>(true); }},
    {"ImportPaper", [] { return std::make_unique<Import>(false); }},
    {"EntryFromImport", [] { return std::make_unique<Import>(true); }},
    {"PaperCentre", [] { return std::make_unique<PaperCentre>(); }},
    {"PaperLibrary", [] { return std::make_unique<PaperLibrary>(); }},
    {"ProjectionCentre", [] { return std::make_unique<ProjectionCentre>(); }},
    {"Editor", [] { return std::make_unique<Editor>(); }},
    {"Player", [] { return std::make_unique<Player>(); }},
};

class PaneKeys : public ::testing::TestWithParam<Row> {
protected:
    static void SetUpTestSuite()
    {
        test::resetProgramFolder();
        InitProgramPaths();
        bank = new test::SJZXBank;
        ASSERT_TRUE(bank->build());
        ProgramBank().FieldNames = ProgramBank().DBCn.columns(QStringLiteral("timu"));
    }
    static void TearDownTestSuite()
    {
        test::closeBank();
        delete bank;
        bank = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(test::programInstalled(QStringLiteral("xdotool")));
        opened = GetParam().open();
        ASSERT_TRUE(opened->window);
        ASSERT_TRUE(waitFor([&] { return panesMade(opened->panes); }, 60'000)) << "the window made no panes";
        // What the opening asked (of rows left by a row before) is no key's doing.
        boxes.texts.clear();
    }
    void TearDown() override { opened.reset(); }

    // The teacher's last click was on the program's widget: the keyboard is the widget's.
    void keyboardOnTheProgram()
    {
        QWidget* top = opened->focus ? opened->focus->window() : opened->window;
        top->activateWindow();
        ASSERT_TRUE(waitFor([&] { return top->isActiveWindow(); }));
        if (opened->focus)
            opened->focus->setFocus(Qt::MouseFocusReason);
    }

    // The keyboard on the program's widget, a click into each pane in turn, the mouse moved onto the window's
    // grid (or list, or the other window) and left there while the teacher types letters, a space and Enter:
    // every key is the pane's, none reaches a widget of the program. A click on a widget of the window then
    // gives the keyboard back to the program.
    void holdsTheKeyboardUntilAClickElsewhere()
    {
        for (int i = 0; i < opened->panes.size(); ++i) {
            SCOPED_TRACE(i);
            office::DocPane* pane = opened->panes[i];
            keyboardOnTheProgram();
            ASSERT_TRUE(test::clickInto(*pane));
            moveOnto(*opened->off);
            KeysToWidgets keys;
            xdotool({"key", "ctrl+Home"});
            xdotool({"type", "--delay", "30", "Qz Q"});
            xdotool({"key", "Return"});
            xdotool({"type", "--delay", "30", "Zq"});
            EXPECT_TRUE(waitFor([&] { return textOf(pane).startsWith(QStringLiteral("Qz Q\nZq")); }))
                << textOf(pane).toStdString();
            EXPECT_EQ(keys.seen.join(QStringLiteral(", ")).toStdString(), "");
            EXPECT_EQ(boxes.texts.join(QStringLiteral(" | ")).toStdString(), "");

            // A click on the window beside the pane: the next key is the program's, wherever the mouse rests.
            QLabel elsewhere(pane->window());
            elsewhere.setAttribute(Qt::WA_NativeWindow);
            elsewhere.setAttribute(Qt::WA_DontCreateNativeAncestors);
            elsewhere.setGeometry(0, 0, 12, 12);
            elsewhere.show();
            elsewhere.raise();
            const QString typed = textOf(pane);
            const QPoint p = middleOf(elsewhere);
            xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "click", "1"});
            EXPECT_TRUE(waitFor([&] { return !test::xFocusWithin(pane->winId()); })) << "the pane kept the keyboard";
            moveOnto(*pane);
            xdotool({"type", "--delay", "30", "k"});
            EXPECT_TRUE(waitFor([&] { return !keys.seen.isEmpty(); })) << "the key reached no widget";
            EXPECT_EQ(textOf(pane).toStdString(), typed.toStdString());
        }
    }

    // Letters typed with the mouse off the pane land at its start, and no key reaches a widget of the program.
    void typedLandsIn(office::DocPane* pane, const QString& letters)
    {
        moveOnto(*opened->off);
        KeysToWidgets keys;
        xdotool({"key", "ctrl+Home"});
        xdotool({"type", "--delay", "30", letters});
        EXPECT_TRUE(waitFor([&] { return textOf(pane).startsWith(letters); })) << textOf(pane).toStdString();
        EXPECT_EQ(keys.seen.join(QStringLiteral(", ")).toStdString(), "");
    }

    // A right click into each pane opens the office's own menu there (its popup window on the screen), and the
    // keyboard, once the menu is closed with Escape, is the pane's.
    void rightClickOpensTheOfficesMenu()
    {
        for (int i = 0; i < opened->panes.size(); ++i) {
            SCOPED_TRACE(i);
            office::DocPane* pane = opened->panes[i];
            keyboardOnTheProgram();
            const std::set<xcb_window_t> before = othersPopups();
            // The button held down until the menu is there: its release lands on the menu.
            moveOnto(*pane);
            xdotool({"mousedown", "3"});
            const bool came = waitFor([&] { return othersPopups().size() > before.size(); });
            xdotool({"mouseup", "3"});
            EXPECT_TRUE(came) << "no menu came";
            EXPECT_TRUE(othersPopups().size() > before.size()) << "the release closed the menu";
            EXPECT_TRUE(test::xFocusWithin(pane->winId())) << "the click gave the focus elsewhere";
            // Escape closes the menu, unless it is the program's key in that pane: a click beside the menu then.
            if (opened->escapeIsTheProgramsKey)
                xdotool({"click", "1"});
            else
                xdotool({"key", "Escape"});
            EXPECT_TRUE(waitFor([&] { return othersPopups() == before; })) << "the menu stayed";
            typedLandsIn(pane, QStringLiteral("Rm"));
        }
    }

    // A focus request of the program's stamped before the click (an activation of its window it made late:
    // on a busy computer, or its window's second opening seen only after the click) reaches the server after
    // the click into a pane: the server refuses it, and the keys typed then are the pane's.
    void anActivationOlderThanTheClickLeavesTheKeyboard()
    {
        for (int i = 0; i < opened->panes.size(); ++i) {
            SCOPED_TRACE(i);
            office::DocPane* pane = opened->panes[i];
            keyboardOnTheProgram();
            const xcb_timestamp_t before = serverTime();
            ASSERT_TRUE(test::clickInto(*pane));
            xcb_connection_t* c = office::x11::connection();
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(pane->window()->winId()), before);
            QGuiApplication::sync();
            typedLandsIn(pane, QStringLiteral("Kf"));
        }
    }

    // The X server's time now, read from the stamp of a property change on a window of the test's.
    static xcb_timestamp_t serverTime()
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t w = xcb_generate_id(c);
        const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, 0, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &mask);
        xcb_change_property(c, XCB_PROP_MODE_APPEND, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c);
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
            const bool stamp = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (stamp)
                time = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
            free(e);
            if (stamp)
                break;
        }
        xcb_disconnect(c);
        return time;
    }

    inline static test::SJZXBank* bank = nullptr;
    AnsweredBoxes boxes;
    std::unique_ptr<Opened> opened;
};

TEST_P(PaneKeys, AClickedPaneHoldsTheKeyboardUntilAClickElsewhere)
{
    holdsTheKeyboardUntilAClickElsewhere();
}

TEST_P(PaneKeys, ARightClickOpensTheOfficesMenu)
{
    rightClickOpensTheOfficesMenu();
}

TEST_P(PaneKeys, AnActivationOlderThanTheClickLeavesTheKeyboard)
{
    anActivationOlderThanTheClickLeavesTheKeyboard();
}

// Keys typed at 1 ms each with the mouse off the pane land in it once each, in order.
TEST_P(PaneKeys, KeysTypedFastLandOnceEach)
{
    const QString run = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (int i = 0; i < opened->panes.size(); ++i) {
        SCOPED_TRACE(i);
        office::DocPane* pane = opened->panes[i];
        keyboardOnTheProgram();
        ASSERT_TRUE(test::clickInto(*pane));
        moveOnto(*opened->off);
        xdotool({"key", "ctrl+Home"});
        const QString before = textOf(pane);
        xdotool({"type", "--delay", "1", run});
        const QString expected = run + before;
        waitFor([&] { return textOf(pane).size() >= expected.size(); });
        EXPECT_EQ(textOf(pane).toStdString(), expected.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, PaneKeys, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return std::string(p.param.name); });

// QUOR_NO_CLICK_HOLD, for debugging the program without freezing the display: the panes' window holds no
// click, so another program may hold the same buttons there (the server refuses a second hold).
TEST(ClickHold, TurnedOffForDebugging)
{
    qputenv("QUOR_NO_CLICK_HOLD", "1");
    QWidget window;
    window.resize(300, 200);
    auto* pane = new office::DocPane(&window);
    pane->setGeometry(10, 10, 280, 180);
    window.show();
    pane->newDocument();
    qunsetenv("QUOR_NO_CLICK_HOLD");
    ASSERT_TRUE(pane->hasDocument());
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    for (const WId w : {window.winId(), pane->winId()}) {
        xcb_generic_error_t* refused =
            xcb_request_check(c,
                              xcb_grab_button_checked(c, 0, xcb_window_t(w), XCB_EVENT_MASK_BUTTON_PRESS,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, 1,
                                                      XCB_MOD_MASK_ANY));
        EXPECT_FALSE(refused) << "the clicks on window " << w << " are held";
        free(refused);
    }
    xcb_disconnect(c);
}

class PaneKeysUnderWindowManager : public test::UnderWindowManager<PaneKeys> {
protected:
    static void SetUpTestSuite()
    {
        PaneKeys::SetUpTestSuite();
        UnderWindowManager::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        UnderWindowManager::TearDownTestSuite();
        PaneKeys::TearDownTestSuite();
    }
};

TEST_P(PaneKeysUnderWindowManager, AClickedPaneHoldsTheKeyboardUntilAClickElsewhere)
{
    holdsTheKeyboardUntilAClickElsewhere();
}

TEST_P(PaneKeysUnderWindowManager, ARightClickOpensTheOfficesMenu)
{
    rightClickOpensTheOfficesMenu();
}

INSTANTIATE_TEST_SUITE_P(Windows, PaneKeysUnderWindowManager, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
