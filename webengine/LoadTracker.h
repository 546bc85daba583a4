#pragma once

#include "browser/BrowserControl.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineNavigationRequest>
#include <optional>

class PersonInput;
class QTimer;
class QWebEngineLoadingInfo;
class QWebEnginePage;

// The loads of the page on screen, told as BrowserControl's events on top of the engine's
// loadingChanged signal, which reports starts and ends of main-frame loads only.
//
// The engine reports one start for a busy spell, however many navigations it holds: a navigation
// asked for while the engine is loading is reported here at once, and a navigation that the page
// starts while loading is not reported at all. A start is the request's own when the browser has
// asked the engine for a navigation and is still waiting for its start, however late the start
// comes (it reaches the browser through the program's own event loop, which a busy machine
// holds up). Any other start is the page's own, unless a person has just touched the view and
// the engine's navigation request calls it a followed link or a sent form (see PersonInput). That
// request follows the start of a link that the page follows, and comes before the start of a
// navigation that the engine makes itself (a reload that the page asks for, a move back or
// forward).
//
// An unattended walk must never halt on one page: a load that has not completed within the time
// limit is given up (stopped where it stands and reported complete, its meta refresh still run).
// Each completion tells how the load ended (PageLoad).
//
// The life of a load, one state at a time (see LoadState); "engine idle" and "engine busy" are
// the engine's own reports of loading. A stop() moves any state but EndingRenderer and
// RendererLost to Idle and reports nothing, so the engine's end of a stopped load completes
// nothing.
//
//   state           event                           next            reported
//   Idle            request, engine idle            Requested       -
//   Idle            request, engine busy            Loading         start (Requested)
//   Idle            engine start                    Loading         start (PageMade)
//   Idle            engine start, person's input    Starting        -
//   Idle            engine start, person's input,   Loading         start (as the navigation
//                   the navigation request before                   request tells, below)
//   Idle            engine end (a stopped load)     Idle            -
//   Requested       engine start                    Loading         start (Requested)
//   Requested       move inside the document        Idle            -
//   Requested       request                         Requested       -
//   Starting        navigation request: link, form  Loading         start (Requested)
//                   or other; none this turn
//   Starting        navigation request: redirect,   Loading         start (PageMade)
//                   reload, back or forward
//   Starting        engine end                      Idle            start (Requested), completion
//   Starting        request                         Loading         start (Requested); the untold
//                                                                   start is never reported
//   Loading         engine end                      Idle            completion (as it ended)
//   Loading         request, engine busy            Loading         completion (Interrupted),
//                                                                   start (Requested)
//   Loading         time limit                      Idle            completion (GivenUp); engine
//                                                                   stopped
//   Loading         new session                     Idle            completion (Interrupted)
//   any             request, renderer silent        EndingRenderer  completion (RendererLost) if
//                                                                   one is owed
//   EndingRenderer  renderer gone                   RendererLost    -
//   any other       renderer gone                   RendererLost    completion (RendererLost) if
//                                                                   one is owed
//   RendererLost    engine idle, navigation waits   Requested       - (the navigation runs)
//   RendererLost    engine start                    as from Idle
//   RendererLost    request                         as from Idle
class LoadTracker : public QObject
{
    Q_OBJECT

public:
    LoadTracker(const PersonInput &personInput, QObject *parent = nullptr);

    enum class LoadState {
        // Nothing owed. The engine may still be ending a load that was stopped or given up.
        Idle,
        // The engine has been asked for a navigation; its next start is the request's own.
        Requested,
        // The engine has started a load right after a person's input; its navigation request,
        // which comes next, tells whose it is. The start is not reported yet.
        Starting,
        // A start has been reported; its one completion is owed.
        Loading,
        // A renderer that stopped answering is being ended; a navigation waits for its loss.
        EndingRenderer,
        // The renderer is gone: the page answers nothing until the next navigation.
        RendererLost,
    };
    Q_ENUM(LoadState)
    enum class LoadEvent {
        Request,
        EngineStart,
        EngineEnd,
        NavigationRequest,
        MoveInsideDocument,
        TimeLimit,
        Stop,
        RendererSilent,
        RendererGone,
        NewSession,
    };
    Q_ENUM(LoadEvent)

    // A main-frame load still pending this long after its start is given up. Nothing that the
    // engine reports tells a load that will never end from a slow one: time is the last resort.
    static constexpr int defaultTimeLimitMs = 60000;
    // A load already pending counts the new limit from now.
    void setTimeLimitMs(int limitMs);
    int timeLimitMs() const;

    // The page whose loads are told from now on.
    void setPage(QWebEnginePage *page) { m_page = page; }
    LoadState state() const { return m_state; }
    // The engine's own view: it has reported a load start and not yet its end. While it has, it
    // reports no other start.
    bool engineLoading() const { return m_engineLoading; }

    // The program has asked the engine for a navigation to target, from the page at from.
    void handleRequest(const QUrl &target, const QUrl &from);
    void handleLoadingChanged(const QWebEngineLoadingInfo &info);
    void handleMainFrameRequest(QWebEngineNavigationRequest::NavigationType type);
    void handleUrlChanged(const QUrl &url);
    void handleLoadProgress(int progress);
    void handleStop();
    // A renderer that stopped answering is being ended, before the navigation that leaves it.
    void handleRendererSilent();
    void handleRendererGone();
    // The page on screen has been replaced by a new one, which loads nothing yet.
    void handleNewSession();

signals:
    void navigationStarted(NavigationCause cause);
    void documentComplete(const PageLoad &load);
    void statusTextChanged(const QString &text);
    void progressChanged(int progress, int progressMax);

private:
    // How a load that was owed a completion ended.
    struct Ending
    {
        PageOutcome outcome;
        int httpStatus = 0;
        QString errorText;
        // Where it ended; the page's address when empty.
        QUrl reachedUrl;
    };
    static Ending endingOf(const QWebEngineLoadingInfo &info);
    // Whose doing a navigation of this kind is, when a person has just touched the view.
    static NavigationCause causeAfterInput(QWebEngineNavigationRequest::NavigationType type);

    // The one place that changes the state, and logs it.
    void moveTo(LoadState next, LoadEvent event);
    // Reports the start of a load and moves to Loading, after completing the one it replaces.
    void reportStart(NavigationCause cause, LoadEvent event);
    // Reports the start that a person's input may have made, if the engine has not told its kind.
    void reportUntoldStart();
    // Moves to the next state and reports the completion of the load that was owed one, if any.
    void leaveLoad(LoadState next, LoadEvent event, const Ending &ending);
    void leaveLoad(LoadState next, LoadEvent event, PageOutcome outcome)
    {
        leaveLoad(next, event, Ending { outcome, 0, {}, {} });
    }
    void giveUpPendingLoad();

    const PersonInput &m_personInput;
    QPointer<QWebEnginePage> m_page;
    LoadState m_state = LoadState::Idle;
    // The address of the load that the state is about: asked for, or as the engine reported it.
    QUrl m_pendingUrl;
    // The address on screen when the browser last asked for a navigation.
    QUrl m_requestedFrom;
    bool m_engineLoading = false;
    // The kind of the main-frame navigation that the engine asked about while idle: its start
    // comes next.
    std::optional<QWebEngineNavigationRequest::NavigationType> m_requestBeforeStart;
    QTimer *m_timeLimit = nullptr;
    // The load whose completion is owed: what it was asked for, and since when.
    QString m_loadRequestedUrl;
    QElapsedTimer m_sinceStart;
};
