#pragma once

#include <QDir>
#include <QHash>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP/1.0 server on 127.0.0.1 that serves the files of one folder: GET only, 404 for
// what is missing. Some paths misbehave on purpose:
// - hang/<anything>: never an answer;
// - partial/<file>: the headers and the first half of the file, then nothing more, for ever;
// - reset/<file>: the headers and the first half of the file, then a reset of the connection;
// - redirect/<path>: an HTTP redirect to /<path>;
// - attachment/<file>: the file, as a download (Content-Disposition: attachment);
// - login/<file>: the file as the body of a refusal that asks for a login (401, Basic).
// switchOff() closes it, so that connections are refused, until switchOn() opens it again on the
// same port.
// Usage: LocalHttpServer server(folder); load(server.url("page.htm"));
class LocalHttpServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit LocalHttpServer(const QString &root, QObject *parent = nullptr);

    QString url(const QString &path = QString()) const;
    void switchOff();
    void switchOn();

    // Paths asked for, in order.
    QStringList requests;
    // The header fields of each of those requests, names in lower case.
    QList<QHash<QByteArray, QByteArray>> headers;

private:
    void answer(QTcpSocket *socket);
    static void resetConnection(QTcpSocket *socket);

    QDir m_root;
    quint16 m_port = 0;
};
