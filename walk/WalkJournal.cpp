/*
 * Writes the walk's events to the log by subscribing to WalkEvents, without ever acting on the
 * walk. Steps and new sessions go to the walk's category; refusals, lost renderers and abandoned
 * loads go to the browser's. The formatting functions keep no state, so each event is logged from
 * its own values alone.
 */
#include "WalkJournal.h"

#include "WalkEvents.h"
#include "WalkLog.h"
#include "core/CoreLog.h"

// The browser's facts keep the category that the engine's own lines use.
Q_LOGGING_CATEGORY(lcBrowserJournal, "flanoir.webengine", QtInfoMsg)

namespace {

void logStep(const StepTaken &step)
{
    // An empty optional compares unequal, so an ordinary step skips the warning. Unreadable links
    // are the one fall-back that gets it, and the debug line below follows in either case.
    if (step.fallback == FallbackReason::LinksUnreadable) {
        qCWarning(lcWalk, "Liens illisibles sur %s : retour à l'adresse de base %s",
                  qUtf8Printable(addressForLog(step.fromUrl)),
                  qUtf8Printable(addressForLog(step.targetUrl)));
    }
    qCDebug(lcWalk, "Étape vers %s", qUtf8Printable(addressForLog(step.targetUrl)));
}

void logRefusal(const Refusal &refusal)
{
    const QString &address = refusal.address;
    switch (refusal.kind) {
    case RefusalKind::Download:
        qCInfo(lcBrowserJournal).noquote()
            << QStringLiteral("Téléchargement refusé : %1").arg(address);
        break;
    case RefusalKind::Window:
        qCInfo(lcBrowserJournal).noquote()
            << QStringLiteral("Nouvelle fenêtre refusée : %1").arg(address);
        break;
    case RefusalKind::Dialog:
        // The category starts at info level, so this debug line stays silent until a logging rule
        // enables it, unlike the other refusals.
        qCDebug(lcBrowserJournal).noquote()
            << QStringLiteral("Boîte de dialogue refusée (%1) : %2").arg(refusal.detail, address);
        break;
    case RefusalKind::Login:
        // The detail tells the two logins apart: when it is filled it is printed as the proxy,
        // when empty the message names the address alone.
        if (refusal.detail.isEmpty()) {
            qCInfo(lcBrowserJournal).noquote()
                << QStringLiteral("Identification annulée : %1").arg(address);
        } else {
            // Both values go through one arg() call, which replaces them in a single pass: a
            // sequence such as "%20" inside the first is not taken for a place marker.
            qCInfo(lcBrowserJournal).noquote()
                << QStringLiteral("Identification au proxy %1 annulée : %2")
                       .arg(refusal.detail, address);
        }
        break;
    case RefusalKind::Permission:
        qCInfo(lcBrowserJournal).noquote()
            << QStringLiteral("Permission refusée (%1) : %2").arg(refusal.detail, address);
        break;
    }
}

void logRendererEnd(const RendererTermination &end)
{
    // A stopped unresponsive page is reported with its process number and returns, so the exit
    // code message is not added for the same event.
    if (end.reason == QLatin1String("unresponsive")) {
        qCWarning(lcBrowserJournal).noquote()
            << QStringLiteral("Page sans réponse, son processus de rendu %1 est arrêté : %2")
                   .arg(QString::number(end.processId), end.address);
        return;
    }
    qCWarning(lcBrowserJournal).noquote()
        << QStringLiteral("Processus de rendu perdu (%1, code de sortie %2) : %3")
               .arg(end.reason, QString::number(end.exitCode), end.address);
}

void logPage(const PageShown &page)
{
    // Pages with any other outcome leave no line here.
    if (page.load.outcome == PageOutcome::GivenUp) {
        // A load given up before it reached an address is reported under the one it was asked for.
        const QString &address
            = page.load.reachedUrl.isEmpty() ? page.load.requestedUrl : page.load.reachedUrl;
        qCWarning(lcBrowserJournal).noquote()
            << QStringLiteral("Chargement abandonné au bout de %1 ms : %2")
                   .arg(QString::number(page.load.loadMs), addressForLog(address));
    }
}

} // namespace

// The events object is the parent, so the journal is deleted with it and needs no other owner.
WalkJournal::WalkJournal(WalkEvents *events)
    : QObject(events)
{
    // The slots are free functions; passing this as context ends their connections when the
    // journal is destroyed.
    connect(events, &WalkEvents::stepTaken, this, logStep);
    connect(events, &WalkEvents::pageShown, this, logPage);
    connect(events, &WalkEvents::requestRefused, this, logRefusal);
    connect(events, &WalkEvents::rendererTerminated, this, logRendererEnd);
    connect(events, &WalkEvents::visitorReleased, this,
            [] { qCInfo(lcWalk, "Nouvelle session pour le prochain visiteur"); });
}

#include "moc_WalkJournal.cpp"
