#pragma once

#include "support/LocalHttpServer.h"

#include <QObject>
#include <QStringList>

// The site the walkers rest on, on 127.0.0.1: for each walker label, pages /<label>/<n>.htm of a
// few lines of text and ten links each, to the ten pages after it, all of a type the walk takes.
// Nothing is cached, so every page a walker shows is one request here, which says when it
// stepped.
class IdleSite : public QObject
{
    Q_OBJECT

public:
    explicit IdleSite(const QStringList &labels, QObject *parent = nullptr);

    QString baseUrl(const QString &label) const;
    QString firstPage(const QString &label) const;

signals:
    void pageAsked(const QString &label);

private:
    std::optional<LocalHttpServer::Reply> answer(const QString &label,
                                                 const LocalHttpServer::Request &request);

    LocalHttpServer m_server;
};
