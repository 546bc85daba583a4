#include "WebEngineBrowser.h"

#include "ColorDialogRefusal.h"
#include "EngineLanguage.h"
#include "PersonInput.h"
#include "RendererProcess.h"
#include "UnattendedPage.h"
#include "WebEngineLog.h"
#include "core/CoreLog.h"
#include "core/LocalPath.h"
#include "core/OperationError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

QString scriptResource(const QString &name)
{
    QFile file(QStringLiteral(":/webengine/") + name);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The link-reading function, called with what to read (see LinkList.js).
QString linkListScript(const QJsonValue &wanted)
{
    static const QString function = scriptResource(QStringLiteral("LinkList.js"));
    const QString argument = wanted.isArray()
        ? QString::fromUtf8(QJsonDocument(wanted.toArray()).toJson(QJsonDocument::Compact))
        : u'"' + wanted.toString() + u'"';
    return function + u'(' + argument + u')';
}

std::optional<QStringList> toAddressList(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    QStringList addresses;
    const QVariantList items = value.toList();
    addresses.reserve(items.size());
    for (const QVariant &item : items) {
        if (item.typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        addresses.append(item.toString());
    }
    return addresses;
}

void logRendererLoss(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode,
                     const QUrl &url)
{
    qCWarning(lcWebEngine).noquote()
        << QStringLiteral("Processus de rendu perdu (%1, code de sortie %2) : %3")
               .arg(nameOf(status), QString::number(exitCode), addressForLog(url));
}

} // namespace

WebEngineBrowser::WebEngineBrowser(QObject *parent, QWebEngineProfile *profile)
    : BrowserControl(parent)
    , m_view(new QWebEngineView)
    , m_loadTimeLimit(new QTimer(this))
{
    m_personInput = new PersonInput(m_view);
    new ColorDialogRefusal(m_view);
    // A long press or a right-click would open the engine's menu (save the page, view its source,
    // go back), in English, over the walk.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_view, &QObject::destroyed, this, [this] {
        m_view = nullptr;
        m_page = nullptr;
    });
    if (!profile) {
        m_ownProfile = makeProfile();
        profile = m_ownProfile;
    }
    showNewPage(profile);

    m_loadTimeLimit->setSingleShot(true);
    // A coarse timer may fire a twentieth early.
    m_loadTimeLimit->setTimerType(Qt::PreciseTimer);
    m_loadTimeLimit->setInterval(loadTimeLimitMs);
    connect(m_loadTimeLimit, &QTimer::timeout, this, &WebEngineBrowser::giveUpPendingLoad);
}

WebEngineBrowser::~WebEngineBrowser()
{
    // Handlers may belong to objects that are going away with us: answer none of them.
    m_pendingReads.clear();
    if (m_view) {
        disconnect(m_view, nullptr, this, nullptr);
        disconnect(m_page, nullptr, this, nullptr);
        // The pages go before the profiles, which are our children.
        delete m_view;
    }
}

QWebEngineProfile *WebEngineBrowser::makeProfile()
{
    // Off the record: cookies, site storage and the HTTP cache live in memory only, and go with
    // the profile.
    return new QWebEngineProfile(this);
}

void WebEngineBrowser::showNewPage(QWebEngineProfile *profile)
{
    profile->setHttpAcceptLanguage(EngineLanguage::acceptLanguage(QLocale::system()));
    // The profile may serve other pages too.
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            &WebEngineBrowser::handleDownloadRequested);

    m_page = new UnattendedPage(profile, m_view);
    // Local pages are the user's own (the welcome page): like any browser's local file, they may
    // show web pictures and open the site by themselves. Web pages still cannot send the walk to a
    // local file; the walk step refuses such links.
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEngineBrowser::handleLoadingChanged);
    connect(m_page, &QWebEnginePage::loadProgress, this, &WebEngineBrowser::handleLoadProgress);
    connect(m_page, &QWebEnginePage::linkHovered, this, &BrowserControl::statusTextChanged);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                logRendererLoss(status, exitCode, m_page->url());
                handleRenderProcessTerminated();
            });
    connect(m_page, &QWebEnginePage::navigationRequested, this,
            [this](const QWebEngineNavigationRequest &request) {
                if (request.isMainFrame()) {
                    handleMainFrameRequest(request);
                }
            });
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebEngineBrowser::handleUrlChanged);
    m_view->setPage(m_page);
}

