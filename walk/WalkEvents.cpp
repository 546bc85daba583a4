/*
 * Turns the walk's enumerations into fixed lower-case words for logs and other observers. Each
 * function is a plain switch that keeps no state, so the words do not depend on the order or the
 * numeric values of the enumerators.
 */
#include "WalkEvents.h"

QString walkStateName(WalkState state)
{
    // There is no default label, so compilers that check switches over enumerations can warn when
    // a new state has no name here.
    switch (state) {
    case WalkState::Stopped:
        return QStringLiteral("stopped");
    case WalkState::Loading:
        return QStringLiteral("loading");
    case WalkState::Counting:
        return QStringLiteral("counting");
    case WalkState::Held:
        return QStringLiteral("held");
    case WalkState::PageLoading:
        return QStringLiteral("page_loading");
    case WalkState::StepDue:
        return QStringLiteral("step_due");
    case WalkState::Reading:
        return QStringLiteral("reading");
    case WalkState::Closed:
        return QStringLiteral("closed");
    }
    return {};
}

QString pageCauseName(PageCause cause)
{
    switch (cause) {
    case PageCause::Step:
        return QStringLiteral("step");
    case PageCause::Fallback:
        return QStringLiteral("fallback");
    case PageCause::Welcome:
        return QStringLiteral("welcome");
    case PageCause::Back:
        return QStringLiteral("back");
    case PageCause::Forward:
        return QStringLiteral("forward");
    case PageCause::Refresh:
        return QStringLiteral("refresh");
    case PageCause::BaseUrl:
        return QStringLiteral("base_url");
    case PageCause::Visitor:
        return QStringLiteral("visitor");
    case PageCause::Page:
        return QStringLiteral("page");
    }
    // Every PageCause has its case above, so only a value outside the enumeration, such as a cast
    // integer, gets here and yields a null string.
    return {};
}

// StepTaken and PageShown hold the reason as an optional; callers must check that it is set before
// asking for its name.
QString fallbackReasonName(FallbackReason reason)
{
    switch (reason) {
    case FallbackReason::NoLinks:
        return QStringLiteral("no_links");
    case FallbackReason::NoLinkPassed:
        return QStringLiteral("no_link_passed");
    case FallbackReason::LinksUnreadable:
        return QStringLiteral("links_unreadable");
    case FallbackReason::AfterDownload:
        return QStringLiteral("after_download");
    case FallbackReason::WalkStart:
        return QStringLiteral("walk_start");
    }
    return {};
}

#include "moc_WalkEvents.cpp"
