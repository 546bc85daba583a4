#include "status/WalkHealth.h"

#include <gtest/gtest.h>

namespace {

struct HealthCase
{
    const char *name;
    WalkState state;
    int delayMs;
    int failedInARow;
    bool rendererLost;
    // Since the walk was last due, on the steady clock.
    qint64 sinceDueMs;
    bool healthy;
    const char *reason;
    const char *publicState;
};

// Delay 10 s and a give-up time of 60 s: a walk that should step is stalled after 100 s.
const HealthCase healthCases[] = {
    { "walking", WalkState::Counting, 10000, 0, false, 5000, true, "walking", "walking" },
    { "loadingWithinTheGiveUpTime", WalkState::Loading, 10000, 0, false, 99000, true, "walking",
      "walking" },
    { "stalled", WalkState::Counting, 10000, 0, false, 100001, false, "walk_stalled", "failing" },
    { "fourFailuresStillWalk", WalkState::Counting, 10000, 4, false, 0, true, "walking",
      "walking" },
    { "fiveFailuresInARow", WalkState::Counting, 10000, 5, false, 0, false, "pages_failing",
      "failing" },
    { "rendererLost", WalkState::Counting, 10000, 0, true, 0, false, "renderer_lost", "failing" },
    // A walk that need not step is healthy however long it rests, and says why.
    { "stoppedByAPerson", WalkState::Stopped, 10000, 5, true, 1000000, true, "stopped", "stopped" },
    { "heldByAVisitor", WalkState::Held, 10000, 0, false, 1000000, true, "held_by_visitor",
      "held" },
    { "closedForTheNight", WalkState::Closed, 10000, 5, false, 1000000, true, "closed", "closed" },
    { "delayZero", WalkState::Counting, 0, 0, false, 1000000, true, "delay_zero", "stopped" },
};

class WalkHealthTest : public ::testing::TestWithParam<HealthCase>
{
};

TEST_P(WalkHealthTest, judgesTheSnapshot)
{
    const HealthCase &c = GetParam();
    StatusSnapshot snapshot;
    snapshot.walkState = c.state;
    snapshot.delayMs = c.delayMs;
    snapshot.loadGiveUpMs = 60000;
    snapshot.failedInARow = c.failedInARow;
    snapshot.rendererLost = c.rendererLost;
    snapshot.dueSinceMs = 1000;
    const WalkHealth health = WalkHealth::judge(snapshot, 1000 + c.sinceDueMs);
    EXPECT_EQ(health.healthy, c.healthy);
    EXPECT_EQ(health.reason, QString::fromLatin1(c.reason));
    EXPECT_EQ(health.state, QString::fromLatin1(c.publicState));
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkHealthTest, ::testing::ValuesIn(healthCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WalkHealthOverdueTest, theWatchdogsMarginIsItsOwnAndRestingIsNeverOverdue)
{
    StatusSnapshot snapshot;
    snapshot.walkState = WalkState::Counting;
    snapshot.delayMs = 10000;
    snapshot.dueSinceMs = 0;
    EXPECT_FALSE(WalkHealth::overdue(snapshot, 130000, 120000));
    EXPECT_TRUE(WalkHealth::overdue(snapshot, 130001, 120000));
    snapshot.walkState = WalkState::Held;
    EXPECT_FALSE(WalkHealth::overdue(snapshot, 10000000, 120000));
}

} // namespace