void WebEngineBrowser::startNewSession()
{
    // Qt WebEngine can clear cookies and the HTTP cache of a profile, but not its site storage:
    // only a new profile starts with nothing. The engine reads its zoom and history from the page
    // and its profile, so a new page on it forgets them too.
    QWebEnginePage *oldPage = m_page;
    QWebEngineProfile *oldProfile = std::exchange(m_ownProfile, makeProfile());
    // The old page's last reports (its load ending as it goes) belong to no session any more.
    disconnect(oldPage, nullptr, this, nullptr);
    disconnect(oldPage->profile(), nullptr, this, nullptr);
    showNewPage(m_ownProfile);
    // The call may come from one of the old page's own signals, and the engine misbehaves when a
    // profile goes before one of its pages. A profile given to the constructor is not ours.
    if (oldProfile) {
        connect(oldPage, &QObject::destroyed, oldProfile, &QObject::deleteLater);
    }
    oldPage->deleteLater();

    m_engineLoading = false;
    m_silentRendererPid = 0;
    // It was asked for the old visitor, on a page that is gone.
    m_navigationAfterRendererLoss = {};
    failPendingReads();
    // A load still pending on the old page completes, as one that a newer navigation replaces.
    leaveLoad(LoadState::Idle, LoadEvent::NewSession);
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
        requestNavigation(QUrl(), [this, html] { m_page->setHtml(html); });
        return;
    }
    requestNavigation(url, [this, url] { m_page->load(url); });
}

void WebEngineBrowser::goBack()
{
    if (!m_page->history()->canGoBack()) {
        throw OperationError(QStringLiteral("Erreur non spécifiée"));
    }
    requestNavigation(m_page->history()->backItem().url(),
                      [this] { m_page->triggerAction(QWebEnginePage::Back); });
}

void WebEngineBrowser::goForward()
{
    if (!m_page->history()->canGoForward()) {
        throw OperationError(QStringLiteral("Erreur non spécifiée"));
    }
    requestNavigation(m_page->history()->forwardItem().url(),
                      [this] { m_page->triggerAction(QWebEnginePage::Forward); });
}

void WebEngineBrowser::refresh()
{
    requestNavigation(m_page->url(), [this] { m_page->triggerAction(QWebEnginePage::Reload); });
}

void WebEngineBrowser::stop()
{
    m_navigationAfterRendererLoss = {};
    if (m_state == LoadState::Loading) {
        m_loadTimeLimit->stop();
        emit progressChanged(0, 100);
    }
    // A renderer being ended still goes; its loss is reported as usual.
    if (m_state != LoadState::EndingRenderer && m_state != LoadState::RendererLost) {
        moveTo(LoadState::Idle, LoadEvent::Stop);
    }
    m_page->triggerAction(QWebEnginePage::Stop);
}

void WebEngineBrowser::setLoadTimeLimitMs(int limitMs)
{
    m_loadTimeLimit->setInterval(limitMs);
}

QString WebEngineBrowser::locationUrl() const
{
    return m_page->url().toString(QUrl::FullyEncoded);
}

void WebEngineBrowser::handleLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        qCDebug(lcWebEngine).noquote()
            << QStringLiteral("Chargement commencé : %1").arg(addressForLog(info.url()));
        m_engineLoading = true;
        m_pendingUrl = info.url();
        if (m_state == LoadState::Requested) {
            reportStart(NavigationCause::Requested, LoadEvent::EngineStart);
        } else if (m_personInput->isRecent()) {
            // The engine asks for its navigation request right after this start: the answer waits
            // for it, or for the end of this turn when there is none (an address the engine
            // refuses before any request).
            leaveLoad(LoadState::Starting, LoadEvent::EngineStart);
            QTimer::singleShot(0, this, &WebEngineBrowser::reportUntoldStart);
        } else {
            reportStart(NavigationCause::PageMade, LoadEvent::EngineStart);
        }
        return;
    }
    logLoadEnd(info);
    m_engineLoading = false;
    reportUntoldStart();
    if (m_state == LoadState::Loading) {
        leaveLoad(LoadState::Idle, LoadEvent::EngineEnd);
    }
    runNavigationAfterRendererLoss();
}

