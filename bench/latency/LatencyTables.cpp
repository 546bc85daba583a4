/*
 * Keeps the latencies of every run and works out the figures only when a table is printed. The
 * summary and the comparison pick runs by link count and walker label, then either pool their
 * pages into one list or take one median per round. Missing data starts as an empty list, becomes
 * NaN in the statistics and ends as a dash in the table, which spares the steps between a check of
 * their own. A table covers what was added before the call, so printing belongs after the last
 * add.
 */
#include "LatencyTables.h"

#include "BenchSupport.h"

#include <QTextStream>
#include <algorithm>
#include <cmath>

using LatencyStatistics::median;
using LatencyStatistics::percentile;

// Positions run from 0 to size - 1: for 10, 20, 30, 40 and a fraction of 0.9 the position is 2.7,
// which gives 30 + 0.7 * 10 = 37. The fraction must lie between 0 and 1. The list is taken by
// value because it is sorted here, and callers keep theirs in page order.
double LatencyStatistics::percentile(QList<double> values, double fraction)
{
    if (values.isEmpty()) {
        return qQNaN();
    }
    std::sort(values.begin(), values.end());
    const double position = fraction * double(values.size() - 1);
    const auto below = qsizetype(position);
    // A single value, or a fraction of 1, has no neighbour above; the clamp then makes both
    // neighbours the same element.
    const auto above = std::min(below + 1, values.size() - 1);
    return values.at(below) + (position - double(below)) * (values.at(above) - values.at(below));
}

double LatencyStatistics::median(const QList<double> &values)
{
    return percentile(values, 0.5);
}

namespace {

QString figure(double value)
{
    return std::isnan(value) ? QStringLiteral("-") : QString::number(value, 'f', 1);
}

// For differences. NaN needs its own test because it is not less than 0 and would get a plus
// before its dash; zero comes out as +0.0.
QString signedFigure(double value)
{
    return std::isnan(value) || value < 0 ? figure(value) : u'+' + figure(value);
}

} // namespace

LatencyTables::LatencyTables(QStringList walkers, QList<int> sizes, QString reference,
                             QString floor)
    : m_walkers(std::move(walkers))
    , m_sizes(std::move(sizes))
    , m_reference(std::move(reference))
    , m_floor(std::move(floor))
{ }

void LatencyTables::add(int round, int links, const QString &walker,
                        const QList<double> &latenciesMs, const QString &failure)
{
    // A failed run is kept too, and the latencies it did give count like those of a complete one.
    m_runs.append({ round, links, walker, latenciesMs, failure });
}

// Every page weighs the same here, so a run cut short has less say than a full one, whereas
// runMedians gives each round one figure.
QList<double> LatencyTables::pooled(int links, const QString &walker) const
{
    QList<double> values;
    for (const Run &run : m_runs) {
        if (run.links == links && run.walker == walker) {
            values += run.latenciesMs;
        }
    }
    return values;
}

QMap<int, double> LatencyTables::runMedians(int links, const QString &walker) const
{
    QMap<int, double> medians;
    for (const Run &run : m_runs) {
        // A run without latencies is left out, not entered as NaN, so the swing and the paired
        // difference get real numbers only. The round as key lets the comparison match two
        // walkers' runs of the same round.
        if (run.links == links && run.walker == walker && !run.latenciesMs.isEmpty()) {
            medians.insert(run.round, median(run.latenciesMs));
        }
    }
    return medians;
}

void LatencyTables::printRuns(QTextStream &out) const
{
    out << "each run, in the order they were made (ms)\n";
    // Each arg call fills the lowest-numbered marker left, so the calls must follow the column
    // order. The widths must match those of the rows below; a negative one aligns to the left.
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
               .arg(QStringLiteral("run"), 4)
               .arg(QStringLiteral("round"), 5)
               .arg(QStringLiteral("links"), 6)
               .arg(QStringLiteral("walker"), -12)
               .arg(QStringLiteral("pages"), 5)
               .arg(QStringLiteral("median"), 7)
               .arg(QStringLiteral("p90"), 7);
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        const Run &run = m_runs.at(i);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(i + 1, 4)
                   .arg(run.round, 5)
                   .arg(run.links, 6)
                   .arg(run.walker, -12)
                   .arg(run.latenciesMs.size(), 5)
                   .arg(figure(median(run.latenciesMs)), 7)
                   .arg(figure(percentile(run.latenciesMs, 0.9)), 7)
            << (run.failure.isEmpty() ? QString() : QStringLiteral("  (%1)").arg(run.failure))
            << '\n';
    }
}

