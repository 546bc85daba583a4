#pragma once

#include "browser/BrowserControl.h"

#include <QHash>
#include <QPointer>
#include <QUrl>

class PersonInput;
class QJsonValue;
class QTimer;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEngineNavigationRequest;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// The browser over Qt WebEngine. It keeps the event contract of BrowserControl on top of the
// engine's loadingChanged signal, which reports starts and ends of main-frame loads only.
//
// The engine reports one start for a busy spell, however many navigations it holds: a navigation
// asked for while the engine is loading is reported here at once, and a navigation that the page
// starts while loading is not reported at all. A start is the request's own when the browser has
// asked the engine for a navigation and is still waiting for its start, however late the start
// comes (it reaches the browser through the program's own event loop, which a busy machine
// holds up). Any other start is the page's own, unless a person has just touched the view and
// the engine's navigation request, which follows the start, calls it a followed link or a sent
// form (see PersonInput).
//
// An unattended walk must never halt on one page, so the browser does not wait on a page for
// ever: a load that has not completed within the load time limit is given up (stopped where it
// stands and reported complete, its meta refresh still run), and a renderer that has stopped
// answering is ended before the next navigation leaves its page.
//
// The life of a load, one state at a time (see LoadState); "engine idle" and "engine busy" are
// the engine's own reports of loading. A stop() cancels the navigation waiting for a lost
// renderer and reports nothing; it moves any state but EndingRenderer and RendererLost to Idle,
// so the engine's end of a stopped load completes nothing.
//
//   state           event                           next            reported
//   Idle            request, engine idle            Requested       -
//   Idle            request, engine busy            Loading         start (Requested)
//   Idle            engine start                    Loading         start (PageMade)
//   Idle            engine start, person's input    Starting        -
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
//   Loading         engine end                      Idle            completion
//   Loading         request, engine busy            Loading         completion, start (Requested)
//   Loading         time limit                      Idle            completion; engine stopped
//   Loading         new session                     Idle            completion
//   any             request, renderer silent        EndingRenderer  completion if one is owed
//   EndingRenderer  renderer gone                   RendererLost    -
//   any other       renderer gone                   RendererLost    completion if one is owed
//   RendererLost    engine idle, navigation waits   Requested       - (the navigation runs)
//   RendererLost    engine start                    as from Idle
//   RendererLost    request                         as from Idle
class WebEngineBrowser : public BrowserControl
{
    Q_OBJECT

public:
    // With no profile, the browser makes its own, off the record; a profile given here (tests) is
    // used until the first new session and is never deleted by the browser. The browser owns its
    // view, wherever a window hosts it.
    explicit WebEngineBrowser(QObject *parent = nullptr, QWebEngineProfile *profile = nullptr);
    ~WebEngineBrowser() override;

    QWidget *widget() const override;

    void navigate(const QString &address) override;
    void goBack() override;
    void goForward() override;
    void refresh() override;
    void stop() override;
    QString locationUrl() const override;
    void startNewSession() override;

    void readLinkCount(LinkCountHandler handler) override;
    void readLinks(const QList<int> &indexes, LinksHandler handler) override;
    void readAllLinks(LinksHandler handler) override;

    QWebEngineView *view() const { return m_view; }
    // The URL that navigate() asks the engine for.
    static QUrl urlForAddress(const QString &address);

    // A link read that gets no answer in this time (a page script that never yields) fails.
    static constexpr int linkReadTimeoutMs = 10000;
    // A main-frame load still pending this long after its start is given up. Nothing that the
    // engine reports tells a load that will never end from a slow one: time is the last resort.
    static constexpr int loadTimeLimitMs = 60000;
    // Another limit (tests shorten it); a load already pending counts it from now.
    void setLoadTimeLimitMs(int limitMs);
    // Another read timeout (tests shorten it), for the reads sent from now on.
    void setLinkReadTimeoutMs(int timeoutMs) { m_linkReadTimeoutMs = timeoutMs; }

    // The life of a load (see the table above), named in the journal.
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

private:
    // A link read sent to the page's renderer.
    struct PendingRead
    {
        std::function<void(const QVariant &)> handler;
        qint64 rendererPid;
        // Main-frame navigations asked for before the read was sent.
        quint64 navigationsBefore;
    };

    QWebEngineProfile *makeProfile();
    // Shows a new page on this profile, set up as every page of the browser.
    void showNewPage(QWebEngineProfile *profile);
    void handleLoadingChanged(const QWebEngineLoadingInfo &info);
    static void logLoadEnd(const QWebEngineLoadingInfo &info);
    void handleLoadProgress(int progress);
    void handleDownloadRequested(QWebEngineDownloadRequest *download);
    void handleMainFrameRequest(const QWebEngineNavigationRequest &request);
    void handleUrlChanged(const QUrl &url);
    // The one place that changes the state, and logs it.
    void moveTo(LoadState next, LoadEvent event);
    // Reports the start of a load and moves to Loading, after completing the one it replaces.
    void reportStart(NavigationCause cause, LoadEvent event);
    // Reports the start that a person's input may have made, if the engine has not told its kind.
    void reportUntoldStart();
    // Moves to the next state and reports the completion of the load that was owed one, if any.
    void leaveLoad(LoadState next, LoadEvent event);
    void giveUpPendingLoad();

    // Runs a navigation request, after ending the page's renderer if it no longer answers.
    void requestNavigation(const QUrl &target, std::function<void()> navigation);
    void runRequestedNavigation(const QUrl &target, const std::function<void()> &navigation);
    void handleRenderProcessTerminated();
    void runNavigationAfterRendererLoss();
    void answerRead(quint64 id, const QVariant &result);
    void handleUnansweredRead(quint64 id);
    void runLinkScript(const QJsonValue &wanted, std::function<void(const QVariant &)> handler);
    void failPendingReads();

    // Owned, unless a window that hosts it goes first.
    QWebEngineView *m_view = nullptr;
    QWebEnginePage *m_page = nullptr;
    // The profile of the page on screen when the browser made it (a child of the browser).
    QWebEngineProfile *m_ownProfile = nullptr;
    LoadState m_state = LoadState::Idle;
    // The address of the load that the state is about: asked for, or as the engine reported it.
    QUrl m_pendingUrl;
    // The address on screen when the browser last asked for a navigation.
    QUrl m_requestedFrom;
    // The engine's own view: it has reported a load start and not yet its end. While it has, it
    // reports no other start.
    bool m_engineLoading = false;
    QTimer *m_loadTimeLimit = nullptr;
    int m_linkReadTimeoutMs = linkReadTimeoutMs;
    PersonInput *m_personInput = nullptr;
    // Main-frame navigations the engine has been asked for, by the program or the page.
    quint64 m_navigations = 0;
    // The process of a renderer that let a link read time out and has answered nothing since.
    qint64 m_silentRendererPid = 0;
    // A navigation asked for while that renderer was being ended.
    std::function<void()> m_navigationAfterRendererLoss;
    quint64 m_nextReadId = 0;
    QHash<quint64, PendingRead> m_pendingReads;
};