void WebEngineBrowser::handleMainFrameRequest(const QWebEngineNavigationRequest &request)
{
    ++m_navigations;
    if (m_state != LoadState::Starting) {
        return;
    }
    // A person's click and a script's link-follow both arrive as a followed link: only the
    // person's recent input tells them apart. The rest the engine states itself.
    switch (request.navigationType()) {
    case QWebEngineNavigationRequest::RedirectNavigation:
    case QWebEngineNavigationRequest::ReloadNavigation:
    case QWebEngineNavigationRequest::BackForwardNavigation:
        reportStart(NavigationCause::PageMade, LoadEvent::NavigationRequest);
        break;
    default:
        reportStart(NavigationCause::Requested, LoadEvent::NavigationRequest);
        break;
    }
}

void WebEngineBrowser::handleUrlChanged(const QUrl &url)
{
    // A request for a part of the page on screen moves inside the document: the engine starts no
    // load for it. The engine also shows the address of a load it has been asked for before its
    // start, so only a move inside the document that was on screen at the request counts.
    if (m_state == LoadState::Requested && !m_engineLoading && url.hasFragment()
        && url == m_pendingUrl
        && url.adjusted(QUrl::RemoveFragment) == m_requestedFrom.adjusted(QUrl::RemoveFragment)) {
        moveTo(LoadState::Idle, LoadEvent::MoveInsideDocument);
    }
}

void WebEngineBrowser::moveTo(LoadState next, LoadEvent event)
{
    qCDebug(lcWebEngine).noquote()
        << QStringLiteral("État %1 -> %2 (%3)").arg(nameOf(m_state), nameOf(next), nameOf(event));
    m_state = next;
}

void WebEngineBrowser::reportStart(NavigationCause cause, LoadEvent event)
{
    // A newer load replaces the pending one, which thereby ends.
    leaveLoad(LoadState::Loading, event);
    m_loadTimeLimit->start();
    emit navigationStarted(cause);
    emit statusTextChanged(
        QStringLiteral("Ouverture de la page %1...").arg(m_pendingUrl.toDisplayString()));
}

void WebEngineBrowser::reportUntoldStart()
{
    if (m_state == LoadState::Starting) {
        reportStart(NavigationCause::Requested, LoadEvent::NavigationRequest);
    }
}

void WebEngineBrowser::logLoadEnd(const QWebEngineLoadingInfo &info)
{
    const QString address = addressForLog(info.url());
    qCDebug(lcWebEngine).noquote() << QStringLiteral("Chargement fini (%1, %2 %3) : %4")
                                          .arg(nameOf(info.status()), nameOf(info.errorDomain()),
                                               QString::number(info.errorCode()), address);
    // The engine shows these itself. A load of any other scheme (mailto:, tel:, an application's)
    // ends at once: the engine, which would hand it to the desktop, is not allowed to (see
    // UnattendedPage).
    static const QStringList shownSchemes { QStringLiteral("http"), QStringLiteral("https"),
                                            QStringLiteral("file"), QStringLiteral("about"),
                                            QStringLiteral("data"), QStringLiteral("blob"),
                                            QStringLiteral("qrc") };
    if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus
        && !shownSchemes.contains(info.url().scheme())) {
        qCInfo(lcWebEngine).noquote()
            << QStringLiteral("Lien vers un autre programme refusé (code %1) : %2")
                   .arg(QString::number(info.errorCode()), address);
    }
}

