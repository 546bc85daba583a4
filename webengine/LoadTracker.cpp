#include "LoadTracker.h"

#include "PersonInput.h"
#include "WebEngineLog.h"
#include "core/CoreLog.h"

#include <QFile>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace {

// Runs the meta refresh of a page whose load was given up (see PendingRefresh.js).
const QString &pendingRefreshScript()
{
    static const QString script = [] {
        QFile file(QStringLiteral(":/webengine/PendingRefresh.js"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }();
    return script;
}

void logLoadEnd(const QWebEngineLoadingInfo &info)
{
    const QString address = addressForLog(info.url());
    qCDebug(lcWebEngine).noquote() << QStringLiteral("Chargement fini (%1, %2 %3) : %4")
                                          .arg(nameOf(info.status()), nameOf(info.errorDomain()),
                                               QString::number(info.errorCode()), address);
    // The engine shows these itself. A load of any other scheme (mailto:, tel:, an application's)
    // ends at once: the engine, which would hand it to the desktop, is not allowed to (see
    // UnattendedPage). The completion does not carry the engine's error code, so the line is
    // written here.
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

} // namespace

LoadTracker::LoadTracker(const PersonInput &personInput, QObject *parent)
    : QObject(parent)
    , m_personInput(personInput)
    , m_timeLimit(new QTimer(this))
{
    m_timeLimit->setSingleShot(true);
    // A coarse timer may fire a twentieth early.
    m_timeLimit->setTimerType(Qt::PreciseTimer);
    m_timeLimit->setInterval(defaultTimeLimitMs);
    connect(m_timeLimit, &QTimer::timeout, this, &LoadTracker::giveUpPendingLoad);
}

void LoadTracker::setTimeLimitMs(int limitMs)
{
    m_timeLimit->setInterval(limitMs);
}

int LoadTracker::timeLimitMs() const
{
    return m_timeLimit->interval();
}

void LoadTracker::handleRequest(const QUrl &target, const QUrl &from)
{
    m_pendingUrl = target;
    m_requestedFrom = from;
    if (m_engineLoading) {
        // The engine folds this navigation into the load under way and reports no start of it.
        // A start that a person's input may have made is dropped unreported: it is replaced.
        if (m_state == LoadState::Starting) {
            moveTo(LoadState::Idle, LoadEvent::Request);
        }
        reportStart(NavigationCause::Requested, LoadEvent::Request);
    } else {
        leaveLoad(LoadState::Requested, LoadEvent::Request, PageOutcome::Interrupted);
    }
}

void LoadTracker::handleLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        qCDebug(lcWebEngine).noquote()
            << QStringLiteral("Chargement commencé : %1").arg(addressForLog(info.url()));
        m_engineLoading = true;
        m_pendingUrl = info.url();
        const auto requestBefore = std::exchange(m_requestBeforeStart, std::nullopt);
        if (m_state == LoadState::Requested) {
            reportStart(NavigationCause::Requested, LoadEvent::EngineStart);
        } else if (m_personInput.isRecent() && requestBefore) {
            reportStart(causeAfterInput(*requestBefore), LoadEvent::EngineStart);
        } else if (m_personInput.isRecent()) {
            // The engine asks for its navigation request right after this start: the answer waits
            // for it, or for the end of this turn when there is none (an address the engine
            // refuses before any request).
            leaveLoad(LoadState::Starting, LoadEvent::EngineStart, PageOutcome::Interrupted);
            QTimer::singleShot(0, this, &LoadTracker::reportUntoldStart);
        } else {
            reportStart(NavigationCause::PageMade, LoadEvent::EngineStart);
        }
        return;
    }
    logLoadEnd(info);
    m_engineLoading = false;
    m_requestBeforeStart.reset();
    reportUntoldStart();
    if (m_state == LoadState::Loading) {
        leaveLoad(LoadState::Idle, LoadEvent::EngineEnd, endingOf(info));
    }
}

LoadTracker::Ending LoadTracker::endingOf(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        // The engine states a 200 for a page that loaded over HTTP, and a text that is no error.
        return { PageOutcome::Loaded, 0, {}, info.url() };
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // The site's answer is on screen; the engine's text for it is a fragment of its own error
        // page, with markup.
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            return { PageOutcome::HttpError, info.errorCode(), {}, info.url() };
        }
        break;
    default:
        // A stop that the program did not ask for: the engine turned the answer into a download,
        // or the answer had no content.
        break;
    }
    return { PageOutcome::Failed, 0, info.errorString(), info.url() };
}

void LoadTracker::handleMainFrameRequest(QWebEngineNavigationRequest::NavigationType type)
{
    if (m_state == LoadState::Starting) {
        reportStart(causeAfterInput(type), LoadEvent::NavigationRequest);
    } else if (!m_engineLoading) {
        m_requestBeforeStart = type;
    }
}

