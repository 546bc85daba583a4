/*
 * Turns repeated measurements into medians, spreads and a verdict, waits in nested event loops,
 * and prints tables and the machine's state. compareRuns builds on figuresOf and spread, and a NaN
 * spread is what leads it to answer that there are too few runs. The waits keep delivering events,
 * so other handlers of the program can run before they return.
 */
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <sched.h>
#include <unistd.h>

namespace BenchSupport {

// Sorts its own copy, so the caller's order stands. An even count takes the mean of the middle
// two: 4, 1, 3, 2 gives median 2.5 and min 1. Without values the figures stay 0, and count tells
// that from a measured 0.
Figures figuresOf(QList<double> values)
{
    Figures figures;
    figures.count = values.size();
    if (values.isEmpty()) {
        return figures;
    }
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    figures.median = values.size() % 2 == 1 ? values.at(middle)
                                            : (values.at(middle - 1) + values.at(middle)) / 2;
    figures.min = values.constFirst();
    return figures;
}

double spread(const QList<double> &values)
{
    if (values.size() < 2) {
        return qQNaN();
    }
    const auto [lowest, highest] = std::minmax_element(values.cbegin(), values.cend());
    return *highest - *lowest;
}

// Only rounds present on both sides are paired, while the spreads cover all runs. With runs 10 and
// 14 against 9 and 11 in the same rounds, the differences 1 and 3 give paired 2, the spreads 4 and
// 2 give swing 4, and a difference of 3 is within the swing.
Comparison compareRuns(const QMap<int, double> &runs, const QMap<int, double> &referenceRuns,
                       double difference)
{
    QList<double> roundDifferences;
    for (auto run = runs.cbegin(); run != runs.cend(); ++run) {
        if (referenceRuns.contains(run.key())) {
            roundDifferences.append(run.value() - referenceRuns.value(run.key()));
        }
    }
    Comparison comparison;
    comparison.paired = roundDifferences.isEmpty() ? qQNaN() : figuresOf(roundDifferences).median;
    const double referenceSpread = spread(referenceRuns.values());
    const double walkerSpread = spread(runs.values());
    // NaN is tested first because std::max could drop it and return the other spread; below, a
    // comparison with NaN would be false and read as "within the swing".
    comparison.swing = std::isnan(referenceSpread) || std::isnan(walkerSpread)
        ? qQNaN()
        : std::max(referenceSpread, walkerSpread);
    comparison.verdict = std::isnan(comparison.swing) || std::isnan(difference)
        ? QStringLiteral("too few runs to tell")
        : std::abs(difference) > comparison.swing ? QStringLiteral("beyond the swing")
                                                  : QStringLiteral("within the swing");
    return comparison;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QElapsedTimer clock;
    clock.start();
    bool reached = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Tested before the clock, so a condition that holds at the last tick counts even past the
        // timeout.
        if (done()) {
            reached = true;
            loop.quit();
        } else if (clock.elapsed() > timeoutMs) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return reached;
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Table::print(const QString &title) const
{
    QList<qsizetype> widths;
    for (const QStringList &row : m_rows) {
        for (qsizetype column = 0; column < row.size(); ++column) {
            if (column >= widths.size()) {
                widths.append(0);
            }
            widths[column] = qMax(widths[column], row.at(column).size());
        }
    }
    QTextStream out(stdout);
    out << "\n" << title << "\n";
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        const QStringList &row = m_rows.at(index);
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column) {
            // The first column reads left to right, figures line up on the right.
            line += column == 0
                ? row.at(column).leftJustified(widths[column])
                : QStringLiteral("  ") + row.at(column).rightJustified(widths[column]);
        }
        out << line << "\n";
        if (index == 0) {
            // Each column counts its width and a two-space gap, less the gap the first column
            // lacks: widths 5 and 3 give a rule of 10.
            qsizetype total = 0;
            for (const qsizetype width : widths) {
                total += width + 2;
            }
            out << QString(total - 2, u'-') << "\n";
        }
    }
    out.flush();
}

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString machineState()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // Stays -1 when the affinity cannot be read, so a failure is not taken for a count.
    const int allowed = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : -1;
    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    const QString load = loadAverage.open(QIODevice::ReadOnly)
        ? QString::fromLatin1(loadAverage.readAll()).section(u' ', 0, 2)
        : QStringLiteral("unknown");
    return QStringLiteral("%1 of %2 cores, load average %3")
        .arg(allowed)
        .arg(sysconf(_SC_NPROCESSORS_ONLN))
        .arg(load);
}

} // namespace BenchSupport
