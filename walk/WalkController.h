#pragma once

#include "WalkEvents.h"
#include "WalkState.h"
#include "browser/BrowserControl.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class RandomGenerator;
class SettingsFields;
class WalkStep;
class WalkTimer;

// The walk: gates the walk timer on the browser's navigation events, takes a step each time the
// timer fires, and carries out what the window's commands and the configuration dialog ask of it.
// It connects itself to the browser and to its timer; its moves between states are in WalkState.h.
//
// - Every navigation start switches the timer off; every document completion switches it on,
//   except the first completion after the welcome page was asked for, which is swallowed. So the
//   delay counts from the first completion after the last navigation start that was asked for.
// - A navigation that the page makes by itself (a reload on a timer, a script, a client-side
//   redirect) neither restarts nor holds off that countdown, so a page that reloads itself sooner
//   than the delay cannot hold the walk. When the countdown ends during such a load, or such a
//   load starts while a step reads links, the step is taken the moment that load completes (the
//   browser gives up loads that never do), so that it reads the links of a whole page rather than
//   of one being replaced. Only a page that forwards at once (within forwardWindowMs of a
//   completion, at most maxForwards times in a row) counts as a redirect on the way to the page
//   asked for: the countdown then starts at the completion of the page it forwards to.
// - A navigation that ends in a refused download fails its step: the next step goes to the base
//   URL instead of drawing the same link again.
// - A step reads the page's links asynchronously; any newer request to the browser (a navigation
//   that started, a command that asked for one, a stop) drops it, and a step that finds the walk
//   stopped when its links are read asks for nothing.
// - Every request to the browser goes through here, and raises what the browser raises.
// - A walk that starts by itself (a kiosk) does not swallow the welcome page's completion: it
//   switches the timer on there, and its first step opens the base URL.
// - A person using the screen (handleVisitorInput()) holds the walk: the countdown starts again
//   from each input, so the walk takes the screen back one delay after the last one; the first
//   step after it gives the browser a new session before its request leaves, so the next
//   visitor finds nothing of the last one's.
//
// What happens is published on events(): each page shown with what brought it, each step and
// its choice, the visitor's hold and release, each move, and what the browser refused or lost.
// The settings are read from their fields at each use; the draws come from the generator given.
class WalkController : public QObject
{
    Q_OBJECT

public:
    WalkController(BrowserControl *browser, RandomGenerator *random, QObject *parent = nullptr);
    ~WalkController() override;

    void setSettings(const SettingsFields *settings) { m_settings = settings; }
    // Milliseconds from any fixed start; a steady clock by default.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // See the class comment; off by default.
    void setStartsByItself(bool startsByItself) { m_startsByItself = startsByItself; }

    static constexpr int forwardWindowMs = 1000;
    static constexpr int maxForwards = 3;

    WalkEvents *events() const { return m_events; }
    WalkTimer *timer() const { return m_timer; }
    WalkState state() const { return m_state; }
    bool welcomeLoading() const { return WelcomeLoading; }
    bool isStepPending() const { return !m_step.isNull(); }
    // The walk runs: from the moment it is switched on with a delay other than 0 until a command,
    // the configuration dialog or the closing window stops it, page loads included.
    bool isWalking() const { return m_walking; }

    // The main window is created: nothing is loading, and the draws are seeded from the clock.
    void reset();
    // The main window is shown: the delay becomes the timer's interval and the welcome page is
    // asked for, its completion to be swallowed. A delay that is not a whole number raises, and
    // nothing after it is done.
    void openWelcomePage(const QString &welcomePagePath);
    // The main window is about to close: the walk stops, and so does the browser.
    void halt();

    // The browser's events and the timer's tick, each run under the error guard.
    void WebBrowserBeforeNavigate2(NavigationCause cause);
    void WebBrowserDocumentComplete(const PageLoad &load);
    // One step of the walk.
    void TimerTimer();
    // A refused download: the last navigation brought a file and no document, so the next step
    // goes to the base URL rather than draw the same link again.
    void handleRequestRefused(const Refusal &refusal);
    // A person touched, clicked, typed or turned the wheel.
    void handleVisitorInput();

    // A step still reading links gives up: a command is about to ask the browser for a page.
    void dropStep();

    // Commands.
    void goBack();
    void goForward();
    // Reloads the page on screen and switches the walk on.
    void refresh();
    // Switches the walk off and stops the browser.
    void stop();
    // Sends the browser to the base URL, the walk left as it is.
    void openBaseUrl();
    // Switches the walk off until resume() or restartFromBaseUrl().
    void pause();
    void resume();
    // Sends the browser to the base URL and switches the walk on.
    void restartFromBaseUrl();
    // The configuration dialog closes with its settings: the browser goes to the base URL and the
    // delay becomes the timer's interval. A delay that is not a whole number raises, after the
    // navigation.
    void applySettings();
    // The shop closes: the walk stops, and the browser shows nothing until the next opening or a
    // command.
    void closeForTheNight();
    // The shop opens: a new session, the base URL, and the walk on.
    void openForTheDay();

signals:
    // A step has asked the browser for its next page.
    void stepNavigated(const QString &target);
    void walkingChanged(bool walking);

private:
    // What the walk asked the browser for, until the start of that navigation.
    struct Request
    {
        PageCause cause = PageCause::Visitor;
        std::optional<FallbackReason> fallback;
        int step = 0;
    };

    const SettingsFields &settings() const;
    // The one place that changes the state: it switches the timer as the state needs, logs the
    // move and publishes it.
    void moveTo(WalkState next, const char *why);
    // Counting, or Held while a visitor's input has come since the last step.
    WalkState countingState() const;
    void updateWalking();
    bool forwardsOnTheWay() const;
    void switchOn();
    // Runs a request to the browser, which may report its start before it returns.
    void request(const Request &request, const std::function<void()> &run);
    void handleStepFinished(const QString &target);
    // A new session, and nothing kept of the last visitor or the last step.
    void startAfresh();
    void navigateOnStep(const QString &target, int linkCount, int draws,
                        std::optional<FallbackReason> fallback);
    // A navigation has started: what brought it, for the completion to tell.
    void startPage(const Request &request);

    BrowserControl *m_browser;
    RandomGenerator *m_random;
    const SettingsFields *m_settings = nullptr;
    WalkEvents *m_events;
    WalkTimer *m_timer;
    WalkState m_state = WalkState::Stopped;
    // The welcome page has been asked for and its completion is to be swallowed.
    bool WelcomeLoading = false;
    bool m_startsByItself = false;
    bool m_walking = false;
    // The next step goes to the base URL without reading the page, for this reason.
    std::optional<FallbackReason> m_nextStepFallback;
    // A person has used the screen since the last step: the next one starts a new session.
    bool m_visitorSinceStep = false;
    QElapsedTimer m_steadyClock;
    Clock m_clock;
    // When the last document completed, by m_clock; negative before the first.
    qint64 m_completedAtMs = -1;
    // Page-made navigations taken as forwards since the last navigation asked for.
    int m_forwards = 0;
    QPointer<WalkStep> m_step;

    // The pages, as the observers see them.
    int m_steps = 0;
    std::optional<Request> m_request;
    Request m_loading;
    QString m_loadingReferrer;
    QString m_shownUrl;
};
