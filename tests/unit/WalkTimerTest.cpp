#include "walk/WalkTimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(WalkTimer, StartsOffWithOneSecond)
{
    WalkTimer timer;
    EXPECT_FALSE(timer.isEnabled());
    EXPECT_EQ(timer.interval(), 1000);
    EXPECT_FALSE(timer.isCounting());
}

TEST(WalkTimer, FiresPeriodicallyWhileOn)
{
    WalkTimer timer;
    QSignalSpy ticks(&timer, &WalkTimer::timeout);
    timer.setInterval(30);
    timer.setEnabled(true);
    EXPECT_TRUE(ticks.wait(2000));
    EXPECT_TRUE(ticks.wait(2000));
    timer.setEnabled(false);
    const auto count = ticks.count();
    EXPECT_FALSE(ticks.wait(150));
    EXPECT_EQ(ticks.count(), count);
}

// What may reach a running timer again and again without restarting its countdown.
struct RepeatCase
{
    const char *name;
    void (*repeat)(WalkTimer &timer);
};

class WalkTimerRepeat : public ::testing::TestWithParam<RepeatCase>
{
};

TEST_P(WalkTimerRepeat, KeepsTheCountdown)
{
    WalkTimer timer;
    timer.setInterval(400);
    timer.setEnabled(true);
    QSignalSpy ticks(&timer, &WalkTimer::timeout);
    QElapsedTimer elapsed;
    elapsed.start();
    // Repeated again and again, a restarting timer would never reach its interval.
    while (ticks.isEmpty() && elapsed.elapsed() < 3000) {
        GetParam().repeat(timer);
        QTest::qWait(20);
    }
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_LT(elapsed.elapsed(), 1500);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WalkTimerRepeat,
    ::testing::Values(
        RepeatCase { "SwitchingOnWhileOn", [](WalkTimer &timer) { timer.setEnabled(true); } },
        RepeatCase { "SameInterval", [](WalkTimer &timer) { timer.setInterval(400); } }),
    [](const ::testing::TestParamInfo<RepeatCase> &info) { return info.param.name; });

TEST(WalkTimer, AnotherIntervalWhileOnStartsAFullCountdown)
{
    WalkTimer timer;
    timer.setInterval(10000);
    timer.setEnabled(true);
    timer.setInterval(300);
    EXPECT_TRUE(timer.isCounting());
    EXPECT_GT(timer.remainingTime(), 200);
    EXPECT_LE(timer.remainingTime(), 300);
}

TEST(WalkTimer, ARestartWhileOnStartsAFullCountdown)
{
    WalkTimer timer;
    timer.setInterval(1000);
    timer.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer.remainingTime() < 800; }, 2000));
    timer.restartCountdown();
    EXPECT_GT(timer.remainingTime(), 800);
}

TEST(WalkTimer, ARestartWhileOffStartsNothing)
{
    WalkTimer timer;
    timer.restartCountdown();
    EXPECT_FALSE(timer.isCounting());
    EXPECT_FALSE(timer.isEnabled());
}

TEST(WalkTimer, AnotherIntervalWhileOffOnlyStoresIt)
{
    WalkTimer timer;
    QSignalSpy ticks(&timer, &WalkTimer::timeout);
    timer.setInterval(20);
    EXPECT_EQ(timer.interval(), 20);
    EXPECT_FALSE(timer.isCounting());
    EXPECT_FALSE(ticks.wait(100));
    timer.setEnabled(true);
    EXPECT_TRUE(ticks.wait(2000));
}

TEST(WalkTimer, ZeroNeverFiresEvenWhileOn)
{
    WalkTimer timer;
    QSignalSpy ticks(&timer, &WalkTimer::timeout);
    timer.setInterval(0);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isEnabled());
    EXPECT_FALSE(timer.isCounting());
    EXPECT_FALSE(ticks.wait(200));
    timer.setInterval(20);
    EXPECT_TRUE(ticks.wait(2000));
}

} // namespace
