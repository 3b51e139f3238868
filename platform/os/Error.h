#pragma once
// The one exception type of the suite. Layers throw it (or a subclass) with a readable message;
// the common error box shows text() unchanged.
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QString>
#include <stdexcept>

namespace quor {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const noexcept { return m_text; }
    // False when doing the failed work again cannot help (what it worked on went away with its office):
    // the common error box then offers no retry.
    bool retryable() const noexcept { return m_retryable; }
    // True when no retry and no new start of anything mends it while the program runs (a part of the
    // computer is missing): its sentence is said once (sayNow), its later failures pass silently.
    bool lasting() const noexcept { return m_lasting; }

protected:
    enum class Retry { Pointless, Lasting };
    Error(const QString& text, Retry retry) : Error(text)
    {
        m_retryable = false;
        m_lasting = retry == Retry::Lasting;
    }

private:
    QString m_text;
    bool m_retryable = true;
    bool m_lasting = false;
};

// Whether a box should say e now: always, unless e is lasting and its sentence was said before in this
// run. The first call for a lasting sentence counts as saying it.
inline bool sayNow(const std::exception& e)
{
    const auto* q = dynamic_cast<const Error*>(&e);
    if (!q || !q->lasting())
        return true;
    static QMutex mutex;
    static QSet<QString> said;
    const QMutexLocker lock(&mutex);
    if (said.contains(q->text()))
        return false;
    said.insert(q->text());
    return true;
}

} // namespace quor
