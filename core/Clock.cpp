/*
 * Reads time from the standard steady clock, so setting the system's date does not shift a delay,
 * and rings each alarm through its own single-shot QTimer.
 */
#include "Clock.h"

#include <QTimer>
#include <chrono>

namespace {

class TimerAlarm : public Clock::Alarm
{
public:
    explicit TimerAlarm(std::function<void()> ring)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        // The connection ends with m_timer, a member, so ring cannot be called once the alarm is
        // destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, std::move(ring));
    }

    void start(int milliseconds) override { m_timer.start(milliseconds); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SteadyClock : public Clock
{
public:
    qint64 nowMs() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    std::unique_ptr<Alarm> makeAlarm(std::function<void()> ring) override
    {
        return std::make_unique<TimerAlarm>(std::move(ring));
    }
};

} // namespace

Clock &Clock::steady()
{
    // Built on the first call, then shared by every caller.
    static SteadyClock clock;
    return clock;
}
