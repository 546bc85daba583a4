#include "OpeningHours.h"

#include <QLatin1String>
#include <algorithm>
#include <optional>

namespace {

constexpr int minutesPerDay = 24 * 60;
constexpr qint64 msecsPerMinute = 60 * 1000;
constexpr qint64 msecsPerDay = minutesPerDay * msecsPerMinute;

const std::array<QLatin1String, 7> weekdayNames = {
    QLatin1String("Mo"), QLatin1String("Tu"), QLatin1String("We"), QLatin1String("Th"),
    QLatin1String("Fr"), QLatin1String("Sa"), QLatin1String("Su"),
};
const std::array<QLatin1String, 2> holidayNames = { QLatin1String("PH"), QLatin1String("SH") };
// What a date or a week is written with.
const std::array<QLatin1String, 16> dateWords = {
    QLatin1String("Jan"),  QLatin1String("Feb"),    QLatin1String("Mar"),  QLatin1String("Apr"),
    QLatin1String("May"),  QLatin1String("Jun"),    QLatin1String("Jul"),  QLatin1String("Aug"),
    QLatin1String("Sep"),  QLatin1String("Oct"),    QLatin1String("Nov"),  QLatin1String("Dec"),
    QLatin1String("week"), QLatin1String("easter"), QLatin1String("days"), QLatin1String("day"),
};

const QString dayExpected = QStringLiteral("jour attendu (Mo, Tu, We, Th, Fr, Sa, Su)");
const QString timeExpected = QStringLiteral("heure attendue (HH:MM)");

struct ReadError
{
    qsizetype position = 0;
    QString expected;
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qint64 offsetMsecs(const QTimeZone &zone, qint64 instant)
{
    return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc())))
        * 1000;
}

// The wall clock's reading at instant, as a date and time of UTC that carry the same numbers.
QDateTime wallClockAt(const QTimeZone &zone, qint64 instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant + offsetMsecs(zone, instant), QTimeZone::utc());
}

// The first instant at which the wall clock reads `wallClock` (as msecs of UTC carrying the same
// numbers) or later: the first pass of a time the clock repeats, the end of a gap for a time it
// skips.
qint64 firstInstantReaching(const QTimeZone &zone, qint64 wallClock)
{
    // Every zone's offset lies within a day of UTC: the offsets a day before and after bracket
    // whatever holds at wallClock.
    const qint64 before = offsetMsecs(zone, wallClock - msecsPerDay);
    const qint64 after = offsetMsecs(zone, wallClock + msecsPerDay);
    const qint64 earlier = wallClock - std::max(before, after);
    const qint64 later = wallClock - std::min(before, after);
    for (const qint64 candidate : { earlier, later }) {
        if (offsetMsecs(zone, candidate) == wallClock - candidate) {
            return candidate;
        }
    }
    const QTimeZone::OffsetData gapEnd
        = zone.nextTransition(QDateTime::fromMSecsSinceEpoch(earlier, QTimeZone::utc()));
    return gapEnd.atUtc.isValid() ? gapEnd.atUtc.toMSecsSinceEpoch() : later;
}

// During the second pass of an hour the clock repeats, the instant at the end of the first pass;
// otherwise instant itself.
qint64 firstPassOf(const QTimeZone &zone, qint64 instant)
{
    const QTimeZone::OffsetData last
        = zone.previousTransition(QDateTime::fromMSecsSinceEpoch(instant + 1, QTimeZone::utc()));
    if (!last.atUtc.isValid()) {
        return instant;
    }
    const qint64 at = last.atUtc.toMSecsSinceEpoch();
    const qint64 setBack = offsetMsecs(zone, at - 1) - qint64(last.offsetFromUtc) * 1000;
    return setBack > 0 && instant < at + setBack ? at - 1 : instant;
}

} // namespace

// Reads the notation by recursive descent; a ReadError thrown anywhere ends the reading.
class OpeningHoursReader
{
public:
    explicit OpeningHoursReader(QStringView text)
        : m_text(text)
    { }

    OpeningHours read();

private:
    using Range = OpeningHours::Range;
    using Day = OpeningHours::Day;
    using DaySet = std::array<bool, 7>;

    struct Rule
    {
        qsizetype begin = 0;
        qsizetype end = 0;
        // After "||".
        bool fallback = false;
        // After ",": adds to the days' times instead of replacing them.
        bool additional = false;
        // Holds only on holidays, dates or weeks.
        bool conditional = false;
        // None: every day.
        std::optional<DaySet> days;
        QStringList holidaysLeftOut;
        bool closed = false;
        // None: all day.
        std::optional<Day> ranges;
    };

    Rule rule();
    bool daySelectors(Rule &rule);
    void dayList(Rule &rule);
    void nthWeekdays();
    void datesAndWeeks();
    Day times();
    Range timeRange();
    int time(bool isEnd);
    void comment();

