/*
 * Drives one Qt WebEngine view for the visitor of the moment and turns what the engine reports
 * into BrowserControl's signals. Each navigation goes through requestNavigation(), which runs it
 * at once or leaves it with SilentRenderer until a lost renderer's affairs are settled; the load
 * tracker hears of it before the engine does. The engine's answers come back through the
 * connections that connectPage() makes, so a change of page means disconnecting the old one,
 * renewing the session and connecting the new one, in that order. The helpers for loads, links and
 * the silent renderer stay for the browser's whole life and are reset at a new session.
 */
#include "WebEngineBrowser.h"

#include "BrowserSession.h"
#include "ColorDialogRefusal.h"
#include "LinkReader.h"
#include "LoadTracker.h"
#include "PersonInput.h"
#include "SilentRenderer.h"
#include "TappedWindow.h"
#include "UnattendedPage.h"
#include "core/CoreLog.h"
#include "core/LocalPath.h"
#include "core/OperationError.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

namespace {

// The engine's name of a renderer's end, as RendererTermination tells it.
QString terminationReason(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        return QStringLiteral("normal");
    case QWebEnginePage::AbnormalTerminationStatus:
        return QStringLiteral("abnormal");
    case QWebEnginePage::CrashedTerminationStatus:
        return QStringLiteral("crashed");
    case QWebEnginePage::KilledTerminationStatus:
        return QStringLiteral("killed");
    }
    // Reached only by a value outside the four, which the cast from int in
    // handleRenderProcessTerminated() lets through: the reason is then empty.
    return {};
}

// The pages that a window's address may open in place: those the walk would show.
bool opensInPlace(const QUrl &address)
{
    return address.scheme() == QStringLiteral("http")
        || address.scheme() == QStringLiteral("https");
}

} // namespace

// The order of creation matters: the tracker takes a reference to m_personInput, SilentRenderer
// one to m_links, and page() works only once m_session exists, so connectPage() comes last.
WebEngineBrowser::WebEngineBrowser(QObject *parent, QWebEngineProfile *profile)
    : BrowserControl(parent)
    , m_view(new QWebEngineView)
{
    m_personInput = new PersonInput(m_view);
    auto *colorDialogs = new ColorDialogRefusal(m_view);
    // page() is called when a dialog is refused, not here, where m_session is still null.
    connect(colorDialogs, &ColorDialogRefusal::dialogRefused, this, [this] {
        emit requestRefused({ RefusalKind::Dialog, addressForLog(page()->url()),
                              QStringLiteral("choix de couleur") });
    });
    // A long press or a right-click would open the engine's menu (save the page, view its source,
    // go back), in English, over the walk.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // A window that hosts the view deletes it with its other children; the null pointer then tells
    // the destructor that nothing is left to delete.
    connect(m_view, &QObject::destroyed, this, [this] { m_view = nullptr; });

    m_loads = new LoadTracker(*m_personInput, this);
    // These signals are the tracker's, not a page's, so they are connected once and hold through
    // every change of session.
    connect(m_loads, &LoadTracker::navigationStarted, this, &BrowserControl::navigationStarted);
    connect(m_loads, &LoadTracker::documentComplete, this, &BrowserControl::documentComplete);
    connect(m_loads, &LoadTracker::statusTextChanged, this, &BrowserControl::statusTextChanged);
    connect(m_loads, &LoadTracker::progressChanged, this, &BrowserControl::progressChanged);
    m_links = new LinkReader(this);
    // Each call asks the tracker afresh, so the reader keeps no copy of the state that could go
    // stale.
    m_links->setRendererLostCheck(
        [this] { return m_loads->state() == LoadTracker::LoadState::RendererLost; });
    m_silentRenderer = new SilentRenderer(*m_links, this);

    m_session = new BrowserSession(m_view, profile, this);
    connect(m_session, &BrowserSession::downloadRequested, this,
            &WebEngineBrowser::handleDownloadRequested);
    connectPage(page());
}

WebEngineBrowser::~WebEngineBrowser()
{
    // The signals sent while the view and its page go would otherwise run this object's handlers
    // in the middle of its own destruction.
    if (m_view) {
        disconnect(m_view, nullptr, this, nullptr);
        if (page()) {
            disconnectPage(page());
        }
        // The pages go before the profiles, which are the session's.
        delete m_view;
    }
}

// The session changes its page at renew(), so the page is asked for at each use and no pointer to
// it is kept across startNewSession().
UnattendedPage *WebEngineBrowser::page() const
{
    return m_session->page();
}

