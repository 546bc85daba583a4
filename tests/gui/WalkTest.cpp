#include "support/LocalHttpServer.h"
#include "support/ProgramHarness.h"
#include "walk/WalkTimer.h"
#include "webengine/WebEngineBrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

// The walk on the real engine, over a small site served on 127.0.0.1, one second per page.
class WalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.writeConfig(server.url(), "1");
        program.writeFile("Flanoir.blk", server.url("b.html").toUtf8());
        program.writeWelcomePage(QStringLiteral("<!DOCTYPE html><html><body>"
                                                "<a id='entree' href='%1'>Entrer</a></body></html>")
                                     .arg(server.url("index.htm"))
                                     .toUtf8());
        ASSERT_TRUE(program.showUntilWelcomed());
    }

    TMainForm &form() { return program.mainForm(); }
    WebEngineBrowser &browser() { return program.engine(); }

    // Follows the welcome page's link as the user would.
    void enterTheSite()
    {
        browser().view()->page()->runJavaScript("document.getElementById('entree').click()");
        ASSERT_TRUE(QTest::qWaitFor([&] { return program.walk().timer()->isEnabled(); }, 15000));
    }

    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    ProgramHarness program;
};

TEST_F(WalkTest, NothingHappensUntilTheUserOpensAPage)
{
    QSignalSpy ticks(program.walk().timer(), &WalkTimer::timeout);
    EXPECT_FALSE(ticks.wait(2500));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(browser().locationUrl().endsWith("welcome.htm"));
}

TEST_F(WalkTest, FollowingALinkByHandStartsAWalkThroughPassingLinksOnly)
{
    QSignalSpy steps(&program.walk(), &WalkController::stepNavigated);
    QElapsedTimer sinceCompletion;
    QObject::connect(&program.browser(), &BrowserControl::documentComplete,
                     [&] { sinceCompletion.start(); });
    QList<qint64> delays;
    QObject::connect(&program.walk(), &WalkController::stepNavigated,
                     [&] { delays.append(sinceCompletion.elapsed()); });
    enterTheSite();
    for (int step = 0; step < 4; ++step) {
        ASSERT_TRUE(steps.wait(10000)) << step;
    }
    for (const auto &step : steps) {
        const QString target = step.first().toString();
        // index.htm links to a.htm, b.html (excluded), notes.txt, another site and c.php.
        EXPECT_TRUE(target == server.url("a.htm") || target == server.url("index.htm")
                    || target == server.url("c.php?x=1") || target == server.url())
            << target.toStdString();
    }
    for (const qint64 delay : delays) {
        EXPECT_GE(delay, 950);
    }
    EXPECT_TRUE(program.errors.isEmpty());
}

TEST_F(WalkTest, APageWithoutPassingLinksLeadsToTheBaseUrl)
{
    QSignalSpy steps(&program.walk(), &WalkController::stepNavigated);
    for (const char *page : { "nolinks.htm", "only-file-link.htm" }) {
        program.browser().navigate(server.url(page));
        ASSERT_TRUE(steps.wait(10000));
        EXPECT_EQ(steps.takeLast().first().toString(), server.url()) << page;
    }
    EXPECT_FALSE(server.requests.contains("etc/hostname"));
}

TEST_F(WalkTest, ALinkThatBringsNoPageToWalkLeadsToTheBaseUrl)
{
    const struct
    {
        const char *page;
        const char *link;
        const char *why;
    } cases[] = {
        { "dead-link.htm", "absent.htm", "the 404 page completes; it has no links" },
        { "download-only.htm", "attachment/a.htm", "a download and no document: a failed step" },
    };
    QSignalSpy steps(&program.walk(), &WalkController::stepNavigated);
    for (const auto &link : cases) {
        program.browser().navigate(server.url(link.page));
        ASSERT_TRUE(steps.wait(10000)) << link.why;
        EXPECT_EQ(steps.last().first().toString(), server.url(link.link)) << link.why;
        ASSERT_TRUE(steps.wait(10000)) << link.why;
        EXPECT_EQ(steps.last().first().toString(), server.url()) << link.why;
    }
    EXPECT_TRUE(program.errors.isEmpty());
}

TEST_F(WalkTest, ARefusedConnectionDoesNotHaltTheWalk)
{
    QSignalSpy steps(&program.walk(), &WalkController::stepNavigated);
    // It shows an error page, which completes too.
    program.configForm().setBaseUrlText("http://127.0.0.1:1/");
    program.browser().navigate(server.url("nolinks.htm"));
    while (steps.isEmpty() || !steps.last().first().toString().startsWith("http://127.0.0.1:1/")) {
        ASSERT_TRUE(steps.wait(10000));
    }
    ASSERT_TRUE(steps.wait(10000));
}

