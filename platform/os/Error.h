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

private:
    QString m_text;
};

} // namespace quor
