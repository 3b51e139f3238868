// What windows with panes say at their office's end (HeldEdits): one box at most for each end, naming
// only the panes whose documents changed after the program showed them, whether the window was in front
// or behind another, through ends in a row. The office counts a change by the document's own modify
// events, the teacher's typing as any other (PaneEditsTest).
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

TEST_F(EndBoxes, OneBoxAtMostNamesOnlyThePanesEdited)
{
    PaneWindow a(QStringLiteral("甲窗格中的修改已丢失"), 0), b(QStringLiteral("乙窗格中的修改已丢失"), 520);
    ASSERT_TRUE(waitFor([&] { return a.window.isVisible() && b.window.isVisible(); }));
    // Side by side, whatever place the window manager chose: a click meant for one never lands in the other.
    a.window.move(0, 0);
    b.window.move(520, 0);
    OfficeApp& app = OfficeApp::instance();

    const struct {
        const char* name;
        PaneWindow* front;
        std::vector<PaneWindow*> edited;
        bool readAfter; // the program read the counts after the edits (else only the office's note knows)
        QString said;
        PaneWindow* over;
    } cases[] = {
        {"in front, not edited", &a, {}, false, {}, nullptr},
        {"in front, edited", &a, {&a}, false, a.sentence, &a},
        {"behind another window, edited", &a, {&b}, false, b.sentence, &b},
        {"both edited, read since", &b, {&a, &b}, true, a.sentence + '\n' + b.sentence, &b},
        {"in front, not edited, after an end with edits", &b, {}, false, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the program shows is no edit of the teacher's.
        for (PaneWindow* w : {&a, &b}) {
            w->pane->newDocument();
            w->pane->document().setText(QStringLiteral("题干"));
            w->pane->setModified(false);
        }
        for (PaneWindow* w : c.edited) {
            const int before = notes();
            w->pane->document().insertBefore(DocRange{0, 0}, QStringLiteral("改了一半的"));
            ASSERT_TRUE(waitFor([&] { return notes() > before; }, 30'000)) << "the office noted no change";
        }
        if (c.readAfter) {
            for (PaneWindow* w : c.edited)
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
