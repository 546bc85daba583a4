#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>

// Opening hours on the real clock that close the shop at a coming minute and open it the minute
// after, for the tests of the built program, which cannot be handed a clock of theirs. The times
// are in UTC, which the program under test is to keep too (TZ=UTC): no daylight-saving change
// falls within a test.
struct ClosingForAMinute
{
    // At the first whole minute at least `lead` from now: time enough for the program to start and
    // walk before it closes.
    static ClosingForAMinute comingIn(std::chrono::seconds lead);
    // At that minute (UTC, seconds dropped).
    static ClosingForAMinute at(const QDateTime &closing);

    QDateTime closing;
    QDateTime opening;
    // "Mo-Su 10:01-10:00": open from the opening until the next day's closing. A range that ends
    // at or before its start goes on past midnight, so the same text holds at any hour, a
    // closing at 23:59 or 00:00 included.
    QString hours;
};
