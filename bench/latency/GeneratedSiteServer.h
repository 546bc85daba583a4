#pragma once

#include <QHash>
#include <QTcpServer>
#include <chrono>

class QTcpSocket;

// The generated site on 127.0.0.1, with the log of the requests that matter to the latency.
//
// Pages live at /r<run>/n<links>/<step>/<index>.htm. Every page of a run holds <links> links to
// pages of step + 1 (all inside the site, all of a type the walk takes, none to the page itself)
// and, at its window load event, asks /loaded<its own path>. Nothing is cached, so every visit
// reaches the server.
class GeneratedSiteServer : public QTcpServer
{
    Q_OBJECT

public:
    enum class Kind { Page, LoadEvent };
    struct Request
    {
        qint64 nanoseconds;
        Kind kind;
        int run;
        int step;
    };

    explicit GeneratedSiteServer(QObject *parent = nullptr);

    QString baseUrl() const;
    QString pageUrl(int run, int links, int step, int index = 0) const;
    // Nanoseconds of the system's monotonic clock, which a walker's own trace can share.
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    QList<Request> requestsOf(int run) const { return m_log.value(run); }
    static QByteArray page(int run, int links, int step);

signals:
    void logged(const GeneratedSiteServer::Request &request);

private:
    void receive(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &head);

    QHash<int, QList<Request>> m_log;
    // Per connection: the bytes of a request not yet complete, and when its first byte came.
    QHash<QTcpSocket *, QByteArray> m_pending;
    QHash<QTcpSocket *, qint64> m_firstByte;
};
