// What windows with panes say at their office's end (HeldEdits): one box at most for each end, naming
// only the panes whose documents changed after the program showed them, whether the window was in front
// or behind another, through ends in a row; quorshow's player among them. The office counts a change by
// the document's own modify events, the teacher's typing as any other (PaneEditsTest).
#include "platform/office/DocPane.h"
#include "platform/office/HeldEdits.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/os/Paths.h"
#include "platform/os/PrivateTemp.h"
#include "projection/DocPlay.h"
#include "projection/FormQVTY.h"
#include "projection/store/Document.h"
#include "projection/wptPKG.h"
#include "support/BoxesOver.h"
#include "support/OfficeTestEnv.h"
#include "support/OneQuestionPlay.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace quor;
using namespace quor::office;
using quor::test::waitFor;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

constexpr int kOfficeStartMs = 120'000;

// A window whose document the teacher may edit: what the program shows in it is no edit.
struct Speaker {
    virtual ~Speaker() = default;
    virtual QWidget* front() = 0; // the window the teacher works in
    virtual QWidget* over() = 0;  // the window its box goes over
    virtual void show() = 0;
    virtual WordDoc document() = 0;
    virtual bool edited() = 0;
    QString sentence;
};

struct PaneWindow : Speaker {
    PaneWindow(const QString& said, int x)
    {
        sentence = said;
        window.setWindowTitle(said);
        window.setGeometry(x, 0, 500, 400);
        pane = new DocPane(&window);
        pane->setGeometry(0, 0, 500, 400);
        new HeldEdits(&window, [this] { return pane->edited() ? sentence : QString(); });
        window.show();
    }
    QWidget* front() override { return &window; }
    QWidget* over() override { return &window; }
    void show() override
    {
        pane->newDocument();
        pane->document().setText(QStringLiteral("题干"));
        pane->setModified(false);
    }
    WordDoc document() override { return pane->document(); }
    bool edited() override { return pane->edited(); }

    QWidget window;
    DocPane* pane = nullptr;
};

// quorshow's player playing a document of one question: its page is the play window, its box goes over the
// bar.
struct Player : Speaker {
    Player() { sentence = show::kPlayOfficeGone; }
    show::DocPlay* page() const { return qobject_cast<show::DocPlay*>(bar->DocPlay()->window()); }
    QWidget* front() override { return page(); }
    QWidget* over() override { return bar; }
    void show() override { bar->ShowTi(1); }
    WordDoc document() override { return page()->pane().document(); }
    bool edited() override { return bar->DocPlay()->edited(); }

    test::OneQuestionPlay play;
    show::FormQVTY* const bar = play.bar;
};

// The notes the office left of changes the program never read.
int notes()
{
    return int(QDir(os::privateTempDir()).entryList({QStringLiteral("changed-*")}, QDir::Files).size());
}

// Under a window manager, as the teacher works: it makes the window clicked or raised the active one.
class EndBoxes : public test::UnderWindowManager<::testing::Test> {};

TEST_F(EndBoxes, OneBoxAtMostNamesOnlyThePanesEdited)
{
    Player player;
    ASSERT_NE(player.page(), nullptr);
    PaneWindow a(QStringLiteral("甲窗格中的修改已丢失"), 0), b(QStringLiteral("乙窗格中的修改已丢失"), 520);
    ASSERT_TRUE(waitFor([&] { return a.window.isVisible() && b.window.isVisible(); }));
    // Side by side, whatever place the window manager chose: a click meant for one never lands in the other.
    a.window.move(0, 0);
    b.window.move(520, 0);
    OfficeApp& app = OfficeApp::instance();
    // 保存 on the player's bar: the page's edit is in the document.
    const auto store = [&] { player.bar->ShockwaveFlash1_FSCommand(QStringLiteral("save"), QString()); };

    const struct {
        const char* name;
        Speaker* front;
        std::vector<Speaker*> edited;
        bool readAfter; // the program read the counts after the edits (else only the office's note knows)
        QString said;
        Speaker* over;
        std::function<void()> then = nullptr; // what the teacher does after the edits
    } cases[] = {
        {"in front, not edited", &a, {}, false, {}, nullptr},
        {"in front, edited", &a, {&a}, false, a.sentence, &a},
        {"behind another window, edited", &a, {&b}, false, b.sentence, &b},
        {"both edited, read since", &b, {&a, &b}, true, a.sentence + '\n' + b.sentence, &b},
        {"in front, not edited, after an end with edits", &b, {}, false, {}, nullptr},
        {"the player in front, not edited", &player, {}, false, {}, nullptr},
        {"the player's page edited", &player, {&player}, false, player.sentence, &player},
        {"the player in front, a pane behind it edited", &player, {&a}, false, a.sentence, &a},
        {"the player's page edited and stored", &player, {&player}, false, {}, nullptr, store},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the program shows is no edit of the teacher's.
        for (Speaker* w : std::initializer_list<Speaker*>{&a, &b, &player})
            w->show();
        for (Speaker* w : c.edited) {
            const int before = notes();
            w->document().insertBefore(DocRange{0, 0}, QStringLiteral("改了一半的"));
            ASSERT_TRUE(waitFor([&] { return notes() > before; }, 30'000)) << "the office noted no change";
        }
        if (c.readAfter) {
            for (Speaker* w : c.edited)
                EXPECT_TRUE(w->edited());
        }
        if (c.then)
            c.then();
        QWidget* front = c.front->front();
        front->raise();
        front->activateWindow();
        ASSERT_TRUE(waitFor([&] { return front->isActiveWindow(); }, 30'000));

        QObject probe;
        int ends = 0;
        app.onEnded(&probe, [&] { ++ends; });
        test::ScriptedBoxesOver boxes;
        if (!c.said.isEmpty())
            boxes.answer(ui::Answer::Ok);
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        ASSERT_TRUE(waitFor([&] { return ends == 1; }, kOfficeStartMs));
        // The player shows its page again in a new office as it hears of the end.
        ASSERT_TRUE(waitFor([&] { return player.page() && player.page()->pane().hasDocument(); }, kOfficeStartMs));
        if (c.said.isEmpty()) {
            EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().first().text.toStdString();
        } else {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown().first().text, c.said);
            EXPECT_EQ(boxes.over.first(), c.over->over());
        }
        // The panes' documents went with the office: nothing of them is an edit any more.
        a.pane->close();
        b.pane->close();
        EXPECT_FALSE(a.pane->edited());
    }
}

} // namespace
