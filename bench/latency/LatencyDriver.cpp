// Runs the program and the bare walker as the floor over the generated site and prints, per link
// count, the latency from a page's load event to the request of the next page, less the delay.
// Usage and figures: ../README.md.

#include "BenchOptions.h"
#include "GeneratedSite.h"
#include "WalkerRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTextStream>
#include <QThread>
#include <algorithm>

namespace {

// Sorts its own copy of the values and interpolates linearly between the two nearest ranks. An
// empty list gives NaN, which figure() prints as nan, so a walk without latencies still gets its
// line.
double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty()) {
        return qQNaN();
    }
    std::sort(values.begin(), values.end());
    // For 10, 20, 30, 40 and fraction 0.25 the position is 0.75: below is 0, above is 1, and the
    // result is 10 + 0.75 * 10 = 17.5. The cap on above matters at fraction 1 or with a single
    // value, where below is already the last index.
    const double position = fraction * double(values.size() - 1);
    const auto below = qsizetype(position);
    const auto above = std::min(below + 1, values.size() - 1);
    return values.at(below) + (position - double(below)) * (values.at(above) - values.at(below));
}

double median(const QList<double> &values)
{
    return percentile(values, 0.5);
}

QString figure(double value)
{
    return QString::number(value, 'f', 1);
}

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

// Turns the command line into Options. The numbers are taken from the parser in every case, so the
// defaults in the table below count, not the initial values in Options.
Options parseOptions(const QCoreApplication &application)
{
    BenchOptions parser(
        "The walk's latency against the floor.",
        {
            { "program", "A build of the program, as label=path or path (repeatable).", "path" },
            { "floor", "The bare walker (bench_bare_walker), run as the floor.", "path" },
            { "sizes", "Link counts.", "list", "10,1000,30000" },
            { "pages", "Pages measured per run.", "n", "25" },
            { "rounds", "Runs of each case.", "n", "2" },
            { "delay", "Walk delay in whole seconds.", "s", "1" },
            { "csv", "Write every latency to this file.", "path" },
            { "stderr", "Append the walkers' standard error to this file (default: dropped).",
              "path" },
        });
    parser.process(application);

    Options options;
    for (const QString &value : parser.texts("program")) {
        // Splits at the first equals sign: new=/opt/a=b has the label new and the path /opt/a=b. A
        // path that itself holds an equals sign therefore needs a label. Builds without one all
        // become program and, as results are keyed by label, are pooled.
        const qsizetype equals = value.indexOf(u'=');
        options.walkers.append(equals < 0
                                   ? Walker { QStringLiteral("program"), value, true }
                                   : Walker { value.left(equals), value.mid(equals + 1), true });
    }
    if (parser.isSet("floor")) {
        options.walkers.append(Walker { QStringLiteral("floor"), parser.text("floor"), false });
    }
    options.sizes = parser.numbers("sizes");
    options.pages = parser.number("pages");
    options.rounds = parser.number("rounds");
    options.delayMs = parser.number("delay") * 1000;
    options.csvPath = parser.text("csv");
    options.errorLog = parser.text("stderr");
    // main() relies on this: with no walker its rotation would take a remainder by zero, and with
    // no size or round nothing would be walked.
    if (options.walkers.isEmpty() || options.sizes.isEmpty() || options.pages < 1
        || options.rounds < 1) {
        parser.showHelp(2);
    }
    return options;
}

} // namespace

// Walks every size with every walker in each round, one walk at a time, gathers the latencies by
// links and label, then prints them as a table. A failed walk is named in its progress line, and
// the pages it did measure still count.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const Options options = parseOptions(application);
    GeneratedSite server;
    QTextStream out(stdout);
    QTextStream progress(stderr);

    QFile csv(options.csvPath);
    QTextStream csvOut(&csv);
    if (!options.csvPath.isEmpty()) {
        csv.open(QIODevice::WriteOnly | QIODevice::Text);
        csvOut << "links,walker,round,page,latency_ms,load_event_ns,next_page_ns\n";
    }

    // (links, walker) -> every latency, and the median of each round.
    QMap<std::pair<int, QString>, QList<double>> all;
    // Kept apart from the pooled values, so that drift between rounds shows in the last column.
    QMap<std::pair<int, QString>, QList<double>> roundMedians;
    int run = 0;
    for (int round = 0; round < options.rounds; ++round) {
        for (const int links : options.sizes) {
            // The order turns each round, so a slow spell of the machine does not always fall on
            // the same walker.
            QList<Walker> order = options.walkers;
            // With walkers A, B, C, round 0 runs A B C, round 1 B C A, round 2 C A B, and round 3
            // starts over.
            std::rotate(order.begin(), order.begin() + round % order.size(), order.end());
            for (const Walker &walker : order) {
                // A number of its own for each walk keeps requests apart in the server's log,
                // which is keyed by run; a repeated one would mix in pages of an earlier walk.
                ++run;
                const WalkerRun::Result result = WalkerRun::walk(
                    server, walker, run, links, options.pages, options.delayMs, options.errorLog);
                progress << "round " << round + 1 << ", " << links << " links, " << walker.label
                         << ": median " << figure(median(result.latenciesMs)) << " ms"
                         << (result.failure.isEmpty() ? QString()
                                                      : QStringLiteral(" (%1)").arg(result.failure))
                         << Qt::endl;
                const std::pair key { links, walker.label };
                all[key] += result.latenciesMs;
                roundMedians[key].append(median(result.latenciesMs));
                // Without a csv path the file is never opened and the loop is skipped. Spans and
                // latencies share their index, as walk() derives one latency from each span.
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

    out << "latency from the load event to the next page request, less the delay (ms)\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7  %8\n")
               .arg(QStringLiteral("links"), 6)
               .arg(QStringLiteral("walker"), -12)
               .arg(QStringLiteral("pages"), 5)
               .arg(QStringLiteral("median"), 7)
               .arg(QStringLiteral("p25"), 7)
               .arg(QStringLiteral("p75"), 7)
               .arg(QStringLiteral("-floor"), 7)
               .arg(QStringLiteral("round medians"));
    for (const int links : options.sizes) {
        const auto floorKey = std::pair { links, QStringLiteral("floor") };
        // Without floor results this is NaN, and so is each program's difference from it.
        const double floorMedian = all.contains(floorKey) ? median(all.value(floorKey)) : qQNaN();
        for (const Walker &walker : options.walkers) {
            const QList<double> values = all.value({ links, walker.label });
            QStringList rounds;
            for (const double value : roundMedians.value({ links, walker.label })) {
                rounds.append(figure(value));
            }
            // The widths repeat those of the heading, a negative one aligning left, so both have
            // to change together.
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7  %8\n")
                       .arg(links, 6)
                       .arg(walker.label, -12)
                       .arg(values.size(), 5)
                       .arg(figure(median(values)), 7)
                       .arg(figure(percentile(values, 0.25)), 7)
                       .arg(figure(percentile(values, 0.75)), 7)
                       .arg(walker.isProgram ? figure(median(values) - floorMedian)
                                             : QStringLiteral("-"),
                            7)
                       .arg(rounds.join(u' '));
        }
    }
    return 0;
}
