// Runs the program in one or more command lines side by side, at a long delay, over a small
// generated site, and prints the CPU each one spends between two steps, while it only waits:
// each walker's process tree and its own process, then each walker against the first.
// Usage and figures: ../README.md.

#include "BenchOptions.h"
#include "BenchSupport.h"
#include "IdleRound.h"
#include "IdleSite.h"
#include "IdleTables.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct DriverOptions
{
    QList<IdleWalker> walkers;
    IdleRound::Settings round;
    int rounds = 2;
    QString csvPath;
};

// Reads the walkers first, then the beside commands that attach to them by label, then checks that
// the labels differ, then takes the numbers. A value refused along the way ends the process with
// status 2, before any program is started.
DriverOptions parseOptions(const QCoreApplication &application)
{
    BenchOptions parser(
        "The program's CPU between steps, in command lines run side by side.",
        {
            { "program",
              "The program to run, as label=command or command: a build, with any arguments of "
              "its own (repeatable; the first is the reference of the comparison).",
              "command" },
            { "beside",
              "label=command: a shell command run in the run's folder beside each run of that "
              "walker, and ended with it (repeatable).",
              "command" },
            { "delay", "Walk delay in whole seconds.", "s", "60" },
            { "windows", "Idle windows measured per walker and round.", "n", "4" },
            { "rounds", "Rounds, each walker once in each, all at once.", "n", "2" },
            { "settle", "Seconds after a page request before a window opens.", "s", "10" },
            { "margin", "Seconds before the next step is due when a window closes.", "s", "5" },
            { "csv", "Write every window to this file.", "path" },
            { "stderr",
              "Append the walkers' output and error, and the commands' beside, to this file "
              "(default: dropped).",
              "path" },
        });
    parser.process(application);

    DriverOptions options;
    for (const QString &value : parser.texts("program")) {
        const BenchOptions::Program program = parser.program(value);
        options.walkers.append({ program.label, program.executable, program.arguments });
    }
    for (const QString &value : parser.texts("beside")) {
        const auto [label, command] = BenchOptions::labelled(value, QString());
        // All programs were read above, so the order of the options on the command line does not
        // matter here. A second command for the same walker replaces the first.
        const auto walker = std::find_if(options.walkers.begin(), options.walkers.end(),
                                         [&](const IdleWalker &w) { return w.label == label; });
        if (walker == options.walkers.end() || command.trimmed().isEmpty()) {
            std::fprintf(stderr, "--beside: '%s' names no walker\n", qPrintable(value));
            std::exit(2);
        }
        walker->besideCommand = command;
    }
    // Labels have to differ because they are the key from here on: the site routes by label, a
    // page request is credited to the first walker that bears it, and the tables pool windows by
    // it. Two walkers under one label would have their figures mixed.
    QStringList labels;
    for (const IdleWalker &walker : options.walkers) {
        if (labels.contains(walker.label)) {
            std::fprintf(stderr, "two walkers are labelled '%s'\n", qPrintable(walker.label));
            std::exit(2);
        }
        labels.append(walker.label);
    }
    // The options are in whole seconds, while the round works in milliseconds.
    options.round.delayMs = parser.number("delay") * 1000;
    options.round.windows = parser.number("windows");
    options.round.settleMs = parser.number("settle") * 1000;
    options.round.marginMs = parser.number("margin") * 1000;
    options.round.errorLog = parser.text("stderr");
    options.rounds = parser.number("rounds");
    options.csvPath = parser.text("csv");
    // A window must be planned to last at least one second. The defaults need 10000 + 5000 + 1000
    // = 16000 ms out of 60000 and leave windows of 45 s. With the same settle and margin, a delay
    // of 16 s just passes, with windows of 1 s, and one of 15 s shows the help.
    if (options.walkers.isEmpty() || options.round.windows < 1 || options.rounds < 1
        || options.round.settleMs < 0 || options.round.marginMs < 0
        || options.round.settleMs + options.round.marginMs + 1000 > options.round.delayMs) {
        parser.showHelp(2);
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const DriverOptions options = parseOptions(application);
    QStringList labels;
    for (const IdleWalker &walker : options.walkers) {
        labels.append(walker.label);
    }
    // One site and one set of tables serve all the rounds. The tables get the labels in the order
    // of the options, which makes the first program the reference.
    IdleSite site(labels);
    IdleTables tables(labels);
    QTextStream progress(stderr);

    QFile csv(options.csvPath);
    QTextStream csvOut(&csv);
    if (!options.csvPath.isEmpty()) {
        csv.open(QIODevice::WriteOnly | QIODevice::Text);
        csvOut << "round,walker,window,seconds,tree_cpu_s,program_cpu_s\n";
    }

    const QString before = BenchSupport::machineState();
    for (int round = 1; round <= options.rounds; ++round) {
        // Blocks until the round is over and its programs have been told to stop. A walker that
        // failed still yields a result, with the windows it completed before that, and these are
        // recorded too.
        for (const IdleRound::Result &result :
             IdleRound::run(site, options.walkers, options.round)) {
            progress << "round " << round << ", " << result.label << ": " << result.windows.size()
                     << " windows"
                     << (result.failure.isEmpty() ? QString()
                                                  : QStringLiteral(" (%1)").arg(result.failure))
                     << Qt::endl;
            tables.add(round, result);
            // Without a csv path the file is never opened, and this condition stops the loop
            // before its first row. Windows are numbered from 1 in the file.
            for (qsizetype window = 0; csv.isOpen() && window < result.windows.size(); ++window) {
                const IdleRound::Window &w = result.windows.at(window);
                csvOut << round << ',' << result.label << ',' << window + 1 << ',' << w.seconds
                       << ',' << w.treeCpuSeconds << ',' << w.programCpuSeconds << '\n';
            }
        }
        // Lets the engines' processes go before the next round starts.
        QThread::msleep(2000);
    }

    // The temporary stream flushes at the end of this statement, which puts the machine line out
    // before the tables are printed.
    QTextStream(stdout) << "machine: before " << before << "; after "
                        << BenchSupport::machineState() << "\n";
    tables.printRuns();
    tables.printSummary();
    tables.printComparison();
    return 0;
}
