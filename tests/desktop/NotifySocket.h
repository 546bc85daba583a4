#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QTemporaryDir>

// Stands in for the service manager's end of NOTIFY_SOCKET: a datagram socket of its own in a
// temporary folder, which collects what the program says. It closes with the object.
class NotifySocket
{
public:
    NotifySocket();
    ~NotifySocket();
    NotifySocket(const NotifySocket &) = delete;
    NotifySocket &operator=(const NotifySocket &) = delete;

    // The value for NOTIFY_SOCKET; empty when the socket could not be made, and then error() says
    // why.
    QString path() const { return m_path; }
    QString error() const { return m_error; }

    // The messages that arrived since the last call, oldest first, without waiting for more.
    QByteArrayList takeMessages();
    // Turns the event loop until `message` arrives; it and what came before it are taken.
    bool waitFor(const QByteArray &message, int timeoutMs);

private:
    void receive();

    QTemporaryDir m_folder;
    int m_socket = -1;
    QString m_path;
    QString m_error;
    QByteArrayList m_received;
};
