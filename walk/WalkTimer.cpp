#include "WalkTimer.h"

WalkTimer::WalkTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &WalkTimer::timeout);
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
        m_timer.start(m_interval);
    } else {
        m_timer.stop();
    }
}

#include "moc_WalkTimer.cpp"
