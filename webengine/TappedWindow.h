#pragma once

#include "UnattendedPage.h"

class QWebEngineNewWindowRequest;

// The window that a person's tap asked a page for (a link to a new window, window.open() in a
// click handler), on a screen with room for one page only. The engine gets a page of its own for
// it, never shown, that loads nothing; the page on screen may then write into its window, navigate
// it, close it or keep it for later, and none of it reaches the screen. (Handing the engine the
// page on screen instead makes it throw away the contents of that page, while they still run the
// script that asked, for those of the new window: the program crashes.) Where the window is to
// show, if anywhere, is the caller's choice.
//
// It goes when the page that asked loads another document, when that page closes it, or with
// that page, whose child it is.
class TappedWindow : public UnattendedPage
{
    Q_OBJECT

public:
    // Takes the request's window into a new page beside the opener, on its profile.
    TappedWindow(QWebEnginePage *opener, QWebEngineNewWindowRequest &request);

protected:
    bool acceptNavigationRequest(const QUrl &, NavigationType, bool) override { return false; }
};
