#pragma once

#include "FakeLinkSource.h"
#include "browser/BrowserControl.h"

#include <QStringList>

// A browser whose events the test raises by hand: frames that complete several times, a
// completion while the welcome page loads, pages that navigate by themselves, downloads, links
// that cannot be read. It has no view.
class FakeBrowser : public BrowserControl
{
    Q_OBJECT

public:
    using BrowserControl::BrowserControl;

    QWidget *widget() const override { return nullptr; }
    void navigate(const QString &address) override;
    void goBack() override;
    void goForward() override;
    void refresh() override;
    void stop() override;
    QString locationUrl() const override { return location; }
    void startNewSession() override { ++newSessions; }

    void readLinkCount(LinkCountHandler handler) override;
    void readLinks(const QList<int> &indexes, LinksHandler handler) override;
    void readAllLinks(LinksHandler handler) override;

    void startNavigation(NavigationCause cause = NavigationCause::Requested)
    {
        emit navigationStarted(cause);
    }
    void completeDocument(const PageLoad &load = {}) { emit documentComplete(load); }

    QString location;
    // The links of the page on screen.
    FakeLinkSource page;
    QStringList navigations;
    int stops = 0;
    int refreshes = 0;
    int newSessions = 0;
    // Navigations and reloads raise their start at once, as the engine does.
    bool startOnNavigate = true;
};
