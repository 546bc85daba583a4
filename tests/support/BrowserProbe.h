#pragma once

#include "browser/BrowserControl.h"

#include <QStringList>
#include <optional>

// Watches a browser for a test: the events it reports, in order, with the facts they carry, and
// answers to its asynchronous link reads, waited for.
// Events: "start" (asked for), "page start" (the page's own), "complete", "download refused"
// (which ends a navigation). The other refusals, script errors and renderer ends are kept apart.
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
    // What the events carried, each in the order reported.
    QList<PageLoad> loads;
    QList<Refusal> refusals;
    QList<ScriptError> scriptErrors;
    QList<RendererTermination> terminations;

private:
    BrowserControl &m_browser;
};
