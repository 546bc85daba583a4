#pragma once

#include <QDir>
#include <QTcpServer>

// A small HTTP/1.0 server on 127.0.0.1 that serves the files of one folder: GET only, 404 for
// what is missing, never an answer under hang/. Usage: LocalHttpServer server(folder);
// load(server.url("page.htm")).
class LocalHttpServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit LocalHttpServer(const QString &root, QObject *parent = nullptr);

    QString url(const QString &path = QString()) const;
    // Paths asked for, in order.
    QStringList requests;

private:
    void answer(class QTcpSocket *socket);

    QDir m_root;
};
