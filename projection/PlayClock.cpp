/*
 * Turns one-second ticks into the bar's text and a step for the caller. A counted tick raises the
 * total and the question's seconds, then the timing mode picks what is shown. Reaching a limit
 * goes through moveOn, which restarts the question's count and either asks for the next question
 * or stops the clock.
 */
#include "projection/PlayClock.h"

#include "platform/db/Jet.h"

#include <cmath>

namespace quor::show {

QString clockText(double seconds)
{
    const qint64 whole = seconds > 0 ? qint64(std::nearbyint(seconds)) : 0;
    return QString::number(whole / 60) + QLatin1Char(':') + QString::number(whole % 60);
}

double timeLimitFor(const QVariant& dtsj, double minutesPerQuestion)
{
    double own = 0;
    if (!dtsj.isNull() && dtsj.isValid())
        own = dtsj.typeId() == QMetaType::QString ? db::val(dtsj.toString()) : dtsj.toDouble();
    return own > 0 ? own : minutesPerQuestion * 60;
}

void PlayClock::startQuestion(double limitSeconds)
{
    m_question = 0;
    m_limit = limitSeconds;
}

PlayClock::Step PlayClock::moveOn(bool hasNext)
{
    m_question = 0;
    if (hasNext)
        return Step::MoveOn;
    // Stopped before the caller shows its box, so ticks meanwhile cannot show a second one.
    m_stopped = true;
    return Step::Finished;
}

PlayClock::Step PlayClock::tick(quint8 timingMode, bool autoNext, bool hasNext)
{
    if (m_stopped)
        return Step::Stopped;
    ++m_total;
    ++m_question;
    switch (timingMode) {
    case 0:
        m_text = kNoTimingText;
        break;
    case 1:
        m_text = clockText(double(m_total));
        break;
    case 2:
        // Strictly above, so the limit itself still shows: with 60 the text reaches 1:0 and the
        // 61st tick moves on. The countdown below leaves at the 60th, with 0:1 as its last text.
        if (m_question > m_limit && autoNext)
            return moveOn(hasNext);
        m_text = clockText(double(m_question));
        break;
    case 3:
        if (m_question >= m_limit && autoNext)
            return moveOn(hasNext);
        m_text = clockText(m_limit - double(m_question));
        break;
    default:
        break; // a mode this program does not know leaves the text as it is
    }
    return Step::Shown;
}

} // namespace quor::show
