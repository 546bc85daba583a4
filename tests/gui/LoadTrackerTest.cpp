/*
 * Loads pages from a local HTTP server in the real engine and checks how each load is told. The
 * events list holds strings: "start" for a load the program asked for, "page start" for one the
 * page began itself, and "complete" for the end of either. With a completion the probe also keeps
 * a PageLoad record, which gives the outcome, addresses, HTTP status, error text and duration.
 * Several tests first load a plain page and then clear the lists, so that an exact comparison
 * covers the load under test alone. Fixed waits after a completion give a surplus event time to
 * arrive before the comparison.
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

// The engine's tests of the loads told as the browser's events.
class LoadTrackerTest : public EngineBrowserTest
{
};

TEST_F(LoadTrackerTest, EveryFailedLoadStillCompletesOnce)
{
    // Listening on a port the system picks and then closing yields a port number where nothing
    // answers, so a connection to it is refused at once instead of hanging.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x.htm").arg(closed.serverPort());
    closed.close();
    for (const QString &address :
         { server.url("absent.htm"), refused, QStringLiteral("http://flanoir.invalid/"),
           // The first half of the page arrives, then the connection is reset.
           server.url("reset/long-page.htm") }) {
        // Each address is judged by its own events: with those of the address before still in the
        // list, the exact comparison below would fail.
        events.clear();
        browser.navigate(address);
        ASSERT_TRUE(waitForComplete()) << address.toStdString();
        // A second completion for the same failure would come a little after the first, so the
        // list is compared after a pause.
        QTest::qWait(300);
        EXPECT_EQ(events, (QStringList { "start", "complete" })) << address.toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(LoadTrackerTest, AStalledLoadIsGivenUpAtTheTimeLimitWithOneCompletion)
{
    browser.setLoadTimeLimitMs(shortLoadTimeLimitMs);
    QElapsedTimer sinceStart;
    // The clock restarts at each navigationStarted, including that of the plain page loaded first
    // in each turn. What it shows after the stalled load is therefore the time since that load's
    // own start.
    QObject::connect(&browser, &BrowserControl::navigationStarted, [&] { sinceStart.start(); });
    // These are the links of a.htm, the page each case begins from. A load that never gets an
    // answer must leave them readable.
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
    // Each turn returns to a.htm first, so the page that stays on screen when nothing arrives is
    // the same in each case and does not depend on the order of the cases.
    for (const auto &stalled : cases) {
        browser.navigate(server.url("a.htm"));
        ASSERT_TRUE(waitForComplete()) << stalled.why;
        events.clear();
        // The spies are made once a.htm has completed, so their last entries belong to the stalled
        // load and not to the preparation.
        QSignalSpy status(&browser, &BrowserControl::statusTextChanged);
        QSignalSpy progress(&browser, &BrowserControl::progressChanged);

        browser.navigate(server.url(stalled.page));
        // The wait is far longer than the limit, so that a give-up coming somewhat late fails on
        // the elapsed time below, which says more than a wait that ran out.
        ASSERT_TRUE(waitForComplete(shortLoadTimeLimitMs + 15000)) << stalled.why;
        EXPECT_GE(sinceStart.elapsed(), shortLoadTimeLimitMs) << stalled.why;
        EXPECT_LT(sinceStart.elapsed(), shortLoadTimeLimitMs + 1000) << stalled.why;
        // The engine's report of the stop that ended the load completes nothing more.
        QTest::qWait(500);
        EXPECT_EQ(events, (QStringList { "start", "complete" })) << stalled.why;
        EXPECT_EQ(status.last().first().toString(), "Terminé") << stalled.why;
        // The two arguments are the position and the maximum: 0 of 100 is the idle bar, which a
        // load given up has to restore just as a finished one does.
        EXPECT_EQ(progress.last(), (QList<QVariant> { 0, 100 })) << stalled.why;
        EXPECT_EQ(allLinks(), stalled.links) << stalled.why;
    }
}

TEST_F(LoadTrackerTest, FramesAndMovesInsideThePageReportNothing)
{
    browser.navigate(server.url("frames.htm"));
    ASSERT_TRUE(waitForComplete());
    // The frames of the page load documents of their own. The pause lets a wrongly reported frame
    // load appear as a third event.
    QTest::qWait(500);
    EXPECT_EQ(events, (QStringList { "start", "complete" }));

    browser.navigate(server.url("anchor.htm"));
    ASSERT_TRUE(waitForComplete());
    events.clear();
    // The empty event list below proves something only if the move took place, and urlChanged is
    // the sign of it. The spy exists before the click so that the signal cannot be missed.
    QSignalSpy moved(browser.view()->page(), &QWebEnginePage::urlChanged);
    browser.view()->page()->runJavaScript("document.getElementById('vers-haut').click()");
    ASSERT_TRUE(moved.wait(10000));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(browser.locationUrl().endsWith("anchor.htm#haut"));
}

TEST_F(LoadTrackerTest, ARequestedMoveInsideThePageLeavesTheNextStartToThePage)
{
    // The engine starts no load for the request, so the next start is not the request's.
    browser.navigate(server.url("anchor.htm"));
    ASSERT_TRUE(waitForComplete());
    events.clear();
    // The request differs from the page on screen by its fragment alone, so the engine changes the
    // address and loads nothing. Waiting for the change makes sure the request has been dealt with
    // before the page's script acts.
    QSignalSpy moved(browser.view()->page(), &QWebEnginePage::urlChanged);
    browser.navigate(server.url("anchor.htm#haut"));
    ASSERT_TRUE(moved.wait(10000));
    EXPECT_TRUE(events.isEmpty());
    // This load comes from the page. If the request for the fragment were still held as pending,
    // it would claim this start, and the list would show "start" instead of "page start".
    browser.view()->page()->runJavaScript("location.href = 'b.html'");
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events, (QStringList { "page start", "complete" }));
    EXPECT_EQ(browser.locationUrl(), server.url("b.html"));
}

TEST_F(LoadTrackerTest, ANavigationReplacingAPendingOneEndsWithOneCompletion)
{
    // The engine reports the pair as one load: a start, then the newer page's completion.
    browser.navigate(server.url("hang/a.htm"));
    // The first load must have started before it is replaced, otherwise the second request would
    // merely come before anything was pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 1; }, 15000));
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    QTest::qWait(500);
    // The counts are compared instead of a fixed list, so the check is that no start is left
    // without its completion and that none completes twice, whatever the number of pairs.
    EXPECT_EQ(events.count("complete"), events.count("start"));
    EXPECT_EQ(events.constLast(), "complete");
    EXPECT_EQ(browser.locationUrl(), server.url("a.htm"));
}

TEST_F(LoadTrackerTest, ALoadThatTheProgramStopsCompletesNothing)
{
    QSignalSpy progress(&browser, &BrowserControl::progressChanged);
    browser.navigate(server.url("hang/a.htm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 1; }, 15000));
    // The spy is set up before the stop, since the engine's answer to it is the event the test has
    // to outlast: a completion wrongly drawn from that answer would be in the list by then.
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
    // The first "start" stays without a completion, and the next load still gets its own pair: a
    // stopped load leaves nothing behind that would swallow or double a later event.
    EXPECT_EQ(events, (QStringList { "start", "start", "complete" }));
}

TEST_F(LoadTrackerTest, ACrashedRendererCompletesThePendingLoad)
{
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    browser.navigate(server.url("hang/b.htm"));
    // Three events are the start and completion of a.htm, then the start of the page that hangs.
    // The renderer is killed while that second load is pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 3; }, 15000));
    const qint64 pid = browser.view()->page()->renderProcessPid();
    // The process id must be positive before it goes to kill: an id of 0 would send the signal to
    // the whole process group of the test, and a negative one to other groups.
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(waitForComplete());
    // One completion belongs to a.htm and one to the load cut short by the crash, hence two in
    // all.
    EXPECT_EQ(events.count("complete"), 2);
    EXPECT_EQ(probe.loads.last().outcome, PageOutcome::RendererLost);
    // The renderer showed the page before; the next one never came.
    ASSERT_EQ(probe.terminations.size(), 1);
    EXPECT_EQ(probe.terminations.first().address, server.url("a.htm"));
    EXPECT_EQ(linkCount(), std::nullopt);
}

TEST_F(LoadTrackerTest, StatusTextFollowsTheLoad)
{
    QSignalSpy status(&browser, &BrowserControl::statusTextChanged);
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    // With fewer than two texts, first and last would be the same entry and the two checks below
    // could not both hold.
    ASSERT_GE(status.size(), 2);
    EXPECT_TRUE(status.first().first().toString().contains(server.url("a.htm")));
    EXPECT_EQ(status.last().first().toString(), "Terminé");
}

TEST_F(LoadTrackerTest, NavigationsThePageMakesByItselfAreToldApart)
{
    // Reloads itself every second, once loaded.
    browser.navigate(server.url("reloads-itself.htm"));
    // The reload comes after the first completion, so its "page start" is awaited before the next
    // completion. The four events are then two closed pairs.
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

TEST_F(LoadTrackerTest, ARequestDuringThePagesOwnLoadIsReportedAtOnce)
{
    // The engine holds both in one load and reports no start of the second.
    browser.navigate(server.url("reloads-itself.htm"));
    ASSERT_TRUE(probe.waitForEvent("page start"));
    browser.navigate(server.url("a.htm"));
    // No event loop runs between the request and this comparison. The completion of the page's own
    // load and the new "start" must therefore both be emitted inside navigate, without waiting for
    // the engine.
    EXPECT_EQ(events, (QStringList { "start", "complete", "page start", "complete", "start" }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.locationUrl() == server.url("a.htm"); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.constLast() == "complete"; }));
    QTest::qWait(500);
    // Two requested starts and one page start call for three completions.
    EXPECT_EQ(events.count("complete"), events.count("start") + events.count("page start"));
    // The first five events were checked above. A page start among the later ones would mean that
    // the engine's late report of the requested load was taken for one of the page's.
    EXPECT_FALSE(events.mid(5).contains("page start"));
}

TEST_F(LoadTrackerTest, AGivenUpPageStillRunsItsMetaRefresh)
{
    // The engine runs a meta refresh once the page has loaded, which this one never does.
    browser.setLoadTimeLimitMs(shortLoadTimeLimitMs);
    const struct
    {
        // The value of a meta refresh: a delay in seconds, a separator and an address. The two
        // cases cover a semicolon with a bare address, and a comma with an upper-case key and a
        // quoted address.
        const char *refresh;
        const char *target;
    } cases[] = {
        { "1; url=a.htm", "a.htm" },
        { "1, URL='b.html'", "b.html" },
    };
    for (const auto &page : cases) {
        events.clear();
        // The value holds spaces, quotes, a semicolon and an equals sign. It is percent-encoded to
        // travel in the query as one piece.
        const QString query = QString::fromUtf8(QUrl::toPercentEncoding(page.refresh));
        browser.navigate(server.url("stalled-refresh.htm?" + query));
        ASSERT_TRUE(waitForComplete(shortLoadTimeLimitMs + 15000)) << page.refresh;
        // The completion before this one is the give-up. The refresh then shows as a load of the
        // page's own, with a start and a completion that have to be awaited in that order.
        ASSERT_TRUE(probe.waitForEvent("page start", 10000)) << page.refresh;
        ASSERT_TRUE(waitForComplete()) << page.refresh;
        EXPECT_EQ(browser.locationUrl(), server.url(page.target)) << page.refresh;
    }
}

TEST_F(LoadTrackerTest, ARefreshBeyondTheTimersRangeNeverComes)
{
    // 3,000,000 s: more milliseconds than a timer holds, which would make it fire at once. The
    // engine itself never runs such a refresh.
    browser.setLoadTimeLimitMs(shortLoadTimeLimitMs);
    // The value is a delay without an address, which stands for a reload of the same page. In
    // milliseconds it is 3,000,000,000, above the 2,147,483,647 that a signed 32-bit number holds.
    browser.navigate(server.url("stalled-refresh.htm?3000000"));
    ASSERT_TRUE(waitForComplete(shortLoadTimeLimitMs + 15000));
    // A page's timer set after the give-up has run the page's refresh comes after that refresh
    // would have fired.
    browser.view()->page()->runJavaScript(
        "setTimeout(function () { fetch('report/later'); }, 500)");
    ASSERT_TRUE(waitForReport("later"));
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    // A reload would have asked the server for the page a second time, so one request confirms
    // what the events say.
    EXPECT_EQ(server.requests.count("stalled-refresh.htm"), 1);
    EXPECT_EQ(browser.locationUrl(), server.url("stalled-refresh.htm?3000000"));
}

TEST_F(LoadTrackerTest, ARequestIsKnownByItsStartHoweverLateTheEngineStartsIt)
{
    // The engine reports a start through the program's own event loop, so a machine too busy to
    // run the program for a moment delays it. Here the program's thread is held right after each
    // request: there is no signal to wait for, the wait is the busy machine.
    browser.navigate(server.url("b.html"));
    ASSERT_TRUE(waitForComplete());
    // The order matters, as each request builds on the history left by the one before: from b.html
    // to a.htm, back to b.html, forward to a.htm, then a refresh of a.htm.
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
        // A plain sleep blocks the thread and delivers no events, unlike QTest::qWait, which would
        // run the event loop and let the start through early.
        QThread::msleep(1500);
        ASSERT_TRUE(waitForComplete()) << request.page;
        EXPECT_EQ(events, (QStringList { "start", "complete" })) << request.page;
        EXPECT_EQ(browser.locationUrl(), server.url(request.page)) << request.page;
    }
}

TEST_F(LoadTrackerTest, ProgressIsAPercentageAndEndsIdle)
{
    QSignalSpy progress(&browser, &BrowserControl::progressChanged);
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    ASSERT_FALSE(progress.isEmpty());
    for (const auto &report : progress) {
        // The maximum is 100 in each report, so the position can be read as a percentage.
        EXPECT_EQ(report.at(1).toInt(), 100);
    }
    EXPECT_EQ(progress.last().at(0).toInt(), 0);
}

TEST_F(LoadTrackerTest, EachCompletionTellsHowItsLoadEnded)
{
    browser.setLoadTimeLimitMs(shortLoadTimeLimitMs);
    // This route answers with status 500 and a body of its own, so the case tests an error page
    // written by the site and not one made by the engine.
    server.addRoute(QStringLiteral("panne"), [](const LocalHttpServer::Request &) {
        return LocalHttpServer::Reply {
            500, "text/html; charset=utf-8", "<!DOCTYPE html><title>Panne</title><h1>Panne</h1>", {}
        };
    });
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x.htm").arg(closed.serverPort());
    closed.close();
    // The order of the cases matters for the last one: the redirect before it ends on b.html,
    // which is why a load that hangs is expected to have reached b.html. The refused download
    // differs, as its record names the address asked for although the page before stays.
    const struct
    {
        QString requested;
        QString reached;
        PageOutcome outcome;
        // The status is 0 unless the site answered with an error, so a page loaded with a 200 also
        // gives 0.
        int httpStatus;
        QString errorText;
        const char *why;
    } cases[] = {
        { server.url("a.htm"),
          server.url("a.htm"),
          PageOutcome::Loaded,
          0,
          {},
          "shown: the engine states no error, and its 200 is not taken for one" },
        { server.url("absent.htm"),
          server.url("absent.htm"),
          PageOutcome::HttpError,
          404,
          {},
          "the site's answer is shown, with its status" },
        { server.url("panne"),
          server.url("panne"),
          PageOutcome::HttpError,
          500,
          {},
          "an error of the site itself" },
        { refused, refused, PageOutcome::Failed, 0, "net::ERR_CONNECTION_REFUSED",
          "nothing came: the engine's error page" },
        { server.url("attachment/a.htm"), server.url("attachment/a.htm"), PageOutcome::Failed, 0,
          "net::ERR_ABORTED", "a download, refused: the page before stays" },
        { server.url("redirect/b.html"),
          server.url("b.html"),
          PageOutcome::Loaded,
          0,
          {},
          "the site sent the browser on: where it ended differs from what was asked" },
        { server.url("hang/a.htm"),
          server.url("b.html"),
          PageOutcome::GivenUp,
          0,
          {},
          "still pending at the time limit: the page before stays on screen" },
    };
    for (const auto &load : cases) {
        probe.loads.clear();
        // This clock starts before the request, so its reading after the completion is an upper
        // bound for the duration in the record.
        QElapsedTimer sinceRequest;
        sinceRequest.start();
        browser.navigate(load.requested);
        ASSERT_TRUE(waitForComplete(shortLoadTimeLimitMs + 15000)) << load.why;
        ASSERT_EQ(probe.loads.size(), 1) << load.why;
        const PageLoad &ended = probe.loads.first();
        EXPECT_EQ(ended.requestedUrl, load.requested) << load.why;
        EXPECT_EQ(ended.reachedUrl, load.reached) << load.why;
        // The names are compared instead of the enum values so that a failure prints a readable
        // outcome.
        EXPECT_EQ(outcomeName(ended.outcome), outcomeName(load.outcome)) << load.why;
        EXPECT_EQ(ended.httpStatus, load.httpStatus) << load.why;
        EXPECT_EQ(ended.errorText, load.errorText) << load.why;
        EXPECT_GE(ended.loadMs, 0) << load.why;
        EXPECT_LE(ended.loadMs, sinceRequest.elapsed()) << load.why;
        if (load.outcome == PageOutcome::GivenUp) {
            EXPECT_GE(ended.loadMs, shortLoadTimeLimitMs) << load.why;
        }
    }
}

TEST_F(LoadTrackerTest, ALoadCompletesWithTheTitleOfItsPage)
{
    for (const auto &[page, title] : { std::pair { "a.htm", "Page A" }, { "b.html", "Page B" } }) {
        probe.loads.clear();
        browser.navigate(server.url(page));
        ASSERT_TRUE(waitForComplete()) << page;
        ASSERT_EQ(probe.loads.size(), 1) << page;
        EXPECT_EQ(probe.loads.first().title, title) << page;
    }
}

TEST_F(LoadTrackerTest, ALoadThatANewerNavigationReplacesCompletesAsInterrupted)
{
    browser.navigate(server.url("hang/a.htm"));
    // The hanging load has to be under way before the next request, or there would be nothing to
    // interrupt.
    ASSERT_TRUE(probe.waitForEvent("start"));
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.loads.size() == 2; }, 15000));
    // The replaced load is completed before the new one starts, so the pairs never overlap and the
    // two records come in the order of the requests.
    EXPECT_EQ(events, (QStringList { "start", "complete", "start", "complete" }));
    EXPECT_EQ(probe.loads.at(0).requestedUrl, server.url("hang/a.htm"));
    EXPECT_EQ(probe.loads.at(0).outcome, PageOutcome::Interrupted);
    EXPECT_EQ(probe.loads.at(1).requestedUrl, server.url("a.htm"));
    EXPECT_EQ(probe.loads.at(1).outcome, PageOutcome::Loaded);
}

TEST_F(LoadTrackerTest, AReloadRightAfterAPersonsInputIsThePagesOwn)
{
    // The page reloads itself half a second after its load: a person's key press just before
    // does not make the reload the person's, since the engine names it a reload.
    browser.navigate(server.url("reloads-once.htm"));
    ASSERT_TRUE(waitForComplete());
    events.clear();
    // Shift alone types nothing and follows no link: it counts as a person's input without causing
    // a navigation itself.
    QTest::keyClick(pageWidget(), Qt::Key_Shift);
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events, (QStringList { "page start", "complete" }));
}

TEST_F(LoadTrackerTest, ARequestForAPartOfAnotherPageIsANavigation)
{
    // Only a part of the page on screen is a move inside the document. The engine may show the
    // address it is asked for before it reports the load's start, which a busy machine holds up:
    // that address is shown here at once, as the engine would.
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    events.clear();
    browser.navigate(server.url("anchor.htm#haut"));
    // The address shown before the start looks just like a move inside the page. Taken for one, it
    // would end the request there, and the "start" expected below would be missing.
    emit browser.view()->page()->urlChanged(QUrl(server.url("anchor.htm#haut")));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(browser.locationUrl(), server.url("anchor.htm#haut"));
}

TEST_F(LoadTrackerTest, StoppingALoadThatReportsProgressResetsIt)
{
    // The page is whole, a picture never comes: the engine reports the progress of the page.
    QSignalSpy progress(&browser, &BrowserControl::progressChanged);
    browser.navigate(server.url("stalled-picture.htm"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // A position strictly between 0 and 100 shows that the bar is really under way, so the
            // reset checked after the stop has something to undo.
            return std::any_of(progress.cbegin(), progress.cend(),
                               [](const QList<QVariant> &report) {
                                   return report.at(0).toInt() > 0 && report.at(0).toInt() < 100;
                               });
        },
        15000));
    contract.stop();
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), (QList<QVariant> { 0, 100 }));
}

} // namespace
