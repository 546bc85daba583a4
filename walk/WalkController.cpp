/*
 * Keeps the walk going as a state machine that ties one countdown to the browser's page loads.
 * When the countdown ends, TimerTimer() has a WalkStep choose a link, handleStepFinished() takes
 * its answer and navigateOnStep() asks the browser for the page. The reported start turns the
 * pending m_request into m_loading, and the completion publishes that record and sets the
 * countdown going again. Visitor input and commands cut in by dropping the step before they change
 * the state. setSettings() must come before anything that reads the base URL or the delay.
 */
#include "WalkController.h"

#include "DelayConversion.h"
#include "WalkLog.h"
#include "WalkStep.h"
#include "WalkTimer.h"
#include "core/ErrorReport.h"
#include "core/ListEntries.h"
#include "core/RandomGenerator.h"
#include "settings/SettingsFields.h"

namespace {

// The states in which the walk timer runs.
bool timerRunsIn(WalkState state)
{
    // The other five states, Counting, Held, PageLoading, StepDue and Reading, share one running
    // countdown: a move between two of them neither stops nor restarts it.
    return state != WalkState::Stopped && state != WalkState::Loading && state != WalkState::Closed;
}

// A slot that runs handler under the error guard, as every event handler runs.
template<typename... Args>
auto guarded(WalkController *walk, void (WalkController::*handler)(Args...))
{
    // Args is deduced from the handler's signature, so a handler that takes a const reference
    // still gets one.
    return
        [walk, handler](Args... args) { ErrorReport::guarded([&] { (walk->*handler)(args...); }); };
}

} // namespace

