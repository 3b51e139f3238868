#pragma once
// The one exception type of the suite. Layers throw it (or a subclass) with a readable message;
// the common error box shows text() unchanged.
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

protected:
    enum class Retry { Pointless };
    Error(const QString& text, Retry) : Error(text) { m_retryable = false; }

private:
    QString m_text;
    bool m_retryable = true;
};

} // namespace quor