void WebEngineBrowser::leaveLoad(LoadState next, LoadEvent event)
{
    const bool owed = m_state == LoadState::Loading;
    // Moved first: whoever the completion reaches may navigate, or start a new session, at once.
    moveTo(next, event);
    if (!owed) {
        return;
    }
    m_loadTimeLimit->stop();
    emit progressChanged(0, 100);
    emit statusTextChanged(QStringLiteral("Terminé"));
    emit documentComplete({});
}

void WebEngineBrowser::giveUpPendingLoad()
{
    // A response that never ends, a picture that never comes or a script that never yields would
    // hold the walk on this page for ever. The load counts as complete where it stands: what has
    // arrived stays on screen and its links are read as usual. The engine's report of the stop
    // then finds no load pending. A renderer lost in a script ignores the stop, and the engine
    // keeps the load open until the renderer is ended (see requestNavigation()).
    qCWarning(lcWebEngine).noquote()
        << QStringLiteral("Chargement abandonné au bout de %1 ms : %2")
               .arg(QString::number(m_loadTimeLimit->interval()), addressForLog(m_pendingUrl));
    leaveLoad(LoadState::Idle, LoadEvent::TimeLimit);
    m_page->triggerAction(QWebEnginePage::Stop);
    // A welcome page that opens the site by a refresh must still open it.
    static const QString pendingRefresh = scriptResource(QStringLiteral("PendingRefresh.js"));
    m_page->runJavaScript(pendingRefresh, QWebEngineScript::ApplicationWorld);
}

void WebEngineBrowser::handleDownloadRequested(QWebEngineDownloadRequest *download)
{
    if (download->page() != m_page) {
        return;
    }
    // An unattended screen keeps nothing and shows no download.
    qCInfo(lcWebEngine).noquote()
        << QStringLiteral("Téléchargement refusé : %1").arg(addressForLog(download->url()));
    download->cancel();
    emit requestRefused({ RefusalKind::Download, addressForLog(download->url()), {} });
}

void WebEngineBrowser::handleLoadProgress(int progress)
{
    if (m_state == LoadState::Loading) {
        emit progressChanged(progress, 100);
    }
}

void WebEngineBrowser::requestNavigation(const QUrl &target, std::function<void()> navigation)
{
    // A renderer counts as lost when a link read got no answer in its time and nothing has
    // answered since: its page runs a script that does not yield. The engine can still leave that
    // page for another site, which gets a renderer of its own, but a page of the same site is
    // committed by the lost renderer, so the engine waits for ever (it reports the start, or not
    // even that while the given-up load of the page is still open). Since the page is being left
    // anyway, the renderer is ended at once, whatever the target, rather than after a wait for a
    // commit that may never come; the navigation runs once the engine has let go of it.
    auto run = [this, target, navigation = std::move(navigation)] {
        runRequestedNavigation(target, navigation);
    };
    if (m_navigationAfterRendererLoss) {
        // The newer request replaces the one waiting for the renderer's loss.
        m_navigationAfterRendererLoss = std::move(run);
        return;
    }
    // In single-process mode the page's renderer is the program itself.
    const bool silent = m_silentRendererPid != 0
        && m_silentRendererPid == m_page->renderProcessPid()
        && m_silentRendererPid != QCoreApplication::applicationPid();
    if (silent && RendererProcess::end(m_silentRendererPid)) {
        qCWarning(lcWebEngine).noquote()
            << QStringLiteral("Page sans réponse, son processus de rendu %1 est arrêté : %2")
                   .arg(QString::number(m_silentRendererPid), addressForLog(m_page->url()));
        // The page is being left: the load it holds, if any, is replaced.
        leaveLoad(LoadState::EndingRenderer, LoadEvent::RendererSilent);
        m_navigationAfterRendererLoss = std::move(run);
        return;
    }
    run();
}

void WebEngineBrowser::runRequestedNavigation(const QUrl &target,
                                              const std::function<void()> &navigation)
{
    m_pendingUrl = target;
    m_requestedFrom = m_page->url();
    if (m_engineLoading) {
        // The engine folds this navigation into the load under way and reports no start of it.
        // A start that a person's input may have made is dropped unreported: it is replaced.
        if (m_state == LoadState::Starting) {
            moveTo(LoadState::Idle, LoadEvent::Request);
        }
        reportStart(NavigationCause::Requested, LoadEvent::Request);
    } else {
        leaveLoad(LoadState::Requested, LoadEvent::Request);
    }
    navigation();
}