void WebEngineBrowser::connectPage(UnattendedPage *page)
{
    m_loads->setPage(page);
    m_links->setPage(page);
    // The tracker takes the event first, because the check that follows reads its state: the end
    // of a load left open by a lost renderer is what lets a held navigation go.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        m_loads->handleLoadingChanged(info);
        runNavigationAfterRendererLoss();
    });
    connect(page, &QWebEnginePage::loadProgress, m_loads, &LoadTracker::handleLoadProgress);
    connect(page, &QWebEnginePage::urlChanged, m_loads, &LoadTracker::handleUrlChanged);
    connect(page, &QWebEnginePage::linkHovered, this, &BrowserControl::statusTextChanged);
    connect(page, &QWebEnginePage::navigationRequested, this,
            [this](const QWebEngineNavigationRequest &request) {
                // Frames inside the page navigate without replacing the document, so neither the
                // links nor the load state take notice of them.
                if (request.isMainFrame()) {
                    m_links->noteNavigation();
                    m_loads->handleMainFrameRequest(request.navigationType());
                }
            });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                handleRenderProcessTerminated(status, exitCode);
            });
    connect(page, &QWebEnginePage::newWindowRequested, this,
            &WebEngineBrowser::handleNewWindowRequested);
    connect(page, &UnattendedPage::requestRefused, this, &BrowserControl::requestRefused);
    connect(page, &UnattendedPage::scriptErrorReported, this, &BrowserControl::scriptErrorReported);
}

// Covers the two receivers that connectPage() uses, this object and the tracker; a connection to a
// third would need its own line here.
void WebEngineBrowser::disconnectPage(UnattendedPage *page)
{
    disconnect(page, nullptr, this, nullptr);
    disconnect(page, nullptr, m_loads, nullptr);
}

void WebEngineBrowser::startNewSession()
{
    // The old page's last reports (its load ending as it goes) belong to no session any more.
    disconnectPage(page());
    // From here on page() is the new session's page, which is why the old one had to be
    // disconnected above.
    m_session->renew();
    connectPage(page());
    m_links->forgetSilentRenderer();
    // It was asked for the old visitor, on a page that is gone.
    m_silentRenderer->drop();
    m_links->failPending();
    m_loads->handleNewSession();
}

QWidget *WebEngineBrowser::widget() const
{
    return m_view;
}

QUrl WebEngineBrowser::urlForAddress(const QString &address)
{
    if (address.isEmpty()) {
        return QUrl(QStringLiteral("about:blank"));
    }
    if (LocalPath::isAbsolute(address)) {
        return QUrl::fromLocalFile(QDir::fromNativeSeparators(address));
    }
    return QUrl::fromUserInput(address);
}

void WebEngineBrowser::navigate(const QString &address)
{
    const QUrl url = urlForAddress(address);
    if (!url.isValid()) {
        // Shown as a page of its own, which completes like any other: the walk goes on.
        const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                            "<title>Adresse incorrecte</title></head><body>"
                                            "<h1>Adresse incorrecte</h1><p>%1</p></body></html>")
                                 .arg(address.toHtmlEscaped());
        // The address was escaped above, so that a typed <b> shows as text and not as markup. No
        // URL can be told to the tracker, hence the empty target.
        requestNavigation(QUrl(), [this, html] { page()->setHtml(html); });
        return;
    }
    requestNavigation(url, [this, url] { page()->load(url); });
}

void WebEngineBrowser::goBack()
{
    // Tested before anything is requested: with no entry to go back to, the engine would start no
    // load, and the tracker would wait for one.
    if (!page()->history()->canGoBack()) {
        throw OperationError(QStringLiteral("Erreur non spécifiée"));
    }
    // The target is read from the history now; the action itself may run later, if the navigation
    // is held.
    requestNavigation(page()->history()->backItem().url(),
                      [this] { page()->triggerAction(QWebEnginePage::Back); });
}

void WebEngineBrowser::goForward()
{
    if (!page()->history()->canGoForward()) {
        throw OperationError(QStringLiteral("Erreur non spécifiée"));
    }
    requestNavigation(page()->history()->forwardItem().url(),
                      [this] { page()->triggerAction(QWebEnginePage::Forward); });
}

void WebEngineBrowser::refresh()
{
    requestNavigation(page()->url(), [this] { page()->triggerAction(QWebEnginePage::Reload); });
}

void WebEngineBrowser::stop()
{
    // A held navigation is dropped first, or it would start after the stop, once the renderer's
    // loss is settled.
    m_silentRenderer->drop();
    m_loads->handleStop();
    page()->triggerAction(QWebEnginePage::Stop);
}

void WebEngineBrowser::setLoadTimeLimitMs(int limitMs)
{
    m_loads->setTimeLimitMs(limitMs);
}

int WebEngineBrowser::currentLoadTimeLimitMs() const
{
    return m_loads->timeLimitMs();
}

