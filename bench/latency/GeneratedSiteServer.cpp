/*
 * Answers HTTP on plain TCP sockets, one request per connection, with pages made from the numbers
 * in their path, and keeps a per-run log of page and load-event requests. readyRead leads to
 * receive(), which gathers bytes in m_pending until the head is whole; answer() then matches the
 * path, logs it, emits logged, replies and closes. The script in a page sends the beacon that
 * arrives as its load event.
 */
#include "GeneratedSiteServer.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace {

const QRegularExpression pagePath(QStringLiteral(R"(^/r(\d+)/n(\d+)/(\d+)/(\d+)\.htm$)"));
const QRegularExpression
    loadEventPath(QStringLiteral(R"(^/loaded/r(\d+)/n(\d+)/(\d+)/(\d+)\.htm$)"));

// Content-Length is counted from the body here, so the empty bodies of the 204 and 404 replies
// yield 0.
QByteArray response(const QByteArray &status, const QByteArray &type, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

GeneratedSiteServer::GeneratedSiteServer(QObject *parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting sockets, so the queue is drained.
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_pending.remove(socket);
                m_firstByte.remove(socket);
                socket->deleteLater();
            });
        }
    });
    // No port is given, so the system picks a free one, and baseUrl() has to ask serverPort() for
    // it.
    listen(QHostAddress::LocalHost);
}

QString GeneratedSiteServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort());
}

QString GeneratedSiteServer::pageUrl(int run, int links, int step, int index) const
{
    return baseUrl() + QStringLiteral("r%1/n%2/%3/%4.htm").arg(run).arg(links).arg(step).arg(index);
}

// Depends on nothing but its arguments: page(1, 10, 4) links to /r1/n10/5/0.htm through
// /r1/n10/5/9.htm.
QByteArray GeneratedSiteServer::page(int run, int links, int step)
{
    const QByteArray folder = "/r" + QByteArray::number(run) + "/n" + QByteArray::number(links)
        + "/" + QByteArray::number(step + 1) + "/";
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Step "
        + QByteArray::number(step)
        + "</title><script>addEventListener('load', function () {"
          " navigator.sendBeacon('/loaded' + location.pathname); });</script></head><body>\n";
    html.reserve(html.size() + qsizetype(links) * (folder.size() + 32));
    for (int i = 0; i < links; ++i) {
        const QByteArray index = QByteArray::number(i);
        html += "<a href=\"" + folder + index + ".htm\">" + index + "</a>\n";
    }
    html += "</body></html>\n";
    return html;
}

void GeneratedSiteServer::receive(QTcpSocket *socket)
{
    QByteArray &pending = m_pending[socket];
    // An empty buffer means that a new request begins. Its time is taken before reading, and later
    // pieces of the same head leave it alone.
    if (pending.isEmpty()) {
        m_firstByte.insert(socket, now());
    }
    pending += socket->readAll();
    const qsizetype headEnd = pending.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return;
    }
    // Bodies (the beacon's is empty) are not read: every answer closes the connection.
    answer(socket, pending.left(headEnd));
    pending.clear();
}

void GeneratedSiteServer::answer(QTcpSocket *socket, const QByteArray &head)
{
    // For GET /r1/n10/0/0.htm HTTP/1.1 the second word is the path; a line of fewer words gives an
    // empty path and so a 404.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString path
        = requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QString();
    const qint64 time = m_firstByte.value(socket, now());
    QByteArray reply;
    if (const auto match = pagePath.match(path); match.hasMatch()) {
        const Request request { time, Kind::Page, match.captured(1).toInt(),
                                match.captured(3).toInt() };
        m_log[request.run].append(request);
        emit logged(request);
        reply = response("200 OK", "text/html; charset=utf-8",
                         page(request.run, match.captured(2).toInt(), request.step));
    } else if (const auto match = loadEventPath.match(path); match.hasMatch()) {
        const Request request { time, Kind::LoadEvent, match.captured(1).toInt(),
                                match.captured(3).toInt() };
        m_log[request.run].append(request);
        emit logged(request);
        reply = response("204 No Content", "text/plain", QByteArray());
    } else {
        reply = response("404 Not Found", "text/plain", QByteArray());
    }
    socket->write(reply);
    // Closes once the bytes written above have gone out.
    socket->disconnectFromHost();
}
