#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

// The time that delays are counted in, and single-shot alarms on it. The program runs on the
// steady clock and Qt's timers (Clock::steady()); a test hands over a clock that moves only when
// the test says, so that it checks a delay to the millisecond without waiting for it.
class Clock
{
public:
    // Rings once, the given time after its start; a start while it runs starts it afresh.
    class Alarm
    {
    public:
        virtual ~Alarm() = default;
        virtual void start(int milliseconds) = 0;
        virtual void stop() = 0;
        virtual bool isActive() const = 0;
    };

    virtual ~Clock() = default;

    // Milliseconds from a fixed point; never goes back.
    virtual qint64 nowMs() const = 0;
    // An alarm that calls ring, on this thread, each time it goes off, and never once destroyed.
    virtual std::unique_ptr<Alarm> makeAlarm(std::function<void()> ring) = 0;

    // The steady clock and Qt's precise timers.
    static Clock &steady();
};
