/*
 * Gives the values of the two enumerations their fixed words, by switches without a default so
 * that a compiler can warn of a value left unnamed.
 */
#include "BrowserEvents.h"

QString outcomeName(PageOutcome outcome)
{
    switch (outcome) {
    case PageOutcome::Loaded:
        return QStringLiteral("loaded");
    case PageOutcome::HttpError:
        return QStringLiteral("http_error");
    case PageOutcome::Failed:
        return QStringLiteral("failed");
    case PageOutcome::GivenUp:
        return QStringLiteral("given_up");
    case PageOutcome::RendererLost:
        return QStringLiteral("renderer_lost");
    case PageOutcome::Interrupted:
        return QStringLiteral("interrupted");
    }
    // Reached only by a value outside the enumeration, such as a cast number; the name is then a
    // null string.
    return {};
}

QString refusalKindName(RefusalKind kind)
{
    switch (kind) {
    case RefusalKind::Download:
        return QStringLiteral("download");
    case RefusalKind::Window:
        return QStringLiteral("window");
    case RefusalKind::Dialog:
        return QStringLiteral("dialog");
    case RefusalKind::Login:
        return QStringLiteral("login");
    case RefusalKind::Permission:
        return QStringLiteral("permission");
    }
    return {};
}
