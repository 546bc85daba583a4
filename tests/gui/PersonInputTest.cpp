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

// The engine's tests of a person's hand on the view, which makes a page's navigation the person's.
class PersonInputTest : public EngineBrowserTest
{
};

TEST_F(PersonInputTest, OnlyKeysFromTheWindowSystemMakeAPagesNavigationAPersons)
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

} // namespace
