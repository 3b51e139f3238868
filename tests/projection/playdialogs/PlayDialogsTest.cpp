// 播放设置 and 放大比例 on a stand-in play window: what each control changes, and what it leaves alone.
#include "projection/FormQVBFSet.h"
#include "projection/FormZoom.h"
#include "projection/PlayClock.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace quor;
using namespace quor::show;

namespace {

// The play window's view and clock as the dialogs see them, with every change they asked for.
struct FakePlay {
    // The view starts at 100 percent, full screen, with its clock running. The {100} in the case
    // table is this value, read back through the links and applied again.
    int zoom = 100;
    bool full = true;
    bool clock = true;
    // Both lists log the calls in order, so a test can tell a value applied again from one that
    // was never applied; clock keeps only its last state.
    QList<int> zooms;
    QList<bool> fulls;
    // The callbacks capture this, so the FakePlay must stay in place and outlive the dialog that
    // got them. Each test declares play before dlg, which destroys the dialog first. They are
    // matched to PlayViewLinks by position: read and set the zoom, read and set full screen, then
    // run or stop the clock.
    PlayViewLinks links()
    {
        return {[this] { return zoom; },
                [this](int z) { zooms << z; zoom = z; },
                [this] { return full; },
                [this](bool on) { fulls << on; full = on; },
                [this](bool on) { clock = on; }};
    }
};

// Flags are stored as -1 for on and 0 for off. The zoom of 150 differs from FakePlay's 100, so a
// dialog that read or wrote the record's zoom instead of the view's would show up.
qvty::SettingsRecord record(quint8 mode, double minutes, bool autoNext)
{
    qvty::SettingsRecord r;
    r.timingMode = mode;
    r.timePerQuestion = minutes;
    r.autoNext = autoNext ? -1 : 0;
    r.fullScreen = -1;
    r.zoom = 150;
    return r;
}

// Types key by key, so the box passes through each shorter text on the way: "120" is first "1",
// then "12". Empty text types nothing and leaves the box cleared.
void setText(QLineEdit* e, const QString& text)
{
    e->selectAll();
    e->del();
    QTest::keyClicks(e, text);
}

TEST(PlaySettings, ApplyRules)
{
    // A null string and an empty one mean different things here: {} leaves the box as the dialog
    // filled it, while "" clears it.
    struct Case {
        const char* name;
        qvty::SettingsRecord before;
        int pick;              // ComboJS index chosen, -2 to leave it
        QString minutes;       // TextMTSJ, null to leave it
        QString zoom;          // TextZoom, null to leave it
        bool full;             // Check1
        bool accepted;
        quint8 mode;           // the record after
        double perQuestion;
        QList<int> zooms;      // zooms applied to the play window (its own 100 when left alone)
    };
    // Minutes matter only to a timed mode, judged by the mode now picked and not the one stored
    // before. The refused case with mode 3 also types zoom 120, yet expects no zoom at all: the
    // minutes are checked before anything is applied. A zoom outside the limits does not refuse
    // the dialog; it is skipped and the rest is accepted.
    const QList<Case> cases{
        {"untimed with 0 minutes", record(0, 2, false), -2, "0", {}, true, true, 0, 0, {100}},
        {"untimed with no minutes", record(0, 2, false), -2, "", {}, true, true, 0, 0, {100}},
        {"untimed picked now, timed before", record(2, 2, false), 0, "0", {}, true, true, 0, 0, {100}},
        {"timed picked now without minutes", record(0, 2, false), 3, "0", "120", true, false, 0, 2, {}},
        {"timed with text that is no number", record(2, 2, false), -2, "x2", {}, true, false, 2, 2, {}},
        {"minutes as typed, fractions kept", record(2, 2, false), 3, "1.5", {}, true, true, 3, 1.5, {100}},
        {"zoom 50 is not applied", record(1, 1, false), -2, {}, "50", true, true, 1, 1, {}},
        {"zoom 51 is", record(1, 1, false), -2, {}, "51", true, true, 1, 1, {51}},
        {"zoom rounds halves to even", record(1, 1, false), -2, {}, "120.5", true, true, 1, 1, {120}},
        {"zoom above 500 is not applied", record(1, 1, false), -2, {}, "900", true, true, 1, 1, {}},
        {"full screen off", record(1, 1, false), -2, {}, {}, false, true, 1, 1, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ScriptedMessageBoxes boxes; // any box fails the test
        FakePlay play;
        qvty::SettingsRecord r = c.before;
        FormQVBFSet dlg(play.links(), r);
        dlg.show();
        // The focus check after a refusal needs an active window, as QApplication::focusWidget()
        // is null without one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        EXPECT_FALSE(play.clock);
        // The marker is -2 because -1 is already a combo box's index for no selection.
        if (c.pick != -2)
            dlg.ComboJS->setCurrentIndex(c.pick);
        if (!c.minutes.isNull())
            setText(dlg.TextMTSJ, c.minutes);
        if (!c.zoom.isNull())
            setText(dlg.TextZoom, c.zoom);
        dlg.Check1->setChecked(c.full);
        // The record starts with autoNext 0, so ticking the box in each case makes -1 afterwards
        // proof of a write and 0 proof of a refusal.
        dlg.Check2->setChecked(true);
        // With the focus on the button first, finding it in the minutes box later shows that the
        // refusal moved it there.
        dlg.Command2->setFocus();
        QTest::mouseClick(dlg.Command2, Qt::LeftButton);

        EXPECT_EQ(dlg.isVisible(), !c.accepted);
        EXPECT_EQ(r.timingMode, c.mode);
        EXPECT_DOUBLE_EQ(r.timePerQuestion, c.perQuestion);
        EXPECT_EQ(play.zooms, c.zooms);
        EXPECT_EQ(r.zoom, 150);          // the record's view settings are never written
        EXPECT_EQ(r.fullScreen, -1);
        if (c.accepted) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(play.fulls, QList<bool>{c.full});
            EXPECT_EQ(r.autoNext, -1);
            EXPECT_TRUE(play.clock);
        } else {
            // Refused: nothing applied, the minutes box takes the focus, the clock still stands.
            EXPECT_EQ(QApplication::focusWidget(), dlg.TextMTSJ);
            EXPECT_TRUE(play.fulls.isEmpty());
            EXPECT_EQ(r.autoNext, 0);
            EXPECT_FALSE(play.clock);
        }
        // A refused dialog is still open at this point; an accepted one is already hidden.
        dlg.close();
    }
}

// Follows typed minutes from the dialog through the record into the clock: 1.5 minutes are 90
// seconds, and one tick of the countdown leaves 89, shown as 1:29.
TEST(PlaySettings, FractionalMinutesGiveTheNextQuestionItsSeconds)
{
    FakePlay play;
    qvty::SettingsRecord r = record(3, 2, true);
    FormQVBFSet dlg(play.links(), r);
    setText(dlg.TextMTSJ, QStringLiteral("1.5"));
    dlg.Command2_Click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);

