/*
 * Runs a repeating countdown on an alarm that is started anew for each interval, keeping the due
 * time beside it so that the time left can be worked out.
 */
#include "WalkTimer.h"

WalkTimer::WalkTimer(QObject *parent, Clock &clock)
    : QObject(parent)
    , m_clock(clock)
    , m_alarm(clock.makeAlarm([this] { ring(); }))
{ }

WalkTimer::~WalkTimer() = default;

void WalkTimer::ring()
{
    // Periodic: the next countdown starts as this one ends.
    m_dueMs = m_clock.nowMs() + m_interval;
    // Started before the signal goes out, so a slot that switches the timer off or changes its
    // interval has the last word.
    m_alarm->start(m_interval);
    emit timeout();
}

int WalkTimer::remainingTime() const
{
    return m_alarm->isActive() ? int(qMax<qint64>(0, m_dueMs - m_clock.nowMs())) : -1;
}

void WalkTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    restartCountdown();
}

void WalkTimer::setInterval(int milliseconds)
{
    milliseconds = qMax(milliseconds, 0);
    if (milliseconds == m_interval) {
        return;
    }
    m_interval = milliseconds;
    restartCountdown();
}

void WalkTimer::restartCountdown()
{
    if (m_enabled && m_interval > 0) {
        m_dueMs = m_clock.nowMs() + m_interval;
        m_alarm->start(m_interval);
    } else {
        m_alarm->stop();
    }
}

#include "moc_WalkTimer.cpp"
