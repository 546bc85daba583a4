/*
 * Boils page records down to totals and one entry per address. Each record reaches count() by
 * signal, is filtered by counts(), judged by FailOn::breaks() and merged into its address's entry.
 * m_addresses and m_order grow together: the hash finds an entry, the list keeps the order of
 * first showing, which the hash loses.
 */
#include "RunTally.h"

#include "core/CoreLog.h"

#include <QUrl>

std::optional<FailOn> FailOn::parse(const QString &text)
{
    // Starts with everything off, not from the struct's defaults: "js" alone turns the other three
    // off, and an empty text gives criteria that break nothing.
    FailOn failOn { false, false, false, false };
    // Empty parts are skipped before trimming: "http," is accepted, but in "http, " the lone space
    // becomes an unknown empty word.
    for (const QString &word : text.split(u',', Qt::SkipEmptyParts)) {
        const QString name = word.trimmed();
        if (name == QLatin1String("http")) {
            failOn.http = true;
        } else if (name == QLatin1String("load")) {
            failOn.load = true;
        } else if (name == QLatin1String("renderer")) {
            failOn.renderer = true;
        } else if (name == QLatin1String("js")) {
            failOn.js = true;
        } else {
            return std::nullopt;
        }
    }
    return failOn;
}

bool FailOn::breaks(const PageRecord &record) const
{
    switch (record.shown.load.outcome) {
    case PageOutcome::HttpError:
        return http;
    case PageOutcome::Failed:
    case PageOutcome::GivenUp:
        if (load) {
            return true;
        }
        break;
    case PageOutcome::RendererLost:
        if (renderer) {
            return true;
        }
        break;
    case PageOutcome::Loaded:
    case PageOutcome::Interrupted:
        break;
    }
    // Also reached by a failed load or a lost renderer whose own criterion is off: script errors
    // can still break it.
    return js && record.scriptErrorCount > 0;
}

RunTally::RunTally(PageRecorder *recorder, FailOn failOn)
    : QObject(recorder)
    , m_failOn(failOn)
{
    connect(recorder, &PageRecorder::pageRecorded, this, &RunTally::count);
}

QList<RunTally::Address> RunTally::addresses() const
{
    QList<Address> ordered;
    ordered.reserve(m_order.size());
    for (const QString &url : m_order) {
        ordered.append(m_addresses.value(url));
    }
    return ordered;
}

bool RunTally::counts(const PageShown &page)
{
    return page.cause != PageCause::Welcome && page.load.outcome != PageOutcome::Interrupted;
}

void RunTally::count(const PageRecord &record)
{
    const PageShown &shown = record.shown;
    if (!counts(shown)) {
        return;
    }
    ++m_pagesShown;
    m_scriptErrors += record.scriptErrorCount;
    const bool broken = m_failOn.breaks(record);
    // Counted per showing: an address that breaks three times adds 3 here and remains one entry.
    m_brokenPages += broken ? 1 : 0;
    m_siteAnswered = m_siteAnswered || shown.load.outcome == PageOutcome::Loaded
        || shown.load.outcome == PageOutcome::HttpError;

    // Filed under the address reached, so redirects to one page share an entry; a load that
    // reached nothing goes under the address requested.
    const QString url = addressForLog(shown.load.reachedUrl.isEmpty() ? shown.load.requestedUrl
                                                                      : shown.load.reachedUrl);
    auto found = m_addresses.find(url);
    if (found == m_addresses.end()) {
        Address address;
        address.url = url;
        address.site = QUrl(url)
                           .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                                     | QUrl::RemoveUserInfo)
                           .toString();
        found = m_addresses.insert(url, address);
        m_order.append(url);
    }
    Address &address = *found;
    // Each showing overwrites the last until one breaks, then the entry is frozen: a page that
    // loads, breaks with a 500 and loads again keeps the 500.
    if (!address.broken) {
        address.outcome = shown.load.outcome;
        address.httpStatus = shown.load.httpStatus;
        address.errorText = shown.load.errorText;
        address.loadMs = shown.load.loadMs;
        address.broken = broken;
    }
    const QString referrer = addressForLog(shown.referrerUrl);
    // Referrers are still gathered after the entry is frozen.
    if (!referrer.isEmpty() && address.referrers.size() < maxReferrers
        && !address.referrers.contains(referrer)) {
        address.referrers.append(referrer);
    }
}

#include "moc_RunTally.cpp"
