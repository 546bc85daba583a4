/*
 * Loads pages from a local server into the engine's browser and compares the events it reports,
 * the address it ends on and the requests it refuses with what is expected. A test usually
 * navigates, waits for the completion, then reads the event list, which grows through the whole
 * test. Where a count must cover one step alone, the list is cleared just before that step. The
 * cases on refusals read what the probe has gathered, and those on downloads also look at the
 * folder or at the starts and completions.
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

// The engine's tests of the browser's own operations: addresses, back and forward, downloads, the
// view's menu.
class WebEngineBrowserTest : public EngineBrowserTest
{
};

// Menus and dialogs that are open now, on the screen.
bool aMenuIsOpen()
{
    // This list holds hidden windows too, hence the visibility test below.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The active popup answers at once; the search finds a visible menu that is not the active
    // popup.
    return QApplication::activePopupWidget()
        || std::any_of(windows.begin(), windows.end(), [](const QWidget *window) {
               return qobject_cast<const QMenu *>(window) && window->isVisible();
           });
}

TEST_F(WebEngineBrowserTest, AddressesAreReadAsAnAddressBarReadsThem)
{
    // An absolute path becomes a file address, and an address without a scheme gets http.
    EXPECT_EQ(WebEngineBrowser::urlForAddress("/srv/site/welcome.htm"),
              QUrl("file:///srv/site/welcome.htm"));
    EXPECT_EQ(WebEngineBrowser::urlForAddress(""), QUrl("about:blank"));
    EXPECT_EQ(WebEngineBrowser::urlForAddress("www.site.com"), QUrl("http://www.site.com"));
    // The scheme is kept and the space in the path is encoded as %20.
    EXPECT_EQ(WebEngineBrowser::urlForAddress("https://site.fr/a b.htm"),
              QUrl("https://site.fr/a%20b.htm"));
}

TEST_F(WebEngineBrowserTest, ALocalPathLoadsAsAFile)
{
    // The folder macro is a string literal, joined to the path at compile time, so the browser is
    // given a bare path with no scheme.
    browser.navigate(QStringLiteral(FLANOIR_FIXTURES_DIR "/site/a.htm"));
    ASSERT_TRUE(waitForComplete());
    // Comparing the whole list also catches a doubled or misplaced event. The parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(browser.locationUrl(),
              QUrl::fromLocalFile(FLANOIR_FIXTURES_DIR "/site/a.htm").toString());
}

TEST_F(WebEngineBrowserTest, AMalformedAddressShowsAPageThatCompletes)
{
    const QString malformed = "foo <b>bar";
    // The test means something only while this address is invalid, so it stops here if the parsing
    // comes to accept it.
    ASSERT_FALSE(WebEngineBrowser::urlForAddress(malformed).isValid());
    browser.navigate(malformed);
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(linkCount(), 0);
}

TEST_F(WebEngineBrowserTest, ASiteThatGoesAwayAndComesBackLoadsAgain)
{
    // The port is kept while the server is off, so the same address works again after switchOn().
    server.switchOff();
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    // Nothing reached the server, so the completion above belongs to the failed load.
    EXPECT_FALSE(server.requests.contains("a.htm"));

    server.switchOn();
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_TRUE(server.requests.contains("a.htm"));
    // The list covers both loads: the failed one reports the same pair of events as the one that
    // succeeds.
    EXPECT_EQ(events, (QStringList { "start", "complete", "start", "complete" }));
    EXPECT_EQ(linkCount(), 2);
}

TEST_F(WebEngineBrowserTest, BackAndForwardWithNothingThereAreRefused)
{
    // Nothing has been loaded by the test yet, so there is no entry on either side.
    EXPECT_EQ(errorMessageOf([&] { browser.goBack(); }), "Erreur non spécifiée");
    EXPECT_EQ(errorMessageOf([&] { browser.goForward(); }), "Erreur non spécifiée");
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(waitForComplete());
    browser.navigate(server.url("b.html"));
    ASSERT_TRUE(waitForComplete());
    // The history is now a.htm then b.html, with b.html current: one step back and one forward
    // visit both.
    browser.goBack();
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(browser.locationUrl(), server.url("a.htm"));
    browser.goForward();
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(browser.locationUrl(), server.url("b.html"));
    // b.html is the last entry again, so a further step is refused although the earlier one
    // worked.
    EXPECT_EQ(errorMessageOf([&] { browser.goForward(); }), "Erreur non spécifiée");
}

TEST_F(WebEngineBrowserTest, ADownloadIsRefusedAndThePageStays)
{
    const QDir downloads(profile.downloadPath());
    // Files already in the folder are noted first, so that only a new one makes the last check
    // fail.
    const QStringList downloadedBefore = downloads.entryList(QDir::Files);
    // The first is a page that its Content-Disposition header turns into a download, the second a
    // file whose type the engine does not display.
    for (const char *download : { "attachment/a.htm", "archive.zip" }) {
        browser.navigate(server.url("b.html"));
        ASSERT_TRUE(waitForComplete()) << download;
        // Drops the events of b.html, so that the counts below are those of the download alone.
        events.clear();
        browser.navigate(server.url(download));
        ASSERT_TRUE(probe.waitForEvent("download refused")) << download;
        // The completion may come before or after the refusal, so its count is awaited: waiting
        // for a further completion could miss one already reported.
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.count("complete") == 1; }, 15000));
        // Leaves time for a surplus start or completion to arrive before the exact counts are
        // checked.
        QTest::qWait(300);
        EXPECT_EQ(events.count("start"), 1) << download;
        EXPECT_EQ(events.count("complete"), 1) << download;
        EXPECT_EQ(browser.locationUrl(), server.url("b.html")) << download;
    }
    EXPECT_EQ(downloads.entryList(QDir::Files), downloadedBefore);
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
    // The right click has started no navigation either.
    EXPECT_TRUE(events.isEmpty());
    // The engine, which had a menu to show, still follows a person's click.
    QTest::mouseClick(pageWidget(), Qt::LeftButton, {}, centreOf("lien"));
    EXPECT_TRUE(waitForComplete());
    EXPECT_EQ(browser.locationUrl(), server.url("a.htm"));
}

TEST_F(WebEngineBrowserTest, ARefusalNamesItsAddressWithoutTheLoginInIt)
{
    // The journal writes a refusal's address as it comes; the password must not reach it.
    const QString withLogin = QString(server.url()).replace("http://", "http://visiteur:secret@");
    for (const char *download : { "attachment/a.htm", "archive.zip" }) {
        // Leaves only this download's refusal to be counted below.
        probe.refusals.clear();
        browser.navigate(withLogin + download);
        ASSERT_TRUE(probe.waitForEvent("download refused")) << download;
        // Stops the test when the list is empty, as first() needs an element.
        ASSERT_EQ(probe.refusals.size(), 1) << download;
        EXPECT_EQ(probe.refusals.first().kind, RefusalKind::Download) << download;
        EXPECT_EQ(probe.refusals.first().address, server.url(download)) << download;
        // Lets the load finish, so that its completion is not taken for one of the next download.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return events.count("complete") == events.count("start");
        })) << download;
    }
}

TEST_F(WebEngineBrowserTest, WhatAPageAsksForAndIsRefusedIsReported)
{
    const QString origin = server.url();
    const struct
    {
        const char *page;
        // A person clicks the page once it has loaded (its link fills it); otherwise the page asks
        // by itself.
        bool clicked;
        // All three fields must match; for a dialog the detail is its text, for a permission its
        // name.
        Refusal refused;
        const char *why;
    } cases[] = {
        { "attachment/archive.zip",
          false,
          { RefusalKind::Download, server.url("attachment/archive.zip"), {} },
          "a file" },
        { "new-window-link.htm",
          true,
          { RefusalKind::Window, server.url("a.htm"), {} },
          "a window that a person's click asks for: its page opens in place" },
        { "dialogs.htm", false, { RefusalKind::Dialog, origin, "alerte" }, "an alert, at load" },
        { "login/members.htm",
          false,
          { RefusalKind::Login, server.url("login/members.htm"), {} },
          "a login to the site" },
        { "permissions.htm",
          false,
          { RefusalKind::Permission, origin, "Geolocation" },
          "the position" },
    };
    for (const auto &asked : cases) {
        browser.navigate(server.url(asked.page));
        ASSERT_TRUE(waitForComplete()) << asked.why;
        if (asked.clicked) {
            // The page's link fills it, so any point well inside the view would do.
            QTest::mouseClick(pageWidget(), Qt::LeftButton, {}, QPoint(400, 300));
        }
        // Searches the whole list at each turn of the wait, so a refusal already reported during
        // the load counts, and others beside it do no harm.
        const auto refused = [&] {
            return std::any_of(probe.refusals.cbegin(), probe.refusals.cend(),
                               [&](const Refusal &refusal) {
                                   return refusal.kind == asked.refused.kind
                                       && refusal.address == asked.refused.address
                                       && refusal.detail == asked.refused.detail;
                               });
        };
        // The text after the check is built only on failure: it lists the refusals that did come.
        EXPECT_TRUE(QTest::qWaitFor(refused, 10000)) << asked.why << " " << [&] {
            QStringList seen;
            for (const Refusal &refusal : std::as_const(probe.refusals)) {
                seen.append(refusalKindName(refusal.kind) + u' ' + refusal.address + u' '
                            + refusal.detail);
            }
            return seen.join(u'\n').toStdString();
        }();
        // Without this, a refusal from one case could satisfy a later one.
        probe.refusals.clear();
    }
}

} // namespace
