/*
 * Serves files and registered routes over HTTP on the loopback address, and misbehaves on purpose
 * under certain path prefixes. Each connection has an entry in a table, where receive() gathers
 * bytes until a request is whole; answer() then picks the reply from the prefix, a route or the
 * folder, and send() writes it. The manner chooses between HTTP/1.0 with one request per
 * connection and HTTP/1.1 with connections kept open. Paths and headers are recorded as requests
 * come, and each answer is announced by a signal, even when nothing is sent.
 */
#include "LocalHttpServer.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

QByteArray statusText(int status)
{
    static const QHash<int, QByteArray> texts {
        { 200, "OK" },           { 204, "No Content" },  { 302, "Found" },
        { 304, "Not Modified" }, { 400, "Bad Request" }, { 401, "Unauthorized" },
        { 403, "Forbidden" },    { 404, "Not Found" },
    };
    // A route may reply with a status outside the table: it gets a placeholder phrase.
    return texts.value(status, "Status");
}

QByteArray httpDate(const QDateTime &time)
{
    // The C locale keeps day and month names in English on any system, and the time is put in UTC
    // because the text ends in GMT.
    return QLocale::c()
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

LocalHttpServer::Reply notFound()
{
    return { 404, "text/html; charset=utf-8", "<html><body><h1>404</h1></body></html>", {} };
}

// The folder's way of serving each misbehaving prefix (see the header).
const QStringList &fileBehaviours()
{
    // These prefixes are cut off before the file is looked up: attachment/a.htm serves a.htm. The
    // hang and redirect prefixes are absent because they read no file.
    static const QStringList behaviours { QStringLiteral("partial"), QStringLiteral("reset"),
                                          QStringLiteral("attachment"), QStringLiteral("login") };
    return behaviours;
}

} // namespace

LocalHttpServer::LocalHttpServer(const QString &root, Manner manner, QObject *parent)
    : QTcpServer(parent)
    , m_manner(manner)
{
    // The root is resolved once, so that a path is checked against it as written; links inside
    // it are then followed: a packaged documentation tree links its script libraries from
    // elsewhere on the system.
    if (!root.isEmpty()) {
        const QFileInfo rootInfo(root);
        // A folder that does not exist has no canonical path, so its cleaned absolute path is used
        // instead.
        m_root = rootInfo.exists() ? rootInfo.canonicalFilePath()
                                   : QDir::cleanPath(rootInfo.absoluteFilePath());
    }
    // Port 0 lets the system choose a free one. It is stored because serverPort() gives 0 once the
    // server is closed.
    listenOn(0);
    m_port = serverPort();
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            // The entry must exist before any data is read, as receive() ignores a socket that is
            // not in the table.
            m_connections.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_connections.remove(socket);
                // Deleted later, because the socket is still emitting this signal.
                socket->deleteLater();
            });
        }
    });
}

void LocalHttpServer::addRoute(const QString &prefix, Route route)
{
    // Routes are tried in the order added and the first matching prefix wins, so a longer prefix
    // must be added before a shorter one that covers it.
    m_routes.append({ prefix, std::move(route) });
}

QString LocalHttpServer::url(const QString &path) const
{
    // The path takes no leading slash. It is inserted last, so that a sequence such as %20 in it
    // is not read as a placeholder.
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
}

void LocalHttpServer::switchOff()
{
    // Only listening ends: connections already taken up stay open and are still answered.
    close();
}

void LocalHttpServer::switchOn()
{
    // The same port again, so that addresses given out earlier stay good.
    listenOn(m_port);
}

void LocalHttpServer::listenOn(quint16 port)
{
    if (!listen(QHostAddress::LocalHost, port)) {
        throw std::runtime_error(QStringLiteral("LocalHttpServer cannot listen on 127.0.0.1:%1: %2")
                                     .arg(port)
                                     .arg(errorString())
                                     .toStdString());
    }
}

