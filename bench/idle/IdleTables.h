#pragma once

#include "IdleRound.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The idle windows of every run, as percent of one core, and the tables made of them: the runs in
// the order they were made, each walker over its runs, and each walker set against the reference
// (the first). A run's figure is its CPU time over its windows' time. How far the figure of one
// walker moves from one round to the next, its swing, is what a difference must exceed to say
// anything; the comparison shows both, as does the latency driver's.
class IdleTables
{
public:
    explicit IdleTables(QStringList walkers);

    void add(int round, const IdleRound::Result &result);

    void printRuns() const;
    void printSummary() const;
    // Nothing with a single walker.
    void printComparison() const;

private:
    struct Run
    {
        int round;
        IdleRound::Result result;
    };

    QList<IdleRound::Window> pooled(const QString &walker) const;
    // The figure of each round the walker ran in, by round: of its tree, or of its own process.
    QMap<int, double> runFigures(const QString &walker, bool tree) const;

    QStringList m_walkers;
    QList<Run> m_runs;
};
