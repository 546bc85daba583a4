#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IdleSite;

// A command line of the program under measure, and the shell command, if any, run beside it in
// its folder for the length of each of its runs (a scraper, say).
struct IdleWalker
{
    QString label;
    QString executable;
    QStringList arguments;
    QString besideCommand = {};
};

// One round: every walker started at once, each from a folder of its own (its copy of the
// program, its settings, a welcome page that opens its part of the site), so that all of them
// live through the same minutes of the machine. After each page a walker asks for, from its
// second on (the first follows the engine's start), a window opens settleMs later and closes
// marginMs before the next step is due; the CPU time its process tree spent in that window is
// the walker's idle cost. A window that a page request cuts short is dropped. The round ends
// once every walker has its windows, or one of them fails.
namespace IdleRound {

struct Window
{
    double seconds = 0;
    // utime + stime of the walker and all its descendants (the engine's processes), and of the
    // walker's own process alone.
    double treeCpuSeconds = 0;
    double programCpuSeconds = 0;
};

struct Settings
{
    int delayMs = 60000;
    int settleMs = 10000;
    int marginMs = 5000;
    int windows = 4;
    // The walkers' and the commands' output and error go there when given, else nowhere.
    QString errorLog;
};

struct Result
{
    QString label;
    QList<Window> windows;
    // Windows dropped because a page came before they closed.
    int cutShort = 0;
    QString failure;
};

// In the order of walkers.
QList<Result> run(IdleSite &site, const QList<IdleWalker> &walkers, const Settings &settings);

} // namespace IdleRound
