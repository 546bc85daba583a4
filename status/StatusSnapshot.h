#pragma once

#include "walk/WalkEvents.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <optional>

// The walk as the status server tells it: a plain value that the window's thread rebuilds after
// each walk event and hands over whole, so that the server's threads read it without a lock on
// anything of the window's.
struct StatusSnapshot
{
    struct Problem
    {
        QDateTime time;
        QString url;
        QString message;
    };

    // Upper bounds of the load-time histogram, in seconds; the last bucket is +Inf.
    static constexpr std::array<double, 10> loadBuckets {
        0.1, 0.25, 0.5, 1, 2.5, 5, 10, 15, 30, 60
    };
    static constexpr int maxProblems = 10;
    // Pages in a row that did not load before the walk counts as failing.
    static constexpr int failingRun = 5;

    QString version;
    // "kiosk", "ordinary" or "bounded".
    QString mode;
    QDateTime startedAt;

    WalkState walkState = WalkState::Stopped;
    int delayMs = 0;
    // How long the browser waits for a page before it gives up on it.
    int loadGiveUpMs = 0;
    // On the steady clock (milliseconds): since when the walk has been due to step, the later of
    // its last step and of the moment it last became free to (opened, released, switched on).
    qint64 dueSinceMs = 0;

    std::optional<PageShown> page;
    QDateTime pageShownAt;
    QDateTime lastStepAt;

    int steps = 0;
    int pagesShown = 0;
    // Pages by outcome name; HTTP errors also by status class ("4xx", "5xx").
    QMap<QString, quint64> pagesByOutcome;
    QMap<QString, quint64> httpErrorsByClass;
    QMap<QString, quint64> fallbacksByReason;
    QMap<QString, quint64> refusalsByKind;
    QMap<QString, quint64> terminationsByReason;
    quint64 scriptErrors = 0;
    // Errors reported to the person at the screen.
    quint64 reportedErrors = 0;
    // Pages that broke, renderers lost and errors reported: the count and the latest, newest
    // first.
    quint64 problems = 0;
    QList<Problem> latestProblems;

    std::array<quint64, loadBuckets.size()> loadBucketCounts {};
    quint64 loadCount = 0;
    double loadSecondsSum = 0;

    // Pages in a row, up to the one on screen, that did not load (interrupted ones aside).
    int failedInARow = 0;
    // A renderer went away and no page has loaded since.
    bool rendererLost = false;
};
