#pragma once

#include <QStringList>

// What the command line asks of the program.
struct ProgramOptions
{
    // A screen that nobody from the staff watches: see Program::enterKioskMode.
    bool kiosk = false;

    // Reads the command line of the application object. --help and --version print their text
    // and end the program; an unknown option prints why and ends it with status 1.
    static ProgramOptions fromCommandLine(const QStringList &arguments);
};
