#pragma once

#include <QDir>
#include <QHash>
#include <QTcpServer>
#include <functional>
#include <optional>

class QTcpSocket;

// The HTTP server on 127.0.0.1 of every test and bench driver. It serves the files of one folder
// (GET and HEAD; a folder's index.htm or index.html; 404 for what is missing or outside it) and
// whatever the routes added make; some paths misbehave on purpose:
// - hang/<anything>: never an answer;
// - partial/<file>: the headers and the first half of the file, then nothing more, for ever;
// - reset/<file>: the headers and the first half of the file, then a reset of the connection;
// - redirect/<path>: an HTTP redirect to /<path>;
// - attachment/<file>: the file, as a download (Content-Disposition: attachment);
// - login/<file>: the file as the body of a refusal that asks for a login (401, Basic).
// switchOff() closes it, so that connections are refused, until switchOn() opens it again on the
// same port. A server that cannot listen, made or switched on, throws std::runtime_error with the
// system's reason: a test then fails with it, instead of waiting on pages that never come.
// Usage: LocalHttpServer server(folder); load(server.url("page.htm"));
class LocalHttpServer : public QTcpServer
{
    Q_OBJECT

public:
    // How the server speaks HTTP.
    enum class Manner {
        // HTTP/1.0, one request per connection, nothing said about caching: every load of a test
        // reaches the server, and after switchOff() no kept connection lets one through.
        Plain,
        // As a plain static web server: HTTP/1.1 with kept connections, Last-Modified and
        // 304 Not Modified, so that the engine's own cache works as on a real site; HTML is to
        // be revalidated at each view, so that every page shown still reaches the server.
        WebServer,
    };

    struct Request
    {
        QByteArray method;
        // Percent-decoded, without its query and its leading '/'.
        QString path;
        // Names in lower case.
        QHash<QByteArray, QByteArray> headers;
        // When its first byte came, in ns of the steady clock, which a walker's trace can share.
        qint64 receivedNs = 0;
    };

    struct Reply
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        // Further header lines, each ending with CR LF.
        QByteArray headers;
    };

    // What a route makes of a request under its prefix; nothing for 404.
    using Route = std::function<std::optional<Reply>(const Request &request)>;

    explicit LocalHttpServer(const QString &root, Manner manner = Manner::Plain,
                             QObject *parent = nullptr);

    // Requests whose path starts with prefix go to route rather than to the folder.
    void addRoute(const QString &prefix, Route route);
    QString url(const QString &path = QString()) const;
    void switchOff();
    void switchOn();

    static qint64 steadyNowNs();

    // Paths asked for, in order.
    QStringList requests;
    // The header fields of each of those requests, names in lower case.
    QList<QHash<QByteArray, QByteArray>> headers;

signals:
    // Each request once answered, or as it is left unanswered (status 0). For HEAD, body is the
    // one a GET would have had.
    void answered(const LocalHttpServer::Request &request, const LocalHttpServer::Reply &reply);

private:
    struct Connection
    {
        QByteArray pending;
        qint64 firstByteNs = 0;
    };

    // On 127.0.0.1; port 0 takes any free one.
    void listenOn(quint16 port);
    void receive(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);
    Reply fileReply(const QString &path, const Request &request) const;
    QString localPathFor(const QString &path) const;
    void send(QTcpSocket *socket, const Request &request, const Reply &reply, qsizetype bodyBytes);
    // Plain HTTP/1.0, or a client that asked for it, ends the connection after each answer.
    bool closesAfter(const Request &request) const;
    static void resetConnection(QTcpSocket *socket);

    QString m_root;
    Manner m_manner;
    QList<std::pair<QString, Route>> m_routes;
    QHash<QTcpSocket *, Connection> m_connections;
    quint16 m_port = 0;
};