    PlayClock clock;
    // The invalid QVariant is a question without a time of its own, so the limit comes from the
    // record's minutes.
    clock.startQuestion(timeLimitFor(QVariant(), r.timePerQuestion));
    clock.tick(r.timingMode, r.autoNext != 0, true);
    EXPECT_EQ(clock.text(), QStringLiteral("1:29"));
    // A question with its own time keeps it.
    EXPECT_DOUBLE_EQ(timeLimitFor(40, r.timePerQuestion), 40);
}

TEST(PlaySettings, ReopeningShowsThePlayAsItRunsAndCancelKeepsIt)
{
    FakePlay play;
    // Zoom 80 is neither the record's 150 nor FakePlay's initial 100, so the text found in
    // TextZoom can only come from the running view.
    play.zoom = 80;
    play.full = false;
    qvty::SettingsRecord r = record(1, 2, false);
    {
        FormQVBFSet dlg(play.links(), r);
        EXPECT_EQ(dlg.ComboJS->count(), 4);
        EXPECT_EQ(dlg.ComboJS->itemText(3), QStringLiteral("每题倒计时"));
        EXPECT_FALSE(dlg.ComboJS->isEditable());
        EXPECT_EQ(dlg.ComboJS->currentIndex(), 1);
        EXPECT_EQ(dlg.TextMTSJ->text(), QStringLiteral("2"));
        EXPECT_EQ(dlg.TextZoom->text(), QStringLiteral("80"));
        EXPECT_FALSE(dlg.Check1->isChecked()); // the view, not the record's stored full screen
        EXPECT_FALSE(dlg.Check2->isChecked());
        dlg.ComboJS->setCurrentIndex(2);
        setText(dlg.TextMTSJ, QStringLiteral("0.75"));
        dlg.Check1->setChecked(true);
        dlg.Check2->setChecked(true);
        dlg.Command2_Click();
    }
    // Taken after the accepted dialog and before the cancelled one, so the comparison at the end
    // covers only what the cancel did.
    const qvty::SettingsRecord applied = r;
    {
        FormQVBFSet dlg(play.links(), r);
        EXPECT_EQ(dlg.ComboJS->currentIndex(), 2);
        EXPECT_EQ(dlg.TextMTSJ->text(), QStringLiteral("0.75"));
        EXPECT_TRUE(dlg.Check1->isChecked());
        EXPECT_TRUE(dlg.Check2->isChecked());
        // Each value differs from the one applied before, so a cancel that wrote one of them would
        // break the comparison.
        dlg.ComboJS->setCurrentIndex(0);
        setText(dlg.TextMTSJ, QStringLiteral("9"));
        dlg.Check1->setChecked(false);
        dlg.Command1_Click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_EQ(r, applied);
    EXPECT_TRUE(play.full);
    // The single entry is from the accepted dialog: the cancel neither applied its unticked box
    // nor set the old state again.
    EXPECT_EQ(play.fulls, QList<bool>{true});
    EXPECT_TRUE(play.clock);
}

TEST(ZoomDialog, TypedNumbersAndTheScrollBar)
{
    ui::ScriptedMessageBoxes boxes; // no error box, not even for 1200
    FakePlay play;
    play.zoom = 100;
    FormZoom dlg(play.links());
    EXPECT_EQ(dlg.Text1->text(), QStringLiteral("100"));
    EXPECT_EQ(dlg.HScroll1->value(), 100);
    EXPECT_EQ(dlg.Text2->text(), QStringLiteral("%"));
    EXPECT_EQ(dlg.Text2->focusPolicy(), Qt::NoFocus);
    // Drops whatever opening the dialog may have logged, so the list at the end holds the steps'
    // changes alone.
    play.zooms.clear();

    struct Step { const char* what; std::function<void()> act; int zoom; int bar; QString text; };
    // The steps share one dialog and each starts where the last one ended: from 50 the arrow adds
    // 1 to give 51, and the track adds 10 to give 61. Unlike the settings dialog, this one applies
    // 50 itself.
    const QList<Step> steps{
        {"typed 12 applies nothing", [&] { setText(dlg.Text1, "12"); }, 100, 100, "12"},
        {"typed 120 applies and moves the bar", [&] { setText(dlg.Text1, "120"); }, 120, 120, "120"},
        {"a digit more, 1200, is not applied", [&] {
             // Moves the cursor to the end without selecting, so the 0 is added to 120 instead of
             // replacing it.
             dlg.Text1->end(false);
             QTest::keyClicks(dlg.Text1, "0");
         }, 120, 120, "1200"},
        {"typed 50 is", [&] { setText(dlg.Text1, "50"); }, 50, 50, "50"},
        {"arrow", [&] { dlg.HScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 51, 51, "51"},
        {"track", [&] { dlg.HScroll1->triggerAction(QAbstractSlider::SliderPageStepAdd); }, 61, 61, "61"},
        {"drag", [&] {
             // Goes through a press, a move and a release, as a real drag does; the release must
             // not apply 333 a second time.
             dlg.HScroll1->setSliderDown(true);
             dlg.HScroll1->setSliderPosition(333);
             dlg.HScroll1->setSliderDown(false);
         }, 333, 333, "333"},
        {"end key on the bar", [&] { QTest::keyClick(dlg.HScroll1, Qt::Key_End); }, 500, 500, "500"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(play.zoom, s.zoom);
        EXPECT_EQ(dlg.HScroll1->value(), s.bar);
        EXPECT_EQ(dlg.Text1->text(), s.text);
    }
    // Each change reached the play window once.
    EXPECT_EQ(play.zooms, (QList<int>{120, 50, 51, 61, 333, 500}));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// The bar stops at its nearest end, 50 for 30 and 500 for 700, while the text shows the true zoom.
// Setting the bar to that end must not come back as a zoom change.
TEST(ZoomDialog, ACurrentZoomOutsideTheBarsRange)
{
    ui::ScriptedMessageBoxes boxes; // no error box
    for (const auto& [zoom, bar] : {std::pair{30, 50}, std::pair{700, 500}}) {
        FakePlay play;
        play.zoom = zoom;
        FormZoom dlg(play.links());
        EXPECT_EQ(dlg.Text1->text(), QString::number(zoom));
        EXPECT_EQ(dlg.HScroll1->value(), bar);
        EXPECT_TRUE(play.zooms.isEmpty()) << zoom; // the pane keeps the zoom it has
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

} // namespace
