#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A message bus of one's own: a dbus-daemon child process listening on a socket in a temporary
// folder, with no services to start on demand and no rule against any call. It stops with the
// object.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();

    // Where to connect; empty when the daemon did not start, and then error() says why.
    QString address() const { return m_address; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};
