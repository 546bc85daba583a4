#include "LocalHttpServer.h"

#include <QFile>
#include <QMimeDatabase>
#include <QTcpSocket>
#include <QUrl>

LocalHttpServer::LocalHttpServer(const QString &root, QObject *parent)
    : QTcpServer(parent)
    , m_root(root)
{
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
}

void LocalHttpServer::answer(QTcpSocket *socket)
{
    if (!socket->canReadLine()) {
        return;
    }
    const QList<QByteArray> request = socket->readLine().trimmed().split(' ');
    socket->readAll();
    const QString path = request.size() >= 2
        ? QUrl::fromPercentEncoding(request.at(1).split('?').constFirst()).mid(1)
        : QString();
    requests.append(path);
    // Pages under hang/ never answer: a load that stays pending until it is stopped.
    if (path.startsWith(QStringLiteral("hang/"))) {
        return;
    }
    QFile file(m_root.filePath(path.isEmpty() ? QStringLiteral("index.htm") : path));
    QByteArray status = "200 OK";
    QByteArray body;
    QByteArray type = "text/html; charset=utf-8";
    if (!path.contains(QStringLiteral("..")) && file.open(QIODevice::ReadOnly)) {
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
    socket->write("HTTP/1.0 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}
