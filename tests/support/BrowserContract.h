#pragma once

#include "browser/BrowserControl.h"

#include <QObject>

// Holds any browser to the event contract of BrowserControl for as long as it lives, and fails
// the running test where the browser breaks it: each navigationStarted() is followed by exactly
// one documentComplete() before the next start, and a completion answers a start. A load that a
// newer navigation replaces is completed before the newer start, so it breaks nothing. The one
// exception, a load that stop() ended, is known only to whoever stops it: stop through stop()
// here. A start still open when the wrapper goes is a failure too: a test that leaves a load
// open ends it first.
class BrowserContract
{
public:
    explicit BrowserContract(BrowserControl &browser);
    ~BrowserContract();
    BrowserContract(const BrowserContract &) = delete;
    BrowserContract &operator=(const BrowserContract &) = delete;

    // Stops the browser: the load it ends is owed no completion, and must report none.
    void stop();
    // A start has been reported and its completion is still owed.
    bool loadOpen() const { return m_loadOpen; }

private:
    void handleStart();
    void handleComplete();

    BrowserControl &m_browser;
    bool m_loadOpen = false;
    // Ties the connections to the wrapper's life, not the browser's.
    QObject m_context;
};
