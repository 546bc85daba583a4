#pragma once

#include "report/WalkRun.h"

#include <QStringList>
#include <optional>
#include <variant>

// What the command line asks of the program.
struct ProgramOptions
{
    // A screen that nobody from the staff watches: see TMainForm::enterKioskMode().
    bool kiosk = false;

    // The walk settings for this run, over those of the settings files; a run that sets any of
    // them writes no settings file.
    std::optional<QString> baseUrl;
    std::optional<QString> delay;
    std::optional<QStringList> types;
    std::optional<QStringList> exclusions;
    // The shop's opening hours, over those of the settings files.
    std::optional<QString> hours;
    // Where the status server listens, over the [Status] section of the settings files.
    std::optional<QString> status;
    // The draws of the walk; one from the clock when none is given.
    std::optional<quint32> seed;
    // Reports, bounds and verdict.
    RunOptions run;

    bool setsWalkSettings() const { return baseUrl || delay || types || exclusions; }

    // The options, or why they cannot be taken (a French message). --help and --version print
    // their text and end the program.
    static std::variant<ProgramOptions, QString> parse(const QStringList &arguments);
    // As parse(), printing the reason of a refusal on standard error and ending the program with
    // status 1.
    static ProgramOptions fromCommandLine(const QStringList &arguments);
    // "90s", "30m", "2h", or seconds alone; nothing when the text is none of these.
    static std::optional<qint64> durationMs(const QString &text);
};