qint64 LocalHttpServer::steadyNowNs()
{
    // A steady clock is not moved by changes of the system time; its values serve only to be
    // compared with each other.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LocalHttpServer::receive(QTcpSocket *socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end()) {
        return;
    }
    // Nothing was waiting, so these bytes begin a new request and its time of arrival is taken
    // now.
    if (found->pending.isEmpty()) {
        found->firstByteNs = steadyNowNs();
    }
    found->pending += socket->readAll();
    // A request is whole with the empty line that ends its head, and its body if it says it has
    // one; a connection may carry several, one after the other. Answering may close the socket,
    // which then leaves the table: the connection is looked up again for each request.
    while (m_connections.contains(socket)) {
        Connection &connection = m_connections[socket];
        const qsizetype headEnd = connection.pending.indexOf("\r\n\r\n");
        // The head is incomplete: the bytes stay in the table until more arrive.
        if (headEnd < 0) {
            return;
        }
        // Splitting at the line feed leaves a carriage return at the end of lines, which the
        // trimming below removes.
        const QList<QByteArray> lines = connection.pending.left(headEnd).split('\n');
        Request request;
        for (const QByteArray &line : lines.mid(1)) {
            if (const qsizetype colon = line.indexOf(':'); colon > 0) {
                // Names are stored in lower case, so lookups must use lower case too.
                request.headers.insert(line.left(colon).trimmed().toLower(),
                                       line.mid(colon + 1).trimmed());
            }
        }
        // Bounded, so that a length beyond reason leaves the request waiting rather than
        // overflowing the sum below.
        const qsizetype bodyBytes
            = std::clamp(request.headers.value("content-length").toLongLong(), 0LL, 1LL << 40);
        // The 4 is the empty line's own bytes: a head ending at 100 with a body of 20 needs 124
        // bytes.
        if (connection.pending.size() < headEnd + 4 + bodyBytes) {
            return;
        }
        // Removed before answering, since the entry may be gone afterwards. What remains belongs
        // to the next request.
        connection.pending.remove(0, headEnd + 4 + bodyBytes);
        const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
        request.method = requestLine.constFirst();
        // "/a%20b.htm?x=1" becomes "a b.htm". The query is cut before decoding, so that an encoded
        // question mark stays in the path.
        request.path = requestLine.size() >= 2
            ? QUrl::fromPercentEncoding(requestLine.at(1).split('?').constFirst()).mid(1)
            : QString();
        request.receivedNs = connection.firstByteNs;
        // A next request already in the buffer counts from here, not from the first byte of the
        // one before.
        connection.firstByteNs = steadyNowNs();
        answer(socket, request);
        if (m_manner == Manner::Plain) {
            return;
        }
    }
}

void LocalHttpServer::answer(QTcpSocket *socket, const Request &request)
{
    requests.append(request.path);
    headers.append(request.headers);
    const QString behaviour = request.path.section(u'/', 0, 0);
    // Pages under hang/ never answer: a load that stays pending until it is stopped.
    if (behaviour == QStringLiteral("hang")) {
        // Status 0 tells listeners that nothing was sent; the socket stays open.
        emit answered(request, { 0, {}, {}, {} });
        return;
    }
    Reply reply;
    if (behaviour == QStringLiteral("redirect")) {
        // redirect/b.html sends the client to /b.html.
        reply = { 302, {}, {}, "Location: /" + request.path.section(u'/', 1).toUtf8() + "\r\n" };
    } else if (const auto route = std::find_if(
                   m_routes.cbegin(), m_routes.cend(),
                   [&](const auto &entry) { return request.path.startsWith(entry.first); });
               route != m_routes.cend()) {
        // A route that returns nothing gives a 404; the folder is not tried after it.
        reply = route->second(request).value_or(notFound());
    } else {
        reply = fileReply(fileBehaviours().contains(behaviour) ? request.path.section(u'/', 1)
                                                               : request.path,
                          request);
        // Only a file that was found is altered: a missing one stays a 404 and an unchanged one a
        // 304.
        if (reply.status == 200 && behaviour == QStringLiteral("attachment")) {
            reply.headers += "Content-Disposition: attachment\r\n";
        } else if (reply.status == 200 && behaviour == QStringLiteral("login")) {
            reply.status = 401;
            reply.headers += "WWW-Authenticate: Basic realm=\"Membres\"\r\n";
        }
    }
    const bool partial = behaviour == QStringLiteral("partial");
    const bool reset = behaviour == QStringLiteral("reset");
    // Half is rounded down: 1001 bytes send 500. A HEAD request gets none, whatever the prefix.
    const qsizetype bodyBytes = request.method == "HEAD" ? 0
        : partial || reset                               ? reply.body.size() / 2
                                                         : reply.body.size();
    send(socket, request, reply, bodyBytes);
    emit answered(request, reply);
    // The timer is tied to the socket, so nothing happens if the socket is destroyed first. A
    // partial reply leaves its connection open, and the client keeps waiting for the rest.
    if (reset) {
        // Time for the first half to be read before the reset, which would otherwise drop it.
        QTimer::singleShot(500, socket, [socket] { resetConnection(socket); });
    } else if (!partial && closesAfter(request)) {
        socket->disconnectFromHost();
    }
}

