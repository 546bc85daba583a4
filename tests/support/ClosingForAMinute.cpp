/*
 * Computes a one-minute closing on whole UTC minutes and writes it as an opening-hours text.
 */
#include "ClosingForAMinute.h"

#include <QTimeZone>

ClosingForAMinute ClosingForAMinute::comingIn(std::chrono::seconds lead)
{
    constexpr qint64 minuteMs = 60 * 1000;
    const qint64 earliest = QDateTime::currentMSecsSinceEpoch()
        + std::chrono::duration_cast<std::chrono::milliseconds>(lead).count();
    // Rounds up: 120001 ms gives 180000, while 120000, already whole, stays.
    const qint64 wholeMinute = (earliest + minuteMs - 1) / minuteMs * minuteMs;
    return at(QDateTime::fromMSecsSinceEpoch(wholeMinute, QTimeZone::utc()));
}

ClosingForAMinute ClosingForAMinute::at(const QDateTime &closing)
{
    const QDateTime utc = closing.toUTC();
    ClosingForAMinute hours;
    hours.closing
        = QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute()), QTimeZone::utc());
    // Adding to the date and time carries past midnight: 23:59 opens at 00:00 the next day.
    hours.opening = hours.closing.addSecs(60);
    hours.hours = QStringLiteral("Mo-Su %1-%2")
                      .arg(hours.opening.time().toString(QStringLiteral("HH:mm")),
                           hours.closing.time().toString(QStringLiteral("HH:mm")));
    return hours;
}
