#pragma once
// Tells a starting program whether another instance of it runs, and lets it pass that one a message.
// A lock file held for the run marks the first instance; it listens on a local socket in the user's
// private temporary root, so only the same user can reach it.
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace quor::os {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: letters, digits, "-", "_" or "." (for example the program's name).
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when no other instance of this name was running when this object was made.
    bool isFirst() const { return m_lock != nullptr; }

    // Passes message to the first instance; false when it cannot be reached in timeoutMs.
    bool sendToFirst(const QString& message, int timeoutMs = 3000) const;

signals:
    // In the first instance: a message another instance sent.
    void messageReceived(const QString& message);

private:
    void readFrom(QLocalSocket* socket);

    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace quor::os
