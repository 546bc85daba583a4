/*
 * Keeps a running StatusSnapshot of the walk and publishes a copy of it after each event. The
 * constructor ties the WalkEvents signals to handlers that first change m_snapshot and then call
 * publish(), which puts an immutable copy in m_box. Readers of the box keep whichever copy they
 * took, while the handlers go on changing the original.
 */
#include "WalkFigures.h"

#include "core/CoreLog.h"
#include "walk/WalkEvents.h"

namespace {

bool resting(WalkState state)
{
    return state == WalkState::Stopped || state == WalkState::Held || state == WalkState::Closed;
}

// What the status page says of a page that broke, in French.
QString problemText(const PageLoad &load)
{
    switch (load.outcome) {
    case PageOutcome::HttpError:
        return QStringLiteral("Erreur HTTP %1").arg(load.httpStatus);
    case PageOutcome::Failed:
        return load.errorText.isEmpty()
            ? QStringLiteral("Échec du chargement")
            : QStringLiteral("Échec du chargement : %1").arg(load.errorText);
    case PageOutcome::GivenUp:
        return QStringLiteral("Chargement abandonné après %1 ms").arg(load.loadMs);
    case PageOutcome::RendererLost:
        return QStringLiteral("Moteur de rendu perdu");
    case PageOutcome::Loaded:
    case PageOutcome::Interrupted:
        break;
    }
    return QString();
}

} // namespace

WalkFigures::WalkFigures(WalkEvents *events, Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    m_snapshot.version = m_setup.version;
    m_snapshot.mode = m_setup.mode;
    m_snapshot.startedAt = m_setup.wallNow();
    m_snapshot.dueSinceMs = m_setup.steadyNowMs();

    connect(events, &WalkEvents::stateChanged, this, [this](WalkState, WalkState to) {
        changeState(to);
        publish();
    });
    connect(events, &WalkEvents::stepTaken, this, [this](const StepTaken &step) {
        countStep(step);
        publish();
        // Comes after publish(), so that whoever hears it finds the step in the box.
        emit stepped();
    });
    connect(events, &WalkEvents::pageShown, this, [this](const PageShown &page) {
        countPage(page);
        publish();
    });
    connect(events, &WalkEvents::requestRefused, this, [this](const Refusal &refusal) {
        ++m_snapshot.refusalsByKind[refusalKindName(refusal.kind)];
        publish();
    });
    connect(events, &WalkEvents::scriptErrorReported, this, [this] {
        ++m_snapshot.scriptErrors;
        publish();
    });
    connect(events, &WalkEvents::rendererTerminated, this,
            [this](const RendererTermination &termination) {
                countTermination(termination);
                publish();
            });
    connect(events, &WalkEvents::errorReported, this, [this](const QString &message) {
        ++m_snapshot.reportedErrors;
        addProblem(m_snapshot.page ? m_snapshot.page->load.reachedUrl : QString(), message);
        publish();
    });
    // Fills the box before the first event, so that a reader finds the version, the mode and the
    // start time at once.
    publish();
}

void WalkFigures::changeState(WalkState to)
{
    // Compares with the old state, so it must come before the assignment. Without it a walk held
    // for ten minutes could be judged overdue the moment it was released; a change between two
    // active states leaves the time alone.
    if (resting(m_snapshot.walkState) && !resting(to)) {
        m_snapshot.dueSinceMs = m_setup.steadyNowMs();
    }
    m_snapshot.walkState = to;
}

void WalkFigures::countStep(const StepTaken &step)
{
    m_snapshot.steps = step.number;
    m_snapshot.lastStepAt = m_setup.wallNow();
    m_snapshot.dueSinceMs = m_setup.steadyNowMs();
    if (step.fallback) {
        ++m_snapshot.fallbacksByReason[fallbackReasonName(*step.fallback)];
    }
}

void WalkFigures::countPage(const PageShown &page)
{
    const PageLoad &load = page.load;
    ++m_snapshot.pagesShown;
    ++m_snapshot.pagesByOutcome[outcomeName(load.outcome)];
    // A status of 404 gives 4, hence 4xx; one under 100 belongs to no HTTP class and is left out.
    if (load.outcome == PageOutcome::HttpError && load.httpStatus >= 100) {
        ++m_snapshot.httpErrorsByClass[QStringLiteral("%1xx").arg(load.httpStatus / 100)];
    }
    const double seconds = load.loadMs / 1000.0;
    // The buckets are cumulative: a load of 3 s raises the five bounds from 5 to 60, while one of
    // 75 s raises none and shows only in loadCount, which covers +Inf.
    for (std::size_t i = 0; i < StatusSnapshot::loadBuckets.size(); ++i) {
        if (seconds <= StatusSnapshot::loadBuckets.at(i)) {
            ++m_snapshot.loadBucketCounts.at(i);
        }
    }
    ++m_snapshot.loadCount;
    m_snapshot.loadSecondsSum += seconds;

    m_snapshot.page = page;
    // The copy is rewritten, not the event's page, and before addProblem() below, which takes its
    // address from the copy.
    m_snapshot.page->load.requestedUrl = addressForLog(load.requestedUrl);
    m_snapshot.page->load.reachedUrl = addressForLog(load.reachedUrl);
    m_snapshot.page->referrerUrl = addressForLog(page.referrerUrl);
    m_snapshot.pageShownAt = m_setup.wallNow();

    switch (load.outcome) {
    case PageOutcome::Loaded:
        m_snapshot.failedInARow = 0;
        m_snapshot.rendererLost = false;
        break;
    // Neither ends nor lengthens the run: Failed, Interrupted, Failed makes two.
    case PageOutcome::Interrupted:
        break;
    default:
        ++m_snapshot.failedInARow;
        addProblem(m_snapshot.page->load.reachedUrl.isEmpty() ? m_snapshot.page->load.requestedUrl
                                                              : m_snapshot.page->load.reachedUrl,
                   problemText(load));
    }
}

void WalkFigures::countTermination(const RendererTermination &termination)
{
    ++m_snapshot.terminationsByReason[termination.reason];
    // A normal end is counted by reason but is no problem. After another the flag stays up until
    // countPage() sees the outcome Loaded.
    if (termination.reason != QLatin1String("normal")) {
        m_snapshot.rendererLost = true;
        addProblem(addressForLog(termination.address),
                   QStringLiteral("Moteur de rendu perdu (%1)").arg(termination.reason));
    }
}

void WalkFigures::addProblem(const QString &url, const QString &message)
{
    ++m_snapshot.problems;
    m_snapshot.latestProblems.prepend({ m_setup.wallNow(), url, message });
    // The total goes on while the list stops at ten: the eleventh problem makes the count 11 and
    // drops the oldest.
    if (m_snapshot.latestProblems.size() > StatusSnapshot::maxProblems) {
        m_snapshot.latestProblems.removeLast();
    }
}

void WalkFigures::publish()
{
    // Read again at each event, so a changed delay reaches the box only with the next one.
    m_snapshot.delayMs = m_setup.delayMs();
    m_snapshot.loadGiveUpMs = m_setup.loadGiveUpMs();
    // Qt's containers share their data until m_snapshot next changes and detaches, so the
    // published copy stays as it is.
    m_box.put(std::make_shared<const StatusSnapshot>(m_snapshot));
    emit published();
}

#include "moc_WalkFigures.cpp"
