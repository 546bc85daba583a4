#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <array>

// When a shop is open, in the opening-hours notation of maps and shop directories, of which it
// reads the part a shop needs:
// - rules separated by ";", each naming days and what holds on them; a later rule replaces what
//   an earlier one said of the days it names, and a rule after ", " (rather than ";") adds its
//   times to them instead;
// - days "Mo", "Tu", "We", "Th", "Fr", "Sa", "Su", ranges of them ("Mo-Fr", "Fr-Mo" through the
//   week-end) and lists ("Sa,Su"); a rule without days holds every day, one without times all
//   day long;
// - times "09:00-12:00", several in a day ("09:00-12:00,14:00-19:00"), "24:00" as an end; a range
//   that ends at or before its start goes on past midnight and belongs to the day it starts on
//   ("Sa 20:00-02:00; Su off" is open until 2 on Sunday morning);
// - "off" (or "closed") for closed days, "24/7" for always open; a "comment" changes nothing.
// What depends on what it cannot know is left out, and named in leftOut(): rules for public or
// school holidays ("PH off", "SH ..."), dates, months, years, nth weekdays of a month ("Su[1]")
// and week numbers, and the fall-back rules after "||". A holiday in a list of days ("Mo-Fr,PH")
// is left out of that list only.
//
// Times are wall-clock times in the zone of the QDateTime asked about (local time, or the
// QTimeZone it carries). A change that falls in an hour the clock skips happens at the first
// moment after it; in an hour the clock repeats, at its first pass, and what holds at the end of
// the first pass holds through the second.
class OpeningHours
{
public:
    struct Parsed;

    // Always open.
    OpeningHours();

    // Reads text; an empty or blank text is always open. A text it cannot read gives an error
    // naming the 1-based position of the first character it could not read and what it expected
    // there, in French, and always-open hours.
    static Parsed parse(const QString &text);

    bool isOpenAt(const QDateTime &local) const;
    // The first moment after `local` at which isOpenAt() changes, in the same zone as `local`;
    // invalid when it never changes.
    QDateTime nextChangeAfter(const QDateTime &local) const;

    // The parts of the text that were left out, each as written.
    QStringList leftOut() const { return m_leftOut; }

private:
    // Minutes from the start of the day it belongs to; end is after start, past 1440 for a range
    // that goes on past midnight.
    struct Range
    {
        int start = 0;
        int end = 0;
    };
    using Day = QList<Range>;
    friend class OpeningHoursReader;

    bool isOpenAtWallClock(const QDate &date, int minute) const;
    bool isOpenAtInstant(qint64 msecsSinceEpoch, const QTimeZone &zone) const;

    // Monday first.
    std::array<Day, 7> m_week;
    QStringList m_leftOut;
};

struct OpeningHours::Parsed
{
    // Always open when the text could not be read.
    OpeningHours hours;
    // Empty when the text was read.
    QString error;

    bool isValid() const { return error.isEmpty(); }
};