void WebEngineBrowser::handleRenderProcessTerminated()
{
    m_silentRendererPid = 0;
    failPendingReads();
    leaveLoad(LoadState::RendererLost, LoadEvent::RendererGone);
    runNavigationAfterRendererLoss();
}

void WebEngineBrowser::runNavigationAfterRendererLoss()
{
    // The engine ends a load that was open in a lost renderer right after reporting the loss; a
    // navigation started before that end would be merged into that load and never reported.
    if (m_state != LoadState::RendererLost || m_engineLoading || !m_navigationAfterRendererLoss) {
        return;
    }
    // Run outside the engine's signal; a stop meanwhile cancels it, a newer request replaces it.
    QTimer::singleShot(0, this, [this] {
        if (m_navigationAfterRendererLoss) {
            std::exchange(m_navigationAfterRendererLoss, {})();
        }
    });
}

void WebEngineBrowser::runLinkScript(const QJsonValue &wanted,
                                     std::function<void(const QVariant &)> handler)
{
    if (m_state == LoadState::RendererLost) {
        // A page without its renderer answers nothing until the next navigation.
        QTimer::singleShot(0, this, [handler = std::move(handler)] { handler(QVariant()); });
        return;
    }
    const quint64 id = m_nextReadId++;
    m_pendingReads.insert(id, { std::move(handler), m_page->renderProcessPid(), m_navigations });
    QTimer::singleShot(m_linkReadTimeoutMs, this, [this, id] { handleUnansweredRead(id); });
    m_page->runJavaScript(linkListScript(wanted), QWebEngineScript::ApplicationWorld,
                          [guard = QPointer<WebEngineBrowser>(this), id](const QVariant &result) {
                              if (guard) {
                                  guard->answerRead(id, result);
                              }
                          });
}

void WebEngineBrowser::answerRead(quint64 id, const QVariant &result)
{
    m_silentRendererPid = 0;
    if (const auto pending = m_pendingReads.take(id); pending.handler) {
        pending.handler(result);
    }
}

void WebEngineBrowser::handleUnansweredRead(quint64 id)
{
    const auto pending = m_pendingReads.take(id);
    if (!pending.handler) {
        return;
    }
    // A read that a navigation overtook was lost with its document, not to a renderer that
    // stopped answering; and the renderer that got it may since have been replaced.
    if (pending.navigationsBefore == m_navigations
        && pending.rendererPid == m_page->renderProcessPid()) {
        m_silentRendererPid = pending.rendererPid;
    }
    pending.handler(QVariant());
}

void WebEngineBrowser::failPendingReads()
{
    const auto pending = std::exchange(m_pendingReads, {});
    for (const auto &read : pending) {
        QTimer::singleShot(0, this, [handler = read.handler] { handler(QVariant()); });
    }
}

void WebEngineBrowser::readLinkCount(LinkCountHandler handler)
{
    runLinkScript(QStringLiteral("count"), [handler = std::move(handler)](const QVariant &result) {
        bool ok = false;
        const int count = result.toInt(&ok);
        handler(ok && result.isValid() ? std::optional<int>(count) : std::nullopt);
    });
}

void WebEngineBrowser::readLinks(const QList<int> &indexes, LinksHandler handler)
{
    QJsonArray wanted;
    for (const int index : indexes) {
        wanted.append(index);
    }
    runLinkScript(wanted, [handler = std::move(handler)](const QVariant &result) {
        handler(toAddressList(result));
    });
}

void WebEngineBrowser::readAllLinks(LinksHandler handler)
{
    runLinkScript(QStringLiteral("all"), [handler = std::move(handler)](const QVariant &result) {
        handler(toAddressList(result));
    });
}

#include "moc_WebEngineBrowser.cpp"
