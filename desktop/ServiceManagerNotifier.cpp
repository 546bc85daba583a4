#include "ServiceManagerNotifier.h"

#include <QEvent>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#ifdef FLANOIR_HAVE_LIBSYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace {

// How often the watchdog is pinged: half its time, so that one late ping is not yet a freeze.
std::chrono::milliseconds askedWatchdogInterval()
{
#ifdef FLANOIR_HAVE_LIBSYSTEMD
    uint64_t microseconds = 0;
    if (sd_watchdog_enabled(0, &microseconds) > 0) {
        const auto half = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::microseconds(microseconds / 2));
        return std::max(half, std::chrono::milliseconds(1));
    }
#endif
    return std::chrono::milliseconds::zero();
}

// Sends one message to the service manager's socket without ever waiting: a manager that does not
// read (busy, or stuck) loses a message rather than freezing the window's thread, which sends it.
// The socket's path is NOTIFY_SOCKET's, an abstract one when it starts with '@'.
void sendWithoutWaiting(const QByteArray &message)
{
    const QByteArray path = qgetenv("NOTIFY_SOCKET");
    sockaddr_un address {};
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path) {
        return;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    if (address.sun_path[0] == '@') {
        address.sun_path[0] = '\0';
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        return;
    }
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(path.size()));
    ::sendto(descriptor, message.constData(), std::size_t(message.size()), MSG_NOSIGNAL,
             reinterpret_cast<const sockaddr *>(&address), length);
    ::close(descriptor);
}

} // namespace

ServiceManagerNotifier::ServiceManagerNotifier(QObject *parent)
    : QObject(parent)
#ifdef FLANOIR_HAVE_LIBSYSTEMD
    , m_requested(!qEnvironmentVariableIsEmpty("NOTIFY_SOCKET"))
#endif
{
    if (!m_requested) {
        return;
    }
    const std::chrono::milliseconds interval = askedWatchdogInterval();
    if (interval > std::chrono::milliseconds::zero()) {
        // The timer fires from the event loop, so the pings stop when the loop stops turning.
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            if (!m_pingCondition || m_pingCondition()) {
                notify("WATCHDOG=1");
            }
        });
        m_watchdog.start(interval);
    }
}

void ServiceManagerNotifier::notifyReadyOnFirstShow(QObject *window)
{
    if (m_requested) {
        window->installEventFilter(this);
    }
}

std::chrono::milliseconds ServiceManagerNotifier::watchdogInterval() const
{
    return m_watchdog.isActive() ? m_watchdog.intervalAsDuration()
                                 : std::chrono::milliseconds::zero();
}

void ServiceManagerNotifier::setPingCondition(std::function<bool()> condition)
{
    m_pingCondition = std::move(condition);
}

void ServiceManagerNotifier::setStatus(const QString &line)
{
    if (!m_requested || line == m_status) {
        return;
    }
    m_status = line;
    // One line: a line break would end the status and start a field of its own.
    QString single = line;
    single.replace(u'\n', u' ');
    notify("STATUS=" + single.toUtf8());
}

bool ServiceManagerNotifier::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        watched->removeEventFilter(this);
        notify("READY=1");
    }
    return false;
}

void ServiceManagerNotifier::notify(const QByteArray &state)
{
    if (m_requested) {
        sendWithoutWaiting(state);
    }
}

#include "moc_ServiceManagerNotifier.cpp"
