/*
 * Checks the reading of opening hours against the clock of Paris, including the two days of 2024
 * on which it changes. Each row gives a notation as text; readHours turns it into OpeningHours and
 * inParis turns the moments into date-times. Four tables follow the same pattern: whether a moment
 * is open, when the state next changes, which parts of a notation are left out, and which error an
 * unreadable notation gives. The last two also check what still applies afterwards, since unusable
 * hours must end up as always open. One separate test covers local time instead of a named zone.
 */
#include "schedule/OpeningHours.h"

#include "ParisHours.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The week of these cases: Monday 2 to Sunday 8 September 2024, summer time (+02:00). In 2024
// Paris moved its clocks forward on Sunday 31 March (02:00 became 03:00) and back on Sunday
// 27 October (03:00 became 02:00).
struct OpenCase
{
    const char *hours;
    // The offset is part of the moment because a wall time can occur twice: on 27 October,
    // 02:10+02:00 comes one hour before 02:10+01:00.
    const char *moment;
    bool open;
    const char *why;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside the
// type. Without it a failing row would be shown as raw bytes.
void PrintTo(const OpenCase &c, std::ostream *out)
{
    *out << '"' << c.hours << "\" at " << c.moment;
}

class OpenAt : public ::testing::TestWithParam<OpenCase>
{
};

TEST_P(OpenAt, followsTheNotation)
{
    const OpenCase &c = GetParam();
    EXPECT_EQ(readHours(c.hours).isOpenAt(inParis(c.moment)), c.open)
        << c.hours << " at " << c.moment << ": " << c.why;
}

// A range includes its opening minute and excludes its closing one. Hours past midnight belong to
// the day they began: for Sa 20:00-02:00; Su off, Sunday 01:30 is open through Saturday's range,
// while Sunday 20:30 is off. At a clock change, instants decide, not wall times. On 27 October, Su
// 02:30-04:00 opens at the first 02:30, which is 00:30 UTC; 02:10+01:00 is 01:10 UTC, so it is
// already open although its wall time reads earlier than 02:30.
INSTANTIATE_TEST_SUITE_P(
    OpeningHours, OpenAt,
    ::testing::Values(
        OpenCase { "Mo-Fr 09:00-19:00", "2024-09-02T09:00+02:00", true,
                   "the opening minute is open" },
        OpenCase { "Mo-Fr 09:00-19:00", "2024-09-02T08:59+02:00", false, "before the opening" },
        OpenCase { "Mo-Fr 09:00-19:00", "2024-09-02T19:00+02:00", false,
                   "the closing minute is closed" },
        OpenCase { "Mo-Fr 09:00-19:00", "2024-09-06T18:59+02:00", true, "Friday is in Mo-Fr" },
        OpenCase { "Mo-Fr 09:00-19:00", "2024-09-07T12:00+02:00", false,
                   "a day that no rule names is closed" },
        OpenCase { "Sa,Su 10:00-18:00", "2024-09-08T12:00+02:00", true, "Sunday is listed" },
        OpenCase { "Sa,Su 10:00-18:00", "2024-09-04T12:00+02:00", false,
                   "Wednesday is not listed" },
        OpenCase { "Fr-Mo 10:00-12:00", "2024-09-08T11:00+02:00", true,
                   "a range of days goes through the week-end" },
        OpenCase { "Fr-Mo 10:00-12:00", "2024-09-02T11:00+02:00", true, "and ends on the Monday" },
        OpenCase { "Fr-Mo 10:00-12:00", "2024-09-03T11:00+02:00", false,
                   "Tuesday is outside Fr-Mo" },
        OpenCase { "09:00-12:00,14:00-19:00", "2024-09-04T13:00+02:00", false,
                   "the gap between two ranges of a day" },
        OpenCase { "09:00-12:00,14:00-19:00", "2024-09-04T14:30+02:00", true,
                   "the second range of the day" },
        OpenCase { "09:00-12:00,14:00-19:00", "2024-09-08T10:00+02:00", true,
                   "times without days hold every day" },
        OpenCase { "Sa 20:00-02:00; Su off", "2024-09-08T01:30+02:00", true,
                   "past midnight belongs to the Saturday, which Su off does not touch" },
        OpenCase { "Sa 20:00-02:00; Su off", "2024-09-08T02:00+02:00", false,
                   "the range ends at 2 in the night after" },
        OpenCase { "Sa 20:00-02:00; Su off", "2024-09-08T20:30+02:00", false,
                   "the Sunday evening is off" },
        OpenCase { "Sa 20:00-02:00; Su off", "2024-09-07T19:59+02:00", false,
                   "before the Saturday's opening" },
        OpenCase { "Mo-Su 08:00-20:00; Su off", "2024-09-08T10:00+02:00", false,
                   "a later rule replaces an earlier one on its days" },
        OpenCase { "Mo-Su 08:00-20:00; Su off", "2024-09-07T10:00+02:00", true,
                   "and on its days only" },
        OpenCase { "Mo-Fr 08:00-12:00; We 14:00-18:00", "2024-09-04T10:00+02:00", false,
                   "the replaced morning of Wednesday" },
        OpenCase { "Mo-Fr 08:00-12:00; We 14:00-18:00", "2024-09-04T15:00+02:00", true,
                   "the Wednesday afternoon that replaced it" },
        OpenCase { "Mo-Fr 08:00-12:00, We 14:00-18:00", "2024-09-04T10:00+02:00", true,
                   "after a comma a rule adds to the morning" },
        OpenCase { "Mo-Fr 08:00-12:00, We 14:00-18:00", "2024-09-04T15:00+02:00", true,
                   "the added afternoon" },
        OpenCase { "24/7", "2024-09-04T03:00+02:00", true, "always open" },
        OpenCase { "24/7; Su off", "2024-09-08T12:00+02:00", false, "24/7 with a day off" },
        OpenCase { "24/7; Su off", "2024-09-07T23:59+02:00", true, "the Saturday before it" },
        OpenCase { "", "2024-09-08T03:00+02:00", true, "no hours: always open" },
        OpenCase { "  ", "2024-09-08T03:00+02:00", true, "blank hours: always open" },
        OpenCase { "Mo-Fr", "2024-09-02T03:00+02:00", true, "days without times: all day" },
        OpenCase { "Mo 00:00-24:00", "2024-09-02T23:59+02:00", true, "24:00 ends the day" },
        OpenCase { "Mo 00:00-24:00", "2024-09-03T00:00+02:00", false, "and not later" },
        OpenCase { "mo-fr 09:00-19:00", "2024-09-02T10:00+02:00", true,
                   "day names in any letter case" },
        OpenCase { "Mo-Fr 09:00 - 19:00", "2024-09-02T10:00+02:00", true, "blanks around -" },
        OpenCase { "Mo-Fr 09:00-12:00 \"sur rendez-vous l'après-midi\"", "2024-09-02T10:00+02:00",
                   true, "a comment changes nothing" },
        OpenCase { "Mo-Sa 09:00-19:00; PH off", "2024-09-07T10:00+02:00", true,
                   "public holidays are left out and the rest applies" },
        OpenCase { "Mo-Fr,PH 09:00-12:00", "2024-09-02T10:00+02:00", true,
                   "a holiday in a list of days is left out of the list" },
        OpenCase { "Mo-Fr 09:00-12:00; Dec 24-26 off", "2024-09-02T10:00+02:00", true,
                   "a rule for dates is left out" },
        // Sunday 31 March 2024: 02:00 (+01:00) became 03:00 (+02:00).
        OpenCase { "Su 02:30-05:00", "2024-03-31T01:59+01:00", false,
                   "spring: before an opening in the skipped hour" },
        OpenCase { "Su 02:30-05:00", "2024-03-31T03:00+02:00", true,
                   "spring: an opening in the skipped hour has happened once it is over" },
        OpenCase { "Sa 22:00-02:30", "2024-03-31T01:59+01:00", true,
                   "spring: before a closing in the skipped hour" },
        OpenCase { "Sa 22:00-02:30", "2024-03-31T03:00+02:00", false,
                   "spring: a closing in the skipped hour has happened once it is over" },
        // Sunday 27 October 2024: 03:00 (+02:00) became 02:00 (+01:00).
        OpenCase { "Su 00:00-02:30", "2024-10-27T02:29+02:00", true,
                   "autumn: before a closing in the repeated hour" },
        OpenCase { "Su 00:00-02:30", "2024-10-27T02:30+02:00", false,
                   "autumn: the closing comes at the first pass" },
        OpenCase { "Su 00:00-02:30", "2024-10-27T02:10+01:00", false,
                   "autumn: the second pass does not open again" },
        OpenCase { "Su 02:30-04:00", "2024-10-27T02:10+01:00", true,
                   "autumn: the second pass does not close again" },
        OpenCase { "Su 02:30-04:00", "2024-10-27T04:00+01:00", false,
                   "autumn: the closing after the repeated hour" },
        OpenCase { "Sa 20:00-04:00", "2024-10-27T03:30+01:00", true,
                   "a range across the change lasts until 04:00 of the new time" },
        OpenCase { "Sa 20:00-04:00", "2024-10-27T04:00+01:00", false, "and ends then" }));

struct ChangeCase
{
    const char *hours;
    // The search starts strictly after this moment, so a change that falls exactly on it does not
    // count.
    const char *moment;
    // Empty: never changes.
    const char *next;
    const char *why;
};

void PrintTo(const ChangeCase &c, std::ostream *out)
{
    *out << '"' << c.hours << "\" after " << c.moment;
}

class NextChange : public ::testing::TestWithParam<ChangeCase>
{
};

// A change is a passage between open and closed, so the boundary between two ranges that touch
// must not be returned.
TEST_P(NextChange, isTheNextOpeningOrClosing)
{
    const ChangeCase &c = GetParam();
    const QDateTime next = readHours(c.hours).nextChangeAfter(inParis(c.moment));
    // An empty text stands for hours that never change, whether always open or always closed; the
    // answer must then be an invalid QDateTime. The pointer is read here, so a row must not leave
    // it null.
    if (*c.next == '\0') {
        EXPECT_FALSE(next.isValid())
            << c.hours << ": " << c.why << "; got " << next.toString(Qt::ISODate).toStdString();
    } else {
        // QDateTime compares instants, so this would also pass for the right moment expressed in
        // UTC.
        EXPECT_EQ(next, inParis(c.next)) << c.hours << " after " << c.moment << ": " << c.why
                                         << "; got " << next.toString(Qt::ISODate).toStdString();
        // That is why the zone needs a check of its own.
        EXPECT_EQ(next.timeZone(), paris()) << "the change comes in the zone it was asked in";
    }
}

// Ranges end at a wall time and not after a fixed length: from 21:00 on the Saturday to 04:00 on
// the Sunday there are 6 hours in spring and 8 in autumn. A change set in the skipped hour comes
// at 03:00+02:00, and one set in the repeated hour comes at its first pass only. So Su
// 00:00-02:30, asked at 02:10+01:00 on 27 October, has already closed and next changes on 3
// November at 00:00. For Mo 18:00-24:00; Tu 00:00-02:00 the two ranges join, and the change is
// Tuesday's 02:00.
INSTANTIATE_TEST_SUITE_P(
    OpeningHours, NextChange,
    ::testing::Values(
        ChangeCase { "Mo-Fr 09:00-19:00", "2024-09-02T10:00+02:00", "2024-09-02T19:00+02:00",
                     "the closing of the day" },
        ChangeCase { "Mo-Fr 09:00-19:00", "2024-09-02T09:00+02:00", "2024-09-02T19:00+02:00",
                     "asked at the opening itself, the next change is the closing" },
        ChangeCase { "Mo-Fr 09:00-19:00", "2024-09-06T19:30+02:00", "2024-09-09T09:00+02:00",
                     "after the week-end" },
        ChangeCase { "09:00-12:00,14:00-19:00", "2024-09-02T12:30+02:00", "2024-09-02T14:00+02:00",
                     "the afternoon's opening" },
        ChangeCase { "Sa 20:00-02:00; Su off", "2024-09-07T21:00+02:00", "2024-09-08T02:00+02:00",
                     "a closing past midnight" },
        ChangeCase { "Mo 18:00-24:00; Tu 00:00-02:00", "2024-09-02T19:00+02:00",
                     "2024-09-03T02:00+02:00", "the midnight between two ranges is no change" },
        ChangeCase { "Mo-Su 08:00-20:00; Su off", "2024-09-07T21:00+02:00",
                     "2024-09-09T08:00+02:00", "the Sunday that a later rule closed" },
        ChangeCase { "24/7", "2024-09-02T10:00+02:00", "", "always open" },
        ChangeCase { "", "2024-09-02T10:00+02:00", "", "no hours" },
        ChangeCase { "Mo-Su off", "2024-09-02T10:00+02:00", "", "always closed" },
        ChangeCase { "Mo-Su 00:00-24:00", "2024-09-02T10:00+02:00", "",
                     "every day whole, end to end" },
        ChangeCase { "Su 02:30-05:00", "2024-03-31T01:00+01:00", "2024-03-31T03:00+02:00",
                     "spring: an opening in the skipped hour comes when it ends" },
        ChangeCase { "Sa 22:00-02:30", "2024-03-30T23:00+01:00", "2024-03-31T03:00+02:00",
                     "spring: a closing in the skipped hour comes when it ends" },
        ChangeCase { "Sa 20:00-04:00", "2024-03-30T21:00+01:00", "2024-03-31T04:00+02:00",
                     "spring: a range across the change ends at 04:00 of the new time" },
        ChangeCase { "Su 00:00-02:30", "2024-10-27T01:00+02:00", "2024-10-27T02:30+02:00",
                     "autumn: a closing in the repeated hour comes at its first pass" },
        ChangeCase { "Su 02:30-04:00", "2024-10-27T02:40+02:00", "2024-10-27T04:00+01:00",
                     "autumn: the second pass of 02:30 changes nothing" },
        ChangeCase { "Su 00:00-02:30", "2024-10-27T02:10+01:00", "2024-11-03T00:00+01:00",
                     "autumn: closed through the second pass, until next Sunday" },
        ChangeCase { "Sa 20:00-04:00", "2024-10-26T21:00+02:00", "2024-10-27T04:00+01:00",
                     "autumn: a range across the change ends at 04:00 of the new time" }));

TEST(OpeningHours, answersInLocalTimeWhenAskedInLocalTime)
{
    const OpeningHours hours = readHours("Mo-Fr 09:00-19:00");
    // Qt::LocalTime means the zone of the machine that runs the test, so the result cannot be
    // compared with a moment in Paris.
    const QDateTime monday(QDate(2024, 9, 2), QTime(10, 0), Qt::LocalTime);
    const QDateTime next = hours.nextChangeAfter(monday);
    // Equality of the instants would not reveal an answer given in another time specification.
    EXPECT_EQ(next.timeSpec(), Qt::LocalTime);
    // The expected closing is built in the same local time and so follows the machine's zone.
    EXPECT_EQ(next, QDateTime(QDate(2024, 9, 2), QTime(19, 0), Qt::LocalTime));
    EXPECT_TRUE(hours.isOpenAt(monday));
}

struct LeftOutCase
{
    const char *hours;
    // The parts that were not applied, spelled as in the notation and in its order, since
    // QStringList compares element by element. It is empty when the whole notation is used.
    QStringList leftOut;
    // What the rest says at this moment.
    const char *moment;
    // The moments are chosen to show that the rest still works, or that a part left out has no
    // effect.
    bool open;
};

void PrintTo(const LeftOutCase &c, std::ostream *out)
{
    *out << '"' << c.hours << '"';
}

class LeftOut : public ::testing::TestWithParam<LeftOutCase>
{
};

TEST_P(LeftOut, isNamedAndTheRestApplies)
{
    const LeftOutCase &c = GetParam();
    const OpeningHours hours = readHours(c.hours);
    // Both results matter: the parts must be reported, and leaving them out must not disturb the
    // other rules.
    EXPECT_EQ(hours.leftOut(), c.leftOut) << c.hours;
    EXPECT_EQ(hours.isOpenAt(inParis(c.moment)), c.open) << c.hours << " at " << c.moment;
}

// What is left out is as small as the notation allows: Mo-Fr,PH 09:00-12:00 loses only PH and
// keeps its weekdays, while PH off goes as a whole rule. 1 September 2024 is the first Sunday of
// its month, so Su[1] 10:00-12:00 would open it at 11:00 if it were applied; the expected false
// shows that it is not. In the last row no rule remains, and the result is open at 03:00 on a
// Wednesday, outside the 10:00-12:00 that was written.
INSTANTIATE_TEST_SUITE_P(
    OpeningHours, LeftOut,
    ::testing::Values(
        LeftOutCase { "Mo-Fr 09:00-19:00", {}, "2024-09-07T10:00+02:00", false },
        LeftOutCase { "Mo-Sa 09:00-19:00; PH off", { "PH off" }, "2024-09-07T10:00+02:00", true },
        LeftOutCase { "Mo-Fr,PH 09:00-12:00", { "PH" }, "2024-09-07T10:00+02:00", false },
        LeftOutCase { "Mo-Fr 09:00-19:00; Dec 24-26 off; week 01-10 Sa 10:00-12:00",
                      { "Dec 24-26 off", "week 01-10 Sa 10:00-12:00" },
                      "2024-09-06T10:00+02:00",
                      true },
        LeftOutCase { "Mo-Fr 09:00-19:00; 2024 Dec 24 09:00-12:00",
                      { "2024 Dec 24 09:00-12:00" },
                      "2024-09-06T18:00+02:00",
                      true },
        LeftOutCase { "Mo-Fr 09:00-19:00 || \"sur rendez-vous\"",
                      { "|| \"sur rendez-vous\"" },
                      "2024-09-07T10:00+02:00",
                      false },
        LeftOutCase { "Mo-Fr 09:00-19:00; Su[1] 10:00-12:00",
                      { "Su[1] 10:00-12:00" },
                      "2024-09-01T11:00+02:00",
                      false },
        // Nothing applies: the hours stay always open rather than leave the window dark.
        LeftOutCase { "PH off; SH 10:00-12:00",
                      { "PH off", "SH 10:00-12:00" },
                      "2024-09-04T03:00+02:00",
                      true }));

struct ErrorCase
{
    const char *hours;
    // The whole message is compared, so a change of wording or of position in the parser needs the
    // same change here.
    const char *error;
};

void PrintTo(const ErrorCase &c, std::ostream *out)
{
    *out << '"' << c.hours << '"';
}

class Unreadable : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(Unreadable, namesThePositionAndWhatWasExpected)
{
    const ErrorCase &c = GetParam();
    // parse is called directly because these rows need the error text beside the hours. The
    // messages hold accents and French quotation marks, hence the conversion from UTF-8 on both
    // sides.
    const OpeningHours::Parsed parsed = OpeningHours::parse(QString::fromUtf8(c.hours));
    EXPECT_FALSE(parsed.isValid()) << c.hours;
    EXPECT_EQ(parsed.error, QString::fromUtf8(c.error)) << c.hours;
    // A typo never leaves a shop window dark.
    EXPECT_TRUE(parsed.hours.isOpenAt(inParis("2024-09-08T03:00+02:00"))) << c.hours;
    // Hours that are always open have no next change, so the invalid date-time confirms the
    // fallback beyond the single moment tested above.
    EXPECT_FALSE(parsed.hours.nextChangeAfter(inParis("2024-09-08T03:00+02:00")).isValid());
}

// Positions count from 1 and point at the first character that does not fit. In Mo-Fr 9h-19h the 9
// is at 7, so the h is reported at 8. Blanks are skipped first: in the row with Sa, and two blanks
// the position is 6. When the text stops too early, the position is one past its end: Mo-Fr 09:00
// has 11 characters and gives 12. A value out of range is reported where it starts, and an
// unclosed comment at its opening quote. 24:00 is refused as an opening but allowed as a closing,
// up to 24:00 exactly.
INSTANTIATE_TEST_SUITE_P(
    OpeningHours, Unreadable,
    ::testing::Values(
        ErrorCase { "Mo-Fr nine-five",
                    "Horaires illisibles à la position 7 : heure attendue (HH:MM)" },
        ErrorCase { "Mo-Fr 9h-19h",
                    "Horaires illisibles à la position 8 : « : » attendu entre "
                    "les heures et les minutes (HH:MM)" },
        ErrorCase { "Mo-Fr 09:00",
                    "Horaires illisibles à la position 12 : « - » attendu entre "
                    "l'heure d'ouverture et celle de fermeture" },
        ErrorCase { "Mo-Fr 09:00-",
                    "Horaires illisibles à la position 13 : heure attendue (HH:MM)" },
        ErrorCase { "Mo-Fr 09:5-12:00",
                    "Horaires illisibles à la position 10 : minutes attendues (HH:MM)" },
        ErrorCase { "Mo-Fr 09:75-12:00",
                    "Horaires illisibles à la position 10 : minutes de 00 à 59 attendues" },
        ErrorCase { "Mo-Fr 24:00-12:00",
                    "Horaires illisibles à la position 7 : heure "
                    "d'ouverture de 00:00 à 23:59 attendue" },
        ErrorCase { "Mo-Fr 09:00-24:30",
                    "Horaires illisibles à la position 13 : heure de "
                    "fermeture de 00:00 à 24:00 attendue" },
        ErrorCase { "Lu-Ve 09:00-19:00",
                    "Horaires illisibles à la position 1 : jour ou heure "
                    "attendu (Mo-Fr 09:00-19:00)" },
        ErrorCase { "Mo-Fx 09:00-19:00",
                    "Horaires illisibles à la position 4 : jour attendu "
                    "(Mo, Tu, We, Th, Fr, Sa, Su)" },
        ErrorCase { "Sa,  10:00-12:00",
                    "Horaires illisibles à la position 6 : jour attendu "
                    "(Mo, Tu, We, Th, Fr, Sa, Su)" },
        ErrorCase { "Mo-Fr Sa 10:00-12:00",
                    "Horaires illisibles à la position 7 : heure attendue (HH:MM)" },
        ErrorCase { "Mo-Fr 09:00-12:00 14:00-18:00",
                    "Horaires illisibles à la position 19 : « ; » attendu entre deux règles, ou "
                    "« , » entre deux plages horaires" },
        ErrorCase { "Mo-Fr 09:00-19:00 \"sur rendez-vous",
                    "Horaires illisibles à la position 19 : guillemet fermant attendu pour ce "
                    "commentaire" },
        ErrorCase { "Su[1 10:00-12:00",
                    "Horaires illisibles à la position 3 : « ] » attendu "
                    "après le rang du jour dans le mois" }));

} // namespace
