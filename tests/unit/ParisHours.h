#pragma once

#include "schedule/OpeningHours.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

// The opening hours' tests run in Paris, whose clock skips an hour in March and repeats one in
// October.
inline const QTimeZone &paris()
{
    static const QTimeZone zone("Europe/Paris");
    return zone;
}

// A moment written with the offset it has in Paris ("2024-10-27T02:10+01:00" is the second pass
// of the hour that the clock repeats that night), as a time of that zone.
inline QDateTime inParis(const char *moment)
{
    const QDateTime parsed = QDateTime::fromString(QString::fromLatin1(moment), Qt::ISODate);
    EXPECT_TRUE(parsed.isValid()) << moment;
    return parsed.toTimeZone(paris());
}

// Hours that must read without an error.
inline OpeningHours readHours(const char *text)
{
    const OpeningHours::Parsed parsed = OpeningHours::parse(QString::fromUtf8(text));
    EXPECT_TRUE(parsed.isValid()) << text << ": " << parsed.error.toStdString();
    return parsed.hours;
}
