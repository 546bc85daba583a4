/*
 * Checks where the opening hours and the two screen commands come from when several configuration
 * files may hold them. A test writes files into the fixture's folders with writeCfg(), calls
 * ScheduleSettings::read() on a location and compares the resulting strings. For an installed copy
 * the search runs key by key through user, admin1, admin2 and program; a writable program folder
 * that holds its own settings is read alone.
 */
#include "schedule/ScheduleSettings.h"

#include "InstalledFolders.h"

namespace {

using ScheduleSettingsTest = InstalledFolders;

TEST_F(ScheduleSettingsTest, nothingAnywhereIsAlwaysOpenWithoutCommands)
{
    const ScheduleSettings settings = ScheduleSettings::read(installed());
    EXPECT_TRUE(settings.hours.isEmpty());
    EXPECT_TRUE(settings.screenOff.isEmpty());
    EXPECT_TRUE(settings.screenOn.isEmpty());
}

TEST_F(ScheduleSettingsTest, eachKeyComesFromTheFirstFileThatHasIt)
{
    writeCfg("user",
             "[General]\r\nBaseUrl=http://shop.example/\r\n[Schedule]\r\n"
             "Hours=Mo-Sa 10:00-19:00\r\n");
    // ScreenOff is missing from the user's [Schedule] section, so the search goes on for that key
    // although the section exists. The quotes inside the value belong to it and must come back
    // unchanged.
    writeCfg("admin1",
             "[Schedule]\r\nHours=Mo-Fr 09:00-18:00\r\n"
             "ScreenOff=swaymsg \"output * dpms off\"\r\n");
    writeCfg("admin2",
             "[Schedule]\r\nScreenOff=wlopm --off '*'\r\n"
             "ScreenOn=echo on 0 | cec-client -s -d 1\r\n");
    writeCfg("program", "[Schedule]\r\nHours=24/7\r\nScreenOn=never read\r\n");

    const ScheduleSettings settings = ScheduleSettings::read(installed());
    EXPECT_EQ(settings.hours, "Mo-Sa 10:00-19:00") << "the user's own";
    EXPECT_EQ(settings.screenOff, "swaymsg \"output * dpms off\"")
        << "absent from the user's file although it exists: the first administrators'";
    EXPECT_EQ(settings.screenOn, "echo on 0 | cec-client -s -d 1")
        << "absent from the first administrators' file: the second's";
}

TEST_F(ScheduleSettingsTest, theProgramFolderIsTheLastFallBack)
{
    writeCfg("admin1", "[Schedule]\r\nHours=Mo-Fr 09:00-18:00\r\n");
    writeCfg("program", "[Schedule]\r\nHours=24/7\r\nScreenOff=xset dpms force off\r\n");

    const ScheduleSettings settings = ScheduleSettings::read(installed());
    EXPECT_EQ(settings.hours, "Mo-Fr 09:00-18:00");
    EXPECT_EQ(settings.screenOff, "xset dpms force off");
}

TEST_F(ScheduleSettingsTest, anEmptyValueOfTheUserIsTheUsersChoice)
{
    // A key with nothing after the equals sign counts as found, which stops the search before
    // admin1. QString() equals any empty string, so the comparison does not tell null from empty.
    writeCfg("user", "[Schedule]\r\nHours=\r\n");
    writeCfg("admin1", "[Schedule]\r\nHours=Mo-Fr 09:00-18:00\r\n");

    EXPECT_EQ(ScheduleSettings::read(installed()).hours, QString());
}

TEST_F(ScheduleSettingsTest, aSectionOfAnotherNameOrAnotherSectionsKeyIsNotTheSchedule)
{
    // Both Hours entries here are decoys, one in another section and one in a section whose name
    // merely starts alike, so the value has to come from admin1.
    writeCfg("user",
             "[General]\r\nHours=Mo 10:00-11:00\r\n[Schedules]\r\nHours=Tu 10:00-11:00\r\n");
    writeCfg("admin1", "[schedule]\r\nhours=Mo-Fr 09:00-18:00\r\n");

    EXPECT_EQ(ScheduleSettings::read(installed()).hours, "Mo-Fr 09:00-18:00")
        << "names match in any letter case, as in the rest of the file";
}

TEST_F(ScheduleSettingsTest, aProgramKeepingItsSettingsBesideItselfReadsItsOwnFileAlone)
{
    writeCfg("user", "[Schedule]\r\nHours=Mo-Sa 10:00-19:00\r\nScreenOff=user's\r\n");
    writeCfg("admin1", "[Schedule]\r\nScreenOn=administrators'\r\n");
    writeCfg("program", "[Schedule]\r\nHours=Mo-Fr 08:00-12:00\r\n");
    // A build folder, or a folder the user unpacked: writable, so everything lives there.
    const SettingsLocation beside(folder("program"), folder("user"),
                                  SettingsLocation::ProgramFolder::Probed, { folder("admin1") });
    ASSERT_TRUE(QFileInfo(folder("program")).isWritable());

    const ScheduleSettings settings = ScheduleSettings::read(beside);
    EXPECT_EQ(settings.hours, "Mo-Fr 08:00-12:00");
    // The user's ScreenOff and the administrators' ScreenOn stay unread: here a missing key is
    // empty instead of being looked for elsewhere.
    EXPECT_TRUE(settings.screenOff.isEmpty());
    EXPECT_TRUE(settings.screenOn.isEmpty());
}

} // namespace
