#include "ServiceManagerNotifier.h"

#include <QEvent>
#include <algorithm>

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
    notify(("STATUS=" + single.toUtf8()).constData());
}

bool ServiceManagerNotifier::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        watched->removeEventFilter(this);
        notify("READY=1");
    }
    return false;
}

void ServiceManagerNotifier::notify([[maybe_unused]] const char *state)
{
#ifdef FLANOIR_HAVE_LIBSYSTEMD
    sd_notify(0, state);
#endif
}

#include "moc_ServiceManagerNotifier.cpp"
