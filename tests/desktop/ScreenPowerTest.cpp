/*
 * Runs ScreenPower against real shell commands and, where the build has XCB, against a live X
 * server's screen saver. What happened is read from three places: the lines logged in the
 * program's desktop category, the files that the commands write, and the state the X server
 * reports. The base fixture records the log from SetUp to TearDown, and a test runs the event loop
 * until the line or state it expects appears. The table test at the top needs no server, since it
 * checks only the choice between DPMS and the screen saver.
 */
#include "desktop/ScreenPower.h"

#include "desktop/X11ScreenPower.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

#ifdef FLANOIR_HAVE_XCB_POWER
#include <cstdlib>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#endif

namespace {

using namespace std::chrono_literals;

// Shared with the message handler, which is a plain function pointer to Qt and can carry no state
// of its own. SetUp empties it, so a test sees its own lines only.
QStringList journal;

void recordLine(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Messages of other categories are dropped, not passed on, so they are not printed while a
    // test runs.
    if (qstrcmp(context.category, "flanoir.desktop") == 0) {
        journal.append(message);
    }
}

// One row of the table: what the server offers, the means expected for it, and the text shown when
// they differ.
struct ChoiceCase
{
    X11ScreenPower::DpmsOffer offer;
    X11ScreenPower::Means means;
    const char *why;
};

// googletest finds this by argument-dependent lookup; without it a failing row would be named by
// its raw bytes.
void PrintTo(const ChoiceCase &c, std::ostream *out)
{
    *out << c.why;
}

class X11ScreenPowerChoice : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(X11ScreenPowerChoice, isDpmsWhereTheServerOffersIt)
{
    const ChoiceCase &c = GetParam();
    EXPECT_EQ(X11ScreenPower::chooseMeans(c.offer), c.means) << c.why;
}

// The second row shows that the first flag alone is not enough: { true, false, true } still falls
// back to the screen saver. Once the first two are true, the third decides only between Dpms and
// DpmsEnabledWhileOff.
INSTANTIATE_TEST_SUITE_P(
    ScreenPower, X11ScreenPowerChoice,
    ::testing::Values(
        ChoiceCase { { false, false, false },
                     X11ScreenPower::Means::ScreenSaver,
                     "no DPMS extension (Xvfb)" },
        ChoiceCase { { true, false, true },
                     X11ScreenPower::Means::ScreenSaver,
                     "a screen that cannot sleep (Xorg's dummy driver)" },
        ChoiceCase { { true, true, true }, X11ScreenPower::Means::Dpms, "a monitor with DPMS on" },
        ChoiceCase { { true, true, false },
                     X11ScreenPower::Means::DpmsEnabledWhileOff,
                     "DPMS switched off by the administrator (xset -dpms)" }));

#ifdef FLANOIR_HAVE_XCB_POWER

// Null when Qt runs on another platform plugin than xcb, which TearDown relies on to skip its
// reset. The connection belongs to Qt and must not be closed here.
xcb_connection_t *x11Connection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The X server's own screen-saver state, through MIT-SCREEN-SAVER.
int screenSaverState()
{
    // The connection is not checked for null: ScreenPowerOnX11::SetUp asserts that before its
    // first call.
    xcb_connection_t *connection = x11Connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Waiting for the reply makes a round trip, so the server has handled every request sent
    // earlier on this connection before it answers.
    xcb_screensaver_query_info_reply_t *info = xcb_screensaver_query_info_reply(
        connection, xcb_screensaver_query_info(connection, screen->root), nullptr);
    // -1 is none of the server's states, so a failed query fails a comparison with ON as well as
    // one with OFF. The state is copied before the reply, which XCB allocates with malloc, is
    // freed.
    const int state = info ? info->state : -1;
    std::free(info);
    return state;
}

#endif

class ScreenPowerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If this fails, the handler is never installed, yet googletest still calls TearDown: it
        // then passes null to qInstallMessageHandler, which restores Qt's default.
        ASSERT_TRUE(m_dir.isValid());
        journal.clear();
        m_previousHandler = qInstallMessageHandler(recordLine);
    }
    void TearDown() override
    {
#ifdef FLANOIR_HAVE_XCB_POWER
        // The X server is shared by every test of the file: each leaves its screen saver off.
        if (xcb_connection_t *connection = x11Connection()) {
            xcb_force_screen_saver(connection, XCB_SCREEN_SAVER_RESET);
            // XCB only queues the reset; the flush sends it.
            xcb_flush(connection);
        }
#endif
        qInstallMessageHandler(m_previousHandler);
    }

    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    static QByteArray contentOf(const QString &path)
    {
        // A file that is missing or cannot be read gives the same empty array as an empty file.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs the event loop until a recorded line equals this one in full, for ten seconds at most.
    static bool waitForLine(const QString &line)
    {
        return QTest::qWaitFor([&] { return journal.contains(line); }, 10000);
    }

    QTemporaryDir m_dir;

private:
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(ScreenPowerTest, runsEachCommandThroughAShellAndLogsItsStatus)
{
    const QString file = path("screen");
    // The pipe, the redirections and both kinds of quotes work only if a shell reads the command.
    // The first command creates the file and the second appends, so the last check sees both lines
    // in order.
    const ScreenCommands commands { "echo 'screen off' | tr a-z A-Z > '" + file + "'",
                                    "echo on >> \"" + file + "\"" };
    ScreenPower power(commands);
    power.turnOff();
    // The state follows the call at once, before the command has ended.
    EXPECT_TRUE(power.isOff());
    ASSERT_TRUE(
        waitForLine("Commande ScreenOff « " + commands.screenOff + " » terminée avec le code 0"))
        << journal.join(u'\n').toStdString();
    EXPECT_EQ(contentOf(file), "SCREEN OFF\n");

    power.turnOn();
    EXPECT_FALSE(power.isOff());
    ASSERT_TRUE(
        waitForLine("Commande ScreenOn « " + commands.screenOn + " » terminée avec le code 0"))
        << journal.join(u'\n').toStdString();
    EXPECT_EQ(contentOf(file), "SCREEN OFF\non\n");
}

TEST_F(ScreenPowerTest, aCommandThatFailsHasItsStatusLogged)
{
    ScreenPower power({ QStringLiteral("echo refused >&2; exit 3"), QString() });
    power.turnOff();
    ASSERT_TRUE(
        waitForLine("Commande ScreenOff « echo refused >&2; exit 3 » terminée avec le code 3"))
        << journal.join(u'\n').toStdString();
}

TEST_F(ScreenPowerTest, aCommandThatHangsIsKilledWithWhatItStartedAndTheNextOneRuns)
{
    const QString started = path("started");
    const QString on = path("on");
    // The shell writes the process number of its background sleep, then waits for it. The test can
    // thus look for the child itself, not just the shell.
    const ScreenCommands commands { "sleep 60 & echo $! > '" + started + "'; wait",
                                    "echo on > '" + on + "'" };
    // Commands get 300 ms here; the one-minute countdown is too long to matter.
    ScreenPower power(commands, 300ms, 1min);
    power.turnOff();
    power.turnOn();
    EXPECT_TRUE(journal.filter(QStringLiteral("Commande")).isEmpty())
        << "neither call waits for a command";

    ASSERT_TRUE(waitForLine("Commande ScreenOff « " + commands.screenOff
                            + " » toujours en cours après 0,3 s : arrêtée"))
        << journal.join(u'\n').toStdString();
    const QByteArray child = contentOf(started).trimmed();
    ASSERT_FALSE(child.isEmpty());
    // Gone, or a zombie that nobody has reaped yet: no longer running either way.
    const auto childEnded = [&] {
        // In this file the state letter follows the program's name in parentheses, hence the
        // search for ") Z ".
        const QByteArray stat = contentOf("/proc/" + QString::fromLatin1(child) + "/stat");
        return stat.isEmpty() || stat.contains(") Z ");
    };
    EXPECT_TRUE(QTest::qWaitFor(childEnded, 5000)) << "what the shell started was left running";

    ASSERT_TRUE(
        waitForLine("Commande ScreenOn « " + commands.screenOn + " » terminée avec le code 0"))
        << journal.join(u'\n').toStdString();
    EXPECT_EQ(contentOf(on), "on\n");
}

TEST_F(ScreenPowerTest, aWishAskedWhileACommandRunsWaitsAndTheLatestOneWins)
{
    const QString file = path("order");
    // The sleep keeps the first command busy while the next two calls are made.
    const ScreenCommands commands { "sleep 0.3; echo off >> '" + file + "'",
                                    "echo on >> '" + file + "'" };
    ScreenPower power(commands);
    power.turnOff();
    power.turnOn();
    power.turnOff();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return journal.filter(QStringLiteral("terminée avec le code 0")).size() == 2; },
        10000))
        << journal.join(u'\n').toStdString();
    // The first off runs, the on is replaced by the second off before its turn, and that off still
    // runs: two lines, with no "on" between them.
    EXPECT_EQ(contentOf(file), "off\noff\n") << "the screen ends as it was last asked to be";
}

