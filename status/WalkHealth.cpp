/*
 * Judges from a snapshot and the present steady time whether the walk is doing its job. judge()
 * first asks restingReason() whether the walk is excused from stepping, then tries the causes of
 * failure in turn; overdue() applies the same excuse itself, so it can be called alone. Reason and
 * state are plain strings that frenchReason() and frenchState() look up, so the spelling must
 * agree throughout.
 */
#include "WalkHealth.h"

#include <QHash>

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
    // With a delay of 20000 ms, a give-up time of 60000 and the margin of 30000 that judge() adds,
    // 110000 ms without a step is still accepted and 110001 is overdue.
    return restingReason(snapshot).isEmpty()
        && nowMs - snapshot.dueSinceMs > snapshot.delayMs + graceMs;
}

WalkHealth WalkHealth::judge(const StatusSnapshot &snapshot, qint64 nowMs)
{
    // Rest comes first, so a stopped walk is healthy even with its renderer lost; after that, the
    // first cause that holds is the one named.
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

QString WalkHealth::frenchState() const
{
    static const QHash<QString, QString> names {
        { QStringLiteral("walking"), QStringLiteral("en promenade") },
        { QStringLiteral("held"), QStringLiteral("retenue par un visiteur") },
        { QStringLiteral("stopped"), QStringLiteral("arrêtée") },
        { QStringLiteral("closed"), QStringLiteral("fermée pour la nuit") },
        { QStringLiteral("failing"), QStringLiteral("en échec") },
    };
    // A state missing from the table comes out as it is.
    return names.value(state, state);
}

QString WalkHealth::frenchReason() const
{
    static const QHash<QString, QString> reasons {
        { QStringLiteral("delay_zero"), QStringLiteral("délai de 0 : la promenade ne bouge pas") },
        { QStringLiteral("pages_failing"),
          QStringLiteral("les cinq dernières pages n'ont pu être montrées") },
        { QStringLiteral("walk_stalled"),
          QStringLiteral("aucune étape depuis plus longtemps que le délai ne le veut") },
        { QStringLiteral("renderer_lost"), QStringLiteral("moteur de rendu perdu") },
    };
    // Reasons outside the table, such as closed or held_by_visitor, give an empty string. The text
    // for pages_failing says five, so it must follow StatusSnapshot::failingRun.
    return reasons.value(reason);
}

const QStringList &WalkHealth::stateNames()
{
    // A state that judge() can yield must stand both here and in frenchState().
    static const QStringList names { QStringLiteral("walking"), QStringLiteral("held"),
                                     QStringLiteral("stopped"), QStringLiteral("closed"),
                                     QStringLiteral("failing") };
    return names;
}
