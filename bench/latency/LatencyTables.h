#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QTextStream;

namespace LatencyStatistics {

// By linear interpolation between the nearest ranks; NaN for no values.
double percentile(QList<double> values, double fraction);
double median(const QList<double> &values);

} // namespace LatencyStatistics

// The latencies of every run, and the three tables made of them: the runs in the order they were
// made, each walker's figures over its runs, and each walker set against the reference walker.
//
// A single run's median moves with the machine; how far it moves is seen between runs of the
// same walker (the spread of its run medians, the swing). A difference between two walkers means
// something only when it is larger than that swing, so the comparison shows both.
class LatencyTables
{
public:
    // reference is the walker the others are compared with; the floor, if any, is the one whose
    // median the "-floor" column takes away.
    LatencyTables(QStringList walkers, QList<int> sizes, QString reference, QString floor);

    void add(int round, int links, const QString &walker, const QList<double> &latenciesMs,
             const QString &failure);

    void printRuns(QTextStream &out) const;
    void printSummary(QTextStream &out) const;
    // Nothing when there is no other walker than the reference and the floor.
    void printComparison(QTextStream &out) const;

private:
    struct Run
    {
        int round;
        int links;
        QString walker;
        QList<double> latenciesMs;
        QString failure;
    };

    QList<double> pooled(int links, const QString &walker) const;
    // The median of each round in which the walker ran at this size, by round.
    QMap<int, double> runMedians(int links, const QString &walker) const;

    QStringList m_walkers;
    QList<int> m_sizes;
    QString m_reference;
    QString m_floor;
    QList<Run> m_runs;
};