void WebEngineBrowser::setLinkReadTimeoutMs(int timeoutMs)
{
    m_links->setTimeoutMs(timeoutMs);
}

QString WebEngineBrowser::locationUrl() const
{
    // Fully encoded, the address is plain ASCII: an é in a path reads %C3%A9.
    return page()->url().toString(QUrl::FullyEncoded);
}

void WebEngineBrowser::handleDownloadRequested(QWebEngineDownloadRequest *download)
{
    // An unattended screen keeps nothing and shows no download.
    download->cancel();
    emit requestRefused({ RefusalKind::Download, addressForLog(download->url()), {} });
}

void WebEngineBrowser::handleNewWindowRequested(QWebEngineNewWindowRequest &request)
{
    // Only a person's tap gets here: a page cannot open windows by itself (see UnattendedPage).
    new TappedWindow(page(), request);
    // The request is a reference that serves only during the engine's call, so what the timer
    // needs is copied out of it here. A tapped https: link is reported as a refused window and
    // then loaded in this page; a mailto: one is only reported.
    const QUrl address = request.requestedUrl();
    const bool inPlace = request.isUserInitiated() && opensInPlace(address);
    // Outside the engine's call, which is still making the window.
    QTimer::singleShot(
        0, this, [this, opener = QPointer<QWebEnginePage>(page()), address, inPlace] {
            // A new session may have begun before the timer fired: the opener is then null or
            // another page, and the old visitor's link must not load for the new one.
            if (opener != page()) {
                return;
            }
            emit requestRefused({ RefusalKind::Window, addressForLog(address), {} });
            if (inPlace) {
                requestNavigation(address, [this, address] { page()->load(address); });
            }
        });
}

// Has three outcomes: the request replaces one already held, is held because the renderer has just
// been found silent and ended, or runs at once. The closure keeps its own copies of the target and
// the navigation, since it may outlive this call.
void WebEngineBrowser::requestNavigation(const QUrl &target, std::function<void()> navigation)
{
    auto run = [this, target, navigation = std::move(navigation)] {
        runRequestedNavigation(target, navigation);
    };
    if (m_silentRenderer->holdsNavigation()) {
        // The newer request replaces the one waiting for the renderer's loss.
        m_silentRenderer->hold(std::move(run));
        return;
    }
    // Read before endIfSilent(), because a page whose renderer has ended can no longer give its
    // process id.
    const qint64 rendererPid = page()->renderProcessPid();
    if (m_silentRenderer->endIfSilent(*page())) {
        emit rendererTerminated(
            { QStringLiteral("unresponsive"), 0, addressForLog(page()->url()), rendererPid });
        m_loads->handleRendererSilent();
        // Released by runNavigationAfterRendererLoss(), once the tracker reports the loss and no
        // load of the engine is open.
        m_silentRenderer->hold(std::move(run));
        return;
    }
    run();
}

void WebEngineBrowser::runRequestedNavigation(const QUrl &target,
                                              const std::function<void()> &navigation)
{
    // The tracker is told first, so that load signals sent from within navigation() find the
    // request already known. The current address is read now and not when the request was held.
    m_loads->handleRequest(target, page()->url());
    navigation();
}

void WebEngineBrowser::handleRenderProcessTerminated(int status, int exitCode)
{
    emit rendererTerminated(
        { terminationReason(QWebEnginePage::RenderProcessTerminationStatus(status)), exitCode,
          addressForLog(page()->url()) });
    // The links and the tracker are brought up to date before the last call, which decides by the
    // tracker's state whether a held navigation may start.
    m_links->forgetSilentRenderer();
    m_links->failPending();
    m_loads->handleRendererGone();
    runNavigationAfterRendererLoss();
}

// Called after each loading change and after the renderer's end. If no load was open at the loss,
// the second call releases the held navigation; if one was, that call does nothing and the load's
// own end releases it.
void WebEngineBrowser::runNavigationAfterRendererLoss()
{
    // The engine ends a load that was open in a lost renderer right after reporting the loss; a
    // navigation started before that end would be merged into that load and never reported.
    if (m_loads->state() == LoadTracker::LoadState::RendererLost && !m_loads->engineLoading()) {
        m_silentRenderer->runHeld();
    }
}

// The page lives in a renderer process, so the three link reads give their result through the
// handler, which is moved on to the reader, rather than by a return value.
void WebEngineBrowser::readLinkCount(LinkCountHandler handler)
{
    m_links->readLinkCount(std::move(handler));
}

void WebEngineBrowser::readLinks(const QList<int> &indexes, LinksHandler handler)
{
    m_links->readLinks(indexes, std::move(handler));
}

void WebEngineBrowser::readAllLinks(LinksHandler handler)
{
    m_links->readAllLinks(std::move(handler));
}

#include "moc_WebEngineBrowser.cpp"
