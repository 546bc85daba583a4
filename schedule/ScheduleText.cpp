/*
 * Builds the French sentences for closings, openings and ignored parts of the hours. The closing
 * and opening lines both write their date through moment().
 */
#include "ScheduleText.h"

#include <QLocale>

namespace ScheduleText {

QString moment(const QDateTime &moment)
{
    // The locale is fixed, so day and month names are French whatever the system's language; the
    // quoted 'à' is literal text in the pattern.
    return QLocale(QLocale::French, QLocale::France)
        .toString(moment, QStringLiteral("dddd d MMMM 'à' HH:mm"));
}

QString closedLine(const QDateTime &nextOpening)
{
    // An invalid moment would be written as an empty text, so it gets a sentence of its own.
    return nextOpening.isValid()
        ? QStringLiteral("Fermeture selon les horaires : réouverture %1").arg(moment(nextOpening))
        : QStringLiteral("Fermeture selon les horaires : aucune réouverture prévue");
}

QString openedLine(const QDateTime &nextClosing)
{
    return nextClosing.isValid()
        ? QStringLiteral("Ouverture selon les horaires : fermeture %1").arg(moment(nextClosing))
        : QStringLiteral("Ouverture selon les horaires : aucune fermeture prévue");
}

QString leftOutLine(const QStringList &leftOut)
{
    QStringList quoted;
    for (const QString &part : leftOut) {
        quoted.append(QStringLiteral("« %1 »").arg(part));
    }
    return QStringLiteral("Horaires : ignoré, faute de connaître les jours fériés, les vacances, "
                          "les dates, les semaines et les règles de repli : %1")
        .arg(quoted.join(QStringLiteral(", ")));
}

} // namespace ScheduleText
