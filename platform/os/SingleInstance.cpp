/*
 * Decides by a lock file which process of a given name is the first, and carries strings from
 * later ones to it over a local socket. The constructor listens only once it holds the lock;
 * incoming connections feed readFrom, which emits messageReceived for each whole message. A later
 * instance has neither lock nor server, and uses sendToFirst on the same socket path.
 */
#include "platform/os/SingleInstance.h"

#include "platform/os/Error.h"
#include "platform/os/PrivateTemp.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>

namespace quor::os {

namespace {
// Both ends of the socket frame messages alike, whatever Qt each instance was built with.
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent)
{
    // The name becomes part of file names under the root, so a slash or a leading dot, as in
    // "../x", is refused.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (!valid.match(name).hasMatch() || name.startsWith(u'.'))
        throw Error(QStringLiteral("无效的实例名称：%1").arg(name));
    const QString root = userTempRoot();
    m_socketPath = root + name + QStringLiteral(".sock");

    auto lock = std::make_unique<QLockFile>(root + name + QStringLiteral(".instance"));
    lock->setStaleLockTime(0); // stale only when its process has ended
    if (!lock->tryLock(0))
        return;
    m_lock = std::move(lock);

    // Holding the lock, any socket file left here is a dead instance's.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath))
        return; // still the first instance; others just cannot reach it
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                readFrom(socket);
                socket->deleteLater();
            });
            // Bytes may have come in before readyRead was connected, and no further signal need
            // follow for them.
            readFrom(socket);
        }
    });
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    QDataStream in(socket);
    in.setVersion(kStreamVersion);
    for (;;) {
        // A message can arrive in pieces: when it is incomplete, the failed commit puts the bytes
        // back and the next call starts again at its beginning. An empty socket ends the loop the
        // same way.
        in.startTransaction();
        QString message;
        in >> message;
        if (!in.commitTransaction())
            return;
        emit messageReceived(message);
    }
}

bool SingleInstance::sendToFirst(const QString& message, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << message;
    socket.write(block);
    // One wait may send only part of the block, and each wait gets the full timeoutMs again.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    // Tells that the bytes were sent, not that the first instance has acted on them.
    return true;
}

} // namespace quor::os
