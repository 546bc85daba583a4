/*
 * Runs Schedule against a clock the tests control and checks its state, its next change, its
 * closed and opened signals and its journal lines. The fixture hands Schedule a function that
 * returns the member now; moveTo() sets now and calls check(), and the spies collect what that
 * emits. The night cases repeat this in 30 s steps through both clock changes. The last two tests
 * leave check() alone and wait in the event loop for the object's own timers.
 */
#include "schedule/Schedule.h"

#include "ParisHours.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimeZone>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Global because a Qt message handler is a plain function pointer and cannot capture the fixture.
// SetUp() empties it, so a test sees its own lines alone.
QStringList journal;

void recordLine(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    journal.append(QString::fromLatin1(context.category) + QStringLiteral(": ") + message);
}

// A clock that only moves when the test moves it; its timers are far from firing, so each
// reading is the test's own check().
class ScheduleOnAFakeClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        journal.clear();
        // From here to TearDown(), messages of any category go to the journal and are not passed
        // on to the previous handler.
        m_previousHandler = qInstallMessageHandler(recordLine);
    }
    void TearDown() override { qInstallMessageHandler(m_previousHandler); }

    Schedule &start(const char *hours, const char *moment)
    {
        // The clock must be set before the constructor runs, since the state at start is taken
        // from it. The spies are attached afterwards and would miss anything emitted during
        // construction.
        now = inParis(moment);
        schedule = std::make_unique<Schedule>(
            readHours(hours), [this] { return now; }, 1h);
        closed = std::make_unique<QSignalSpy>(schedule.get(), &Schedule::closed);
        opened = std::make_unique<QSignalSpy>(schedule.get(), &Schedule::opened);
        return *schedule;
    }
    void moveTo(const char *moment)
    {
        now = inParis(moment);
        schedule->check();
    }

    // Declared before schedule, whose clock function reads it: members are destroyed in reverse
    // order, so the spies go first, then the schedule, then the time.
    QDateTime now;
    std::unique_ptr<Schedule> schedule;
    std::unique_ptr<QSignalSpy> closed;
    std::unique_ptr<QSignalSpy> opened;

private:
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(ScheduleOnAFakeClock, startsClosedOutsideTheHoursAndSaysWhenItOpens)
{
    // 7 September 2024 is a Saturday, so the next opening is on Monday the 9th.
    const Schedule &s = start("Mo-Fr 09:00-19:00", "2024-09-07T10:00+02:00");
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(s.nextChange(), inParis("2024-09-09T09:00+02:00"));
    EXPECT_EQ(closed->count() + opened->count(), 0) << "the state at start is read, not emitted";
}

TEST_F(ScheduleOnAFakeClock, emitsEachClosingAndOpeningOnceWithTheNextChange)
{
    const Schedule &s = start("Mo-Fr 09:00-19:00", "2024-09-02T18:59+02:00");
    EXPECT_TRUE(s.isOpen());
    // The end of a range is exclusive: one second before 19:00 is still open, 19:00 itself is
    // closed.
    moveTo("2024-09-02T18:59:59+02:00");
    EXPECT_EQ(closed->count(), 0);

    moveTo("2024-09-02T19:00+02:00");
    ASSERT_EQ(closed->count(), 1);
    EXPECT_EQ(closed->at(0).at(0).toDateTime(), inParis("2024-09-03T09:00+02:00"));
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(journal,
              QStringList { "flanoir.schedule: Fermeture selon les horaires : "
                            "réouverture mardi 3 septembre à 09:00" });

    moveTo("2024-09-02T22:00+02:00");
    EXPECT_EQ(closed->count(), 1) << "a closed shop closes once";

    // A reading 30 s late still reports the opening, and the change it announces is the exact
    // 19:00, not shifted by the delay.
    moveTo("2024-09-03T09:00:30+02:00");
    ASSERT_EQ(opened->count(), 1);
    EXPECT_EQ(opened->at(0).at(0).toDateTime(), inParis("2024-09-03T19:00+02:00"));
    EXPECT_TRUE(s.isOpen());
    EXPECT_EQ(journal.last(),
              "flanoir.schedule: Ouverture selon les horaires : fermeture mardi "
              "3 septembre à 19:00");
    EXPECT_EQ(closed->count(), 1);
}

