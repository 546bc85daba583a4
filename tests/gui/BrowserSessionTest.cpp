/*
 * Checks in the real web engine that startNewSession() leaves nothing of the previous visitor: no
 * stored data, history, zoom, pending load or pending read. The pages come from a local test
 * server, which keeps the requests and headers it received, and some report back to it what they
 * found. The browser's own signals are collected in `events`, which the tests clear just before
 * the part they compare.
 */
#include "EngineBrowserTest.h"
#include "support/ErrorMessage.h"
#include "support/WebAddressCatcher.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <csignal>

namespace {

// The engine's tests of the profile and the page of a visitor's session.
class BrowserSessionTest : public EngineBrowserTest
{
};

TEST_F(BrowserSessionTest, ANewSessionForgetsWhatVisitorsLeft)
{
    // The page reports the traces that it finds (cookie, storage, databases, caches, service
    // worker), then leaves its own.
    const QString traces = server.url("visitor-traces.htm");
    browser.navigate(traces);
    ASSERT_TRUE(waitForComplete());
    ASSERT_TRUE(waitForReport("found-nothing"));
    // The second visit must find everything the first one left. Without this proof that traces
    // last from load to load, finding nothing in the new session would mean little.
    browser.navigate(traces);
    ASSERT_TRUE(waitForComplete());
    ASSERT_TRUE(waitForReport("found-cookie+local+session+indexeddb+caches+worker"))
        << server.requests.join(' ').toStdString();
    EXPECT_TRUE(server.headers.at(server.requests.lastIndexOf("visitor-traces.htm"))
                    .value("cookie")
                    .contains("visiteur=1"));
    events.clear();

    // The change is silent: no load is reported, the address is empty, and going back fails
    // because the history is gone.
    browser.startNewSession();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(browser.locationUrl(), "");
    EXPECT_EQ(errorMessageOf([&] { browser.goBack(); }), "Erreur non spécifiée");
    browser.navigate(traces);
    ASSERT_TRUE(waitForComplete());
    // The very first visit already reported this, so the second such report is awaited.
    ASSERT_TRUE(waitForReport("found-nothing", 2)) << server.requests.join(' ').toStdString();
    EXPECT_FALSE(
        server.headers.at(server.requests.lastIndexOf("visitor-traces.htm")).contains("cookie"));
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(errorMessageOf([&] { browser.goBack(); }), "Erreur non spécifiée");
}

TEST_F(BrowserSessionTest, ANewSessionShowsTheSiteAtItsOwnSize)
{
    const auto devicePixelRatio = [&] { return evaluate("window.devicePixelRatio").toDouble(); };
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    browser.view()->setZoomFactor(1.6);
    // The engine keeps the zoom for the other pages of the site.
    browser.navigate(server.url("b.html"));
    ASSERT_TRUE(waitForComplete());
    // The page sees the zoom as a ratio of single precision.
    ASSERT_NEAR(devicePixelRatio(), 1.6, 1e-6);

    browser.startNewSession();
    browser.navigate(server.url("b.html"));
    ASSERT_TRUE(waitForComplete());
    // Checked from both sides: the view's own factor, and the ratio that the page sees.
    EXPECT_DOUBLE_EQ(browser.view()->zoomFactor(), 1.0);
    EXPECT_NEAR(devicePixelRatio(), 1.0, 1e-6);
}

TEST_F(BrowserSessionTest, ANewSessionCompletesThePendingLoadAndFailsThePendingRead)
{
    // The read waits behind the page's script, and would time out long after the wait.
    browser.navigate(server.url("busy-after-load.htm"));
    ASSERT_TRUE(waitForComplete());
    // Far longer than the 5 s wait below, so the empty result must come from the new session and
    // not from the timeout.
    browser.setLinkReadTimeoutMs(60000);
    // The outer optional tells whether the callback has run, the inner one whether it was given a
    // count.
    std::optional<std::optional<int>> read;
    browser.readLinkCount([&](std::optional<int> count) { read = count; });
    browser.navigate(server.url("hang/a.htm"));
    ASSERT_TRUE(probe.waitForEvent("start"));
    events.clear();

    browser.startNewSession();
    // Read straight after the call: the pending load is completed before startNewSession()
    // returns.
    EXPECT_EQ(events, QStringList { "complete" });
    EXPECT_EQ(probe.loads.last().outcome, PageOutcome::Interrupted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }, 5000));
    EXPECT_EQ(*read, std::nullopt);

    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    // Leaves time for a late event of the abandoned page, which would show as an extra entry.
    QTest::qWait(500);
    EXPECT_EQ(events, (QStringList { "complete", "start", "complete" }));
    EXPECT_EQ(linkCount(), 2);
}

TEST_F(BrowserSessionTest, ANewSessionMayStartFromTheOldPagesOwnReport)
{
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    const QMetaObject::Connection once
        = QObject::connect(&browser, &BrowserControl::documentComplete, [&] {
              // Disconnected first, or the completion of b.html would start yet another session.
              // The handler can use `once` by reference because it runs only after connect() has
              // returned.
              QObject::disconnect(once);
              browser.startNewSession();
              browser.navigate(server.url("b.html"));
          });
    events.clear();
    browser.navigate(server.url("index.htm"));
    ASSERT_TRUE(waitForComplete());
    // The first wait is for index.htm, the second for b.html, opened from within the first one's
    // signal.
    ASSERT_TRUE(waitForComplete());
    QTest::qWait(500);
    EXPECT_EQ(events, (QStringList { "start", "complete", "start", "complete" }));
    EXPECT_EQ(browser.locationUrl(), server.url("b.html"));
    EXPECT_EQ(errorMessageOf([&] { browser.goBack(); }), "Erreur non spécifiée");
}

} // namespace
