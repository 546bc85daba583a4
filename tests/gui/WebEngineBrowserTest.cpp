#include "webengine/WebEngineBrowser.h"

#include "support/BrowserContract.h"
#include "support/BrowserProbe.h"
#include "support/ErrorMessage.h"
#include "support/LocalHttpServer.h"
#include "support/PageScript.h"
#include "support/WebAddressCatcher.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// The load time limit, shortened for the tests that wait it out. Only stalled pages meet it: a
// fresh renderer on a busy machine may take longer to show a plain page.
constexpr int shortLoadTimeLimitMs = 3000;
// The link read timeout, shortened likewise: a plain page answers a read in milliseconds.
constexpr int shortLinkReadTimeoutMs = 3000;

class WebEngineBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browser.setLinkReadTimeoutMs(shortLinkReadTimeoutMs);
        browser.widget()->resize(800, 600);
        browser.widget()->show();
    }

    bool waitForComplete(int timeoutMs = 15000) { return probe.waitForComplete(timeoutMs); }
    std::optional<int> linkCount() { return probe.linkCount(); }
    std::optional<QStringList> links(const QList<int> &indexes) { return probe.links(indexes); }
    std::optional<QStringList> allLinks() { return probe.allLinks(); }
    qint64 rendererPid() const { return browser.view()->page()->renderProcessPid(); }
    // The value of a script run in the page on screen; null when it gives none in time.
    QVariant evaluate(const QString &script)
    {
        return PageScript::evaluate(*browser.view()->page(), script).value_or(QVariant());
    }
    // Where a person touches the element of that id: its centre, in the view's coordinates.
    QPoint centreOf(const QString &id) { return PageScript::centreOf(*browser.view()->page(), id); }
    // Waits until the page has reported this to the server (report/<what>).
    bool waitForReport(const QString &what, int count = 1, int timeoutMs = 15000)
    {
        return QTest::qWaitFor(
            [&] { return server.requests.count(QStringLiteral("report/") + what) >= count; },
            timeoutMs);
    }
    QWidget *pageWidget() const { return browser.view()->focusProxy(); }
    // Clicks the element of that id until the page reports the click: a page that has just loaded
    // may not take input yet.
    bool clickUntilReported(const QString &id, const QString &report)
    {
        return QTest::qWaitFor(
            [&] {
                QTest::mouseClick(pageWidget(), Qt::LeftButton, {}, centreOf(id));
                return waitForReport(report, 1, 1000);
            },
            15000);
    }

    QWebEngineProfile profile;
    WebEngineBrowser browser { nullptr, &profile };
    BrowserProbe probe { browser };
    BrowserContract contract { browser };
    QStringList &events = probe.events;
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
};

TEST_F(WebEngineBrowserTest, AddressesAreReadAsAnAddressBarReadsThem)
{
    EXPECT_EQ(WebEngineBrowser::urlForAddress("/srv/site/welcome.htm"),
              QUrl("file:///srv/site/welcome.htm"));
    EXPECT_EQ(WebEngineBrowser::urlForAddress(""), QUrl("about:blank"));
    EXPECT_EQ(WebEngineBrowser::urlForAddress("www.site.com"), QUrl("http://www.site.com"));
    EXPECT_EQ(WebEngineBrowser::urlForAddress("https://site.fr/a b.htm"),
              QUrl("https://site.fr/a%20b.htm"));
}