// The clock read every 30 s through both nights that change the time, as the timer reads it.
struct NightCase
{
    const char *hours;
    const char *from;
    const char *to;
    // The first reading at or after each change, and the change it says comes next.
    QList<std::pair<const char *, const char *>> closings;
    QList<std::pair<const char *, const char *>> openings;
    const char *why;
};

// GoogleTest finds this function by its name and argument type and uses it to print the parameter,
// in place of a dump of the struct's bytes.
void PrintTo(const NightCase &c, std::ostream *out)
{
    *out << '"' << c.hours << "\" from " << c.from;
}

class ScheduleThroughTheNight : public ScheduleOnAFakeClock,
                                public ::testing::WithParamInterface<NightCase>
{
};

TEST_P(ScheduleThroughTheNight, changesOnceAtEachChange)
{
    const NightCase &c = GetParam();
    start(c.hours, c.from);
    QList<QDateTime> closedAt;
    QList<QDateTime> openedAt;
    // A spy keeps the signal's arguments but not when it came, so these lists record the reading.
    // The calls are direct, made inside check(), hence now still holds the reading that caused the
    // signal.
    QObject::connect(schedule.get(), &Schedule::closed, [&] { closedAt.append(now); });
    QObject::connect(schedule.get(), &Schedule::opened, [&] { openedAt.append(now); });
    // addSecs() counts real seconds, so the repeated hour is walked twice. From 23:00+02:00 to
    // 07:00+01:00 is nine hours, which makes 1081 readings with both ends.
    for (QDateTime reading = inParis(c.from); reading <= inParis(c.to);
         reading = reading.addSecs(30)) {
        now = reading;
        schedule->check();
    }
    // The sizes must match before the loops below index both lists; a failure stops the test here.
    ASSERT_EQ(closedAt.size(), c.closings.size()) << c.why;
    ASSERT_EQ(openedAt.size(), c.openings.size()) << c.why;
    for (qsizetype i = 0; i < c.closings.size(); ++i) {
        EXPECT_EQ(closedAt[i], inParis(c.closings[i].first)) << c.why;
        EXPECT_EQ(closed->at(i).at(0).toDateTime(), inParis(c.closings[i].second)) << c.why;
    }
    for (qsizetype i = 0; i < c.openings.size(); ++i) {
        EXPECT_EQ(openedAt[i], inParis(c.openings[i].first)) << c.why;
        EXPECT_EQ(opened->at(i).at(0).toDateTime(), inParis(c.openings[i].second)) << c.why;
    }
}

// In autumn 02:30+02:00 is 00:30 UTC and 02:30+01:00 is 01:30 UTC. With the comma, both ranges
// hold and the closing belongs to the first of these moments. With the semicolon, the second rule
// replaces the first, so Sunday has a single opening at 04:00.
INSTANTIATE_TEST_SUITE_P(
    Schedule, ScheduleThroughTheNight,
    ::testing::Values(
        NightCase { "Su 02:30-05:00",
                    "2024-03-31T00:00+01:00",
                    "2024-03-31T06:00+02:00",
                    { { "2024-03-31T05:00+02:00", "2024-04-07T02:30+02:00" } },
                    { { "2024-03-31T03:00+02:00", "2024-03-31T05:00+02:00" } },
                    "spring: the opening in the skipped hour comes as it ends" },
        NightCase { "Su 00:00-02:30; Su 04:00-06:00",
                    "2024-10-26T23:00+02:00",
                    "2024-10-27T07:00+01:00",
                    { { "2024-10-27T06:00+01:00", "2024-11-03T04:00+01:00" } },
                    { { "2024-10-27T04:00+01:00", "2024-10-27T06:00+01:00" } },
                    "autumn: a later rule for the same day replaces the earlier one" },
        NightCase { "Su 00:00-02:30,04:00-06:00",
                    "2024-10-26T23:00+02:00",
                    "2024-10-27T07:00+01:00",
                    { { "2024-10-27T02:30+02:00", "2024-10-27T04:00+01:00" },
                      { "2024-10-27T06:00+01:00", "2024-11-03T00:00+01:00" } },
                    { { "2024-10-27T00:00+02:00", "2024-10-27T02:30+02:00" },
                      { "2024-10-27T04:00+01:00", "2024-10-27T06:00+01:00" } },
                    "autumn: the closing at the first pass of 02:30, none at the second" },
        NightCase { "Sa 20:00-04:00",
                    "2024-10-26T19:00+02:00",
                    "2024-10-27T05:00+01:00",
                    { { "2024-10-27T04:00+01:00", "2024-11-02T20:00+01:00" } },
                    { { "2024-10-26T20:00+02:00", "2024-10-27T04:00+01:00" } },
                    "a range across the change, open for nine hours" }));

