#pragma once

#include <QString>

class SettingsLocation;

// The [Schedule] section of Flanoir.cfg: the opening hours and the commands that turn the screen
// off and on, read key by key (SectionKeys): a key present but empty is the user's own choice
// ("Hours=" is always open).
struct ScheduleSettings
{
    static inline const QString section = QStringLiteral("Schedule");
    static inline const QString hoursKey = QStringLiteral("Hours");
    static inline const QString screenOffKey = QStringLiteral("ScreenOff");
    static inline const QString screenOnKey = QStringLiteral("ScreenOn");

    // Empty: always open.
    QString hours;
    // Empty: no command.
    QString screenOff;
    QString screenOn;

    static ScheduleSettings read(const SettingsLocation &location);
};
