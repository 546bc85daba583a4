#include "desktop/WaylandIdleInhibitor.h"

#include "SwayTree.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A top-level widget as the main window is one, shown under the test's compositor, and an
// inhibitor that follows it; each test's window has a title of its own, by which the compositor's
// tree names it.
class WaylandIdleInhibitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QGuiApplication::platformName().startsWith("wayland"))
            << "run under tests/wayland/under-sway.sh";
        window.setWindowTitle(title);
        window.resize(320, 200);
        inhibitor
            = std::make_unique<WaylandIdleInhibitor>([this] { return window.windowHandle(); });
    }

    bool showAndWait()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window) && SwayTree::waitUntilMapped(pid, title);
    }
    bool inhibited(bool expected) { return SwayTree::waitForInhibitIdle(pid, title, expected); }

    const qint64 pid = QCoreApplication::applicationPid();
    const QString title
        = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QWidget window;
    std::unique_ptr<WaylandIdleInhibitor> inhibitor;
};

TEST_F(WaylandIdleInhibitorTest, TheCompositorSeesEachSwitchOnAndOff)
{
    ASSERT_TRUE(showAndWait());
    ASSERT_TRUE(SwayTree::find(pid, title));
    EXPECT_FALSE(SwayTree::find(pid, title)->inhibitIdle);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        inhibitor->setInhibited(true);
        inhibitor->setInhibited(true);
        EXPECT_TRUE(inhibited(true));
        inhibitor->setInhibited(false);
        EXPECT_TRUE(inhibited(false));
        inhibitor->setInhibited(false);
    }

    // The walk's pauses between pages do not reach the compositor; a real stop does.
    inhibitor->setReleaseDelay(500);
    inhibitor->setInhibited(true);
    ASSERT_TRUE(inhibited(true));
    inhibitor->setInhibited(false);
    QTest::qWait(200);
    inhibitor->setInhibited(true);
    QTest::qWait(400);
    EXPECT_TRUE(SwayTree::find(pid, title)->inhibitIdle);
    inhibitor->setInhibited(false);
    EXPECT_TRUE(inhibited(false));

    inhibitor->setInhibited(true);
    ASSERT_TRUE(inhibited(true));
    inhibitor->releaseNow();
    EXPECT_TRUE(inhibited(false));

    inhibitor->setInhibited(true);
    ASSERT_TRUE(inhibited(true));
    inhibitor.reset();
    EXPECT_TRUE(inhibited(false));
}

// Each hide takes the surface away, and with it the inhibitor; a change of flags (the full-screen
// switch of the main window) may also replace the whole QWindow. The hold comes back on whatever
// surface the window shows next.
TEST_F(WaylandIdleInhibitorTest, TheHoldFollowsTheWindowToEachNewSurface)
{
    const struct
    {
        const char *why;
        std::function<void(QWidget &)> change;
    } cases[] = {
        { "hidden", [](QWidget &) {} },
        { "frameless, full screen, as the full-screen command does",
          [](QWidget &w) {
              w.setWindowFlag(Qt::FramelessWindowHint, true);
              w.setWindowState(Qt::WindowFullScreen);
          } },
        { "back to a framed window",
          [](QWidget &w) {
              w.setWindowFlag(Qt::FramelessWindowHint, false);
              w.setWindowState(Qt::WindowNoState);
          } },
    };
    ASSERT_TRUE(showAndWait());
    inhibitor->setInhibited(true);
    ASSERT_TRUE(inhibited(true));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        window.hide();
        c.change(window);
        ASSERT_TRUE(SwayTree::waitUntilMapped(pid, title, false));
        ASSERT_TRUE(showAndWait());
        EXPECT_TRUE(inhibited(true));
    }

    // Switched off while hidden, it stays off when the window comes back.
    window.hide();
    inhibitor->setInhibited(false);
    ASSERT_TRUE(SwayTree::waitUntilMapped(pid, title, false));
    ASSERT_TRUE(showAndWait());
    EXPECT_TRUE(inhibited(false));
    QTest::qWait(300);
    EXPECT_FALSE(SwayTree::find(pid, title)->inhibitIdle);
}

// The walk may start before the window shows (the kiosk starts it by itself).
TEST_F(WaylandIdleInhibitorTest, SwitchedOnBeforeTheWindowShowsItHoldsOnceShown)
{
    inhibitor->setInhibited(true);
    ASSERT_TRUE(showAndWait());
    EXPECT_TRUE(inhibited(true));
}

} // namespace
