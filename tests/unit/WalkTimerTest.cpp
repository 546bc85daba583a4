/*
 * Checks, on a clock moved by hand, when a walk timer fires, when it keeps its countdown and when
 * it starts a new one, and then once on the real clock that it fires at all. The fixture's tests
 * advance the clock and count the timeout signals caught by the spy. No event loop runs in them,
 * so the expected counts are exact to the millisecond.
 */
#include "walk/WalkTimer.h"

#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The timer on a clock that moves only when the test moves it.
class WalkTimerTest : public ::testing::Test
{
protected:
    ManualClock clock;
    // The order of the members matters: the timer is built on the clock and the spy on the timer,
    // and they go in reverse.
    WalkTimer timer { nullptr, clock };
    QSignalSpy ticks { &timer, &WalkTimer::timeout };
};

TEST_F(WalkTimerTest, StartsOffWithOneSecond)
{
    EXPECT_FALSE(timer.isEnabled());
    EXPECT_EQ(timer.interval(), 1000);
    EXPECT_FALSE(timer.isCounting());
    clock.advance(5000);
    EXPECT_TRUE(ticks.isEmpty());
}

TEST_F(WalkTimerTest, FiresPeriodicallyWhileOn)
{
    timer.setInterval(30);
    timer.setEnabled(true);
    clock.advance(29);
    EXPECT_TRUE(ticks.isEmpty());
    clock.advance(1);
    EXPECT_EQ(ticks.count(), 1);
    // Two more periods pass in one step of 60 ms, and each must give its own signal: 1 + 2 = 3.
    clock.advance(60);
    EXPECT_EQ(ticks.count(), 3);
    timer.setEnabled(false);
    clock.advance(300);
    EXPECT_EQ(ticks.count(), 3);
}

// What may reach a running timer again and again without restarting its countdown.
struct RepeatCase
{
    const char *name;
    void (*repeat)(WalkTimer &timer);
};

class WalkTimerRepeat : public WalkTimerTest, public ::testing::WithParamInterface<RepeatCase>
{
};

TEST_P(WalkTimerRepeat, KeepsTheCountdown)
{
    timer.setInterval(400);
    timer.setEnabled(true);
    // Repeated again and again, a restarting timer would never reach its interval.
    for (int step = 0; step < 20; ++step) {
        // Twenty steps of 20 ms make 400 ms, so the one tick falls in the last step and the next
        // countdown is still whole.
        GetParam().repeat(timer);
        clock.advance(20);
    }
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_EQ(timer.remainingTime(), 400);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WalkTimerRepeat,
    ::testing::Values(
        RepeatCase { "SwitchingOnWhileOn", [](WalkTimer &timer) { timer.setEnabled(true); } },
        RepeatCase { "SameInterval", [](WalkTimer &timer) { timer.setInterval(400); } }),
    [](const ::testing::TestParamInfo<RepeatCase> &info) { return info.param.name; });

TEST_F(WalkTimerTest, AnotherIntervalWhileOnStartsAFullCountdown)
{
    timer.setInterval(10000);
    timer.setEnabled(true);
    clock.advance(9000);
    // Only 1000 ms were left; the new countdown takes nothing over from the 9000 ms already
    // passed.
    timer.setInterval(300);
    EXPECT_TRUE(timer.isCounting());
    EXPECT_EQ(timer.remainingTime(), 300);
    clock.advance(300);
    EXPECT_EQ(ticks.count(), 1);
}

TEST_F(WalkTimerTest, ARestartWhileOnStartsAFullCountdown)
{
    timer.setInterval(1000);
    timer.setEnabled(true);
    clock.advance(700);
    EXPECT_EQ(timer.remainingTime(), 300);
    timer.restartCountdown();
    EXPECT_EQ(timer.remainingTime(), 1000);
    // Without the restart the tick would come after 300 ms; with it, 999 ms is still one short.
    clock.advance(999);
    EXPECT_TRUE(ticks.isEmpty());
}

TEST_F(WalkTimerTest, ARestartWhileOffStartsNothing)
{
    timer.restartCountdown();
    EXPECT_FALSE(timer.isCounting());
    EXPECT_FALSE(timer.isEnabled());
    clock.advance(2000);
    EXPECT_TRUE(ticks.isEmpty());
}

TEST_F(WalkTimerTest, AnotherIntervalWhileOffOnlyStoresIt)
{
    timer.setInterval(20);
    EXPECT_EQ(timer.interval(), 20);
    EXPECT_FALSE(timer.isCounting());
    clock.advance(100);
    EXPECT_TRUE(ticks.isEmpty());
    timer.setEnabled(true);
    clock.advance(20);
    EXPECT_EQ(ticks.count(), 1);
}

TEST_F(WalkTimerTest, ZeroNeverFiresEvenWhileOn)
{
    timer.setInterval(0);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isEnabled());
    EXPECT_FALSE(timer.isCounting());
    EXPECT_EQ(timer.remainingTime(), -1);
    clock.advance(10000);
    EXPECT_TRUE(ticks.isEmpty());
    // The timer stayed on throughout, so an interval above zero starts the countdown without
    // another setEnabled().
    timer.setInterval(20);
    clock.advance(20);
    EXPECT_EQ(ticks.count(), 1);
}

// The program's own clock: the same rules on Qt's timers.
TEST(WalkTimerOnTheSteadyClock, Fires)
{
    WalkTimer timer;
    QSignalSpy ticks(&timer, &WalkTimer::timeout);
    timer.setInterval(30);
    timer.setEnabled(true);
    // Two waits show that the timer repeats; 2000 ms is only the limit, as wait() returns with the
    // first signal.
    EXPECT_TRUE(ticks.wait(2000));
    EXPECT_TRUE(ticks.wait(2000));
}

} // namespace
