#pragma once

#include "browser/BrowserControl.h"

#include <QStringList>
#include <optional>

// Watches a browser for a test: the events it reports, in order, and answers to its asynchronous
// link reads, waited for.
// Events: "start" (asked for), "page start" (the page's own), "complete", "download refused".
class BrowserProbe
{
public:
    explicit BrowserProbe(BrowserControl &browser);

    // Waits for the next completion; false after the timeout.
    bool waitForComplete(int timeoutMs = 15000);
    // Waits until the events hold one more of this event; false after the timeout.
    bool waitForEvent(const QString &event, int timeoutMs = 15000);

    std::optional<int> linkCount();
    std::optional<QStringList> links(const QList<int> &indexes);
    std::optional<QStringList> allLinks();

    QStringList events;

private:
    BrowserControl &m_browser;
};