#ifdef FLANOIR_HAVE_XCB_POWER

// Adds the need for a real X server whose screen saver is off at the start, so that a later ON is
// the test's own doing.
class ScreenPowerOnX11 : public ScreenPowerTest
{
protected:
    void SetUp() override
    {
        ScreenPowerTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb")
            << "runs under xvfb-run with FLANOIR_TEST_DISPLAY=1";
        ASSERT_NE(x11Connection(), nullptr);
        ASSERT_EQ(screenSaverState(), XCB_SCREENSAVER_STATE_OFF);
    }
};

TEST_F(ScreenPowerOnX11, withoutDpmsForcesTheServersScreenSaverOnThenOff)
{
    const X11ScreenPower::DpmsOffer offer = X11ScreenPower(x11Connection()).askDpms();
    // Settles the premise first: were DPMS chosen, the screen-saver states below would say nothing
    // about turnOff().
    ASSERT_EQ(X11ScreenPower::chooseMeans(offer), X11ScreenPower::Means::ScreenSaver)
        << "Xvfb offers no DPMS";
    ScreenPower power({});
    ASSERT_TRUE(power.reachesX11());

    power.turnOff();
    // No event loop runs in between, so turnOff() itself must have got its request to the server.
    EXPECT_EQ(screenSaverState(), XCB_SCREENSAVER_STATE_ON);
    EXPECT_TRUE(journal.contains("Écran éteint par l'économiseur d'écran du serveur X"))
        << journal.join(u'\n').toStdString();

    power.turnOn();
    EXPECT_EQ(screenSaverState(), XCB_SCREENSAVER_STATE_OFF);
}