WalkController::WalkController(BrowserControl *browser, RandomGenerator *random, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_random(random)
    , m_events(new WalkEvents(this))
    , m_timer(new WalkTimer(this))
{
    // Started before the default clock can read it, as elapsed() means nothing on a timer that was
    // never started.
    m_steadyClock.start();
    m_clock = [this] { return m_steadyClock.elapsed(); };

    // With this as the context object the connection ends with the controller, so the raw pointer
    // held by the slot is not called after that.
    connect(browser, &BrowserControl::navigationStarted, this,
            guarded(this, &WalkController::WebBrowserBeforeNavigate2));
    connect(browser, &BrowserControl::documentComplete, this,
            guarded(this, &WalkController::WebBrowserDocumentComplete));
    connect(browser, &BrowserControl::requestRefused, this, &WalkController::handleRequestRefused);
    connect(browser, &BrowserControl::scriptErrorReported, m_events,
            &WalkEvents::scriptErrorReported);
    connect(browser, &BrowserControl::rendererTerminated, m_events,
            &WalkEvents::rendererTerminated);
    connect(m_timer, &WalkTimer::timeout, this, guarded(this, &WalkController::TimerTimer));
}

WalkController::~WalkController() = default;

const SettingsFields &WalkController::settings() const
{
    Q_ASSERT(m_settings);
    return *m_settings;
}

void WalkController::moveTo(WalkState next, const char *why)
{
    // The new state is stored first, so observers that ask state() during stateChanged see it
    // already. A move to the same state ends here: Held to Held publishes nothing and leaves the
    // countdown alone, which is why handleVisitorInput() restarts it itself.
    const WalkState from = std::exchange(m_state, next);
    if (next == from) {
        return;
    }
    qCDebug(lcWalk, "Promenade : %s -> %s (%s)", qUtf8Printable(walkStateName(from)),
            qUtf8Printable(walkStateName(next)), why);
    // Loading to Counting starts a full delay; Counting to Reading takes neither branch, and the
    // countdown runs on.
    if (!timerRunsIn(next)) {
        m_timer->setEnabled(false);
    } else if (!timerRunsIn(from)) {
        // Switched on from off: one full delay.
        m_timer->setEnabled(true);
    }
    emit m_events->stateChanged(from, next);
    updateWalking();
}

WalkState WalkController::countingState() const
{
    return m_visitorSinceStep ? WalkState::Held : WalkState::Counting;
}

void WalkController::updateWalking()
{
    // A delay of 0 never steps: nothing runs that would need the screen.
    const bool walking
        = m_state != WalkState::Stopped && m_state != WalkState::Closed && m_timer->interval() > 0;
    // Loading counts as walking, so walkingChanged does not flicker at each page. The interval is
    // part of the test, so whoever changes it must call this afterwards.
    if (walking != m_walking) {
        m_walking = walking;
        emit walkingChanged(m_walking);
    }
}

void WalkController::reset()
{
    WelcomeLoading = false;
    m_random->seed(RandomGenerator::clockSeed());
}

void WalkController::openWelcomePage(const QString &welcomePagePath)
{
    m_timer->setInterval(DelayConversion::toIntervalMs(settings().delayText()));
    updateWalking();
    // Set before the request goes out, since the completion of that page is what consumes the
    // flag.
    WelcomeLoading = true;
    request({ PageCause::Welcome, {}, m_steps }, [&] { m_browser->navigate(welcomePagePath); });
}

void WalkController::halt()
{
    dropStep();
    moveTo(WalkState::Stopped, "fermeture");
    m_browser->stop();
}

void WalkController::switchOn()
{
    // A walk whose countdown already runs keeps the time it has left.
    if (!timerRunsIn(m_state)) {
        moveTo(countingState(), "en marche");
    }
}

bool WalkController::forwardsOnTheWay() const
{
    // With a completion at 5000 ms, a page-made navigation at 5999 is a forward and one at 6000 is
    // not; after three forwards in a row the next is refused whatever its time. Before the first
    // completion m_completedAtMs is -1 and nothing qualifies.
    return m_forwards < maxForwards && m_completedAtMs >= 0
        && m_clock() - m_completedAtMs < forwardWindowMs;
}

void WalkController::request(const Request &request, const std::function<void()> &run)
{
    // Stored before run(), because the start may be reported from inside it and reads m_request.
    // If the browser raises, the request is withdrawn so that a later navigation is not credited
    // to it.
    m_request = request;
    try {
        run();
    } catch (...) {
        m_request.reset();
        throw;
    }
}

void WalkController::startPage(const Request &request)
{
    // The referrer is fixed at the start, before the completion replaces m_shownUrl with the new
    // page.
    m_loading = request;
    m_loadingReferrer = m_shownUrl;
    emit m_events->pageStarted(request.cause);
}

void WalkController::WebBrowserBeforeNavigate2(NavigationCause cause)
{
    // A requested navigation ends the run of forwards and cancels a pending fall-back. With no
    // m_request waiting, the walk did not ask for it, so it is put down to the visitor.
    if (cause == NavigationCause::Requested) {
        m_forwards = 0;
        m_nextStepFallback.reset();
        startPage(m_request ? *m_request : Request { PageCause::Visitor, {}, m_steps });
        m_request.reset();
    } else {
        startPage({ PageCause::Page, {}, m_steps });
        // A forward falls through to the code below and ends in Loading, like a requested
        // navigation, so the delay starts anew at its completion. Any other page-made load returns
        // early and leaves the countdown running.
        if (forwardsOnTheWay()) {
            ++m_forwards;
        } else {
            switch (m_state) {
            case WalkState::Counting:
            case WalkState::Held:
                moveTo(WalkState::PageLoading, "la page navigue d'elle-même");
                break;
            case WalkState::Reading:
                // The step would read the links of a page being replaced: it starts again once
                // the new one is whole.
                dropStep();
                // dropStep() has just moved Reading to Counting or Held; this second move records
                // that the step is owed, and the completion pays it.
                moveTo(WalkState::StepDue, "la page navigue pendant l'étape");
                break;
            default:
                break;
            }
            return;
        }
    }
    dropStep();
    // A navigation made while the walk is off does not put it in Loading.
    if (m_state != WalkState::Stopped && m_state != WalkState::Closed) {
        moveTo(WalkState::Loading, "navigation");
    }
}

void WalkController::WebBrowserDocumentComplete(const PageLoad &load)
{
    // Taken before anything is published: forwardsOnTheWay() measures the next page-made
    // navigation from this moment.
    m_completedAtMs = m_clock();
    // Sent while m_loading still describes this page and before the state moves, so observers get
    // the page ahead of the stateChanged it causes.
    emit m_events->pageShown(
        { load, m_loading.cause, m_loading.fallback, m_loading.step, m_loadingReferrer });
    // A load that reached no address keeps the previous one as the referrer and as the origin of
    // the next step.
    if (!load.reachedUrl.isEmpty()) {
        m_shownUrl = load.reachedUrl;
    }
    // A later completion with no start of its own (a frame) was brought by the page.
    m_loading = { PageCause::Page, {}, m_steps };

    // The exchange clears the flag, so one completion at most is treated as the welcome page's.
    const bool welcome = std::exchange(WelcomeLoading, false);
    if (welcome && m_startsByItself) {
        m_nextStepFallback = FallbackReason::WalkStart;
    }
    const bool swallowed = welcome && !m_startsByItself;
    switch (m_state) {
    case WalkState::StepDue:
        // TimerTimer() takes a step only from Counting or Held, so the state has to leave StepDue
        // before the call.
        moveTo(countingState(), "page complète");
        TimerTimer();
        break;
    case WalkState::PageLoading:
        moveTo(countingState(), "page complète");
        break;
    case WalkState::Closed:
        break;
    case WalkState::Stopped:
    case WalkState::Loading:
        // From Loading this switches the timer off again; from Stopped it changes nothing.
        if (swallowed) {
            moveTo(WalkState::Stopped, "page d'accueil");
        } else {
            moveTo(countingState(), "page complète");
        }
        break;
    // Counting, Held and Reading already have a countdown or a step under way, which a further
    // completion must not disturb.
    default:
        break;
    }
}

void WalkController::handleRequestRefused(const Refusal &refusal)
{
    if (refusal.kind == RefusalKind::Download) {
        m_nextStepFallback = FallbackReason::AfterDownload;
    }
    emit m_events->requestRefused(refusal);
}

void WalkController::handleVisitorInput()
{
    // The exchange returns the old value, so visitorHeld goes out once per hold however many
    // inputs follow.
    if (!std::exchange(m_visitorSinceStep, true)) {
        emit m_events->visitorHeld();
    }
    // The page stays under the reader's eyes: a step already reading links gives up, and one
    // waiting for a page-made load is not taken when it ends.
    switch (m_state) {
    // The flag is set by now, so a dropped step already lands in Held. The explicit restart is
    // needed because moves between running states do not touch the countdown.
    case WalkState::Counting:
    case WalkState::Held:
    case WalkState::Reading:
        dropStep();
        moveTo(WalkState::Held, "visiteur");
        m_timer->restartCountdown();
        break;
    case WalkState::StepDue:
        // The owed step is cancelled but the load is still awaited: its completion leads to Held,
        // with the delay counted from this input.
        moveTo(WalkState::PageLoading, "visiteur");
        m_timer->restartCountdown();
        break;
    case WalkState::PageLoading:
        m_timer->restartCountdown();
        break;
    // No countdown runs here, but the flag stays set, so the next call of countingState() gives
    // Held.
    case WalkState::Stopped:
    case WalkState::Loading:
    case WalkState::Closed:
        break;
    }
}

void WalkController::TimerTimer()
{
    switch (m_state) {
    case WalkState::Counting:
    case WalkState::Held:
        break;
    case WalkState::PageLoading:
        // The tick is remembered as StepDue rather than lost, and WebBrowserDocumentComplete()
        // acts on it.
        moveTo(WalkState::StepDue, "délai écoulé pendant un chargement de la page");
        return;
    default:
        // A step is under way or waits for its page, or the walk does not run.
        return;
    }
    // Consumed as it is read, so one reason diverts one step. The two zeros tell observers that no
    // links were read.
    if (const auto fallback = std::exchange(m_nextStepFallback, std::nullopt)) {
        navigateOnStep(settings().baseUrlText(), 0, 0, fallback);
        return;
    }
    LinkWalk::Settings stepSettings { settings().baseUrlText(),
                                      ListEntries::all(settings().typesText()),
                                      ListEntries::all(settings().excludedText()) };
    m_step = new WalkStep(
        m_browser, std::move(stepSettings), m_browser->locationUrl(),
        [random = m_random](int count) { return random->draw(count); }, this);
    // Must precede start(): handleStepFinished() ignores an answer that finds any state but
    // Reading.
    moveTo(WalkState::Reading, "délai écoulé");
    m_step->start([this](const QString &target) {
        ErrorReport::guarded([&] { handleStepFinished(target); });
    });
}

// Does nothing when no step exists and none is due, so commands call it unconditionally. Deleting
// the step also empties the QPointer, which makes isStepPending() false.
void WalkController::dropStep()
{
    // Deleted, the step never answers.
    delete m_step;
    if (m_state == WalkState::Reading) {
        moveTo(countingState(), "étape abandonnée");
    } else if (m_state == WalkState::StepDue) {
        moveTo(WalkState::PageLoading, "étape abandonnée");
    }
}

void WalkController::handleStepFinished(const QString &target)
{
    // This runs inside the step's own callback, so the step is deleted later and its counts can
    // still be read below. Emptying m_step first keeps dropStep() from deleting it meanwhile.
    WalkStep *step = std::exchange(m_step, nullptr);
    step->deleteLater();
    // The walk was stopped, or another page is on its way, while the links were read.
    if (m_state != WalkState::Reading) {
        return;
    }
    navigateOnStep(target, step->linkCount(), step->drawsTested(), step->fallback());
}

void WalkController::navigateOnStep(const QString &target, int linkCount, int draws,
                                    std::optional<FallbackReason> fallback)
{
    // The countdown runs on until the browser reports the start: a request that starts nothing
    // (a part of the page on screen) must not halt the walk.
    moveTo(WalkState::Counting, "étape");
    if (std::exchange(m_visitorSinceStep, false)) {
        emit m_events->visitorReleased();
        m_browser->startNewSession();
    }
    // The first step gets number 1, and the request carries the same number through to PageShown.
    // stepTaken is published before the browser is asked, so it comes ahead of the pageStarted it
    // leads to.
    const StepTaken step { ++m_steps, m_shownUrl, target, linkCount, draws, fallback };
    emit m_events->stepTaken(step);
    request({ fallback ? PageCause::Fallback : PageCause::Step, fallback, step.number },
            [&] { m_browser->navigate(target); });
    // Not reached when the browser raises, as request() passes the exception on.
    emit stepNavigated(target);
}

void WalkController::goBack()
{
    dropStep();
    request({ PageCause::Back, {}, m_steps }, [this] { m_browser->goBack(); });
}

void WalkController::goForward()
{
    dropStep();
    request({ PageCause::Forward, {}, m_steps }, [this] { m_browser->goForward(); });
}

void WalkController::refresh()
{
    dropStep();
    // Switched on before the request, so that the reported start finds a running walk and moves it
    // to Loading.
    switchOn();
    request({ PageCause::Refresh, {}, m_steps }, [this] { m_browser->refresh(); });
}

void WalkController::stop()
{
    dropStep();
    moveTo(WalkState::Stopped, "arrêt");
    m_browser->stop();
}

void WalkController::openBaseUrl()
{
    dropStep();
    request({ PageCause::BaseUrl, {}, m_steps },
            [this] { m_browser->navigate(settings().baseUrlText()); });
}

void WalkController::pause()
{
    dropStep();
    moveTo(WalkState::Stopped, "pause");
}

void WalkController::resume()
{
    switchOn();
}

void WalkController::restartFromBaseUrl()
{
    // If the request raises, the walk is not switched on.
    openBaseUrl();
    switchOn();
}

void WalkController::startAfresh()
{
    m_browser->startNewSession();
    m_visitorSinceStep = false;
    m_nextStepFallback.reset();
}

void WalkController::closeForTheNight()
{
    dropStep();
    // Closed comes before the browser is stopped, because a completion that still arrives in that
    // state changes nothing.
    moveTo(WalkState::Closed, "fermeture");
    m_browser->stop();
    // Nothing of the day's page stays: no script of it asks the site for anything all night.
    startAfresh();
}

// The visitor flag is cleared before countingState() is asked, so the day opens in Counting and
// not in Held.
void WalkController::openForTheDay()
{
    // As a fresh visitor finds it.
    startAfresh();
    // On first: the start of the navigation then waits for its page, from whose completion the
    // delay counts.
    moveTo(countingState(), "ouverture");
    request({ PageCause::BaseUrl, {}, m_steps },
            [this] { m_browser->navigate(settings().baseUrlText()); });
}

void WalkController::applySettings()
{
    openBaseUrl();
    m_timer->setInterval(DelayConversion::toIntervalMs(settings().delayText()));
    updateWalking();
}

#include "moc_WalkController.cpp"