LocalHttpServer::Reply LocalHttpServer::fileReply(const QString &path, const Request &request) const
{
    const QString localPath = localPathFor(path);
    QFile file(localPath);
    if (localPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return notFound();
    }
    QByteArray type = QMimeDatabase().mimeTypeForFile(localPath).name().toUtf8();
    const bool html
        = localPath.endsWith(QStringLiteral(".htm")) || localPath.endsWith(QStringLiteral(".html"));
    if (html) {
        // Set by hand for pages, so that the charset is always stated.
        type = "text/html; charset=utf-8";
    }
    if (m_manner == Manner::Plain) {
        return { 200, type, file.readAll(), {} };
    }
    const QByteArray lastModified = httpDate(QFileInfo(localPath).lastModified());
    // Pages must be checked with the server before a cached copy is reused, which brings the
    // conditional request handled below.
    const QByteArray validators = "Last-Modified: " + lastModified + "\r\n"
        + (html ? QByteArrayLiteral("Cache-Control: no-cache\r\n") : QByteArray());
    // The dates are compared as text: a match means the client returned exactly the date it was
    // given.
    if (request.headers.value("if-modified-since") == lastModified) {
        return { 304, type, {}, validators };
    }
    return { 200, type, file.readAll(), validators };
}

// Empty when the path names no file inside the root. A folder stands for its index page.
QString LocalHttpServer::localPathFor(const QString &path) const
{
    if (m_root.isEmpty()) {
        return {};
    }
    const QString cleaned = QDir::cleanPath(m_root + u'/' + path);
    // Cleaning has resolved any "..": under /srv/site, "../x" becomes /srv/x and is refused. The
    // slash in the test also keeps out a neighbour such as /srv/site2.
    if (!cleaned.startsWith(m_root + u'/') && cleaned != m_root) {
        return {};
    }
    const QFileInfo info(cleaned);
    if (!info.isDir()) {
        return info.isFile() ? info.filePath() : QString();
    }
    // index.htm wins when a folder holds both.
    for (const QString &index : { QStringLiteral("index.htm"), QStringLiteral("index.html") }) {
        if (QFileInfo(cleaned + u'/' + index).isFile()) {
            return cleaned + u'/' + index;
        }
    }
    return {};
}

void LocalHttpServer::send(QTcpSocket *socket, const Request &request, const Reply &reply,
                           qsizetype bodyBytes)
{
    const bool plain = m_manner == Manner::Plain;
    const bool close = closesAfter(request);
    // The length announced is that of the full body even when less is sent, which is how a client
    // sees that a reply was cut short. Extra headers must each end with their own line break, as
    // they are inserted as they stand.
    const QByteArray head = (plain ? "HTTP/1.0 " : "HTTP/1.1 ") + QByteArray::number(reply.status)
        + ' ' + statusText(reply.status) + "\r\n"
        + (reply.contentType.isEmpty() ? QByteArray()
                                       : "Content-Type: " + reply.contentType + "\r\n")
        + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n" + reply.headers
        + (close ? "Connection: close\r\n" : "Connection: keep-alive\r\n") + "\r\n";
    socket->write(head + reply.body.left(bodyBytes));
}

bool LocalHttpServer::closesAfter(const Request &request) const
{
    return m_manner == Manner::Plain || request.headers.value("connection").toLower() == "close";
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
    // The option must be set before this call, because it takes effect as the socket closes.
    socket->abort();
}

#include "moc_LocalHttpServer.cpp"
