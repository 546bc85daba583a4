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

// The engine's tests of a renderer that stops answering, ended before the page is left.
class SilentRendererTest : public EngineBrowserTest
{
};

TEST_F(SilentRendererTest, APageWhoseScriptNeverYieldsIsLeftForAPageOfTheSameSite)
{
    // The page's renderer is lost in the script: the link reads time out, and the renderer that
    // would commit a page of the same site never does.
    browser.navigate(server.url("b.html"));
    ASSERT_TRUE(waitForComplete());
    const struct
    {
        const char *page;
        const char *why;
    } cases[] = {
        { "endless-script.htm",
          "lost while loading: the load is given up, the engine keeps it open" },
        { "endless-script-after-load.htm", "lost after its load completed" },
    };
    for (const auto &lost : cases) {
        events.clear();
        browser.setLoadTimeLimitMs(shortLoadTimeLimitMs);
        browser.navigate(server.url(lost.page));
        ASSERT_TRUE(waitForComplete(shortLoadTimeLimitMs + 15000)) << lost.why;
        browser.setLoadTimeLimitMs(WebEngineBrowser::loadTimeLimitMs);
        QTest::qWait(500);
        const qint64 lostRenderer = rendererPid();
        EXPECT_EQ(linkCount(), std::nullopt) << lost.why;

        browser.navigate(server.url("a.htm"));
        ASSERT_TRUE(waitForComplete()) << lost.why;
        QTest::qWait(500);
        EXPECT_EQ(events, (QStringList { "start", "complete", "start", "complete" })) << lost.why;
        EXPECT_EQ(browser.locationUrl(), server.url("a.htm")) << lost.why;
        EXPECT_EQ(linkCount(), 2) << lost.why;
        EXPECT_NE(rendererPid(), lostRenderer) << lost.why;
        // Ended by the browser, then lost to the engine, on the page that it showed.
        ASSERT_EQ(probe.terminations.size(), 2) << lost.why;
        EXPECT_EQ(probe.terminations.at(0).reason, "unresponsive") << lost.why;
        EXPECT_EQ(probe.terminations.at(0).address, server.url(lost.page)) << lost.why;
        EXPECT_EQ(probe.terminations.at(1).reason, "killed") << lost.why;
        probe.terminations.clear();

        // A renderer that answers is kept.
        const qint64 answering = rendererPid();
        browser.navigate(server.url("b.html"));
        ASSERT_TRUE(waitForComplete()) << lost.why;
        EXPECT_EQ(rendererPid(), answering) << lost.why;
    }
}

} // namespace
