#pragma once

#include <QString>

class SettingsLocation;

// The [Schedule] section of Flanoir.cfg: the opening hours and the commands that turn the screen
// off and on. Each key is taken from the first file that has it, in the order the settings are
// read (SettingsLocation): the user's file, then the administrators', then the program folder's
// (or the program folder's alone, when the program keeps its settings there). A key the user's
// file lacks thus comes from the administrators' even though the user has a file; a key present
// but empty is the user's own choice ("Hours=" is always open) and is taken as it is.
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
