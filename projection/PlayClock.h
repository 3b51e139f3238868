#pragma once
// The player's clock without a window: the seconds counted, the text for the bar and when to move on.
// The bar window owns one clock for the whole run (the total time is never reset), calls tick() from its
// one-second timer and acts on the step it returns.
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace quor::show {

inline const QString kAllQuestionsDone = QStringLiteral("时间到，所有题目已做完！");
inline const QString kNoTimingText = QStringLiteral("不计时");

// Whole minutes, ":", remaining seconds, both without leading zeros: 125 -> "2:5", 60 -> "1:0".
// A fraction of a second is rounded, halves to the even neighbour; a negative time shows as 0:0.
QString clockText(double seconds);

// Seconds allowed for a question: its own DTSJ when that is above 0 (empty, null or text that is no
// number count as 0), else the minutes per question of the settings record times 60.
double timeLimitFor(const QVariant& dtsj, double minutesPerQuestion);

class PlayClock {
public:
    enum class Step {
        Shown,    // text() is the new clock text
        MoveOn,   // the limit is reached: show the next question (startQuestion follows)
        Finished, // the limit of the last question: the clock has stopped; show kAllQuestionsDone once
        Stopped,  // the clock stands since Finished: nothing counted, nothing to do
    };

    // One second. timingMode and autoNext are read at every tick (QVSet in memory may change
    // during play); hasNext: the question list holds an item after the selected one. With autoNext
    // cleared the clock holds at the limit instead of moving on: mode 3 shows 0:0, mode 2 keeps
    // counting. text() is what the bar shows after this tick (unchanged on MoveOn and Finished).
    Step tick(quint8 timingMode, bool autoNext, bool hasNext);

    // A question is shown: its seconds start from 0 with this limit.
    void startQuestion(double limitSeconds);
    // The bar window became active again: a clock stopped at the last question runs once more.
    void resume() { m_stopped = false; }
    bool stopped() const { return m_stopped; }

    qint64 totalSeconds() const { return m_total; }
    qint64 questionSeconds() const { return m_question; }
    double timeLimit() const { return m_limit; }
    // The text last put on the bar; empty before the first tick.
    const QString& text() const { return m_text; }

private:
    Step moveOn(bool hasNext);

    qint64 m_total = 0;
    qint64 m_question = 0;
    double m_limit = 0;
    QString m_text;
    bool m_stopped = false;
};

} // namespace quor::show
