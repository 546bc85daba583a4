/*
 * Collects the result of each walker's run in each round and prints three tables, computing the
 * figures anew for each. A walker's overall figure comes from its windows pooled over all rounds,
 * while the swing and the paired comparison rest on one figure per round. A flag selects the CPU
 * of the whole process tree or of the program alone. NaN stands for a figure without data and is
 * printed as a dash.
 */
#include "IdleTables.h"

#include "BenchSupport.h"

#include <algorithm>
#include <cmath>

using BenchSupport::number;

namespace {

// Divides the total CPU time by the total time, so that longer windows weigh more: 0.9 s over 45 s
// and 0.3 s over 5 s give 100 * 1.2 / 50 = 2.4, where the mean of the two percentages would be 4.
// Without windows the result is NaN.
double percentOf(const QList<IdleRound::Window> &windows, bool tree)
{
    double cpu = 0;
    double seconds = 0;
    for (const IdleRound::Window &window : windows) {
        cpu += tree ? window.treeCpuSeconds : window.programCpuSeconds;
        seconds += window.seconds;
    }
    return seconds > 0 ? 100 * cpu / seconds : qQNaN();
}

// Each window counts once here, whatever its length, so a single busy window can raise the pooled
// figure while hardly moving this one.
double medianPercent(const QList<IdleRound::Window> &windows, bool tree)
{
    QList<double> percents;
    for (const IdleRound::Window &window : windows) {
        percents.append(percentOf({ window }, tree));
    }
    return percents.isEmpty() ? qQNaN() : BenchSupport::figuresOf(percents).median;
}

QString figure(double value)
{
    return std::isnan(value) ? QStringLiteral("-") : number(value, 3);
}

// Zero gets a plus sign too, and a negative value gets no prefix.
QString signedFigure(double value)
{
    return std::isnan(value) ? QStringLiteral("-")
                             : (value >= 0 ? QStringLiteral("+") : QString()) + number(value, 3);
}

} // namespace

IdleTables::IdleTables(QStringList walkers)
    : m_walkers(std::move(walkers))
{ }

void IdleTables::add(int round, const IdleRound::Result &result)
{
    m_runs.append({ round, result });
}

QList<IdleRound::Window> IdleTables::pooled(const QString &walker) const
{
    QList<IdleRound::Window> windows;
    for (const Run &run : m_runs) {
        if (run.result.label == walker) {
            windows += run.result.windows;
        }
    }
    return windows;
}

// Keyed by round so that two walkers can be matched round by round. A run without windows is left
// out, since its figure would be NaN and would enter the spread.
QMap<int, double> IdleTables::runFigures(const QString &walker, bool tree) const
{
    QMap<int, double> figures;
    for (const Run &run : m_runs) {
        if (run.result.label == walker && !run.result.windows.isEmpty()) {
            figures.insert(run.round, percentOf(run.result.windows, tree));
        }
    }
    return figures;
}

void IdleTables::printRuns() const
{
    BenchSupport::Table table(
        { "round", "walker", "windows", "seconds", "tree %", "program %", "cut short", "" });
    for (const Run &run : m_runs) {
        double seconds = 0;
        for (const IdleRound::Window &window : run.result.windows) {
            seconds += window.seconds;
        }
        table.add({ QString::number(run.round), run.result.label,
                    QString::number(run.result.windows.size()), number(seconds, 1),
                    figure(percentOf(run.result.windows, true)),
                    figure(percentOf(run.result.windows, false)),
                    QString::number(run.result.cutShort), run.result.failure });
    }
    table.print(QStringLiteral("each run, side by side in its round (CPU in % of one core, between "
                               "steps): the walker's tree, and its own process alone"));
}

void IdleTables::printSummary() const
{
    BenchSupport::Table table({ "walker", "windows", "tree %", "median", "swing", "program %",
                                "median", "swing", "run figures (tree)" });
    for (const QString &walker : m_walkers) {
        const QList<IdleRound::Window> windows = pooled(walker);
        // QMap returns its values in key order, so the run figures are listed by ascending round.
        const QList<double> treeRuns = runFigures(walker, true).values();
        QStringList runs;
        for (const double value : treeRuns) {
            runs.append(figure(value));
        }
        table.add({ walker, QString::number(windows.size()), figure(percentOf(windows, true)),
                    figure(medianPercent(windows, true)), figure(BenchSupport::spread(treeRuns)),
                    figure(percentOf(windows, false)), figure(medianPercent(windows, false)),
                    figure(BenchSupport::spread(runFigures(walker, false).values())),
                    runs.join(u' ') });
    }
    table.print(QStringLiteral(
        "CPU between steps, % of one core: over every window (CPU time over time), the median "
        "window, and the swing, the spread of the run figures"));
}

void IdleTables::printComparison() const
{
    // A single walker has no reference to be set against, so no table is printed.
    if (m_walkers.size() < 2) {
        return;
    }
    const QString &reference = m_walkers.constFirst();
    BenchSupport::Table table({ "walker", "part", "%", "diff", "paired", "swing", "verdict" });
    for (const QString &walker : m_walkers.mid(1)) {
        for (const bool tree : { true, false }) {
            const QMap<int, double> referenceRuns = runFigures(reference, tree);
            const QMap<int, double> runs = runFigures(walker, tree);
            // In percentage points, over the pooled windows: 2.4 against 2.0 gives +0.4. If either
            // walker has no windows, NaN carries through and the difference prints as a dash.
            const double difference
                = percentOf(pooled(walker), tree) - percentOf(pooled(reference), tree);
            // The two maps can hold different rounds, when one walker completed no window in a
            // round where the other did. The walker's runs go first and the reference's second,
            // the same order as in the difference.
            const BenchSupport::Comparison comparison
                = BenchSupport::compareRuns(runs, referenceRuns, difference);
            table.add({ walker, tree ? QStringLiteral("tree") : QStringLiteral("program"),
                        figure(percentOf(pooled(walker), tree)), signedFigure(difference),
                        signedFigure(comparison.paired), figure(comparison.swing),
                        comparison.verdict });
        }
    }
    table.print(
        QStringLiteral(
            "each walker against %1: diff, its figure less the reference's over every window; "
            "paired, the median of the round-by-round differences; swing, the larger of the two "
            "walkers' swings")
            .arg(reference));
}
