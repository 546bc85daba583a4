/*
 * Simulates time for tests. Each alarm enters itself in its clock's list when made and leaves it
 * when destroyed, and advance() picks the earliest alarm due, sets the clock to that moment and
 * rings it, until none is left in the span. Clock and alarms point at each other without owning,
 * so whichever is destroyed first detaches itself from the other.
 */
#include "ManualClock.h"

#include <optional>

class ManualClock::ManualAlarm : public Clock::Alarm
{
public:
    ManualAlarm(ManualClock &clock, std::function<void()> ring)
        : m_clock(&clock)
        , m_ring(std::move(ring))
    {
        m_clock->m_alarms.append(this);
    }

    ~ManualAlarm() override
    {
        if (m_clock != nullptr) {
            m_clock->m_alarms.removeOne(this);
        }
    }

    void start(int milliseconds) override
    {
        m_due = (m_clock != nullptr ? m_clock->m_now : 0) + qMax(milliseconds, 0);
    }
    void stop() override { m_due.reset(); }
    bool isActive() const override { return m_due.has_value(); }

    std::optional<qint64> due() const { return m_due; }
    void ring()
    {
        // Cleared before the callback runs, so that a callback that starts this alarm again keeps
        // its new due time.
        m_due.reset();
        m_ring();
    }
    // The clock went first: the alarm stays, and never rings again.
    void forgetClock() { m_clock = nullptr; }

private:
    ManualClock *m_clock;
    std::function<void()> m_ring;
    std::optional<qint64> m_due;
};

ManualClock::~ManualClock()
{
    for (ManualAlarm *alarm : std::as_const(m_alarms)) {
        alarm->forgetClock();
    }
}

std::unique_ptr<Clock::Alarm> ManualClock::makeAlarm(std::function<void()> ring)
{
    return std::make_unique<ManualAlarm>(*this, std::move(ring));
}

void ManualClock::advance(int milliseconds)
{
    const qint64 end = m_now + qMax(milliseconds, 0);
    // Searched afresh after each ring, since a ring may start or stop alarms. With alarms due at
    // 10 and 30, advance(20) from 0 rings the first at 10 and ends at 20.
    while (ManualAlarm *alarm = nextDueBy(end)) {
        m_now = *alarm->due();
        alarm->ring();
    }
    m_now = end;
}

ManualClock::ManualAlarm *ManualClock::nextDueBy(qint64 time) const
{
    ManualAlarm *next = nullptr;
    for (ManualAlarm *alarm : m_alarms) {
        // The strict comparison lets alarms due at the same time ring in the order they were made.
        if (alarm->due() && *alarm->due() <= time
            && (next == nullptr || *alarm->due() < *next->due())) {
            next = alarm;
        }
    }
    return next;
}
