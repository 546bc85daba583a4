/*
 * Checks that opening hours made to close for one minute a day do so, at chosen moments and from
 * the current time. The parameterized test passes the text of the hours through
 * OpeningHours::parse() and asks the result about moments around the closing and the opening. The
 * last test bounds the closing that comingIn() picks.
 */
#include "support/ClosingForAMinute.h"

#include "schedule/OpeningHours.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QDateTime utcAt(const char *moment)
{
    // Text without an offset is parsed as local time. setTimeZone() then keeps the figures and
    // changes only the zone, where toUTC() would shift them.
    QDateTime parsed = QDateTime::fromString(QString::fromLatin1(moment), Qt::ISODate);
    parsed.setTimeZone(QTimeZone::utc());
    EXPECT_TRUE(parsed.isValid()) << moment;
    return parsed;
}

struct ClosingCase
{
    const char *closing;
    const char *hours;
    const char *why;
};

// GoogleTest finds this function by the argument's type and prints the closing time for a case,
// rather than its raw bytes.
void PrintTo(const ClosingCase &c, std::ostream *out)
{
    *out << c.closing;
}

class ClosingForAMinuteAt : public ::testing::TestWithParam<ClosingCase>
{
};

// The built program's tests meet these hours at whatever time they run; midnight comes here.
TEST_P(ClosingForAMinuteAt, closesAtThatMinuteAndOpensTheNext)
{
    const ClosingCase &c = GetParam();
    const ClosingForAMinute hours = ClosingForAMinute::at(utcAt(c.closing));
    EXPECT_EQ(hours.hours, c.hours) << c.why;
    const OpeningHours::Parsed parsed = OpeningHours::parse(hours.hours);
    // Fatal, because the checks below mean nothing on hours that did not parse.
    ASSERT_TRUE(parsed.isValid()) << parsed.error.toStdString();
    // Well before the closed minute: for a closing at 12:30:00 this is 12:28:30.
    const QDateTime before = hours.closing.addSecs(-90);
    EXPECT_TRUE(parsed.hours.isOpenAt(before)) << c.why;
    EXPECT_EQ(parsed.hours.nextChangeAfter(before), hours.closing) << c.why;
    EXPECT_FALSE(parsed.hours.isOpenAt(hours.closing.addSecs(59))) << c.why;
    // Asked at the very moment of a change, nextChangeAfter() must give the following one: from
    // 12:30:00 it is 12:31:00.
    EXPECT_EQ(parsed.hours.nextChangeAfter(hours.closing), hours.opening) << c.why;
    EXPECT_TRUE(parsed.hours.isOpenAt(hours.opening)) << c.why;
    EXPECT_EQ(parsed.hours.nextChangeAfter(hours.opening), hours.closing.addDays(1)) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    ClosingForAMinute, ClosingForAMinuteAt,
    ::testing::Values(
        ClosingCase { "2024-09-04T12:30:00", "Mo-Su 12:31-12:30", "in the day" },
        ClosingCase { "2024-09-04T12:30:45", "Mo-Su 12:31-12:30", "the seconds are dropped" },
        ClosingCase { "2024-09-04T23:59:00", "Mo-Su 00:00-23:59", "opens at midnight" },
        ClosingCase { "2024-09-05T00:00:00", "Mo-Su 00:01-00:00", "closes at midnight" },
        ClosingCase { "2024-09-08T23:59:00", "Mo-Su 00:00-23:59", "from Sunday into Monday" }));

TEST(ClosingForAMinute, comesAtTheFirstWholeMinuteAfterTheLead)
{
    // Taken before the call, so that the distance measured below cannot come out shorter than the
    // lead.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // At 12:00:40, for example, the lead ends at 12:01:05, so the closing is at 12:02:00, 80
    // seconds away.
    const ClosingForAMinute hours = ClosingForAMinute::comingIn(25s);
    EXPECT_EQ(hours.closing.time().second(), 0);
    EXPECT_EQ(hours.closing.time().msec(), 0);
    EXPECT_GE(before.msecsTo(hours.closing), 25000);
    // The lead, at most a minute more, and the time this test takes.
    EXPECT_LT(before.msecsTo(hours.closing), 86000);
}

} // namespace
