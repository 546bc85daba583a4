/*
 * Starts the program with opening hours among its options and checks how they rule the walk.
 * Closed hours must leave a kiosk covered and silent until a command comes, and hours that cannot
 * be read must give one error without closing the shop. The local server's list of requests shows
 * whether the walk reached the site.
 */
#include "support/ClosedHours.h"
#include "support/FormControls.h"
#include "support/LocalHttpServer.h"
#include "support/ProgramHarness.h"
#include "walk/WalkController.h"

#include <QDateTime>
#include <QTest>
#include <gtest/gtest.h>

namespace {

ProgramOptions kioskWithHours(const QString &hours)
{
    ProgramOptions options;
    options.kiosk = true;
    options.hours = hours;
    return options;
}

TEST(ShopHours, AKioskStartedWhileTheShopIsClosedStartsDarkAndAsksTheSiteNothing)
{
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    ProgramHarness program(nullptr, kioskWithHours(closedNow()));
    program.writeConfig(server.url("a.htm"), QStringLiteral("1"));
    ASSERT_FALSE(program.program().start());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.mainForm()));
    EXPECT_EQ(program.walk().state(), WalkState::Closed);
    EXPECT_FALSE(program.walk().isWalking()) << "the screen is let go";
    QWidget *cover = control(program.mainForm(), "NightCover");
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isVisible());
    // The cover's geometry is relative to its parent, hence the comparison with rect(), which
    // starts at 0,0, and not with the window's place on screen.
    EXPECT_EQ(cover->geometry(), program.mainForm().rect()) << "a kiosk is black all over";
    // A kiosk opens its base URL one delay after the welcome page; closed, it never does.
    QTest::qWait(3000);
    // Three times the 1 s delay has passed, so an empty list is not just a matter of asking too
    // early.
    EXPECT_TRUE(server.requests.isEmpty()) << server.requests.join(' ').toStdString();

    // A person's command walks again until the next change.
    program.walk().restartFromBaseUrl();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requests.isEmpty(); }, 15000));
    EXPECT_FALSE(cover->isVisible());
}

TEST(ShopHours, HoursThatCannotBeReadKeepTheShopOpenAndSaySo)
{
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    ProgramOptions options;
    // The closing time lacks the colon that the opening time has.
    options.hours = QStringLiteral("Mo-Fr 09:00-1900");
    ProgramHarness program(nullptr, options);
    program.writeConfig(server.url("a.htm"), QStringLiteral("1"));
    ASSERT_FALSE(program.program().start());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.mainForm()));
    // Fatal, since first() below needs an element.
    ASSERT_EQ(program.errors.size(), 1);
    EXPECT_TRUE(program.errors.first().contains(QStringLiteral("position")))
        << program.errors.first().toStdString();
    EXPECT_NE(program.walk().state(), WalkState::Closed);
}

} // namespace
