#pragma once

#include "browser/BrowserControl.h"

#include <QUrl>
#include <functional>

class BrowserSession;
class LinkReader;
class LoadTracker;
class PersonInput;
class QWebEngineDownloadRequest;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;
class SilentRenderer;
class UnattendedPage;

// The browser over Qt WebEngine: the page of the visitor's session (BrowserSession) in a view
// that opens no menu and no colour dialog, its loads told as BrowserControl's events
// (LoadTracker), its links read with a time-out (LinkReader), and a renderer that stops answering
// ended before the next navigation leaves its page (SilentRenderer). What the page asks for and
// is refused, the errors of its scripts and the end of its renderer are reported as they come.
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
    // A main-frame load still pending this long after its start is given up.
    static constexpr int loadTimeLimitMs = 60000;
    // Another limit (tests shorten it); a load already pending counts it from now.
    void setLoadTimeLimitMs(int limitMs);
    int currentLoadTimeLimitMs() const;
    // Another read timeout (tests shorten it), for the reads sent from now on.
    void setLinkReadTimeoutMs(int timeoutMs);

private:
    UnattendedPage *page() const;
    void connectPage(UnattendedPage *page);
    void disconnectPage(UnattendedPage *page);
    void handleDownloadRequested(QWebEngineDownloadRequest *download);
    void handleNewWindowRequested(QWebEngineNewWindowRequest &request);
    void handleRenderProcessTerminated(int status, int exitCode);
    void runNavigationAfterRendererLoss();
    // Runs a navigation request, after ending the page's renderer if it no longer answers.
    void requestNavigation(const QUrl &target, std::function<void()> navigation);
    void runRequestedNavigation(const QUrl &target, const std::function<void()> &navigation);

    // Owned, unless a window that hosts it goes first.
    QWebEngineView *m_view = nullptr;
    PersonInput *m_personInput = nullptr;
    BrowserSession *m_session = nullptr;
    LoadTracker *m_loads = nullptr;
    LinkReader *m_links = nullptr;
    SilentRenderer *m_silentRenderer = nullptr;
};
