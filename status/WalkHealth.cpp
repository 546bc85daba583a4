#include "WalkHealth.h"

namespace {

// Why the walk need not step now; empty when it should.
QString restingReason(const StatusSnapshot &snapshot)
{
    switch (snapshot.walkState) {
    case WalkState::Closed:
        return QStringLiteral("closed");
    case WalkState::Stopped:
        return QStringLiteral("stopped");
    case WalkState::Held:
        return QStringLiteral("held_by_visitor");
    default:
        return snapshot.delayMs <= 0 ? QStringLiteral("delay_zero") : QString();
    }
}

QString restingState(const QString &reason)
{
    if (reason == QLatin1String("held_by_visitor")) {
        return QStringLiteral("held");
    }
    if (reason == QLatin1String("delay_zero")) {
        return QStringLiteral("stopped");
    }
    return reason;
}

} // namespace

bool WalkHealth::overdue(const StatusSnapshot &snapshot, qint64 nowMs, qint64 graceMs)
{
    return restingReason(snapshot).isEmpty()
        && nowMs - snapshot.dueSinceMs > snapshot.delayMs + graceMs;
}

WalkHealth WalkHealth::judge(const StatusSnapshot &snapshot, qint64 nowMs)
{
    const QString resting = restingReason(snapshot);
    if (!resting.isEmpty()) {
        return { true, resting, restingState(resting) };
    }
    const auto failing = [](const char *reason) {
        return WalkHealth { false, QString::fromLatin1(reason), QStringLiteral("failing") };
    };
    if (snapshot.rendererLost) {
        return failing("renderer_lost");
    }
    if (snapshot.failedInARow >= StatusSnapshot::failingRun) {
        return failing("pages_failing");
    }
    if (overdue(snapshot, nowMs, snapshot.loadGiveUpMs + stallMarginMs)) {
        return failing("walk_stalled");
    }
    return { true, QStringLiteral("walking"), QStringLiteral("walking") };
}

const QStringList &WalkHealth::stateNames()
{
    static const QStringList names { QStringLiteral("walking"), QStringLiteral("held"),
                                     QStringLiteral("stopped"), QStringLiteral("closed"),
                                     QStringLiteral("failing") };
    return names;
}
