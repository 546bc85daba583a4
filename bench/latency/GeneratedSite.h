#pragma once

#include "support/LocalHttpServer.h"

#include <QHash>
#include <QObject>

// The generated site on 127.0.0.1, with the log of the requests that matter to the latency.
//
// Pages live at /r<run>/n<links>/<step>/<index>.htm. Every page of a run holds <links> links to
// pages of step + 1 (all inside the site, all of a type the walk takes, none to the page itself)
// and, at its window load event, asks /loaded<its own path>. Nothing is cached, so every visit
// reaches the server.
class GeneratedSite : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Page, LoadEvent };
    struct Request
    {
        // When its first byte came, in ns of the steady clock.
        qint64 nanoseconds;
        Kind kind;
        int run;
        int step;
    };

    explicit GeneratedSite(QObject *parent = nullptr);

    QString baseUrl() const { return m_server.url(); }
    QString pageUrl(int run, int links, int step, int index = 0) const;
    QList<Request> requestsOf(int run) const { return m_log.value(run); }
    static QByteArray page(int run, int links, int step);

signals:
    void logged(const GeneratedSite::Request &request);

private:
    std::optional<LocalHttpServer::Reply> answer(const LocalHttpServer::Request &request);

    LocalHttpServer m_server;
    QHash<int, QList<Request>> m_log;
};