TEST_F(WebEngineBrowserTest, ALocalPathLoadsAsAFile)
{
    browser.navigate(QStringLiteral(FLANOIR_FIXTURES_DIR "/site/a.htm"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(browser.locationUrl(),
              QUrl::fromLocalFile(FLANOIR_FIXTURES_DIR "/site/a.htm").toString());
}

TEST_F(WebEngineBrowserTest, EveryFailedLoadStillCompletesOnce)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x.htm").arg(closed.serverPort());
    closed.close();
    for (const QString &address :
         { server.url("absent.htm"), refused, QStringLiteral("http://flanoir.invalid/"),
           // The first half of the page arrives, then the connection is reset.
           server.url("reset/long-page.htm") }) {
        events.clear();
        browser.navigate(address);
        ASSERT_TRUE(waitForComplete()) << address.toStdString();
        QTest::qWait(300);
        EXPECT_EQ(events, (QStringList { "start", "complete" })) << address.toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(WebEngineBrowserTest, ASiteThatGoesAwayAndComesBackLoadsAgain)
{
    server.switchOff();
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_FALSE(server.requests.contains("a.htm"));

    server.switchOn();
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_TRUE(server.requests.contains("a.htm"));
    EXPECT_EQ(events, (QStringList { "start", "complete", "start", "complete" }));
    EXPECT_EQ(linkCount(), 2);
}

TEST_F(WebEngineBrowserTest, AStalledLoadIsGivenUpAtTheTimeLimitWithOneCompletion)
{
    browser.setLoadTimeLimitMs(shortLoadTimeLimitMs);
    QElapsedTimer sinceStart;
    QObject::connect(&browser, &BrowserControl::navigationStarted, [&] { sinceStart.start(); });
    const QStringList before { server.url("b.html"), server.url("index.htm") };
    const struct
    {
        const char *page;
        QStringList links;
        const char *why;
    } cases[] = {
        { "partial/long-page.htm",
          { server.url("a.htm") },
          "a response that never ends: what arrived stays, with the links it holds" },
        { "stalled-picture.htm",
          { server.url("a.htm") },
          "the page is whole, a picture never comes" },
        { "hang/a.htm", before, "no answer at all: the page before stays on screen" },
    };
    for (const auto &stalled : cases) {
        browser.navigate(server.url("a.htm"));
        ASSERT_TRUE(waitForComplete()) << stalled.why;
        events.clear();
        QSignalSpy status(&browser, &BrowserControl::statusTextChanged);
        QSignalSpy progress(&browser, &BrowserControl::progressChanged);

        browser.navigate(server.url(stalled.page));
        ASSERT_TRUE(waitForComplete(shortLoadTimeLimitMs + 15000)) << stalled.why;
        EXPECT_GE(sinceStart.elapsed(), shortLoadTimeLimitMs) << stalled.why;
        EXPECT_LT(sinceStart.elapsed(), shortLoadTimeLimitMs + 1000) << stalled.why;
        // The engine's report of the stop that ended the load completes nothing more.
        QTest::qWait(500);
        EXPECT_EQ(events, (QStringList { "start", "complete" })) << stalled.why;
        EXPECT_EQ(status.last().first().toString(), "Terminé") << stalled.why;
        EXPECT_EQ(progress.last(), (QList<QVariant> { 0, 100 })) << stalled.why;
        EXPECT_EQ(allLinks(), stalled.links) << stalled.why;
    }
}

TEST_F(WebEngineBrowserTest, APageWhoseScriptNeverYieldsIsLeftForAPageOfTheSameSite)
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

        // A renderer that answers is kept.
        const qint64 answering = rendererPid();
        browser.navigate(server.url("b.html"));
        ASSERT_TRUE(waitForComplete()) << lost.why;
        EXPECT_EQ(rendererPid(), answering) << lost.why;
    }
}

TEST_F(WebEngineBrowserTest, AReadLostToANavigationEndsNoRenderer)
{
    // The read waits behind the page's script, and the page is left for another site, which gets
    // a renderer of its own, before the read is answered.
    browser.navigate(server.url("busy-after-load.htm"));
    ASSERT_TRUE(waitForComplete());
    ASSERT_TRUE(waitForReport("busy"));
    bool answered = false;
    browser.readLinkCount([&](std::optional<int>) { answered = true; });
    QString otherSite = server.url("a.htm");
    otherSite.replace("127.0.0.1", "localhost");
    browser.navigate(otherSite);
    ASSERT_TRUE(waitForComplete());
    // It times out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 15000));
    const qint64 healthy = rendererPid();
    browser.navigate(otherSite.replace("a.htm", "b.html"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(rendererPid(), healthy);
    EXPECT_EQ(linkCount(), 1);
}

TEST_F(WebEngineBrowserTest, AMalformedAddressShowsAPageThatCompletes)
{
    const QString malformed = "foo <b>bar";
    ASSERT_FALSE(WebEngineBrowser::urlForAddress(malformed).isValid());
    browser.navigate(malformed);
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(linkCount(), 0);
}

TEST_F(WebEngineBrowserTest, FramesAndMovesInsideThePageReportNothing)
{
    browser.navigate(server.url("frames.htm"));
    ASSERT_TRUE(waitForComplete());
    QTest::qWait(500);
    EXPECT_EQ(events, (QStringList { "start", "complete" }));

    browser.navigate(server.url("anchor.htm"));
    ASSERT_TRUE(waitForComplete());
    events.clear();
    QSignalSpy moved(browser.view()->page(), &QWebEnginePage::urlChanged);
    browser.view()->page()->runJavaScript("document.getElementById('vers-haut').click()");
    ASSERT_TRUE(moved.wait(10000));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(browser.locationUrl().endsWith("anchor.htm#haut"));
}

TEST_F(WebEngineBrowserTest, ARequestedMoveInsideThePageLeavesTheNextStartToThePage)
{
    // The engine starts no load for the request, so the next start is not the request's.
    browser.navigate(server.url("anchor.htm"));
    ASSERT_TRUE(waitForComplete());
    events.clear();
    QSignalSpy moved(browser.view()->page(), &QWebEnginePage::urlChanged);
    browser.navigate(server.url("anchor.htm#haut"));
    ASSERT_TRUE(moved.wait(10000));
    EXPECT_TRUE(events.isEmpty());
    browser.view()->page()->runJavaScript("location.href = 'b.html'");
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events, (QStringList { "page start", "complete" }));
    EXPECT_EQ(browser.locationUrl(), server.url("b.html"));
}

TEST_F(WebEngineBrowserTest, ANavigationReplacingAPendingOneEndsWithOneCompletion)
{
    // The engine reports the pair as one load: a start, then the newer page's completion.
    browser.navigate(server.url("hang/a.htm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 1; }, 15000));
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    QTest::qWait(500);
    EXPECT_EQ(events.count("complete"), events.count("start"));
    EXPECT_EQ(events.constLast(), "complete");
    EXPECT_EQ(browser.locationUrl(), server.url("a.htm"));
}

TEST_F(WebEngineBrowserTest, ALoadThatTheProgramStopsCompletesNothing)
{
    QSignalSpy progress(&browser, &BrowserControl::progressChanged);
    browser.navigate(server.url("hang/a.htm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 1; }, 15000));
    QSignalSpy engineEnd(browser.view()->page(), &QWebEnginePage::loadFinished);
    contract.stop();
    // The engine's report of the stop.
    ASSERT_TRUE(engineEnd.wait(10000));
    EXPECT_EQ(engineEnd.first().first(), false);
    EXPECT_EQ(events, QStringList { "start" });
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), (QList<QVariant> { 0, 100 }));

    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events, (QStringList { "start", "start", "complete" }));
}

TEST_F(WebEngineBrowserTest, ACrashedRendererCompletesThePendingLoad)
{
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    browser.navigate(server.url("hang/b.htm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 3; }, 15000));
    const qint64 pid = browser.view()->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events.count("complete"), 2);
    EXPECT_EQ(linkCount(), std::nullopt);
}

TEST_F(WebEngineBrowserTest, StatusTextFollowsTheLoad)
{
    QSignalSpy status(&browser, &BrowserControl::statusTextChanged);
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    ASSERT_GE(status.size(), 2);
    EXPECT_TRUE(status.first().first().toString().contains(server.url("a.htm")));
    EXPECT_EQ(status.last().first().toString(), "Terminé");
}

TEST_F(WebEngineBrowserTest, BackAndForwardWithNothingThereAreRefused)
{
    EXPECT_EQ(errorMessageOf([&] { browser.goBack(); }), "Erreur non spécifiée");
    EXPECT_EQ(errorMessageOf([&] { browser.goForward(); }), "Erreur non spécifiée");
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    browser.navigate(server.url("b.html"));
    ASSERT_TRUE(waitForComplete());
    browser.goBack();
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(browser.locationUrl(), server.url("a.htm"));
    browser.goForward();
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(browser.locationUrl(), server.url("b.html"));
    EXPECT_EQ(errorMessageOf([&] { browser.goForward(); }), "Erreur non spécifiée");
}

TEST_F(WebEngineBrowserTest, LinksAreTheFullAddressesOfAnchorsAndAreas)
{
    browser.navigate(server.url("index.htm"));
    ASSERT_TRUE(waitForComplete());
    const QStringList expected { server.url("a.htm"), server.url("b.html"), server.url("notes.txt"),
                                 "http://127.0.0.1:1/ailleurs.htm", server.url("c.php?x=1") };
    EXPECT_EQ(linkCount(), 5);
    EXPECT_EQ(allLinks(), expected);
    EXPECT_EQ(links({ 4, 0, 4 }), (QStringList { expected[4], expected[0], expected[4] }));
    // The answer stops short before an index that has no link.
    EXPECT_EQ(links({ 1, 9, 0 }), QStringList { expected[1] });
    EXPECT_EQ(links({ 9 }), QStringList {});
}

TEST_F(WebEngineBrowserTest, PageScriptsCannotFakeTheLinks)
{
    browser.navigate(server.url("fake-links.htm"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(allLinks(), (QStringList { server.url("a.htm"), server.url("b.html") }));
}

TEST_F(WebEngineBrowserTest, APlainTextDocumentHasNoLinkList)
{
    browser.navigate(server.url("notes.txt"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(linkCount(), std::nullopt);
    EXPECT_EQ(allLinks(), std::nullopt);
}

TEST_F(WebEngineBrowserTest, ADownloadIsRefusedAndThePageStays)
{
    const QDir downloads(profile.downloadPath());
    const QStringList downloadedBefore = downloads.entryList(QDir::Files);
    for (const char *download : { "attachment/a.htm", "archive.zip" }) {
        browser.navigate(server.url("b.html"));
        ASSERT_TRUE(waitForComplete()) << download;
        events.clear();
        browser.navigate(server.url(download));
        ASSERT_TRUE(probe.waitForEvent("download refused")) << download;
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.count("complete") == 1; }, 15000));
        QTest::qWait(300);
        EXPECT_EQ(events.count("start"), 1) << download;
        EXPECT_EQ(events.count("complete"), 1) << download;
        EXPECT_EQ(browser.locationUrl(), server.url("b.html")) << download;
    }
    EXPECT_EQ(downloads.entryList(QDir::Files), downloadedBefore);
}

TEST_F(WebEngineBrowserTest, NavigationsThePageMakesByItselfAreToldApart)
{
    // Reloads itself every second, once loaded.
    browser.navigate(server.url("reloads-itself.htm"));
    ASSERT_TRUE(probe.waitForEvent("page start"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events, (QStringList { "start", "complete", "page start", "complete" }));

    // Its scripts send the browser to another page.
    events.clear();
    browser.navigate(server.url("ping.htm"));
    ASSERT_TRUE(probe.waitForEvent("page start"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events, (QStringList { "start", "complete", "page start", "complete" }));
    EXPECT_EQ(browser.locationUrl(), server.url("pong.htm"));
}

TEST_F(WebEngineBrowserTest, OnlyKeysFromTheWindowSystemMakeAPagesNavigationAPersons)
{
    // Its script follows a link half a second after the page has loaded: the person's doing when
    // a person has just pressed a key, the page's own when the program sent the press (as the
    // engine does to its view as it starts).
    const struct
    {
        bool fromTheWindowSystem;
        const char *reported;
    } presses[] = { { false, "page start" }, { true, "start" } };
    for (const auto &press : presses) {
        browser.navigate(server.url("ping.htm"));
        ASSERT_TRUE(waitForComplete());
        events.clear();
        if (press.fromTheWindowSystem) {
            QTest::keyClick(pageWidget(), Qt::Key_Shift);
        } else {
            QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            QCoreApplication::sendEvent(pageWidget(), &shift);
        }
        ASSERT_TRUE(waitForComplete());
        EXPECT_EQ(events, (QStringList { press.reported, "complete" }))
            << press.fromTheWindowSystem;
        EXPECT_EQ(browser.locationUrl(), server.url("pong.htm"));
    }
}

TEST_F(WebEngineBrowserTest, ARequestDuringThePagesOwnLoadIsReportedAtOnce)
{
    // The engine holds both in one load and reports no start of the second.
    browser.navigate(server.url("reloads-itself.htm"));
    ASSERT_TRUE(probe.waitForEvent("page start"));
    browser.navigate(server.url("a.htm"));
    EXPECT_EQ(events, (QStringList { "start", "complete", "page start", "complete", "start" }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.locationUrl() == server.url("a.htm"); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.constLast() == "complete"; }));
    QTest::qWait(500);
    EXPECT_EQ(events.count("complete"), events.count("start") + events.count("page start"));
    EXPECT_FALSE(events.mid(5).contains("page start"));
}

TEST_F(WebEngineBrowserTest, ALinkThatAPersonClicksOpensInPlaceEvenForANewWindow)
{
    // The link fills the page.
    browser.navigate(server.url("new-window-link.htm"));
    ASSERT_TRUE(waitForComplete());
    events.clear();
    QTest::mouseClick(browser.view()->focusProxy(), Qt::LeftButton, {}, QPoint(400, 300));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(browser.locationUrl(), server.url("a.htm"));
}

TEST_F(WebEngineBrowserTest, AFileFieldThatAPersonTouchesOpensNoDialog)
{
    // A dialog would hold this test in its own loop: closed if it comes.
    browser.navigate(server.url("file-input.htm"));
    ASSERT_TRUE(waitForComplete());
    bool dialogShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    watch.start(100);
    ASSERT_TRUE(clickUntilReported("fichier", "file-clicked"));
    // The engine would open its dialog once the page has handled the click.
    EXPECT_FALSE(QTest::qWaitFor([&] { return dialogShown; }, 1000));
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
}

TEST_F(WebEngineBrowserTest, WindowsThatAScriptOpensByItselfAreRefused)
{
    // The page reports what window.open() gave its script.
    browser.navigate(server.url("popup-at-load.htm"));
    ASSERT_TRUE(waitForComplete());
    ASSERT_TRUE(waitForReport("popup-refused-true")) << server.requests.join(' ').toStdString();
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(browser.locationUrl(), server.url("popup-at-load.htm"));
    EXPECT_FALSE(server.requests.contains("b.html"));
}

TEST_F(WebEngineBrowserTest, ALoginIsCancelledAndThePageShowsTheRefusal)
{
    browser.navigate(server.url("login/members.htm"));
    ASSERT_TRUE(waitForComplete());
    QTest::qWait(1000);
    EXPECT_LE(server.requests.count("login/members.htm"), 2);
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(allLinks(), QStringList { server.url("a.htm") });
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(WebEngineBrowserTest, PermissionRequestsAreRefusedAtOnce)
{
    // The page reports each answer to the server.
    browser.navigate(server.url("permissions.htm"));
    ASSERT_TRUE(waitForComplete());
    for (const char *answer :
         { "report/position-refused", "report/notifications-denied", "report/camera-refused" }) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests.contains(answer); }, 10000))
            << answer;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(WebEngineBrowserTest, AGivenUpPageStillRunsItsMetaRefresh)
{
    // The engine runs a meta refresh once the page has loaded, which this one never does.
    browser.setLoadTimeLimitMs(shortLoadTimeLimitMs);
    const struct
    {
        const char *refresh;
        const char *target;
    } cases[] = {
        { "1; url=a.htm", "a.htm" },
        { "1, URL='b.html'", "b.html" },
    };
    for (const auto &page : cases) {
        events.clear();
        const QString query = QString::fromUtf8(QUrl::toPercentEncoding(page.refresh));
        browser.navigate(server.url("stalled-refresh.htm?" + query));
        ASSERT_TRUE(waitForComplete(shortLoadTimeLimitMs + 15000)) << page.refresh;
        ASSERT_TRUE(probe.waitForEvent("page start", 10000)) << page.refresh;
        ASSERT_TRUE(waitForComplete()) << page.refresh;
        EXPECT_EQ(browser.locationUrl(), server.url(page.target)) << page.refresh;
    }
}

TEST_F(WebEngineBrowserTest, ARefreshBeyondTheTimersRangeNeverComes)
{
    // 3,000,000 s: more milliseconds than a timer holds, which would make it fire at once. The
    // engine itself never runs such a refresh.
    browser.setLoadTimeLimitMs(shortLoadTimeLimitMs);
    browser.navigate(server.url("stalled-refresh.htm?3000000"));
    ASSERT_TRUE(waitForComplete(shortLoadTimeLimitMs + 15000));
    // A page's timer set after the give-up has run the page's refresh comes after that refresh
    // would have fired.
    browser.view()->page()->runJavaScript(
        "setTimeout(function () { fetch('report/later'); }, 500)");
    ASSERT_TRUE(waitForReport("later"));
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(server.requests.count("stalled-refresh.htm"), 1);
    EXPECT_EQ(browser.locationUrl(), server.url("stalled-refresh.htm?3000000"));
}

TEST_F(WebEngineBrowserTest, ARequestIsKnownByItsStartHoweverLateTheEngineStartsIt)
{
    // The engine reports a start through the program's own event loop, so a machine too busy to
    // run the program for a moment delays it. Here the program's thread is held right after each
    // request: there is no signal to wait for, the wait is the busy machine.
    browser.navigate(server.url("b.html"));
    ASSERT_TRUE(waitForComplete());
    const struct
    {
        std::function<void()> request;
        const char *page;
    } requests[] = {
        { [&] { browser.navigate(server.url("a.htm")); }, "a.htm" },
        { [&] { browser.goBack(); }, "b.html" },
        { [&] { browser.goForward(); }, "a.htm" },
        { [&] { browser.refresh(); }, "a.htm" },
    };
    for (const auto &request : requests) {
        events.clear();
        request.request();
        QThread::msleep(1500);
        ASSERT_TRUE(waitForComplete()) << request.page;
        EXPECT_EQ(events, (QStringList { "start", "complete" })) << request.page;
        EXPECT_EQ(browser.locationUrl(), server.url(request.page)) << request.page;
    }
}

TEST_F(WebEngineBrowserTest, PageDialogsNeitherBlockNorKeepTheWalkOnThePage)
{
    // The page reports each answer: its alert at load, then a confirm() and a prompt() that a
    // person's click asks. The click also lets its "leave this page?" handler ask.
    browser.navigate(server.url("dialogs.htm"));
    ASSERT_TRUE(waitForComplete());
    ASSERT_TRUE(waitForReport("alert-closed"));
    ASSERT_TRUE(clickUntilReported("questions", "confirm-true/prompt-null"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(linkCount(), 1);
    browser.navigate(server.url("b.html"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(browser.locationUrl(), server.url("b.html"));
}

TEST_F(WebEngineBrowserTest, ProgressIsAPercentageAndEndsIdle)
{
    QSignalSpy progress(&browser, &BrowserControl::progressChanged);
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    ASSERT_FALSE(progress.isEmpty());
    for (const auto &report : progress) {
        EXPECT_EQ(report.at(1).toInt(), 100);
    }
    EXPECT_EQ(progress.last().at(0).toInt(), 0);
}

TEST_F(WebEngineBrowserTest, ALinkToAnotherProgramThatAPersonTouchesStartsNothing)
{
    // The engine would hand such a link to QDesktopServices, at once, before it reports the load
    // failed; the desktop (xdg-open) would open a mail or telephone program. The stand-in takes
    // the links in its place.
    const WebAddressCatcher desktop({ "mailto", "tel", "sms", "visio-flanoir" });
    browser.navigate(server.url("outside-links.htm"));
    ASSERT_TRUE(waitForComplete());
    for (const char *link : { "courriel", "telephone", "sms", "application" }) {
        events.clear();
        QTest::mouseClick(pageWidget(), Qt::LeftButton, {}, centreOf(link));
        ASSERT_TRUE(waitForReport(QStringLiteral("clicked-") + link)) << link;
        // The engine reports the link as a load that starts and fails (error -3).
        ASSERT_TRUE(waitForComplete()) << link;
        EXPECT_EQ(desktop.opened, QStringList {}) << link;
        EXPECT_EQ(events, (QStringList { "start", "complete" })) << link;
        EXPECT_EQ(browser.locationUrl(), server.url("outside-links.htm")) << link;
        EXPECT_EQ(linkCount(), 4) << link;
    }
}

// Menus and dialogs that are open now, on the screen.
bool aMenuIsOpen()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return QApplication::activePopupWidget()
        || std::any_of(windows.begin(), windows.end(), [](const QWidget *window) {
               return qobject_cast<const QMenu *>(window) && window->isVisible();
           });
}

TEST_F(WebEngineBrowserTest, ARightClickOpensNoMenu)
{
    // The page reports the contextmenu event that comes before the engine's menu.
    browser.navigate(server.url("context-menu.htm"));
    ASSERT_TRUE(waitForComplete());
    events.clear();
    QTest::mouseClick(pageWidget(), Qt::RightButton, {}, centreOf("texte"));
    ASSERT_TRUE(waitForReport("contextmenu"));
    // The engine would open its menu as soon as the page has handled the event.
    EXPECT_FALSE(QTest::qWaitFor(aMenuIsOpen, 1000));
    EXPECT_TRUE(events.isEmpty());
    // The engine, which had a menu to show, still follows a person's click.
    QTest::mouseClick(pageWidget(), Qt::LeftButton, {}, centreOf("lien"));
    EXPECT_TRUE(waitForComplete());
    EXPECT_EQ(browser.locationUrl(), server.url("a.htm"));
}

// Watches every colour dialog of the application: whether the engine made one, and whether one
// ever reached the screen.
class ColorDialogWatch : public QObject
{
public:
    ColorDialogWatch() { qApp->installEventFilter(this); }

    bool made = false;
    bool shownOnScreen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (const auto *dialog = qobject_cast<const QColorDialog *>(watched)) {
            made = true;
            shownOnScreen
                = shownOnScreen || (dialog->windowHandle() && dialog->windowHandle()->isVisible());
        }
        return false;
    }
};

bool aColorDialogIsLeft()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) {
        return qobject_cast<const QColorDialog *>(window) != nullptr;
    });
}

TEST_F(WebEngineBrowserTest, AColourFieldThatAPersonTouchesOpensNoDialog)
{
    browser.navigate(server.url("color-input.htm"));
    ASSERT_TRUE(waitForComplete());
    events.clear();
    // A page that has just loaded may not take input yet; a touch beside the field is harmless.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseClick(pageWidget(), Qt::LeftButton, {}, QPoint(20, 20));
            return waitForReport("page-touched", 1, 500);
        },
        15000));
    ColorDialogWatch watch;
    QTest::mouseClick(pageWidget(), Qt::LeftButton, {}, centreOf("couleur"));
    ASSERT_TRUE(waitForReport("color-clicked"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.made && !aColorDialogIsLeft(); }, 10000));
    EXPECT_FALSE(watch.shownOnScreen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(evaluate("document.getElementById('couleur').value"), "#336699");
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(WebEngineBrowserTest, ANewSessionForgetsWhatVisitorsLeft)
{
    // The page reports the traces that it finds (cookie, storage, databases, caches, service
    // worker), then leaves its own.
    const QString traces = server.url("visitor-traces.htm");
    browser.navigate(traces);
    ASSERT_TRUE(waitForComplete());
    ASSERT_TRUE(waitForReport("found-nothing"));
    browser.navigate(traces);
    ASSERT_TRUE(waitForComplete());
    ASSERT_TRUE(waitForReport("found-cookie+local+session+indexeddb+caches+worker"))
        << server.requests.join(' ').toStdString();
    EXPECT_TRUE(server.headers.at(server.requests.lastIndexOf("visitor-traces.htm"))
                    .value("cookie")
                    .contains("visiteur=1"));
    events.clear();

    browser.startNewSession();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(browser.locationUrl(), "");
    EXPECT_EQ(errorMessageOf([&] { browser.goBack(); }), "Erreur non spécifiée");
    browser.navigate(traces);
    ASSERT_TRUE(waitForComplete());
    ASSERT_TRUE(waitForReport("found-nothing", 2)) << server.requests.join(' ').toStdString();
    EXPECT_FALSE(
        server.headers.at(server.requests.lastIndexOf("visitor-traces.htm")).contains("cookie"));
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(errorMessageOf([&] { browser.goBack(); }), "Erreur non spécifiée");
}

TEST_F(WebEngineBrowserTest, ANewSessionShowsTheSiteAtItsOwnSize)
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
    EXPECT_DOUBLE_EQ(browser.view()->zoomFactor(), 1.0);
    EXPECT_NEAR(devicePixelRatio(), 1.0, 1e-6);
}

TEST_F(WebEngineBrowserTest, ANewSessionCompletesThePendingLoadAndFailsThePendingRead)
{
    // The read waits behind the page's script.
    browser.navigate(server.url("busy-after-load.htm"));
    ASSERT_TRUE(waitForComplete());
    std::optional<std::optional<int>> read;
    browser.readLinkCount([&](std::optional<int> count) { read = count; });
    browser.navigate(server.url("hang/a.htm"));
    ASSERT_TRUE(probe.waitForEvent("start"));
    events.clear();

    browser.startNewSession();
    EXPECT_EQ(events, QStringList { "complete" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }, 5000));
    EXPECT_EQ(*read, std::nullopt);

    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    QTest::qWait(500);
    EXPECT_EQ(events, (QStringList { "complete", "start", "complete" }));
    EXPECT_EQ(linkCount(), 2);
}

