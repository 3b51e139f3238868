// What windows with panes say at their office's end (HeldEdits): one box at most for each end, naming
// only the panes the teacher typed into, whether the window was in front or behind another, through ends
// in a row. The typing goes through the X server, as a teacher's.
#include "platform/office/DocPane.h"
#include "platform/office/HeldEdits.h"
#include "platform/office/OfficeApp.h"
#include "platform/office/WordDoc.h"
#include "platform/os/PrivateTemp.h"
#include "support/BoxesOver.h"
#include "support/OfficeTestEnv.h"
#include "support/X11Windows.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace quor;
using namespace quor::office;
using quor::test::waitFor;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Visible);

constexpr int kOfficeStartMs = 120'000;

struct PaneWindow {
    PaneWindow(const QString& said, int x) : sentence(said)
    {
        window.setWindowTitle(said);
        window.setGeometry(x, 0, 500, 400);
        pane = new DocPane(&window);
        pane->setGeometry(0, 0, 500, 400);
        new HeldEdits(&window, [this] { return pane->edited() ? sentence : QString(); });
        window.show();
    }

    QWidget window;
    DocPane* pane = nullptr;
    QString sentence;
};

// The notes the office left of changes the program never read.
int notes()
{
    return int(QDir(os::privateTempDir()).entryList({QStringLiteral("changed-*")}, QDir::Files).size());
}

// Under a window manager, as the teacher works: it makes the window clicked or raised the active one.
class EndBoxes : public test::UnderWindowManager<::testing::Test> {};

TEST_F(EndBoxes, OneBoxAtMostNamesOnlyThePanesTypedInto)
{
    ASSERT_TRUE(test::programInstalled(QStringLiteral("xdotool")));
    PaneWindow a(QStringLiteral("甲窗格中的修改已丢失"), 0), b(QStringLiteral("乙窗格中的修改已丢失"), 520);
    ASSERT_TRUE(waitFor([&] { return a.window.isVisible() && b.window.isVisible(); }));
    OfficeApp& app = OfficeApp::instance();

    const struct {
        const char* name;
        PaneWindow* front;
        std::vector<PaneWindow*> typed;
        bool readAfter; // the program read the counts after the typing (else only the office's note knows)
        QString said;
        PaneWindow* over;
    } cases[] = {
        {"in front, nothing typed", &a, {}, false, {}, nullptr},
        {"in front, typed", &a, {&a}, false, a.sentence, &a},
        {"behind another window, typed", &a, {&b}, false, b.sentence, &b},
        {"both typed, read since", &b, {&a, &b}, true, a.sentence + '\n' + b.sentence, &b},
        {"in front, nothing typed, after an end with edits", &b, {}, false, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the program shows is no edit of the teacher's.
        for (PaneWindow* w : {&a, &b}) {
            w->pane->newDocument();
            w->pane->document().setText(QStringLiteral("题干"));
            w->pane->setModified(false);
        }
        for (PaneWindow* w : c.typed) {
            const int before = notes();
            ASSERT_TRUE(test::clickInto(*w->pane));
            test::xdotool({"type", "--delay", "30", "Z"});
            ASSERT_TRUE(waitFor([&] { return notes() > before; }, 30'000)) << "the typing never reached the office";
        }
        if (c.readAfter) {
            for (PaneWindow* w : c.typed)
                EXPECT_TRUE(w->pane->edited());
        }
        c.front->window.raise();
        c.front->window.activateWindow();
        ASSERT_TRUE(waitFor([&] { return c.front->window.isActiveWindow(); }, 30'000));

        QObject probe;
        int ends = 0;
        app.onEnded(&probe, [&] { ++ends; });
        test::ScriptedBoxesOver boxes;
        if (!c.said.isEmpty())
            boxes.answer(ui::Answer::Ok);
        ASSERT_EQ(::kill(pid_t(-app.processId()), SIGKILL), 0);
        ASSERT_TRUE(waitFor([&] { return ends == 1; }, kOfficeStartMs));
        if (c.said.isEmpty()) {
            EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().first().text.toStdString();
        } else {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown().first().text, c.said);
            EXPECT_EQ(boxes.over.first(), &c.over->window);
        }
        // The panes' documents went with the office: nothing of them is an edit any more.
        a.pane->close();
        b.pane->close();
        EXPECT_FALSE(a.pane->edited());
    }
}

} // namespace
