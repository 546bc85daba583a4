#pragma once

#include "StatusSnapshot.h"

#include <QString>

// Whether the walk does its job, from a snapshot and the time of the question. A walk that a
// person stopped, that a visitor holds, that is closed for the night or has a delay of 0 is
// healthy and says which; one whose last pages all failed, whose renderer is lost, or that has
// not stepped for longer than it should is not.
struct WalkHealth
{
    bool healthy = true;
    // "walking", "held_by_visitor", "stopped", "closed", "delay_zero"; "pages_failing",
    // "walk_stalled", "renderer_lost".
    QString reason;
    // What the page and the figures call the state: "walking", "held", "stopped", "closed",
    // "failing".
    QString state;

    // A walk that should step and has not for longer than its delay, the browser's give-up time
    // and this margin, is stalled.
    static constexpr qint64 stallMarginMs = 30000;

    // nowMs on the steady clock of StatusSnapshot::dueSinceMs.
    static WalkHealth judge(const StatusSnapshot &snapshot, qint64 nowMs);
    // Whether the walk should step and has not for longer than its delay and `graceMs`.
    static bool overdue(const StatusSnapshot &snapshot, qint64 nowMs, qint64 graceMs);
    // The states in the order the figures list them.
    static const QStringList &stateNames();
    // What the status page and the unit's status line say, in French: "en promenade", "retenue
    // par un visiteur : délai écoulé depuis…".
    QString frenchState() const;
    QString frenchReason() const;
};
