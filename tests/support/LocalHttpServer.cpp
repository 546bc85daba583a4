#include "LocalHttpServer.h"

#include <QFile>
#include <QMimeDatabase>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

LocalHttpServer::LocalHttpServer(const QString &root, QObject *parent)
    : QTcpServer(parent)
    , m_root(root)
{
    listen(QHostAddress::LocalHost);
    m_port = serverPort();
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
}

void LocalHttpServer::switchOff()
{
    close();
}

void LocalHttpServer::switchOn()
{
    listen(QHostAddress::LocalHost, m_port);
}

void LocalHttpServer::answer(QTcpSocket *socket)
{
    // The request may come in more than one piece: it is whole with the empty line that ends it.
    if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n")) {
        return;
    }
    const QList<QByteArray> lines = socket->readAll().split('\n');
    const QList<QByteArray> request = lines.constFirst().trimmed().split(' ');
    const QString path = request.size() >= 2
        ? QUrl::fromPercentEncoding(request.at(1).split('?').constFirst()).mid(1)
        : QString();
    QHash<QByteArray, QByteArray> fields;
    for (const QByteArray &line : lines.mid(1)) {
        if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            fields.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
    }
    requests.append(path);
    headers.append(fields);
    // Pages under hang/ never answer: a load that stays pending until it is stopped.
    if (path.startsWith(QStringLiteral("hang/"))) {
        return;
    }
    const QString behaviour = path.section(u'/', 0, 0);
    if (behaviour == QStringLiteral("redirect")) {
        socket->write("HTTP/1.0 302 Found\r\nLocation: /" + path.section(u'/', 1).toUtf8()
                      + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // These serve the file named after them, their own way.
    static const QStringList fileBehaviours { QStringLiteral("partial"), QStringLiteral("reset"),
                                              QStringLiteral("attachment"),
                                              QStringLiteral("login") };
    const bool partial = behaviour == QStringLiteral("partial");
    const bool reset = behaviour == QStringLiteral("reset");
    const QString filePath = fileBehaviours.contains(behaviour) ? path.section(u'/', 1) : path;
    QFile file(m_root.filePath(filePath.isEmpty() ? QStringLiteral("index.htm") : filePath));
    QByteArray status = "200 OK";
    QByteArray body;
    QByteArray type = "text/html; charset=utf-8";
    if (!filePath.contains(QStringLiteral("..")) && file.open(QIODevice::ReadOnly)) {
        body = file.readAll();
        type = QMimeDatabase().mimeTypeForFile(file.fileName()).name().toUtf8();
        if (file.fileName().endsWith(QStringLiteral(".htm"))
            || file.fileName().endsWith(QStringLiteral(".html"))) {
            type = "text/html; charset=utf-8";
        }
    } else {
        status = "404 Not Found";
        body = "<html><body><h1>404</h1></body></html>";
    }
    QByteArray extraHeaders;
    if (behaviour == QStringLiteral("attachment")) {
        extraHeaders = "Content-Disposition: attachment\r\n";
    } else if (behaviour == QStringLiteral("login")) {
        status = "401 Unauthorized";
        extraHeaders = "WWW-Authenticate: Basic realm=\"Membres\"\r\n";
    }
    const QByteArray head = "HTTP/1.0 " + status + "\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders
        + "Connection: close\r\n\r\n";
    if (!partial && !reset) {
        socket->write(head + body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(head + body.left(body.size() / 2));
    if (reset) {
        // Time for the first half to be read before the reset, which would otherwise drop it.
        QTimer::singleShot(500, socket, [socket] { resetConnection(socket); });
    }
}

void LocalHttpServer::resetConnection(QTcpSocket *socket)
{
    // Closed with a zero linger time, a socket sends a reset instead of an orderly end.
    const linger immediately { 1, 0 };
#ifdef Q_OS_WIN
    ::setsockopt(SOCKET(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                 reinterpret_cast<const char *>(&immediately), sizeof immediately);
#else
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediately,
                 sizeof immediately);
#endif
    socket->abort();
}
