#pragma once

#include "core/Clock.h"

#include <QObject>
#include <memory>

// The periodic timer that drives the walk. Unlike a bare QTimer:
// - switching it on while it is on leaves the running countdown alone;
// - switching it on from off starts one full interval;
// - setting the interval it already has changes nothing;
// - setting another interval while it is on starts a new full countdown, while off only stores it;
// - an interval of 0 never fires, even while it is on;
// - restartCountdown() while on starts a new full countdown, while off does nothing.
// It starts off, with an interval of 1000 ms, and counts on the clock given (the steady clock and
// Qt's timers by default; tests move a clock of their own).
class WalkTimer : public QObject
{
    Q_OBJECT

public:
    explicit WalkTimer(QObject *parent = nullptr, Clock &clock = Clock::steady());
    ~WalkTimer() override;

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    int interval() const { return m_interval; }
    // Milliseconds; negative values are taken as 0.
    void setInterval(int milliseconds);

    // A person is using the screen: the next tick comes one full interval from now.
    void restartCountdown();

    // Whether a countdown is running, so a tick will come.
    bool isCounting() const { return m_alarm->isActive(); }
    // Milliseconds until the next tick, or -1 when none will come.
    int remainingTime() const;

signals:
    void timeout();

private:
    void ring();

    Clock &m_clock;
    std::unique_ptr<Clock::Alarm> m_alarm;
    // When the running countdown ends, on m_clock.
    qint64 m_dueMs = 0;
    bool m_enabled = false;
    int m_interval = 1000;
};
