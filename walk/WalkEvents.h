#pragma once

#include "WalkState.h"
#include "browser/BrowserEvents.h"

#include <QObject>
#include <QString>
#include <optional>

// What brought a page to the screen.
enum class PageCause {
    // A step of the walk followed one of the page's links.
    Step,
    // A step went to the base URL instead (see FallbackReason).
    Fallback,
    Welcome,
    Back,
    Forward,
    Refresh,
    // A command opened the base URL: the configuration dialog closed, a page was excluded, the
    // walk started again (full screen).
    BaseUrl,
    // A person followed a link or sent a form in the page.
    Visitor,
    // The page by itself: a redirect, a meta refresh, a script.
    Page,
};

// Why a step went to the base URL.
enum class FallbackReason {
    // The page has no link.
    NoLinks,
    // No drawn link passed the tests within the draws a page of that size gets.
    NoLinkPassed,
    // The page's links could not be read.
    LinksUnreadable,
    // The last step brought a file to download and no page.
    AfterDownload,
    // The walk starts by itself on the welcome page, whose links are not the site's.
    WalkStart,
};

// Stable English names: "step", "fallback", "welcome", "back", "forward", "refresh", "base_url",
// "visitor", "page"; "no_links", "no_link_passed", "links_unreadable", "after_download",
// "walk_start".
QString pageCauseName(PageCause cause);
QString fallbackReasonName(FallbackReason reason);

// One step of the walk, as it asks the browser for its page.
struct StepTaken
{
    // From 1, for the whole run.
    int number = 0;
    // The page the step left, and the address it asked for.
    QString fromUrl;
    QString targetUrl;
    // The links the page held and the draws tested before one passed (all of them when none
    // did); both 0 when the step did not read the page.
    int linkCount = 0;
    int draws = 0;
    std::optional<FallbackReason> fallback;
};

// A page that completed, with what brought it.
struct PageShown
{
    PageLoad load;
    PageCause cause = PageCause::Page;
    // For a fall-back, why.
    std::optional<FallbackReason> fallback;
    // The step that brought it, or the number of steps taken so far.
    int step = 0;
    // The page on screen when its navigation started; empty for the first.
    QString referrerUrl;
};

// The one stream of what happens to the walk: each module publishes the facts it knows once, as
// plain values, and each observer (the journal, a report, figures, a status line) subscribes
// here rather than to a window or the engine. All on the window's thread, in the order the facts
// arose.
class WalkEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void stateChanged(WalkState from, WalkState to);
    // A main-frame navigation has started; its page is shown at its completion.
    void pageStarted(PageCause cause);
    void stepTaken(const StepTaken &step);
    void pageShown(const PageShown &page);
    void requestRefused(const Refusal &refusal);
    void scriptErrorReported(const ScriptError &error);
    void rendererTerminated(const RendererTermination &termination);
    // An error reported to the person at the screen (a box, or the journal alone in kiosk mode).
    void errorReported(const QString &message);
    // A visitor's first input since the last step holds the walk; the next step releases it, in a
    // new session.
    void visitorHeld();
    void visitorReleased();
};

Q_DECLARE_METATYPE(StepTaken)
Q_DECLARE_METATYPE(PageShown)
