#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTcpServer>

class QIODevice;
class QTcpSocket;

// Serves the files of one folder over HTTP/1.1 on 127.0.0.1, with keep-alive and Last-Modified
// validation like a plain static web server, HTML pages to be revalidated at each view, and writes
// one log line per request. A page request is a GET for a document to show (Sec-Fetch-Dest:
// document), or for an HTML file when the client does not say.
class FolderSiteServer : public QObject
{
    Q_OBJECT

public:
    FolderSiteServer(const QString &rootPath, const QElapsedTimer &clock, QIODevice *log,
                     QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    int requestCount() const { return m_requests; }

signals:
    void pageRequested(const QString &path, qint64 atMs);

private:
    struct Response
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QByteArray lastModified;
    };

    void acceptConnections();
    void readRequests(QTcpSocket *socket);
    Response respond(const QString &path, const QByteArray &ifModifiedSince) const;
    QString localPathFor(const QString &path) const;

    QString m_rootPath;
    const QElapsedTimer &m_clock;
    QIODevice *m_log = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_requests = 0;
    // Last, so that it goes first: its sockets report their disconnection while the buffers are
    // still there.
    QTcpServer m_server;
};
