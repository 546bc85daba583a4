#include "BrowserSession.h"

#include "EngineLanguage.h"
#include "UnattendedPage.h"

#include <QLocale>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

BrowserSession::BrowserSession(QWebEngineView *view, QWebEngineProfile *profile, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
    if (!profile) {
        m_ownProfile = makeProfile();
        profile = m_ownProfile;
    }
    showNewPage(profile);
}

BrowserSession::~BrowserSession()
{
    if (m_page) {
        disconnect(m_page->profile(), nullptr, this, nullptr);
    }
}

QWebEngineProfile *BrowserSession::makeProfile()
{
    // Off the record: cookies, site storage and the HTTP cache live in memory only, and go with
    // the profile.
    return new QWebEngineProfile(this);
}

void BrowserSession::showNewPage(QWebEngineProfile *profile)
{
    profile->setHttpAcceptLanguage(EngineLanguage::acceptLanguage(QLocale::system()));
    // The profile may serve other pages too (the windows that a tap opens).
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest *download) {
                if (download->page() == m_page) {
                    emit downloadRequested(download);
                }
            });
    m_page = new UnattendedPage(profile, m_view);
    // Local pages are the user's own (the welcome page): like any browser's local file, they may
    // show web pictures and open the site by themselves. Web pages still cannot send the walk to a
    // local file; the walk step refuses such links.
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    m_view->setPage(m_page);
}

void BrowserSession::renew()
{
    UnattendedPage *oldPage = m_page;
    QWebEngineProfile *oldProfile = std::exchange(m_ownProfile, makeProfile());
    disconnect(oldPage->profile(), nullptr, this, nullptr);
    showNewPage(m_ownProfile);
    // The call may come from one of the old page's own signals, and the engine misbehaves when a
    // profile goes before one of its pages. A profile given to the constructor is not ours.
    if (oldProfile) {
        connect(oldPage, &QObject::destroyed, oldProfile, &QObject::deleteLater);
    }
    oldPage->deleteLater();
}

#include "moc_BrowserSession.cpp"
