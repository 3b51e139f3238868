#pragma once
// An environment variable set (or unset) for a scope, as tests of folders and desktop files need.
#include <QByteArray>
#include <QString>

#include <optional>

namespace quor::test {

// Sets (or, with nullopt, unsets) an environment variable for the scope, then restores it.
class EnvGuard {
public:
    EnvGuard(const char* name, const std::optional<QString>& value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

} // namespace quor::test
