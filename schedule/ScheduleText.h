#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The journal's and the status' words for the opening hours, in French.
namespace ScheduleText {

// "lundi 2 septembre à 09:00", in the zone the moment carries.
QString moment(const QDateTime &moment);
// For a closing; nextOpening is invalid when the hours never open again.
QString closedLine(const QDateTime &nextOpening);
// For an opening; nextClosing is invalid when the hours never close again.
QString openedLine(const QDateTime &nextClosing);
// The parts of the hours that were left out (OpeningHours::leftOut()), named.
QString leftOutLine(const QStringList &leftOut);

} // namespace ScheduleText
