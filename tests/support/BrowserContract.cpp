/*
 * Keeps one flag that a start sets and a completion clears, and records a non-fatal test failure
 * when a signal finds it in the wrong state. The flag follows the latest signal even after a
 * failure, so one slip isn't reported again by the next correct pair.
 */
#include "BrowserContract.h"

#include <gtest/gtest.h>

BrowserContract::BrowserContract(BrowserControl &browser)
    : m_browser(browser)
{
    QObject::connect(&browser, &BrowserControl::navigationStarted, &m_context,
                     [this] { handleStart(); });
    QObject::connect(&browser, &BrowserControl::documentComplete, &m_context,
                     [this] { handleComplete(); });
}

BrowserContract::~BrowserContract()
{
    if (m_loadOpen) {
        ADD_FAILURE() << "the browser reported a start and never its completion";
    }
}

void BrowserContract::stop()
{
    m_browser.stop();
    // Cleared by hand because no completion will do it: otherwise the next start would count as
    // overlapping.
    m_loadOpen = false;
}

void BrowserContract::handleStart()
{
    if (m_loadOpen) {
        ADD_FAILURE() << "the browser reported a start before completing the one before it";
    }
    m_loadOpen = true;
}

void BrowserContract::handleComplete()
{
    if (!m_loadOpen) {
        ADD_FAILURE() << "the browser reported a completion that answers no start";
    }
    m_loadOpen = false;
}
