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

// The engine's tests of the links of the page on screen, read with a time-out.
class LinkReaderTest : public EngineBrowserTest
{
};

TEST_F(LinkReaderTest, LinksAreTheFullAddressesOfAnchorsAndAreas)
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

TEST_F(LinkReaderTest, PageScriptsCannotFakeTheLinks)
{
    browser.navigate(server.url("fake-links.htm"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(allLinks(), (QStringList { server.url("a.htm"), server.url("b.html") }));
}

TEST_F(LinkReaderTest, APlainTextDocumentHasNoLinkList)
{
    browser.navigate(server.url("notes.txt"));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(linkCount(), std::nullopt);
    EXPECT_EQ(allLinks(), std::nullopt);
}

TEST_F(LinkReaderTest, AReadLostToANavigationEndsNoRenderer)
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

TEST_F(LinkReaderTest, AReadLostToANavigationOnTheSameSiteEndsNoRenderer)
{
    // The read waits behind the page's script for three seconds and times out in one. The page of
    // the same site asked for meanwhile waits for the same renderer, and so does the one asked for
    // once the read has timed out: the renderer, still busy, must not be ended for it.
    browser.navigate(server.url("busy-after-load.htm"));
    ASSERT_TRUE(waitForComplete());
    ASSERT_TRUE(waitForReport("busy"));
    const qint64 renderer = rendererPid();
    browser.setLinkReadTimeoutMs(1000);
    std::optional<std::optional<int>> read;
    browser.readLinkCount([&](std::optional<int> count) { read = count; });
    browser.navigate(server.url("a.htm"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }, 15000));
    ASSERT_EQ(*read, std::nullopt);
    browser.navigate(server.url("b.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 6; }, 15000));
    EXPECT_EQ(events,
              (QStringList { "start", "complete", "start", "complete", "start", "complete" }));
    EXPECT_EQ(browser.locationUrl(), server.url("b.html"));
    EXPECT_EQ(rendererPid(), renderer);
    EXPECT_EQ(probe.terminations.size(), 0);
}

} // namespace
