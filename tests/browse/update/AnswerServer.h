#pragma once
// A one-answer HTTP server on 127.0.0.1 for the version check: every request gets the same reply,
// or the connection is closed without one.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace quor::test {

class AnswerServer : public QObject {
public:
    // body: the text of a 200 reply; status: another status line ("404 Not Found") when wanted.
    explicit AnswerServer(QByteArray body, QByteArray status = "200 OK")
        : m_body(std::move(body)), m_status(std::move(status))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                serve(s);
        });
    }
    // Closes every connection as soon as its request is read.
    void hangUp() { m_hangUp = true; }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/up.txt").arg(m_server.serverPort()); }
    int requests() const { return m_requests; }

private:
    void serve(QTcpSocket* s)
    {
        s->setParent(this);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
            m_pending[s] += s->readAll();
            if (!m_pending[s].contains("\r\n\r\n"))
                return;
            ++m_requests;
            if (!m_hangUp)
                s->write("HTTP/1.1 " + m_status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                         + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
            s->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_status;
    bool m_hangUp = false;
    int m_requests = 0;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

} // namespace quor::test
