/*
 * Runs the libmicrohttpd daemon that serves the walk's status, beside a reaper thread that cuts
 * connections open for too long. start() gives the library callbacks that carry the object's
 * address: they keep m_connections in step with the open connections, turn requests into
 * StatusAnswers replies and journal the library's messages. These callbacks and the reaper meet in
 * m_connections, which m_mutex guards together with m_stopping; m_wake tells the reaper that
 * either has changed. The object must outlive both, so the destructor ends the reaper and the
 * daemon before the members go.
 */
#include "StatusServer.h"

#include "StatusLog.h"
#include "core/Clock.h"

#include <arpa/inet.h>
#include <cstdio>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

namespace {

QByteArray connectionValue(MHD_Connection *connection, MHD_ValueKind kind, const char *key)
{
    const char *value = MHD_lookup_connection_value(connection, kind, key);
    // A key that is absent gives a null pointer, which becomes an empty QByteArray; a value found
    // is copied out of the connection's memory.
    return value ? QByteArray(value) : QByteArray();
}

qint64 nowMs()
{
    return Clock::steady().nowMs();
}

} // namespace

StatusServer::StatusServer(const StatusServerSetup &setup, StatusAnswers::Sources sources)
    : m_setup(setup)
    , m_answers(setup, std::move(sources))
{ }

StatusServer::~StatusServer()
{
    {
        // Set under the lock, so that the reaper cannot test its wait condition, miss the change
        // and then sleep through the notification. The lock is released before MHD_stop_daemon(),
        // whose closing notifications take it again in connectionClosed().
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_reaper.joinable()) {
        m_reaper.join();
    }
    if (m_daemon) {
        MHD_stop_daemon(m_daemon);
    }
}

bool StatusServer::start()
{
    // prepare() leaves the certificate empty for a loopback address, so its absence means plain
    // HTTP.
    const bool tls = !m_setup.certificatePem.isEmpty();
    if (tls && MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
        m_error = QStringLiteral("la bibliothèque HTTP de ce système ne sait pas le HTTPS");
        return false;
    }
    sockaddr_storage address {};
    const bool ipv6 = m_setup.listen.ipv6;
    const QByteArray host = m_setup.listen.host.toLatin1();
    if (ipv6) {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(m_setup.listen.port);
        ::inet_pton(AF_INET6, host.constData(), &v6->sin6_addr);
    } else {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(m_setup.listen.port);
        ::inet_pton(AF_INET, host.constData(), &v4->sin_addr);
    }

    const auto onRequest
        = +[](void *self, MHD_Connection *connection, const char *url, const char *method,
              const char *, const char *, std::size_t *uploadDataSize, void **) -> MHD_Result {
        // A body, which no path takes, is not read: the answer goes first and the connection
        // closes after it.
        *uploadDataSize = 0;
        return static_cast<StatusServer *>(self)->answer(connection, url, method) ? MHD_YES
                                                                                  : MHD_NO;
    };
    const auto onConnection = +[](void *self, MHD_Connection *connection, void **,
                                  MHD_ConnectionNotificationCode code) {
        auto *server = static_cast<StatusServer *>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            server->connectionOpened(connection);
        } else {
            server->connectionClosed(connection);
        }
    };
    const auto onLibraryMessage = +[](void *self, const char *format, va_list arguments) {
        char message[512];
        std::vsnprintf(message, sizeof message, format, arguments);
        static_cast<StatusServer *>(self)->noteTrouble(QString::fromLocal8Bit(message).trimmed());
    };

    // Each connection has its own thread, so a slow client holds up only itself, and answer() may
    // run in several threads at once.
    unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL
        | MHD_USE_ERROR_LOG;
    if (ipv6) {
        flags |= MHD_USE_IPv6;
    }
    if (tls) {
        flags |= MHD_USE_TLS;
    }
    // The library copies neither the key nor the certificate before it starts: they stay in
    // m_setup.
    // The logger first, so that no message of the library's goes elsewhere.
    std::vector<MHD_OptionItem> options {
        { MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(onLibraryMessage), this },
        { MHD_OPTION_SOCK_ADDR, 0, &address },
        { MHD_OPTION_CONNECTION_LIMIT, maxConnections, nullptr },
        { MHD_OPTION_PER_IP_CONNECTION_LIMIT, maxConnectionsPerAddress, nullptr },
        { MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds, nullptr },
        { MHD_OPTION_CONNECTION_MEMORY_LIMIT, maxRequestBytes, nullptr },
        { MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(onConnection), this },
    };
    if (tls) {
        options.push_back({ MHD_OPTION_HTTPS_MEM_CERT, 0, m_setup.certificatePem.data() });
        options.push_back({ MHD_OPTION_HTTPS_MEM_KEY, 0, m_setup.keyPem.data() });
    }
    options.push_back({ MHD_OPTION_END, 0, nullptr });

    m_daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, onRequest, this, MHD_OPTION_ARRAY,
                                options.data(), MHD_OPTION_END);
    if (!m_daemon) {
        m_error = QStringLiteral("écoute impossible sur %1 (adresse prise, absente de cette "
                                 "machine, ou certificat refusé)")
                      .arg(m_setup.listen.text());
        return false;
    }
    // Started only once the daemon runs, so a failed start leaves no thread to join. A connection
    // opened in between is already in the map, where the reaper's first turn finds it.
    m_reaper = std::thread([this] { cutLateConnections(); });
    return true;
}