TEST_F(WalkTest, TheWalkWaitsOutAnOutageAndGoesOnByItself)
{
    QSignalSpy steps(&program.walk(), &WalkController::stepNavigated);
    server.switchOff();
    program.browser().navigate(server.url("a.htm"));
    // Each failed load completes, and the walk tries the base URL again one delay later.
    for (int retry = 0; retry < 3; ++retry) {
        ASSERT_TRUE(steps.wait(10000)) << retry;
        EXPECT_EQ(steps.last().first().toString(), server.url()) << retry;
    }
    EXPECT_TRUE(server.requests.isEmpty());

    server.switchOn();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return steps.last().first().toString() != server.url(); }, 15000));
    EXPECT_TRUE(server.requests.contains(""));
    EXPECT_TRUE(program.errors.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A page that never completes by itself, and where the walk goes from it.
struct StalledPage
{
    const char *name;
    const char *page;
    const char *target;
    // The longest the walk may stay: the limit, the delay, the link reads and some slack.
    int budgetMs;
};

class StalledPageWalkTest : public WalkTest, public ::testing::WithParamInterface<StalledPage>
{
};

TEST_P(StalledPageWalkTest, TheWalkLeavesAtTheLoadTimeLimitAndGoesOn)
{
    browser().setLoadTimeLimitMs(3000);
    browser().setLinkReadTimeoutMs(3000);
    QSignalSpy steps(&program.walk(), &WalkController::stepNavigated);
    QSignalSpy completions(&program.browser(), &BrowserControl::documentComplete);
    program.browser().navigate(server.url(GetParam().page));
    ASSERT_TRUE(steps.wait(GetParam().budgetMs));
    const QString target = steps.last().first().toString();
    EXPECT_EQ(target, server.url(GetParam().target));
    // The pages after it load in their own time, however busy the machine.
    browser().setLoadTimeLimitMs(WebEngineBrowser::loadTimeLimitMs);
    browser().setLinkReadTimeoutMs(WebEngineBrowser::linkReadTimeoutMs);

    // The walk really left: the page it went to completes, and the walk goes on from there.
    completions.clear();
    ASSERT_TRUE(completions.wait(10000));
    EXPECT_EQ(browser().locationUrl(), target);
    ASSERT_TRUE(steps.wait(10000));
    EXPECT_TRUE(program.errors.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    StalledPages, StalledPageWalkTest,
    ::testing::Values(
        // A response that never ends: the links received so far lead on.
        StalledPage { "ResponseThatNeverEnds", "partial/long-page.htm", "a.htm", 9000 },
        StalledPage { "PictureThatNeverComes", "stalled-picture.htm", "a.htm", 9000 },
        // Its links cannot be read (they time out in 3 s): the walk falls back on the base URL.
        StalledPage { "ScriptThatNeverYields", "endless-script.htm", "", 12000 }),
    [](const auto &info) { return std::string(info.param.name); });

// A page that navigates by itself sooner than the delay.
struct RestlessPage
{
    const char *name;
    const char *page;
};

class RestlessPageWalkTest : public WalkTest, public ::testing::WithParamInterface<RestlessPage>
{
};

TEST_P(RestlessPageWalkTest, TheWalkLeavesItAfterTheDelay)
{
    QSignalSpy steps(&program.walk(), &WalkController::stepNavigated);
    program.browser().navigate(server.url(GetParam().page));
    // The delay, then some slack for a busy machine.
    ASSERT_TRUE(steps.wait(1000 + 10000));
    // Its one link.
    EXPECT_EQ(steps.constFirst().first().toString(), server.url("a.htm"));
    EXPECT_TRUE(program.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    RestlessPages, RestlessPageWalkTest,
    ::testing::Values(RestlessPage { "ReloadsItselfEverySecond", "reloads-itself.htm" },
                      RestlessPage { "TwoPagesThatSendTheBrowserToEachOther", "ping.htm" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WalkTest, AnAddressThatForwardsIsWalkedFromThePageItForwardsTo)
{
    QSignalSpy steps(&program.walk(), &WalkController::stepNavigated);
    QElapsedTimer sinceCompletion;
    QObject::connect(&program.browser(), &BrowserControl::documentComplete,
                     [&] { sinceCompletion.start(); });
    for (const char *forwarding : { "redirect/b.html", "forwards-at-once.htm" }) {
        steps.clear();
        program.browser().navigate(server.url(forwarding));
        ASSERT_TRUE(steps.wait(10000)) << forwarding;
        const qint64 countdown = sinceCompletion.elapsed();
        // The one link of b.html: the forwarding page's own link would be nolinks.htm.
        EXPECT_EQ(steps.constFirst().first().toString(), server.url("a.htm")) << forwarding;
        EXPECT_GE(countdown, 950) << forwarding;
        // Wait for that page, so that the next address is asked for from a page that completed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return program.walk().timer()->isEnabled(); }, 10000));
    }
}

TEST_F(WalkTest, TheCloseQueryStopsTheTimerAndTheBrowser)
{
    enterTheSite();
    program.browser().navigate(server.url("hang/x.htm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program.walk().timer()->isEnabled(); }, 5000));
    EXPECT_TRUE(form().close());
    EXPECT_FALSE(program.walk().timer()->isEnabled());
    QSignalSpy completions(&program.browser(), &BrowserControl::documentComplete);
    EXPECT_FALSE(completions.wait(1000));
    EXPECT_TRUE(program.errors.isEmpty());
}

// A kiosk's welcome page: a picture from the web and a refresh that opens the site.
TEST(WelcomePageTest, AWelcomePageThatNeverFinishesStillOpensTheSite)
{
    LocalHttpServer server(QStringLiteral(FLANOIR_FIXTURES_DIR "/site"));
    ProgramHarness program;
    program.writeConfig(server.url(), "1");
    program.writeWelcomePage(QStringLiteral("<!DOCTYPE html><html><head>"
                                            "<meta http-equiv='refresh' content='1; url=%1'>"
                                            "</head><body><img src='%2'></body></html>")
                                 .arg(server.url("index.htm"), server.url("hang/logo.png"))
                                 .toUtf8());
    program.engine().setLoadTimeLimitMs(3000);
    QSignalSpy steps(&program.walk(), &WalkController::stepNavigated);
    program.mainForm().show();
    // The limit, the refresh, and slack for a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.contains("index.htm"); },
                                3000 + 1000 + 10000));
    // And the walk starts from there.
    ASSERT_TRUE(steps.wait(10000));
    EXPECT_TRUE(program.errors.isEmpty());
}

} // namespace
