/*
 * Fills the three texts of the schedule section, each looked up on its own, so they may come from
 * different files.
 */
#include "ScheduleSettings.h"

#include "settings/SectionKeys.h"

ScheduleSettings ScheduleSettings::read(const SettingsLocation &location)
{
    const SectionKeys keys(location, section);
    ScheduleSettings settings;
    settings.hours = keys.text(hoursKey);
    settings.screenOff = keys.text(screenOffKey);
    settings.screenOn = keys.text(screenOnKey);
    return settings;
}
