#pragma once

#include "BrowserEvents.h"
#include "LinkSource.h"

#include <QObject>
#include <QString>

class QWidget;

// Who set a main-frame navigation going.
enum class NavigationCause {
    // The program, through this interface, or a person clicking in the page.
    Requested,
    // The page by itself: a meta refresh, a script, a redirect on the client side.
    PageMade,
};

// The embedded browser as the program sees it: a few operations and its events. It knows no
// window toolkit beyond the view it hands out, so the walk can drive it without widgets.
//
// Events: every navigationStarted() of the main frame is followed by exactly one
// documentComplete(), whether the page loaded, failed (an error page is a completed document),
// was replaced by a newer navigation, lost its renderer or was given up for taking too long (it
// then completes where it stands); the one exception is a load that stop() ended, which
// completes nothing. Starts that could never complete (frames, moves inside the same document)
// are not reported.
//
// Each completion carries how the load ended (PageLoad). What a page asks for and is refused
// (a file to download, a window, a dialog, a login, a permission) is reported by
// requestRefused(): a refused download writes nothing, shows nothing, and the page on screen
// stays. Script errors of the page on screen and renderers that go away are reported as they
// happen.
//
// Operations that the browser refuses raise OperationError. The links of the document on screen
// are read as a LinkSource.
class BrowserControl : public QObject, public LinkSource
{
    Q_OBJECT

public:
    explicit BrowserControl(QObject *parent = nullptr);

    // The view that shows the page, for the window to host; null for a browser without one.
    virtual QWidget *widget() const = 0;

    // An absolute local path opens as a file, an empty address shows a blank page, anything else
    // is read as an address bar reads it ("www.site.com" is http).
    virtual void navigate(const QString &address) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void refresh() = 0;
    virtual void stop() = 0;
    // The address of the document on screen, fully encoded as the page's links are.
    virtual QString locationUrl() const = 0;
    // Forgets everything that visitors left: cookies, site storage (local and session storage,
    // IndexedDB, cache storage, service workers), the HTTP cache, HTTP logins, the session history
    // (goBack() and goForward() are refused) and the page zoom. The view then shows an empty page
    // with no document (locationUrl() is empty, no link to read) until the caller navigates,
    // which it does right after. A load still pending completes at once, as one that a newer
    // navigation replaces; link reads still waiting answer as failed. Nothing else is reported.
    virtual void startNewSession() = 0;

signals:
    void navigationStarted(NavigationCause cause);
    void documentComplete(const PageLoad &load);
    void requestRefused(const Refusal &refusal);
    void scriptErrorReported(const ScriptError &error);
    void rendererTerminated(const RendererTermination &termination);
    void statusTextChanged(const QString &text);
    void progressChanged(int progress, int progressMax);
};
