#pragma once
// A local HTTP server with canned answers for the look-up tests: the tests
// never reach the real network. Each path names one answer; a path not in
// the table gets 404.
#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

class TTestHttpServer : public QObject {
public:
    struct Answer {
        QByteArray Head; // status line and headers, without the blank line
        QByteArray Body;
        int DripMs = 0; // > 0: the body comes a few bytes at a time
        int DripBytes = 4;
        bool Silent = false; // never answer
    };
    QHash<QByteArray, Answer> Answers;
    QList<QByteArray> Requests; // the raw request heads, in order

    TTestHttpServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { Read(s); });
            }
        });
    }
    quint16 Port() const { return m_server.serverPort(); }
    QString Url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(QLatin1String(path));
    }
    static Answer Ok(const QByteArray& body, const QByteArray& type = "text/html") {
        return {"HTTP/1.1 200 OK\r\nContent-Type: " + type +
                    "\r\nContent-Length: " + QByteArray::number(body.size()),
                body};
    }
    static Answer Status(const QByteArray& line, const QByteArray& body,
                         const QByteArray& extra = {}) {
        return {"HTTP/1.1 " + line + "\r\nContent-Type: text/html\r\nContent-Length: " +
                    QByteArray::number(body.size()) + extra,
                body};
    }

private:
    void Read(QTcpSocket* s) {
        QByteArray& buf = m_pending[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buf.left(end);
        buf.clear();
        Requests << head;
        const QByteArray path = head.split(' ').value(1);
        const Answer a =
            Answers.value(path, Status("404 Not Found", "<html><body>missing</body></html>"));
        if (a.Silent)
            return;
        s->write(a.Head + "\r\nConnection: close\r\n\r\n");
        if (a.DripMs <= 0) {
            s->write(a.Body);
            s->disconnectFromHost();
            return;
        }
        auto* timer = new QTimer(s);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, s, [a, s, timer, sent] {
            s->write(a.Body.mid(*sent, a.DripBytes));
            *sent += a.DripBytes;
            if (*sent >= a.Body.size()) {
                timer->stop();
                s->disconnectFromHost();
            }
        });
        timer->start(a.DripMs);
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};
