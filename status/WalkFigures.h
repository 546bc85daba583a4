#pragma once

#include "SnapshotBox.h"
#include "StatusSnapshot.h"

#include <QObject>
#include <functional>

class WalkEvents;

// Keeps the walk's facts for the status server and the unit's status line: follows the walk's
// events on the window's thread and, after each, puts a new snapshot in its box.
class WalkFigures : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        QString version;
        QString mode;
        // The walk's delay and the browser's give-up time as they stand, read after each event.
        std::function<int()> delayMs;
        std::function<int()> loadGiveUpMs;
        // Milliseconds on the steady clock.
        std::function<qint64()> steadyNowMs;
        std::function<QDateTime()> wallNow = &QDateTime::currentDateTime;
    };

    WalkFigures(WalkEvents *events, Setup setup, QObject *parent = nullptr);

    const SnapshotBox &box() const { return m_box; }
    const StatusSnapshot &current() const { return m_snapshot; }

signals:
    // A new snapshot is in the box.
    void published();
    // A step was taken: the unit's status line tells it.
    void stepped();

private:
    void changeState(WalkState to);
    void countStep(const StepTaken &step);
    void countPage(const PageShown &page);
    void countTermination(const RendererTermination &termination);
    void addProblem(const QString &url, const QString &message);
    void publish();

    Setup m_setup;
    StatusSnapshot m_snapshot;
    SnapshotBox m_box;
};
