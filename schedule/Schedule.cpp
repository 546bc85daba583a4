#include "Schedule.h"

#include "ScheduleLog.h"
#include "ScheduleText.h"

namespace {

// A timer aimed at a change never fires sooner than this after the previous reading: a clock that
// stands still (or runs slower than the timers) costs a few readings a second, not a busy loop.
constexpr qint64 shortestAim = 250;

} // namespace

Schedule::Schedule(OpeningHours hours, Clock clock, std::chrono::milliseconds checkInterval,
                   QObject *parent)
    : QObject(parent)
    , m_hours(std::move(hours))
    , m_clock(std::move(clock))
{
    const QDateTime now = m_clock();
    m_open = m_hours.isOpenAt(now);
    m_nextChange = m_hours.nextChangeAfter(now);

    m_periodicCheck.setInterval(checkInterval);
    connect(&m_periodicCheck, &QTimer::timeout, this, &Schedule::check);
    m_periodicCheck.start();
    m_changeCheck.setSingleShot(true);
    m_changeCheck.setTimerType(Qt::PreciseTimer);
    connect(&m_changeCheck, &QTimer::timeout, this, &Schedule::check);
    aimAtNextChange(now);
}

void Schedule::check()
{
    const QDateTime now = m_clock();
    const bool open = m_hours.isOpenAt(now);
    const bool passedAWholeSpan = open == m_open && m_nextChange.isValid() && now >= m_nextChange;
    m_nextChange = m_hours.nextChangeAfter(now);
    if (open != m_open || passedAWholeSpan) {
        m_open = open;
        emitState();
    }
    aimAtNextChange(now);
}

void Schedule::emitState()
{
    if (m_open) {
        qCInfo(lcSchedule).noquote() << ScheduleText::openedLine(m_nextChange);
        emit opened(m_nextChange);
    } else {
        qCInfo(lcSchedule).noquote() << ScheduleText::closedLine(m_nextChange);
        emit closed(m_nextChange);
    }
}

void Schedule::aimAtNextChange(const QDateTime &now)
{
    m_changeCheck.stop();
    if (!m_nextChange.isValid()) {
        return;
    }
    const qint64 remaining = now.msecsTo(m_nextChange);
    if (remaining < m_periodicCheck.interval()) {
        m_changeCheck.start(int(std::max(remaining, shortestAim)));
    }
}

#include "moc_Schedule.cpp"