TEST_F(ScheduleOnAFakeClock, aDayThatOpenedWhileAsleepStartsAfresh)
{
    // Open before and after the jump, so comparing the two states would find nothing; the opening
    // is emitted because changes were passed, and the closing between them is dropped.
    start("Mo-Fr 09:00-19:00", "2024-09-02T18:00+02:00");
    // Asleep from Monday evening to Tuesday morning, through a closing and an opening.
    moveTo("2024-09-03T10:00+02:00");
    EXPECT_EQ(closed->count(), 0);
    ASSERT_EQ(opened->count(), 1);
    EXPECT_EQ(opened->at(0).at(0).toDateTime(), inParis("2024-09-03T19:00+02:00"));
    moveTo("2024-09-03T10:00:30+02:00");
    EXPECT_EQ(opened->count(), 1);
}

TEST_F(ScheduleOnAFakeClock, aClosedSpanThatStayedClosedWhileAsleepIsSaidAgain)
{
    start("Mo-Fr 09:00-19:00", "2024-09-02T20:00+02:00");
    // The jump passes Tuesday's 09:00 opening and 19:00 closing. The last state is the one
    // emitted, with Wednesday 09:00 as the next change.
    moveTo("2024-09-03T20:00+02:00");
    ASSERT_EQ(closed->count(), 1) << "the screen may have woken with the machine";
    EXPECT_EQ(closed->at(0).at(0).toDateTime(), inParis("2024-09-04T09:00+02:00"));
    EXPECT_EQ(opened->count(), 0);
}

TEST_F(ScheduleOnAFakeClock, aClockSetBackChangesNothingUntilTheHoursSaySo)
{
    start("Mo-Fr 09:00-19:00", "2024-09-02T12:00+02:00");
    moveTo("2024-09-02T10:00+02:00");
    EXPECT_EQ(closed->count() + opened->count(), 0);
    // 08:00 lies before that day's opening, so going back across 09:00 closes the shop once.
    moveTo("2024-09-02T08:00+02:00");
    EXPECT_EQ(closed->count(), 1);
}

TEST_F(ScheduleOnAFakeClock, hoursThatNeverChangeNeverEmit)
{
    const Schedule &s = start("Mo-Su off", "2024-09-02T12:00+02:00");
    EXPECT_FALSE(s.isOpen());
    // With no change to come, nextChange() is an invalid QDateTime, which callers must expect.
    EXPECT_FALSE(s.nextChange().isValid());
    moveTo("2024-09-12T12:00+02:00");
    EXPECT_EQ(closed->count() + opened->count(), 0);
}

// The timers, with a clock that runs on its own.
TEST(ScheduleTimers, followAClockSetByTheNetworkWithinOneInterval)
{
    // A machine that starts in 1970 (a Thursday night) until the network gives it the time.
    QDateTime now = QDateTime::fromMSecsSinceEpoch(0, paris());
    // The clock reads 01:00 in Paris, eight hours before the next opening, so a timer set for that
    // change would not fire in time. The 50 ms interval has to notice the new date.
    Schedule schedule(
        readHours("Mo-Fr 09:00-19:00"), [&] { return now; }, 50ms);
    ASSERT_FALSE(schedule.isOpen());
    QSignalSpy opened(&schedule, &Schedule::opened);
    now = inParis("2024-09-02T10:00+02:00");
    ASSERT_TRUE(opened.wait(5000));
    EXPECT_EQ(opened.at(0).at(0).toDateTime(), inParis("2024-09-02T19:00+02:00"));
}

TEST(ScheduleTimers, changeOnTimeRatherThanAtTheNextIntervalsEnd)
{
    const QDateTime start = inParis("2024-09-02T18:59:59.500+02:00");
    QElapsedTimer elapsed;
    elapsed.start();
    // No interval is given, so the constructor's default applies. The clock starts half a second
    // before closing and advances with real time.
    Schedule schedule(readHours("Mo-Fr 09:00-19:00"),
                      [&] { return start.addMSecs(elapsed.elapsed()); });
    QSignalSpy closed(&schedule, &Schedule::closed);
    // Half a second away, where the 30 s interval would be a whole interval late.
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_LT(elapsed.elapsed(), 5000);
}

} // namespace
