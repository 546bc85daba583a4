#pragma once

#include "core/Clock.h"

#include <QList>

// A clock that stands still until the test moves it on: a delay is checked to the millisecond,
// and the test waits for none.
class ManualClock : public Clock
{
public:
    ManualClock() = default;
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;
    ~ManualClock() override;

    qint64 nowMs() const override { return m_now; }
    std::unique_ptr<Alarm> makeAlarm(std::function<void()> ring) override;

    // Moves the time on, ringing on the way every alarm that falls due, each at its own time and
    // in the order of those times; an alarm that a ring starts rings too if it falls due before
    // the end.
    void advance(int milliseconds);

private:
    class ManualAlarm;

    ManualAlarm *nextDueBy(qint64 time) const;

    qint64 m_now = 0;
    QList<ManualAlarm *> m_alarms;
};
