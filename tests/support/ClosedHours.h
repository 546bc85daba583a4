#pragma once

#include <QString>
#include <QTime>

// Opening hours that leave the shop closed now, whatever the hour the test runs at.
inline QString closedNow()
{
    const QTime now = QTime::currentTime();
    return QStringLiteral("%1-%2").arg(now.addSecs(2 * 3600).toString(QStringLiteral("HH:mm")),
                                       now.addSecs(3 * 3600).toString(QStringLiteral("HH:mm")));
}