void LatencyTables::printSummary(QTextStream &out) const
{
    out << "latency from the load event to the next page request, less the delay (ms)\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9  %10\n")
               .arg(QStringLiteral("links"), 6)
               .arg(QStringLiteral("walker"), -12)
               .arg(QStringLiteral("pages"), 5)
               .arg(QStringLiteral("median"), 7)
               .arg(QStringLiteral("p25"), 7)
               .arg(QStringLiteral("p75"), 7)
               .arg(QStringLiteral("p90"), 7)
               .arg(QStringLiteral("-floor"), 7)
               .arg(QStringLiteral("swing"), 7)
               .arg(QStringLiteral("run medians"));
    for (const int links : m_sizes) {
        // Without a floor this is NaN, and the subtraction below carries it through to a dash. The
        // difference is taken before rounding: medians of 12.24 and 10.16 print as 12.2 and 10.2,
        // yet the -floor column shows 2.1.
        const double floorMedian = m_floor.isEmpty() ? qQNaN() : median(pooled(links, m_floor));
        for (const QString &walker : m_walkers) {
            const QList<double> values = pooled(links, walker);
            // In order of the rounds. A round without latencies leaves no gap, so the last column
            // can hold fewer figures than there were rounds.
            const QList<double> medians = runMedians(links, walker).values();
            QStringList runs;
            for (const double value : medians) {
                runs.append(figure(value));
            }
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9  %10\n")
                       .arg(links, 6)
                       .arg(walker, -12)
                       .arg(values.size(), 5)
                       .arg(figure(median(values)), 7)
                       .arg(figure(percentile(values, 0.25)), 7)
                       .arg(figure(percentile(values, 0.75)), 7)
                       .arg(figure(percentile(values, 0.9)), 7)
                       .arg(walker == m_floor ? QStringLiteral("-")
                                              : figure(median(values) - floorMedian),
                            7)
                       .arg(figure(BenchSupport::spread(medians)), 7)
                       .arg(runs.join(u' '));
        }
    }
}

void LatencyTables::printComparison(QTextStream &out) const
{
    QStringList others;
    for (const QString &walker : m_walkers) {
        if (walker != m_reference && walker != m_floor) {
            others.append(walker);
        }
    }
    if (others.isEmpty()) {
        return;
    }
    out << "each walker against " << m_reference
        << " (ms): diff, its median and p90 less the reference's, over every page;\n"
           "paired, the median of the round-by-round differences of the run medians; swing, the\n"
           "larger spread of the two walkers' run medians, how far runs of one walker move\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8  %9\n")
               .arg(QStringLiteral("links"), 6)
               .arg(QStringLiteral("walker"), -12)
               .arg(QStringLiteral("median"), 7)
               .arg(QStringLiteral("diff"), 7)
               .arg(QStringLiteral("paired"), 7)
               .arg(QStringLiteral("p90"), 7)
               .arg(QStringLiteral("diff"), 7)
               .arg(QStringLiteral("swing"), 7)
               .arg(QStringLiteral("verdict"));
    for (const int links : m_sizes) {
        const QList<double> reference = pooled(links, m_reference);
        const QMap<int, double> referenceRuns = runMedians(links, m_reference);
        for (const QString &walker : others) {
            const QList<double> values = pooled(links, walker);
            const QMap<int, double> runs = runMedians(links, walker);
            // Positive means slower than the reference: pooled medians of 15 and 12 give +3.0. It
            // is NaN when either walker has no measured page at this size.
            const double difference = median(values) - median(reference);
            const BenchSupport::Comparison comparison
                = BenchSupport::compareRuns(runs, referenceRuns, difference);
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8  %9\n")
                       .arg(links, 6)
                       .arg(walker, -12)
                       .arg(figure(median(values)), 7)
                       .arg(signedFigure(difference), 7)
                       .arg(signedFigure(comparison.paired), 7)
                       .arg(figure(percentile(values, 0.9)), 7)
                       .arg(signedFigure(percentile(values, 0.9) - percentile(reference, 0.9)), 7)
                       .arg(figure(comparison.swing), 7)
                       .arg(comparison.verdict);
        }
    }
}