void StatusServer::connectionOpened(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info
        = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    {
        const std::lock_guard lock(m_mutex);
        // Without a descriptor the entry holds -1, which the reaper passes over.
        m_connections[connection] = { info ? info->connect_fd : -1, nowMs(), false, false };
    }
    m_wake.notify_all();
}

void StatusServer::connectionClosed(MHD_Connection *connection)
{
    // The library closes the socket only after this returns: the reaper, which holds the same
    // lock, never shuts down a socket that has been closed and perhaps reused.
    const std::lock_guard lock(m_mutex);
    m_connections.erase(connection);
}

// Each turn cuts at most one connection, then waits again for up to 250 ms. An incomplete request
// is thus cut a little after its deadline: at an age of exactly 5000 ms it stays, and the next
// turn, near 5250, cuts it. A wakeup without cause does no harm, because each turn computes the
// ages afresh.
void StatusServer::cutLateConnections()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // Asleep while no connection is open: the program at rest wakes for nothing.
        if (m_connections.empty()) {
            m_wake.wait(lock, [this] { return m_stopping || !m_connections.empty(); });
        } else {
            m_wake.wait_for(lock, std::chrono::milliseconds(250));
        }
        const qint64 now = nowMs();
        for (auto &[handle, connection] : m_connections) {
            const qint64 age = now - connection.openedAtMs;
            const bool late = !connection.requestWhole && age > requestDeadlineMs;
            // A connection already cut stays in the map until the library reports it closed;
            // without the flag each turn would count it again and stop there, before reaching the
            // ones after it.
            if (connection.cut || connection.socket < 0 || !(late || age > lifetimeMs)) {
                continue;
            }
            // The library sees the end of the stream and closes the connection itself.
            ::shutdown(connection.socket, SHUT_RDWR);
            connection.cut = true;
            ++m_cut;
            // Released while logging, so that the callbacks need not wait for the journal. From
            // here on the entry may be erased, so only the local `late` is read.
            lock.unlock();
            noteTrouble(late ? QStringLiteral("requête encore incomplète %1 s après l'ouverture de "
                                              "sa connexion : connexion coupée")
                                   .arg(requestDeadlineMs / 1000)
                             : QStringLiteral("connexion ouverte depuis plus d'une minute : "
                                              "coupée"));
            lock.lock();
            // The map may have changed meanwhile: look again at the next turn.
            break;
        }
    }
}

void StatusServer::noteTrouble(const QString &what)
{
    // The flag's former value is false for one caller only, even when several threads arrive
    // together, and nothing in this class clears it: one line per server object, the library's own
    // messages included.
    if (!m_troubleNoted.test_and_set()) {
        qCWarning(lcStatus, "Serveur d'état : %s (les incidents suivants ne sont plus notés)",
                  qUtf8Printable(what));
    }
}

bool StatusServer::answer(MHD_Connection *connection, const char *url, const char *method)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_connections.find(connection);
        if (found != m_connections.end()) {
            // The library calls back once the headers are in, so the 5 s deadline is met here and
            // the reaper goes on to apply only the one-minute lifetime.
            found->second.requestWhole = true;
        }
    }
    const StatusAnswers::Request request {
        method,
        url,
        connectionValue(connection, MHD_GET_ARGUMENT_KIND, "width"),
        connectionValue(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST),
        connectionValue(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION),
    };
    const StatusAnswers::Answer answer = m_answers.answer(request);
    // The body belongs to the local answer, which is gone when this returns, while the library may
    // still be sending: hence the copy.
    MHD_Response *response = MHD_create_response_from_buffer(
        std::size_t(answer.body.size()), const_cast<char *>(answer.body.constData()),
        MHD_RESPMEM_MUST_COPY);
    if (!response) {
        return false;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.constData());
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    for (const auto &[name, value] : answer.headers) {
        MHD_add_response_header(response, name.constData(), value.constData());
    }
    const MHD_Result queued = MHD_queue_response(connection, unsigned(answer.status), response);
    // Queuing takes a reference of its own, so this gives up only ours; it is due even when
    // queuing failed, or the response would leak.
    MHD_destroy_response(response);
    return queued == MHD_YES;
}
