// The player's clock driven tick by tick as the bar window drives it: texts, moving on, the final box.
#include "projection/PlayClock.h"

#include <QList>
#include <QMap>
#include <gtest/gtest.h>

using namespace quor::show;

namespace {

struct ClockRun {
    const char* name;
    QList<double> limits;         // one per question of the list
    QMap<int, quint8> modeFrom;   // tick -> timing mode from that tick on
    bool autoNext = true;
    int ticks = 0;
    QMap<int, QString> texts;     // tick -> text shown after it
    QList<int> moves;             // ticks that moved to the next question
    QList<int> finals;            // ticks that ended with the final box
    QList<int> teacherMoves = {}; // after these ticks the teacher shows the next question
    QList<int> resumes = {};      // after these ticks the bar window is activated again
};

// Plays run as the bar window does and checks each tick against it.
void play(const ClockRun& r)
{
    SCOPED_TRACE(r.name);
    PlayClock clock;
    int question = 0;
    clock.startQuestion(r.limits.value(0));
    quint8 mode = r.modeFrom.value(1);
    QList<int> moves, finals;
    for (int t = 1; t <= r.ticks; ++t) {
        if (r.modeFrom.contains(t))
            mode = r.modeFrom.value(t);
        const QString before = clock.text();
        switch (clock.tick(mode, r.autoNext, question + 1 < r.limits.size())) {
        case PlayClock::Step::MoveOn:
            moves << t;
            EXPECT_EQ(clock.text(), before) << "tick " << t; // the bar repeats the last text
            clock.startQuestion(r.limits.value(++question));
            break;
        case PlayClock::Step::Finished:
            finals << t;
            EXPECT_TRUE(clock.stopped());
            EXPECT_EQ(clock.questionSeconds(), 0);
            break;
        case PlayClock::Step::Stopped:
            EXPECT_EQ(clock.text(), before);
            break;
        case PlayClock::Step::Shown:
            break;
        }
        if (r.texts.contains(t)) {
            EXPECT_EQ(clock.text(), r.texts.value(t)) << "tick " << t;
        }
        if (r.teacherMoves.contains(t))
            clock.startQuestion(r.limits.value(++question));
        if (r.resumes.contains(t))
            clock.resume();
    }
    EXPECT_EQ(moves, r.moves);
    EXPECT_EQ(finals, r.finals);
}

TEST(PlayClock, TicksAsTheBarWindowDrivesThem)
{
    const QList<ClockRun> runs{
        {"count up to a 60 s limit, move at 61", {60, 60, 60}, {{1, 2}}, true, 62,
         {{1, "0:1"}, {59, "0:59"}, {60, "1:0"}, {61, "1:0"}, {62, "0:1"}}, {61}, {}},
        {"count down from 60, move at 60", {60, 60}, {{1, 3}}, true, 61,
         {{1, "0:59"}, {30, "0:30"}, {59, "0:1"}, {60, "0:1"}, {61, "0:59"}}, {60}, {}},
        {"total time goes on across questions", {10, 10}, {{1, 1}}, true, 125,
         {{1, "0:1"}, {60, "1:0"}, {125, "2:5"}}, {}, {}, {50}},
        {"limit 0 counting up: one second per question, one final box", {0, 0, 0}, {{1, 2}}, true, 10,
         {}, {1, 2}, {3}},
        {"limit 0 counting down", {0, 0, 0}, {{1, 3}}, true, 10, {}, {1, 2}, {3}},
        {"the last question's limit ends the play", {2}, {{1, 3}}, true, 6,
         {{1, "0:1"}, {2, "0:1"}, {6, "0:1"}}, {}, {2}},
        {"activated again, the clock runs from 0 on the same question", {2}, {{1, 3}}, true, 8,
         {{3, "0:1"}, {4, "0:1"}}, {}, {2, 4}, {}, {2}},
        {"auto-next cleared: counting down holds at 0:0", {2, 2}, {{1, 3}}, false, 6,
         {{1, "0:1"}, {2, "0:0"}, {6, "0:0"}}, {}, {}},
        {"auto-next cleared: counting up goes on", {2, 2}, {{1, 2}}, false, 6,
         {{2, "0:2"}, {3, "0:3"}, {6, "0:6"}}, {}, {}},
        {"no timing", {5}, {{1, 0}}, true, 9, {{1, "不计时"}, {9, "不计时"}}, {}, {}},
        {"mode changed during play", {60, 60}, {{1, 0}, {4, 1}, {6, 3}, {8, 2}, {10, 9}}, true, 11,
         {{3, "不计时"}, {4, "0:4"}, {5, "0:5"}, {6, "0:54"}, {7, "0:53"}, {8, "0:8"}, {9, "0:9"}, {11, "0:9"}},
         {}, {}},
        {"fractional limit rounds in the text", {90.5}, {{1, 3}}, true, 1, {{1, "1:30"}}, {}, {}},
    };
    for (const ClockRun& r : runs)
        play(r);
}

TEST(PlayClock, TextAndLimitArithmetic)
{
    const QList<QPair<double, QString>> texts{
        {0, "0:0"}, {5, "0:5"}, {60, "1:0"}, {125, "2:5"}, {3600, "60:0"}, {-3, "0:0"}, {0.5, "0:0"}, {1.5, "0:2"}};
    for (const auto& [seconds, text] : texts)
        EXPECT_EQ(clockText(seconds), text) << seconds;

    struct Limit { QVariant dtsj; double minutes; double limit; };
    const QList<Limit> limits{
        {90, 2, 90}, {0, 1.5, 90}, {QVariant(), 1.5, 90}, {QVariant(QMetaType(QMetaType::Int)), 1.5, 90},
        {QString(), 1.5, 90}, {QStringLiteral("45"), 3, 45}, {QStringLiteral("abc"), 1, 60}, {-5, 1, 60},
        {0, 0, 0}, {QVariant(), 0, 0}};
    for (const Limit& l : limits)
        EXPECT_DOUBLE_EQ(timeLimitFor(l.dtsj, l.minutes), l.limit) << l.dtsj.toString().toStdString();
}

} // namespace
