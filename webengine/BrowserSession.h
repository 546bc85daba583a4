#pragma once

#include <QObject>
#include <QPointer>

class QWebEngineDownloadRequest;
class QWebEngineProfile;
class QWebEngineView;
class UnattendedPage;

// The profile and the page that one visitor's session lives in, shown in the browser's view.
// Qt WebEngine can clear cookies and the HTTP cache of a profile, but not its site storage: only
// a new profile starts with nothing. The engine reads its zoom and history from the page and its
// profile, so a new page on it forgets them too.
class BrowserSession : public QObject
{
    Q_OBJECT

public:
    // With no profile, the session makes its own, off the record; a profile given here (tests)
    // is used until the first renewal and is never deleted by the session.
    BrowserSession(QWebEngineView *view, QWebEngineProfile *profile, QObject *parent);
    ~BrowserSession() override;

    // Null once the view has gone, with its pages.
    UnattendedPage *page() const { return m_page; }
    // Shows a new page on a new profile. The old page and its profile go once the engine has
    // let go of them; nothing they report reaches the session any more.
    void renew();

signals:
    // The page on screen was asked for a download.
    void downloadRequested(QWebEngineDownloadRequest *download);

private:
    QWebEngineProfile *makeProfile();
    void showNewPage(QWebEngineProfile *profile);

    QPointer<QWebEngineView> m_view;
    QPointer<UnattendedPage> m_page;
    // The profile of the page on screen when the session made it (a child of the session).
    QWebEngineProfile *m_ownProfile = nullptr;
};
