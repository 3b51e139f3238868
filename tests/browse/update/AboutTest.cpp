/*
 * Checks the about box on its own and through the main window's menu command. Modal windows run a
 * nested event loop that blocks the test, so a timer set up beforehand notes each one's caption
 * and closes it, which lets the test go on. Keys are sent straight to the box as events, and the
 * credits are counted by the captions caught. The bank is shared by the tests, so those that read
 * its name set it first.
 */
#include "browse/Formmain.h"
#include "browse/frmAbout.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "support/ProgramBank.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quor;
using test::ProgramBank;
using test::ProgramPaper;

namespace {

// Closes every modal window that opens while it lives and keeps its caption.
class ModalCatcher {
public:
    // Build the catcher before the modal window opens, because its timer must run inside that
    // window's event loop. The timer is declared last and so destroyed first, and no tick can
    // touch the lists once they are gone.
    ModalCatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                captions << w->windowTitle();
                // Other modal windows add a caption but no text, so the two lists can differ in
                // length.
                if (auto* about = qobject_cast<frmAbout*>(w))
                    texts << about->Label1->text();
                w->close();
            }
        });
        m_timer.start(5);
    }
    QStringList captions;
    QStringList texts;

private:
    QTimer m_timer;
};

// sendEvent delivers at once, so a modal window opened by a key is already closed again when this
// returns.
void release(QWidget& w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&w, &press);
    QApplication::sendEvent(&w, &up);
}

void type(QWidget& w, const QString& letters, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // For A to Z the upper-case character code equals the Qt key code: w becomes 0x57, Qt::Key_W.
    // The case of the letters is thus lost, and only the modifiers tell Shift.
    for (QChar c : letters)
        release(w, c.toUpper().unicode(), modifiers);
}

TEST(AboutTest, ShowsTheVersionAndTheOpenBank)
{
    ProgramBank().BankName = QStringLiteral("初中物理题库");
    frmAbout box(ProgramBank());
    EXPECT_EQ(box.windowTitle(), QStringLiteral("关于 quorbank"));
    EXPECT_EQ(box.Label1->text(), QStringLiteral("软件版本：  V1.20\n\n当前题库：  初中物理题库"));
    EXPECT_EQ(box.Image1->pixmap().size(), QSize(256, 256));
}

TEST(AboutTest, TheMenuCommandShowsTheBoxModal)
{
    ProgramBank().BankName = QStringLiteral("示例题库");
    Formmain w(ProgramBank(), ProgramPaper(), false);
    ModalCatcher catcher;
    ASSERT_TRUE(w.Mabout->isEnabled());
    w.Mabout->trigger();
    EXPECT_EQ(catcher.captions, QStringList{QStringLiteral("关于 quorbank")});
    EXPECT_EQ(catcher.texts, QStringList{QStringLiteral("软件版本：  V1.20\n\n当前题库：  示例题库")});
}

TEST(AboutTest, TheHiddenSequenceShowsTheCredits)
{
    struct Case {
        const char* name;
        std::function<void(frmAbout&)> typing;
        int credits;
    };
    const Case cases[] = {
        {"lower case", [](frmAbout& b) { type(b, QStringLiteral("wotreki")); }, 1},
        {"with Shift held", [](frmAbout& b) { type(b, QStringLiteral("WOTREKI"), Qt::ShiftModifier); }, 1},
        {"after other typing", [](frmAbout& b) { type(b, QStringLiteral("abcwotrek")); type(b, QStringLiteral("i")); }, 1},
        // Every key after the sequence shows the credits again.
        {"keys after it", [](frmAbout& b) { type(b, QStringLiteral("wotrekixy")); }, 3},
        {"Shift released inside it",
         [](frmAbout& b) {
             type(b, QStringLiteral("wot"));
             // Here Shift arrives as a key of its own, while the case with Shift held sends it
             // only as a modifier.
             release(b, Qt::Key_Shift);
             type(b, QStringLiteral("reki"));
         },
         0},
        {"an arrow inside it",
         [](frmAbout& b) {
             type(b, QStringLiteral("wotre"));
             release(b, Qt::Key_Left);
             type(b, QStringLiteral("ki"));
         },
         0},
        {"incomplete", [](frmAbout& b) { type(b, QStringLiteral("wotrek")); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmAbout box(ProgramBank());
        box.show();
        ModalCatcher catcher;
        c.typing(box);
        // The list holds the caption credits times, so 0 expects that no modal window came up.
        EXPECT_EQ(catcher.captions, QStringList(c.credits, QStringLiteral("作者")));
    }
}

} // namespace
