/*
 * Answers HTTP requests for the files of one folder and tells which of them are page views.
 * Incoming bytes collect in a buffer kept per socket; readRequests cuts complete requests out of
 * it, has respond turn the path into a status and body by way of localPathFor, writes the reply,
 * then logs the request and emits pageRequested if it counts as a page. The log line and the
 * signal carry the same time, read from a clock the caller lends. The work is driven by socket
 * signals, so it needs a running event loop after listen.
 */
#include "FolderSiteServer.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QTcpSocket>
#include <QUrl>

namespace {

// Goes by the last suffix alone, in lower case: "a.min.JS" gives text/javascript. readRequests
// compares the result with exactly "text/html", so adding a charset here would change what counts
// as a page.
QByteArray contentTypeFor(const QString &localPath)
{
    static const QHash<QString, QByteArray> types {
        { QStringLiteral("html"), "text/html" },        { QStringLiteral("htm"), "text/html" },
        { QStringLiteral("css"), "text/css" },          { QStringLiteral("js"), "text/javascript" },
        { QStringLiteral("json"), "application/json" }, { QStringLiteral("png"), "image/png" },
        { QStringLiteral("gif"), "image/gif" },         { QStringLiteral("jpg"), "image/jpeg" },
        { QStringLiteral("jpeg"), "image/jpeg" },       { QStringLiteral("svg"), "image/svg+xml" },
        { QStringLiteral("ico"), "image/x-icon" },      { QStringLiteral("txt"), "text/plain" },
        { QStringLiteral("zip"), "application/zip" },
    };
    return types.value(QFileInfo(localPath).suffix().toLower(), "application/octet-stream");
}

QByteArray statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 304:
        return "Not Modified";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    default:
        return "Method Not Allowed";
    }
}

// The C locale keeps the day and month names English whatever the system language. The text has
// whole seconds, which lets respond compare it with the client's header as a string.
QByteArray httpDate(const QDateTime &time)
{
    return QLocale::c()
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

} // namespace

// The clock is held by reference and the log by plain pointer, so both must outlive the server;
// the log may be null. The canonical root has no trailing slash, which the prefix test in
// localPathFor relies on.
FolderSiteServer::FolderSiteServer(const QString &rootPath, const QElapsedTimer &clock,
                                   QIODevice *log, QObject *parent)
    : QObject(parent)
    , m_rootPath(QFileInfo(rootPath).canonicalFilePath())
    , m_clock(clock)
    , m_log(log)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FolderSiteServer::acceptConnections);
}

bool FolderSiteServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void FolderSiteServer::acceptConnections()
{
    // One newConnection signal can stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // Deletion is put off because this runs inside a signal of the socket itself.
            socket->deleteLater();
        });
    }
}

void FolderSiteServer::readRequests(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    // The engine asks only GET and HEAD, without bodies: a request ends at its blank line.
    qsizetype end;
    // One read may bring part of a request or several at once; an unfinished rest stays in the
    // buffer for the next readyRead. For "GET / HTTP/1.1\r\nHost: x\r\n\r\n" the end is at 23, and
    // 27 bytes are taken out.
    while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        // Splitting at the line feed leaves a carriage return on the lines, hence the trimming
        // here and of the header values.
        const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
        if (requestLine.size() < 3) {
            socket->disconnectFromHost();
            return;
        }
        QHash<QByteArray, QByteArray> headers;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0) {
                // Names are stored in lower case, as header names ignore case; a repeated header
                // keeps its last value.
                headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                               lines.at(i).mid(colon + 1).trimmed());
            }
        }
        const QByteArray &method = requestLine.at(0);
        const QString path = QUrl(QString::fromLatin1(requestLine.at(1))).path();
        const bool closeAfter = headers.value("connection").toLower() == "close";
        // Read before the reply is built, so the time spent reading the file does not shift the
        // time of the request.
        const qint64 atMs = m_clock.elapsed();
        ++m_requests;

        const Response response = method == "GET" || method == "HEAD"
            ? respond(path, headers.value("if-modified-since"))
            : Response { 405, "text/plain", QByteArrayLiteral("Method not allowed"), {} };
        // The length is that of the body even for HEAD, which gets the same headers as GET but no
        // body.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + statusText(response.status) + "\r\nContent-Type: " + response.contentType
            + "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\n"
            + (response.lastModified.isEmpty() ? QByteArray()
                                               : "Last-Modified: " + response.lastModified + "\r\n")
            // Every view of a page reaches the server, as a 304 when the engine holds it:
            // a page shown from the cache alone would not be counted.
            + (response.contentType == "text/html" ? "Cache-Control: no-cache\r\n" : "")
            + (closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n") + "\r\n";
        if (method != "HEAD") {
            reply += response.body;
        }
        socket->write(reply);

        // A stated destination decides alone: an HTML file loaded into a frame is no page, while a
        // document answered with 304 or 404 is one. Without the header the content type decides,
        // so a 404, being text/plain, does not count.
        const QByteArray destination = headers.value("sec-fetch-dest");
        const bool page = method == "GET"
            && (destination.isEmpty() ? response.contentType == "text/html"
                                      : destination == "document");
        if (m_log) {
            m_log->write(QByteArray::number(atMs) + ' ' + (page ? "P " : "- ") + method + ' '
                         + QByteArray::number(response.status) + ' '
                         + QByteArray::number(response.body.size()) + ' ' + path.toUtf8() + '\n');
        }
        if (page) {
            emit pageRequested(path, atMs);
        }
        if (closeAfter) {
            socket->disconnectFromHost();
            // Nothing may touch the buffer after disconnecting: the disconnected handler removes
            // it, possibly before the call above returns.
            return;
        }
    }
}

FolderSiteServer::Response FolderSiteServer::respond(const QString &path,
                                                     const QByteArray &ifModifiedSince) const
{
    const QString localPath = localPathFor(path);
    if (localPath.isEmpty()) {
        return { 404, "text/plain", QByteArrayLiteral("Not found"), {} };
    }
    const QByteArray lastModified = httpDate(QFileInfo(localPath).lastModified());
    // Only an exact match of the date text gives a 304; an older or a newer date gets the whole
    // file.
    if (ifModifiedSince == lastModified) {
        return { 304, contentTypeFor(localPath), {}, lastModified };
    }
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return { 403, "text/plain", QByteArrayLiteral("Forbidden"), {} };
    }
    return { 200, contentTypeFor(localPath), file.readAll(), lastModified };
}

// Empty when the path names nothing inside the root. Symbolic links are followed: a packaged
// documentation tree links its script libraries from elsewhere on the system.
QString FolderSiteServer::localPathFor(const QString &path) const
{
    // Cleaning resolves ".." before the test: with the root /srv/site, "/../x" becomes /srv/x and
    // is refused. The slash added to the prefix also keeps out a sibling such as /srv/site2, and
    // the second comparison admits the root itself, for the path "/".
    const QString cleaned = QDir::cleanPath(m_rootPath + u'/' + path);
    if (!cleaned.startsWith(m_rootPath + u'/') && cleaned != m_rootPath) {
        return {};
    }
    QFileInfo info(cleaned);
    if (info.isDir()) {
        // A folder stands for its index.html; if it has none, the isFile test below makes it a
        // 404.
        info.setFile(cleaned + QStringLiteral("/index.html"));
    }
    return info.isFile() ? info.filePath() : QString();
}
