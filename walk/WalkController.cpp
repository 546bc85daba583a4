#include "WalkController.h"

#include "DelayConversion.h"
#include "WalkLog.h"
#include "WalkStep.h"
#include "WalkTimer.h"
#include "core/CoreLog.h"
#include "core/ErrorReport.h"
#include "core/ListEntries.h"
#include "core/RandomGenerator.h"
#include "settings/SettingsFields.h"

WalkController::WalkController(BrowserControl *browser, RandomGenerator *random, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_random(random)
    , m_timer(new WalkTimer(this))
{
    m_steadyClock.start();
    m_clock = [this] { return m_steadyClock.elapsed(); };
}

WalkController::~WalkController() = default;

const SettingsFields &WalkController::settings() const
{
    Q_ASSERT(m_settings);
    return *m_settings;
}

void WalkController::reset()
{
    m_welcomeLoading = false;
    m_random->seed(RandomGenerator::clockSeed());
}

void WalkController::openWelcomePage(const QString &welcomePagePath)
{
    m_timer->setInterval(DelayConversion::toIntervalMs(settings().delayText()));
    m_welcomeLoading = true;
    m_browser->navigate(welcomePagePath);
}

void WalkController::halt()
{
    switchOff();
    m_browser->stop();
}

void WalkController::switchOn()
{
    m_timer->setEnabled(true);
    // A delay of 0 never steps: nothing runs that would need the screen.
    const bool walking = m_timer->interval() > 0;
    if (walking != m_walking) {
        m_walking = walking;
        emit walkingChanged(m_walking);
    }
}

void WalkController::switchOff()
{
    m_stepDue = false;
    m_timer->setEnabled(false);
    if (m_walking) {
        m_walking = false;
        emit walkingChanged(false);
    }
}

bool WalkController::forwardsOnTheWay() const
{
    return m_forwards < maxForwards && m_completedAtMs >= 0
        && m_clock() - m_completedAtMs < forwardWindowMs;
}

void WalkController::handleNavigationStarted(NavigationCause cause)
{
    if (cause == NavigationCause::Requested) {
        m_forwards = 0;
        m_nextStepToBaseUrl = false;
    } else if (forwardsOnTheWay()) {
        ++m_forwards;
    } else {
        // A step reading links would read those of a page being replaced: it starts again once
        // the new one is whole.
        if (m_step) {
            dropStep();
            m_stepDue = true;
        }
        m_pageMadeLoading = true;
        return;
    }
    m_pageMadeLoading = false;
    dropStep();
    // Between pages, not stopped: the walk still runs.
    m_timer->setEnabled(false);
}

void WalkController::handleDocumentComplete()
{
    m_completedAtMs = m_clock();
    m_pageMadeLoading = false;
    const bool stepDue = std::exchange(m_stepDue, false);
    if (!m_welcomeLoading) {
        switchOn();
    } else if (m_startsByItself) {
        m_nextStepToBaseUrl = true;
        switchOn();
    }
    m_welcomeLoading = false;
    if (stepDue && m_timer->isEnabled()) {
        takeStep();
    }
}

void WalkController::handleRequestRefused(const Refusal &refusal)
{
    if (refusal.kind != RefusalKind::Download) {
        return;
    }
    m_nextStepToBaseUrl = true;
}

void WalkController::handleVisitorInput()
{
    m_visitorSinceStep = true;
    if (!m_timer->isEnabled()) {
        return;
    }
    // The page stays under the reader's eyes: a step already reading links gives up, and one
    // waiting for a page-made load is not taken when it ends.
    dropStep();
    m_timer->restartCountdown();
}

void WalkController::takeStep()
{
    // The links of a large page are still being read: this tick has nothing new to do.
    if (m_step) {
        return;
    }
    if (m_pageMadeLoading) {
        m_stepDue = true;
        return;
    }
    if (std::exchange(m_nextStepToBaseUrl, false)) {
        navigateOnStep(settings().baseUrlText());
        return;
    }
    LinkWalk::Settings stepSettings { settings().baseUrlText(),
                                      ListEntries::all(settings().typesText()),
                                      ListEntries::all(settings().excludedText()) };
    m_step = new WalkStep(
        m_browser, std::move(stepSettings), m_browser->locationUrl(),
        [random = m_random](int count) { return random->draw(count); }, this);
    m_step->start([this](const QString &target) {
        ErrorReport::guarded([&] { navigateToStepTarget(target); });
    });
}

void WalkController::dropStep()
{
    m_stepDue = false;
    // Deleted, the step never answers.
    delete m_step;
}

void WalkController::navigateToStepTarget(const QString &target)
{
    m_step->deleteLater();
    m_step = nullptr;
    // The walk was stopped, or another page is on its way, while the links were read.
    if (!m_timer->isEnabled()) {
        return;
    }
    navigateOnStep(target);
}

void WalkController::navigateOnStep(const QString &target)
{
    if (std::exchange(m_visitorSinceStep, false)) {
        qCInfo(lcWalk, "Nouvelle session pour le prochain visiteur");
        m_browser->startNewSession();
    }
    qCDebug(lcWalk, "Étape vers %s", qUtf8Printable(addressForLog(target)));
    m_browser->navigate(target);
    emit stepNavigated(target);
}

void WalkController::goBack()
{
    dropStep();
    m_browser->goBack();
}

void WalkController::goForward()
{
    dropStep();
    m_browser->goForward();
}

void WalkController::refresh()
{
    dropStep();
    switchOn();
    m_browser->refresh();
}

void WalkController::stop()
{
    dropStep();
    switchOff();
    m_browser->stop();
}

void WalkController::openBaseUrl()
{
    dropStep();
    m_browser->navigate(settings().baseUrlText());
}

void WalkController::pause()
{
    dropStep();
    switchOff();
}

void WalkController::resume()
{
    switchOn();
}

void WalkController::restartFromBaseUrl()
{
    openBaseUrl();
    switchOn();
}

void WalkController::applySettings()
{
    openBaseUrl();
    m_timer->setInterval(DelayConversion::toIntervalMs(settings().delayText()));
}

#include "moc_WalkController.cpp"
