/*
 * Checks one click on a page whose link asks for a new window: the page opens in the view that was
 * clicked, and the probe records a refused window.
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

// The engine's tests of the window that a person's tap asks for.
class TappedWindowTest : public EngineBrowserTest
{
};

TEST_F(TappedWindowTest, ALinkThatAPersonClicksOpensInPlaceEvenForANewWindow)
{
    // The link fills the page.
    browser.navigate(server.url("new-window-link.htm"));
    ASSERT_TRUE(waitForComplete());
    // Drops the start and complete of the first load, so that the comparison below sees the
    // click's load alone.
    events.clear();
    QTest::mouseClick(browser.view()->focusProxy(), Qt::LeftButton, {}, QPoint(400, 300));
    ASSERT_TRUE(waitForComplete());
    EXPECT_EQ(events, (QStringList { "start", "complete" }));
    EXPECT_EQ(browser.locationUrl(), server.url("a.htm"));
    // The refusal carries the link's address, the same one the view then loads.
    ASSERT_EQ(probe.refusals.size(), 1);
    EXPECT_EQ(probe.refusals.first().kind, RefusalKind::Window);
    EXPECT_EQ(probe.refusals.first().address, server.url("a.htm"));
}

} // namespace