NavigationCause LoadTracker::causeAfterInput(QWebEngineNavigationRequest::NavigationType type)
{
    // A person's click and a script's link-follow both arrive as a followed link: only the
    // person's recent input tells them apart. The rest the engine states itself; it calls a reload
    // that the page asks for a redirect.
    switch (type) {
    case QWebEngineNavigationRequest::RedirectNavigation:
    case QWebEngineNavigationRequest::ReloadNavigation:
    case QWebEngineNavigationRequest::BackForwardNavigation:
        return NavigationCause::PageMade;
    default:
        return NavigationCause::Requested;
    }
}

void LoadTracker::handleUrlChanged(const QUrl &url)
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

void LoadTracker::handleLoadProgress(int progress)
{
    if (m_state == LoadState::Loading) {
        emit progressChanged(progress, 100);
    }
}

void LoadTracker::handleStop()
{
    if (m_state == LoadState::Loading) {
        m_timeLimit->stop();
        emit progressChanged(0, 100);
    }
    // A renderer being ended still goes; its loss is reported as usual.
    if (m_state != LoadState::EndingRenderer && m_state != LoadState::RendererLost) {
        moveTo(LoadState::Idle, LoadEvent::Stop);
    }
}

void LoadTracker::handleRendererSilent()
{
    // The page is being left: the load it holds, if any, is replaced.
    leaveLoad(LoadState::EndingRenderer, LoadEvent::RendererSilent, PageOutcome::RendererLost);
}

void LoadTracker::handleRendererGone()
{
    leaveLoad(LoadState::RendererLost, LoadEvent::RendererGone, PageOutcome::RendererLost);
}

void LoadTracker::handleNewSession()
{
    m_engineLoading = false;
    // A load still pending on the old page completes, as one that a newer navigation replaces.
    leaveLoad(LoadState::Idle, LoadEvent::NewSession, PageOutcome::Interrupted);
}

void LoadTracker::moveTo(LoadState next, LoadEvent event)
{
    qCDebug(lcWebEngine).noquote()
        << QStringLiteral("État %1 -> %2 (%3)").arg(nameOf(m_state), nameOf(next), nameOf(event));
    m_state = next;
}

void LoadTracker::reportStart(NavigationCause cause, LoadEvent event)
{
    // A newer load replaces the pending one, which thereby ends.
    leaveLoad(LoadState::Loading, event, PageOutcome::Interrupted);
    m_loadRequestedUrl = m_pendingUrl.toString(QUrl::FullyEncoded);
    m_sinceStart.start();
    m_timeLimit->start();
    emit navigationStarted(cause);
    emit statusTextChanged(
        QStringLiteral("Ouverture de la page %1...").arg(m_pendingUrl.toDisplayString()));
}

void LoadTracker::reportUntoldStart()
{
    if (m_state == LoadState::Starting) {
        reportStart(NavigationCause::Requested, LoadEvent::NavigationRequest);
    }
}

void LoadTracker::leaveLoad(LoadState next, LoadEvent event, const Ending &ending)
{
    const bool owed = m_state == LoadState::Loading;
    // Moved first: whoever the completion reaches may navigate, or start a new session, at once.
    moveTo(next, event);
    if (!owed) {
        return;
    }
    m_timeLimit->stop();
    PageLoad load;
    load.requestedUrl = m_loadRequestedUrl;
    const QUrl reached = ending.reachedUrl.isEmpty() && m_page ? m_page->url() : ending.reachedUrl;
    load.reachedUrl = reached.toString(QUrl::FullyEncoded);
    load.title = m_page ? m_page->title() : QString();
    load.outcome = ending.outcome;
    load.httpStatus = ending.httpStatus;
    load.errorText = ending.errorText;
    load.loadMs = m_sinceStart.elapsed();
    emit progressChanged(0, 100);
    emit statusTextChanged(QStringLiteral("Terminé"));
    emit documentComplete(load);
}

void LoadTracker::giveUpPendingLoad()
{
    // A response that never ends, a picture that never comes or a script that never yields would
    // hold the walk on this page for ever. The load counts as complete where it stands: what has
    // arrived stays on screen and its links are read as usual. The engine's report of the stop
    // then finds no load pending. A renderer lost in a script ignores the stop, and the engine
    // keeps the load open until the renderer is ended (see SilentRenderer).
    leaveLoad(LoadState::Idle, LoadEvent::TimeLimit, PageOutcome::GivenUp);
    if (!m_page) {
        return;
    }
    m_page->triggerAction(QWebEnginePage::Stop);
    // A welcome page that opens the site by a refresh must still open it.
    m_page->runJavaScript(pendingRefreshScript(), QWebEngineScript::ApplicationWorld);
}

#include "moc_LoadTracker.cpp"