TEST_F(WebEngineBrowserTest, ANewSessionMayStartFromTheOldPagesOwnReport)
{
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    const QMetaObject::Connection once
        = QObject::connect(&browser, &BrowserControl::documentComplete, [&] {
              QObject::disconnect(once);
              browser.startNewSession();
              browser.navigate(server.url("b.html"));
          });
    events.clear();
    browser.navigate(server.url("index.htm"));
    ASSERT_TRUE(waitForComplete());
    ASSERT_TRUE(waitForComplete());
    QTest::qWait(500);
    EXPECT_EQ(events, (QStringList { "start", "complete", "start", "complete" }));
    EXPECT_EQ(browser.locationUrl(), server.url("b.html"));
    EXPECT_EQ(errorMessageOf([&] { browser.goBack(); }), "Erreur non spécifiée");
}

// Collects the lines written to the journal while it lives.
class JournalCapture
{
public:
    JournalCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &context, const QString &message) {
                s_lines.append(QString::fromLatin1(context.category) + u' ' + message);
            });
    }
    ~JournalCapture() { qInstallMessageHandler(m_previous); }

    static inline QStringList s_lines;

private:
    QtMessageHandler m_previous;
};

TEST_F(WebEngineBrowserTest, TheJournalNamesWhatWasGivenUpOrRefusedWithoutLogins)
{
    browser.setLoadTimeLimitMs(shortLoadTimeLimitMs);
    const QString withLogin = QString(server.url()).replace("http://", "http://visiteur:secret@");
    const struct
    {
        const char *page;
        const char *event;
        const char *line;
    } cases[] = {
        { "hang/a.htm", "complete",
          "flanoir.webengine Chargement abandonné au bout de 3000 ms : " },
        { "attachment/a.htm", "download refused", "flanoir.webengine Téléchargement refusé : " },
    };
    for (const auto &given : cases) {
        browser.navigate(server.url("b.html"));
        ASSERT_TRUE(waitForComplete()) << given.page;
        const JournalCapture journal;
        browser.navigate(withLogin + given.page);
        ASSERT_TRUE(probe.waitForEvent(given.event, shortLoadTimeLimitMs + 15000)) << given.page;
        EXPECT_TRUE(journal.s_lines.contains(given.line + server.url(given.page)))
            << given.page << journal.s_lines.join('\n').toStdString();
        EXPECT_FALSE(journal.s_lines.join('\n').contains("secret")) << given.page;
    }
}

TEST_F(WebEngineBrowserTest, WhatAPageWritesToItsConsoleStaysOutOfTheJournal)
{
    const struct
    {
        const char *rules;
        bool written;
    } cases[] = {
        { "flanoir.page.debug=true", true },
        { "", false },
    };
    for (const auto &rules : cases) {
        QLoggingCategory::setFilterRules(rules.rules);
        const JournalCapture journal;
        const int reports = server.requests.count("report/console-written");
        browser.navigate(server.url("console-error.htm"));
        ASSERT_TRUE(waitForReport("console-written", reports + 1)) << rules.rules;
        const auto written = [&] {
            return journal.s_lines.filter("erreur-de-la-page").size() == 1
                && journal.s_lines.filter("avertissement-de-la-page").size() == 1
                && journal.s_lines.filter("note-de-la-page").size() == 1;
        };
        EXPECT_EQ(QTest::qWaitFor(written, 1000), rules.written) << rules.rules;
        QLoggingCategory::setFilterRules({});
        if (rules.written) {
            EXPECT_EQ(journal.s_lines.filter("flanoir.page ").size(), 3);
        } else {
            EXPECT_TRUE(journal.s_lines.filter("de-la-page").isEmpty()) << rules.rules;
        }
    }
}

} // namespace
