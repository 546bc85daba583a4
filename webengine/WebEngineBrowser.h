#pragma once

#include "browser/BrowserControl.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QUrl>

class PersonInput;
class QJsonValue;
class QTimer;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// The browser over Qt WebEngine. It keeps the event contract of BrowserControl on top of the
// engine's loadingChanged signal, which reports starts and ends of main-frame loads only.
//
// The engine reports one start for a busy spell, however many navigations it holds: a navigation
// asked for while the engine is loading is reported here at once, and a navigation that the page
// starts while loading is not reported at all. A start is taken as asked for when it follows a
// request through this interface or a person's input in the view; any other is the page's own.
//
// An unattended walk must never halt on one page, so the browser does not wait on a page for
// ever: a load that has not completed within the load time limit is given up (stopped where it
// stands and reported complete, its meta refresh still run), and a renderer that has stopped
// answering is ended before the next navigation leaves its page.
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

    // A start this soon after a request through this interface is the request's own.
    static constexpr int requestedStartMs = 1000;
    // A link read that gets no answer in this time (a page script that never yields) fails.
    static constexpr int linkReadTimeoutMs = 10000;
    // A main-frame load still pending this long after its start is given up.
    static constexpr int loadTimeLimitMs = 60000;
    // Another limit (tests shorten it); a load already pending counts it from now.
    void setLoadTimeLimitMs(int limitMs);
    // Another read timeout (tests shorten it), for the reads sent from now on.
    void setLinkReadTimeoutMs(int timeoutMs) { m_linkReadTimeoutMs = timeoutMs; }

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
    void beginPendingLoad(NavigationCause cause, const QUrl &url);
    void completePendingLoad();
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
    // A main-frame load has been reported started and not yet completed.
    bool m_loadPending = false;
    // The address of that load, as the engine reported its start.
    QUrl m_pendingUrl;
    // stop() ended the pending load: its end is not a completed document.
    bool m_stopRequested = false;
    QTimer *m_loadTimeLimit = nullptr;
    int m_linkReadTimeoutMs = linkReadTimeoutMs;
    // The engine's own view: it has reported a load start and not yet its end. While it has, it
    // reports no other start.
    bool m_engineLoading = false;
    // Since the last request through this interface; invalid once a start has answered it.
    QElapsedTimer m_sinceRequest;
    PersonInput *m_personInput = nullptr;
    // Main-frame navigations the engine has been asked for, by the program or the page.
    quint64 m_navigations = 0;
    // The renderer died; the page stays dead until the next navigation.
    bool m_rendererGone = false;
    // The process of a renderer that let a link read time out and has answered nothing since.
    qint64 m_silentRendererPid = 0;
    // A navigation asked for while that renderer was being ended.
    std::function<void()> m_navigationAfterRendererLoss;
    quint64 m_nextReadId = 0;
    QHash<quint64, PendingRead> m_pendingReads;
};