    QChar at(qsizetype position) const
    {
        return position < m_text.size() ? m_text[position] : QChar();
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    void skipBlanks();
    // Whether `word` starts at position, in any letter case, and no letter follows it.
    bool wordAt(qsizetype position, QLatin1String word) const;
    // Reads `word` when it comes next.
    bool takeWord(QLatin1String word);
    std::optional<int> weekdayAt(qsizetype position) const;
    bool holidayAt(qsizetype position) const;
    std::optional<QLatin1String> dateWordAt(qsizetype position) const;
    // Digits that are not the hours of a time.
    qsizetype numberLengthAt(qsizetype position) const;
    [[noreturn]] void fail(const QString &expected) const
    {
        throw ReadError { m_pos + 1, expected };
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

void OpeningHoursReader::skipBlanks()
{
    while (at(m_pos) == u' ' || at(m_pos) == u'\t') {
        ++m_pos;
    }
}

bool OpeningHoursReader::wordAt(qsizetype position, QLatin1String word) const
{
    return position < m_text.size() && m_text.sliced(position).startsWith(word, Qt::CaseInsensitive)
        && !isAsciiLetter(at(position + word.size()));
}

bool OpeningHoursReader::takeWord(QLatin1String word)
{
    if (!wordAt(m_pos, word)) {
        return false;
    }
    m_pos += word.size();
    return true;
}

std::optional<int> OpeningHoursReader::weekdayAt(qsizetype position) const
{
    for (int day = 0; day < int(weekdayNames.size()); ++day) {
        if (wordAt(position, weekdayNames[day])) {
            return day;
        }
    }
    return std::nullopt;
}

bool OpeningHoursReader::holidayAt(qsizetype position) const
{
    return std::any_of(holidayNames.begin(), holidayNames.end(),
                       [&](QLatin1String name) { return wordAt(position, name); });
}

std::optional<QLatin1String> OpeningHoursReader::dateWordAt(qsizetype position) const
{
    for (const QLatin1String word : dateWords) {
        if (wordAt(position, word)) {
            return word;
        }
    }
    return std::nullopt;
}

qsizetype OpeningHoursReader::numberLengthAt(qsizetype position) const
{
    qsizetype length = 0;
    while (isAsciiDigit(at(position + length))) {
        ++length;
    }
    return at(position + length) == u':' ? 0 : length;
}

OpeningHours OpeningHoursReader::read()
{
    QList<Rule> rules;
    bool fallback = false;
    bool additional = false;
    for (;;) {
        skipBlanks();
        // A text may end with a separator, and say ";;".
        if (atEnd()) {
            break;
        }
        if (at(m_pos) == u';') {
            ++m_pos;
            continue;
        }
        Rule read = rule();
        read.fallback = fallback;
        read.additional = additional;
        rules.append(read);
        skipBlanks();
        if (atEnd()) {
            break;
        }
        fallback = false;
        additional = false;
        if (at(m_pos) == u';') {
            ++m_pos;
        } else if (at(m_pos) == u'|' && at(m_pos + 1) == u'|') {
            m_pos += 2;
            fallback = true;
        } else if (at(m_pos) == u',') {
            ++m_pos;
            additional = true;
        } else {
            fail(QStringLiteral(
                "« ; » attendu entre deux règles, ou « , » entre deux plages horaires"));
        }
    }

    OpeningHours hours;
    bool anyApplied = false;
    for (const Rule &rule : std::as_const(rules)) {
        const QString written
            = m_text.sliced(rule.begin, rule.end - rule.begin).trimmed().toString();
        if (rule.fallback || rule.conditional) {
            hours.m_leftOut.append(rule.fallback ? QStringLiteral("|| ") + written : written);
            continue;
        }
        // Days that no rule names are closed, once some rule applies; with none, the hours
        // stay always open, as without a text.
        if (!anyApplied) {
            for (Day &day : hours.m_week) {
                day.clear();
            }
            anyApplied = true;
        }
        hours.m_leftOut.append(rule.holidaysLeftOut);
        const Day ranges = rule.ranges.value_or(Day { Range { 0, minutesPerDay } });
        for (int day = 0; day < 7; ++day) {
            if (rule.days && !(*rule.days)[day]) {
                continue;
            }
            if (rule.closed) {
                hours.m_week[day].clear();
            } else if (rule.additional) {
                hours.m_week[day].append(ranges);
            } else {
                hours.m_week[day] = ranges;
            }
        }
    }
    return hours;
}

OpeningHoursReader::Rule OpeningHoursReader::rule()
{
    Rule rule;
    rule.begin = m_pos;
    if (m_text.sliced(m_pos).startsWith(u"24/7")) {
        m_pos += 4;
    } else {
        const bool selected = daySelectors(rule);
        skipBlanks();
        if (takeWord(QLatin1String("off")) || takeWord(QLatin1String("closed"))) {
            rule.closed = true;
        } else if (isAsciiDigit(at(m_pos))) {
            rule.ranges = times();
        } else if (!selected && at(m_pos) == u'"') {
            // "sur rendez-vous": nothing that a clock can follow.
            rule.conditional = true;
        } else if (!selected) {
            fail(QStringLiteral("jour ou heure attendu (Mo-Fr 09:00-19:00)"));
        } else if (!atEnd() && !QStringView(u";,|\"").contains(at(m_pos))) {
            fail(timeExpected);
        }
    }
    skipBlanks();
    if (at(m_pos) == u'"') {
        comment();
    }
    rule.end = m_pos;
    return rule;
}

bool OpeningHoursReader::daySelectors(Rule &rule)
{
    bool selected = false;
    for (;;) {
        skipBlanks();
        if (weekdayAt(m_pos) || holidayAt(m_pos)) {
            if (rule.days && weekdayAt(m_pos)) {
                fail(timeExpected);
            }
            dayList(rule);
        } else if (dateWordAt(m_pos) || numberLengthAt(m_pos) == 4) {
            datesAndWeeks();
            rule.conditional = true;
        } else {
            return selected;
        }
        selected = true;
    }
}

// "Mo-Fr,Su", "Sa,PH": the union of its items. A holiday among days is left out of the list;
// a list of holidays alone makes the rule hold on holidays only.
void OpeningHoursReader::dayList(Rule &rule)
{
    DaySet days {};
    bool anyWeekday = false;
    QStringList holidays;
    for (;;) {
        if (const std::optional<int> first = weekdayAt(m_pos)) {
            m_pos += 2;
            int last = *first;
            const qsizetype afterFirst = m_pos;
            skipBlanks();
            if (at(m_pos) == u'-') {
                ++m_pos;
                skipBlanks();
                const std::optional<int> end = weekdayAt(m_pos);
                if (!end) {
                    fail(dayExpected);
                }
                m_pos += 2;
                last = *end;
            } else {
                m_pos = afterFirst;
            }
            for (int day = *first;; day = (day + 1) % 7) {
                days[day] = true;
                if (day == last) {
                    break;
                }
            }
            if (at(m_pos) == u'[') {
                nthWeekdays();
                rule.conditional = true;
            }
            anyWeekday = true;
        } else if (holidayAt(m_pos)) {
            holidays.append(m_text.sliced(m_pos, 2).toString());
            m_pos += 2;
        } else {
            fail(dayExpected);
        }
        const qsizetype afterItem = m_pos;
        skipBlanks();
        if (at(m_pos) != u',') {
            m_pos = afterItem;
            break;
        }
        ++m_pos;
        skipBlanks();
    }
    if (anyWeekday) {
        rule.days = days;
        rule.holidaysLeftOut.append(holidays);
    } else {
        rule.conditional = true;
    }
}

// "Su[1]", "Mo[-1]", "Sa[1-2]": weekdays of a month.
void OpeningHoursReader::nthWeekdays()
{
    const qsizetype close = m_text.indexOf(u']', m_pos);
    if (close < 0) {
        fail(QStringLiteral("« ] » attendu après le rang du jour dans le mois"));
    }
    m_pos = close + 1;
}

// Dates, months, years and weeks, whose rules are left out whole: only enough of them is read
// to find where the times start.
void OpeningHoursReader::datesAndWeeks()
{
    for (;;) {
        skipBlanks();
        if (const std::optional<QLatin1String> word = dateWordAt(m_pos)) {
            m_pos += word->size();
        } else if (const qsizetype digits = numberLengthAt(m_pos); digits > 0) {
            m_pos += digits;
        } else if (const QChar c = at(m_pos); c == u'-' || c == u',' || c == u'/' || c == u'+') {
            ++m_pos;
        } else {
            return;
        }
    }
}

OpeningHours::Day OpeningHoursReader::times()
{
    Day ranges { timeRange() };
    for (;;) {
        const qsizetype afterRange = m_pos;
        skipBlanks();
        if (at(m_pos) == u',') {
            ++m_pos;
            skipBlanks();
            // Otherwise the comma starts a rule that adds to this one.
            if (isAsciiDigit(at(m_pos))) {
                ranges.append(timeRange());
                continue;
            }
        }
        m_pos = afterRange;
        return ranges;
    }
}

OpeningHours::Range OpeningHoursReader::timeRange()
{
    const int start = time(false);
    skipBlanks();
    if (at(m_pos) != u'-') {
        fail(QStringLiteral("« - » attendu entre l'heure d'ouverture et celle de fermeture"));
    }
    ++m_pos;
    skipBlanks();
    const int end = time(true);
    // At or before its start, the range ends on the next day; "10:00-10:00" lasts a whole day.
    return Range { start, end <= start ? end + minutesPerDay : end };
}

int OpeningHoursReader::time(bool isEnd)
{
    const qsizetype begin = m_pos;
    if (!isAsciiDigit(at(m_pos))) {
        fail(timeExpected);
    }
    int hours = at(m_pos++).digitValue();
    if (isAsciiDigit(at(m_pos))) {
        hours = hours * 10 + at(m_pos++).digitValue();
    }
    if (at(m_pos) != u':') {
        fail(QStringLiteral("« : » attendu entre les heures et les minutes (HH:MM)"));
    }
    ++m_pos;
    if (!isAsciiDigit(at(m_pos)) || !isAsciiDigit(at(m_pos + 1))) {
        fail(QStringLiteral("minutes attendues (HH:MM)"));
    }
    const int minutes = at(m_pos).digitValue() * 10 + at(m_pos + 1).digitValue();
    if (minutes > 59) {
        fail(QStringLiteral("minutes de 00 à 59 attendues"));
    }
    m_pos += 2;
    const int time = hours * 60 + minutes;
    if (time > (isEnd ? minutesPerDay : minutesPerDay - 1)) {
        m_pos = begin;
        fail(isEnd ? QStringLiteral("heure de fermeture de 00:00 à 24:00 attendue")
                   : QStringLiteral("heure d'ouverture de 00:00 à 23:59 attendue"));
    }
    return time;
}

void OpeningHoursReader::comment()
{
    const qsizetype close = m_text.indexOf(u'"', m_pos + 1);
    if (close < 0) {
        fail(QStringLiteral("guillemet fermant attendu pour ce commentaire"));
    }
    m_pos = close + 1;
}

OpeningHours::OpeningHours()
{
    m_week.fill(Day { Range { 0, minutesPerDay } });
}

OpeningHours::Parsed OpeningHours::parse(const QString &text)
{
    try {
        return Parsed { OpeningHoursReader(text).read(), QString() };
    } catch (const ReadError &error) {
        return Parsed { OpeningHours(),
                        QStringLiteral("Horaires illisibles à la position %1 : %2")
                            .arg(error.position)
                            .arg(error.expected) };
    }
}

bool OpeningHours::isOpenAtWallClock(const QDate &date, int minute) const
{
    const auto covers = [](const Day &day, int minuteOfDay) {
        return std::any_of(day.begin(), day.end(), [minuteOfDay](const Range &range) {
            return range.start <= minuteOfDay && minuteOfDay < range.end;
        });
    };
    return covers(m_week[date.dayOfWeek() - 1], minute)
        || covers(m_week[date.addDays(-1).dayOfWeek() - 1], minute + minutesPerDay);
}

bool OpeningHours::isOpenAtInstant(qint64 msecsSinceEpoch, const QTimeZone &zone) const
{
    const QDateTime wallClock = wallClockAt(zone, firstPassOf(zone, msecsSinceEpoch));
    return isOpenAtWallClock(wallClock.date(),
                             int(wallClock.time().msecsSinceStartOfDay() / msecsPerMinute));
}

bool OpeningHours::isOpenAt(const QDateTime &local) const
{
    return !local.isValid() || isOpenAtInstant(local.toMSecsSinceEpoch(), local.timeZone());
}

QDateTime OpeningHours::nextChangeAfter(const QDateTime &local) const
{
    if (!local.isValid()) {
        return {};
    }
    const QTimeZone zone = local.timeZone();
    const qint64 now = local.toMSecsSinceEpoch();
    const bool openNow = isOpenAtInstant(now, zone);
    const QDate today = wallClockAt(zone, now).date();

    // Each range's start and end on the days around, from the day before (whose ranges may go on
    // past midnight) to a week and more after, so that every day of the week is seen once whole.
    QList<qint64> candidates;
    for (QDate date = today.addDays(-1); date <= today.addDays(8); date = date.addDays(1)) {
        const qint64 midnight = QDateTime(date, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        for (const Range &range : m_week[date.dayOfWeek() - 1]) {
            for (const int minute : { range.start, range.end }) {
                const qint64 instant
                    = firstInstantReaching(zone, midnight + minute * msecsPerMinute);
                if (instant > now) {
                    candidates.append(instant);
                }
            }
        }
    }
    std::sort(candidates.begin(), candidates.end());
    for (const qint64 candidate : std::as_const(candidates)) {
        if (isOpenAtInstant(candidate, zone) != openNow) {
            const QDateTime change = QDateTime::fromMSecsSinceEpoch(candidate, zone);
            return local.timeSpec() == Qt::LocalTime ? change.toLocalTime() : change;
        }
    }
    return {};
}
