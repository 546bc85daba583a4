#pragma once

#include "StatusAnswers.h"
#include "StatusSettings.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

struct MHD_Daemon;
struct MHD_Connection;

// The status server: HTTP (or HTTPS away from the loopback) on threads of its own, so that no
// client can hold the window's thread. Limits: 16 connections at once and 4 from one address,
// requests of at most 8 KiB, a request that is not whole 5 s after its connection opened is cut
// however slowly it arrives, a connection that sends or takes nothing for 5 s is closed, and none
// lives longer than a minute. One request per connection. The first trouble a client causes goes
// to the journal, the others only to the count of cut connections.
class StatusServer
{
public:
    static constexpr unsigned maxConnections = 16;
    static constexpr unsigned maxConnectionsPerAddress = 4;
    static constexpr unsigned idleSeconds = 5;
    static constexpr int requestDeadlineMs = 5000;
    static constexpr int lifetimeMs = 60000;
    static constexpr std::size_t maxRequestBytes = 8192;

    StatusServer(const StatusServerSetup &setup, StatusAnswers::Sources sources);
    ~StatusServer();
    StatusServer(const StatusServer &) = delete;
    StatusServer &operator=(const StatusServer &) = delete;

    // Listens; false, with the reason in errorString(), when it cannot.
    bool start();
    QString errorString() const { return m_error; }
    // Connections cut for being slow, too big or too many.
    quint64 cutConnections() const { return m_cut; }

private:
    struct Connection
    {
        int socket = -1;
        qint64 openedAtMs = 0;
        bool requestWhole = false;
        bool cut = false;
    };

    // The library's callbacks, on its threads.
    bool answer(MHD_Connection *connection, const char *url, const char *method);
    void connectionOpened(MHD_Connection *connection);
    void connectionClosed(MHD_Connection *connection);
    void cutLateConnections();
    void noteTrouble(const QString &what);

    StatusServerSetup m_setup;
    StatusAnswers m_answers;
    MHD_Daemon *m_daemon = nullptr;
    QString m_error;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<MHD_Connection *, Connection> m_connections;
    bool m_stopping = false;
    std::thread m_reaper;
    std::atomic<quint64> m_cut { 0 };
    std::atomic_flag m_troubleNoted;
};
