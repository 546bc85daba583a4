// Runs the program, in one or more builds or command lines, and the bare walker as the floor over
// the generated site, in turn, and prints per link count the latency from a page's load event to
// the request of the next page, less the delay; then each walker against the first program.
// Usage and figures: ../README.md.

#include "BenchOptions.h"
#include "BenchSupport.h"
#include "GeneratedSite.h"
#include "LatencyTables.h"
#include "WalkerRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// parseOptions overwrites every number given here, so a new default takes effect only when it is
// changed in the parser's list of options too.
struct Options
{
    QList<Walker> walkers;
    QList<int> sizes;
    int pages = 25;
    int rounds = 2;
    int delayMs = 1000;
    QString csvPath;
    QString errorLog;
};

// Puts the walkers in a fixed order, the programs as given and then the floor, which main keeps
// for the table rows and the first round. The label is the only key between commands beside, runs
// and tables, so an unknown or repeated one ends the process with status 2 before any walker
// starts.
Options parseOptions(const QCoreApplication &application)
{
    BenchOptions parser(
        "The walk's latency against the floor, and command lines of the program against each "
        "other.",
        {
            { "program",
              "The program to walk with, as label=command or command: a build, with any "
              "arguments of its own (repeatable; the first is the reference of the comparison).",
              "command" },
            { "beside",
              "label=command: a shell command run in the run's folder beside each run of that "
              "walker, and ended with it (repeatable).",
              "command" },
            { "floor", "The bare walker (bench_bare_walker), run as the floor.", "path" },
            { "sizes", "Link counts.", "list", "10,1000,30000" },
            { "pages", "Pages measured per run.", "n", "25" },
            { "rounds", "Runs of each case.", "n", "2" },
            { "delay", "Walk delay in whole seconds.", "s", "1" },
            { "csv", "Write every latency to this file.", "path" },
            { "stderr",
              "Append the walkers' output and error, and the commands' beside, to this file "
              "(default: dropped).",
              "path" },
        });
    parser.process(application);

    Options options;
    for (const QString &value : parser.texts("program")) {
        const BenchOptions::Program program = parser.program(value);
        options.walkers.append(
            Walker { program.label, program.executable, true, program.arguments });
    }
    // With isProgram false, WalkerRun::walk starts this one with a delay and a page template and
    // prepares no program folder.
    if (parser.isSet("floor")) {
        options.walkers.append(Walker { QStringLiteral("floor"), parser.text("floor"), false });
    }
    for (const QString &value : parser.texts("beside")) {
        const auto [label, command] = BenchOptions::labelled(value, QString());
        // The floor is already in the list, so a command can run beside it as well. A second
        // command for the same label replaces the first.
        const auto walker = std::find_if(options.walkers.begin(), options.walkers.end(),
                                         [&](const Walker &w) { return w.label == label; });
        if (walker == options.walkers.end() || command.trimmed().isEmpty()) {
            std::fprintf(stderr, "--beside: '%s' names no walker\n", qPrintable(value));
            std::exit(2);
        }
        walker->besideCommand = command;
    }
    QStringList labels;
    for (const Walker &walker : options.walkers) {
        if (labels.contains(walker.label)) {
            std::fprintf(stderr, "two walkers are labelled '%s'\n", qPrintable(walker.label));
            std::exit(2);
        }
        labels.append(walker.label);
    }
    options.sizes = parser.numbers("sizes");
    options.pages = parser.number("pages");
    options.rounds = parser.number("rounds");
    options.delayMs = parser.number("delay") * 1000;
    options.csvPath = parser.text("csv");
    options.errorLog = parser.text("stderr");
    // main takes the round modulo the number of walkers, so an empty list must not get past this
    // point.
    if (options.walkers.isEmpty() || options.sizes.isEmpty() || options.pages < 1
        || options.rounds < 1) {
        parser.showHelp(2);
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const Options options = parseOptions(application);
    GeneratedSite server;
    QTextStream out(stdout);
    QTextStream progress(stderr);

    // csvOut is declared after its file, so it is destroyed first and can still flush its last
    // rows. Without a path the file stays closed and no rows are written.
    QFile csv(options.csvPath);
    QTextStream csvOut(&csv);
    if (!options.csvPath.isEmpty()) {
        csv.open(QIODevice::WriteOnly | QIODevice::Text);
        csvOut << "links,walker,round,page,latency_ms,load_event_ns,next_page_ns\n";
    }

    // The reference is the first program, not the first walker. With the floor alone it stays
    // empty, and printComparison prints nothing.
    QStringList labels;
    QString reference;
    for (const Walker &walker : options.walkers) {
        labels.append(walker.label);
        if (walker.isProgram && reference.isEmpty()) {
            reference = walker.label;
        }
    }
    LatencyTables tables(labels, options.sizes, reference,
                         labels.contains(QStringLiteral("floor")) ? QStringLiteral("floor")
                                                                  : QString());
    const QString before = BenchSupport::machineState();
    // Counts on across rounds, sizes and walkers, since the site files its requests under this
    // number: a repeated one would mix the pages of two runs.
    int run = 0;
    for (int round = 0; round < options.rounds; ++round) {
        for (const int links : options.sizes) {
            // The order turns each round (two walkers: A B, B A, A B…), so a slow spell of the
            // machine, or its drift, does not always fall on the same walker.
            QList<Walker> order = options.walkers;
            // Three walkers go A B C, B C A, C A B and then from the start, so they share the
            // places evenly only when the rounds are a multiple of the walkers.
            std::rotate(order.begin(), order.begin() + round % order.size(), order.end());
            for (const Walker &walker : order) {
                ++run;
                // Blocks until the page after the last measured one is requested, the walker exits
                // or the time is up: for 25 pages and a delay of 1000 ms that is 30000 + 25 * 6000
                // = 180000 ms. A run cut short still returns the latencies it got, with the reason
                // in failure.
                const WalkerRun::Result result = WalkerRun::walk(
                    server, walker, run, links, options.pages, options.delayMs, options.errorLog);
                progress << "round " << round + 1 << ", " << links << " links, " << walker.label
                         << ": median "
                         << QString::number(LatencyStatistics::median(result.latenciesMs), 'f', 1)
                         << " ms"
                         << (result.outputs.isEmpty()
                                 ? QString()
                                 : QStringLiteral(", wrote %1").arg(result.outputs.join(", ")))
                         << (result.failure.isEmpty() ? QString()
                                                      : QStringLiteral(" (%1)").arg(result.failure))
                         << Qt::endl;
                tables.add(round + 1, links, walker.label, result.latenciesMs, result.failure);
                // latenciesMs and spans hold one entry per measured page in the same order, so one
                // index serves both. The page column counts these entries from 1; the site's steps
                // 0 and 1 are not among them.
                for (qsizetype page = 0; csv.isOpen() && page < result.latenciesMs.size(); ++page) {
                    csvOut << links << ',' << walker.label << ',' << round + 1 << ',' << page + 1
                           << ',' << result.latenciesMs.at(page) << ','
                           << result.spans.at(page).first << ',' << result.spans.at(page).second
                           << '\n';
                }
                // Lets the walker's engine processes go before the next run starts.
                QThread::msleep(1000);
            }
        }
    }

    out << "machine: before " << before << "; after " << BenchSupport::machineState() << "\n\n";
    // The tables pool figures over all runs, so they can only come after the last one; until then
    // the progress lines on stderr show how it goes.
    tables.printRuns(out);
    out << '\n';
    tables.printSummary(out);
    out << '\n';
    tables.printComparison(out);
    return 0;
}