TEST_F(ScreenPowerOnX11, inputWhileOffTurnsTheScreenOffAgainOnceTheCountdownEnds)
{
    // The countdown is 200 ms; the 10 s limit for commands plays no part, as there are none.
    ScreenPower power({}, 10s, 200ms);
    power.turnOff();
    ASSERT_EQ(screenSaverState(), XCB_SCREENSAVER_STATE_ON);

    // A visitor's touch: the X server lets its screen saver go, and the program hears a key.
    xcb_force_screen_saver(x11Connection(), XCB_SCREEN_SAVER_RESET);
    xcb_flush(x11Connection());
    QObject receiver;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // sendEvent goes through the filters installed on the application before the receiver, so a
    // bare QObject without a window is enough.
    QCoreApplication::sendEvent(&receiver, &key);
    ASSERT_TRUE(QTest::qWaitFor([] { return screenSaverState() == XCB_SCREENSAVER_STATE_OFF; }));

    // Nothing here calls turnOff() again, so the return to ON can come only from the countdown.
    EXPECT_TRUE(
        QTest::qWaitFor([] { return screenSaverState() == XCB_SCREENSAVER_STATE_ON; }, 5000));

    // Open again: input no longer turns anything off. Nothing to wait on but the countdown's
    // length, three times over.
    power.turnOn();
    QCoreApplication::sendEvent(&receiver, &key);
    QTest::qWait(600);
    EXPECT_EQ(screenSaverState(), XCB_SCREENSAVER_STATE_OFF);
}

#endif

} // namespace
