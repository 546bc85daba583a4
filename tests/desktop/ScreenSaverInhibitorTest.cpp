/*
 * Puts a ScreenSaverInhibitor and a fake screen-saver service on a private D-Bus, each with its
 * own connection, and checks which requests and releases reach the service. A typical test
 * switches the inhibitor, calls settle() so that the messages in flight are handled, then compares
 * the calls the fake recorded. The fake's cookies count up from 1, so a release such as {
 * mainPath, 2 } names the second request granted. The base fixture also fails a test that leaves a
 * printed message behind. Two smaller fixtures cover buses that cannot be reached and the session
 * bus used by default.
 */
#include "desktop/ScreenSaverInhibitor.h"

#include "FakeScreenSaver.h"
#include "PrivateBus.h"
#include "core/RandomGenerator.h"
#include "support/FakeBrowser.h"
#include "support/FakeSettingsFields.h"
#include "walk/WalkController.h"

#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.ScreenSaver");
// The bus itself answers to this name, so it can be pinged when no service is running.
const QString busDriverName = QStringLiteral("org.freedesktop.DBus");
const QString mainPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString shortPath = QStringLiteral("/ScreenSaver");

// Holds messages of every category, and what is left in it at the end fails the test. A test that
// expects a message must take it out.
QStringList printed;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    printed.append(message);
}

// Whatever the bus does, the program shows and prints nothing of it, but for a service's refusal.
class NothingPrinted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        printed.clear();
        m_previousHandler = qInstallMessageHandler(recordMessage);
    }
    void TearDown() override
    {
        // Put back before the check, so that the list no longer grows while it is read.
        qInstallMessageHandler(m_previousHandler);
        EXPECT_TRUE(printed.isEmpty()) << printed.join(u'\n').toStdString();
    }

private:
    QtMessageHandler m_previousHandler = nullptr;
};

// One private bus per test, a connection for the inhibitor and one for the fake service.
class ScreenSaverInhibitorTest : public NothingPrinted
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_bus.address().isEmpty()) << m_bus.error().toStdString();
        // Qt keeps connections by name for the whole process, so each test takes a new number: the
        // first gets "inhibitor1" and "service1", the second "inhibitor2" and "service2". A name
        // used again could bring back an earlier test's connection.
        static int connections = 0;
        const QString id = QString::number(++connections);
        m_inhibitorBusName = QStringLiteral("inhibitor") + id;
        m_serviceBusName = QStringLiteral("service") + id;
        inhibitorBus = QDBusConnection::connectToBus(m_bus.address(), m_inhibitorBusName);
        serviceBus = QDBusConnection::connectToBus(m_bus.address(), m_serviceBusName);
        ASSERT_TRUE(inhibitorBus.isConnected()) << inhibitorBus.lastError().message().toStdString();
        ASSERT_TRUE(serviceBus.isConnected()) << serviceBus.lastError().message().toStdString();
        // Comes last, so that messages from setting up the bus and its connections are not held
        // against the inhibitor.
        NothingPrinted::SetUp();
    }
    void TearDown() override
    {
        // Comes first, so that the messages checked end before the service and the connections are
        // taken down.
        NothingPrinted::TearDown();
        // The fake goes while the connection it was built on is still registered.
        service.reset();
        // This gives up the name only; the connection itself closes when the last QDBusConnection
        // that refers to it is gone.
        QDBusConnection::disconnectFromBus(m_inhibitorBusName);
        QDBusConnection::disconnectFromBus(m_serviceBusName);
    }

    // The returned reference is good until `service` is reset or replaced. The new fake is built
    // before the assignment destroys an old one, so a test that needs another calls
    // service.reset() first.
    FakeScreenSaver &startService(const QStringList &paths = { mainPath })
    {
        service = std::make_unique<FakeScreenSaver>(serviceBus, paths);
        EXPECT_TRUE(service->isRegistered());
        return *service;
    }

    // Returns once the peer has handled everything sent to it before the ping: between two
    // connections messages keep their order, and the bus thread hands incoming calls and answers
    // to this thread in the order they came, so the ping's answer is handled after them.
    static bool ping(const QDBusConnection &from, const QString &to)
    {
        QDBusPendingCallWatcher watcher(from.asyncCall(QDBusMessage::createMethodCall(
            to, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
            QStringLiteral("Ping"))));
        // The spy is in place before the event loop runs, so the answer cannot slip past it. An
        // error answer, such as that of a name without an owner, counts as a failed ping.
        QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
        return finished.wait(5000) && !watcher.isError();
    }

    // Lets every exchange between the inhibitor and the service run to its end. Each ping carries
    // an exchange one message further in its direction; the longest here has five messages: a
    // request at the usual path, the error that nothing is there, a request at the short path, the
    // cookie, the release.
    void settle()
    {
        // The six pings take the longest exchange through in order: the first request, its error,
        // the second request, the cookie, the release, with one ping to spare. The service must be
        // registered, or the first ping fails. Timers are not waited for, so a release held back
        // by a delay needs a wait of its own.
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(ping(inhibitorBus, serviceName));
            EXPECT_TRUE(ping(serviceBus, inhibitorBus.baseService()));
        }
    }

    // QDBusConnection has no default constructor; the empty name gives an unconnected object until
    // SetUp assigns the real one.
    QDBusConnection inhibitorBus { QString() };
    QDBusConnection serviceBus { QString() };
    std::unique_ptr<FakeScreenSaver> service;

private:
    PrivateBus m_bus;
    QString m_inhibitorBusName;
    QString m_serviceBusName;
};

using Release = FakeScreenSaver::UnInhibitCall;
using ReleaseList = QList<Release>;

TEST_F(ScreenSaverInhibitorTest, SwitchingOnInhibitsOnceInTheProgramsName)
{
    FakeScreenSaver &screenSaver = startService();
    ScreenSaverInhibitor inhibitor(inhibitorBus);

    inhibitor.setInhibited(true);
    settle();
    ASSERT_EQ(screenSaver.inhibitCalls().size(), 1);
    EXPECT_EQ(screenSaver.inhibitCalls()[0].path, mainPath);
    EXPECT_EQ(screenSaver.inhibitCalls()[0].application, "Flanoir");
    EXPECT_FALSE(screenSaver.inhibitCalls()[0].reason.isEmpty());

    // Already held, so a second switch on sends no request.
    inhibitor.setInhibited(true);
    settle();
    EXPECT_EQ(screenSaver.inhibitCalls().size(), 1);
    EXPECT_TRUE(screenSaver.unInhibitCalls().isEmpty());
}

TEST_F(ScreenSaverInhibitorTest, SwitchingOffReleasesTheCookieOnce)
{
    FakeScreenSaver &screenSaver = startService();
    ScreenSaverInhibitor inhibitor(inhibitorBus);
    inhibitor.setInhibited(true);
    settle();

    inhibitor.setInhibited(false);
    settle();
    EXPECT_EQ(screenSaver.unInhibitCalls(), ReleaseList({ { mainPath, 1 } }));

    // The cookie was given back by the first switch off, and a second one must not release it
    // again.
    inhibitor.setInhibited(false);
    settle();
    EXPECT_EQ(screenSaver.unInhibitCalls().size(), 1);

    // Back on, it asks anew and releases the new cookie.
    inhibitor.setInhibited(true);
    settle();
    inhibitor.setInhibited(false);
    settle();
    EXPECT_EQ(screenSaver.inhibitCalls().size(), 2);
    EXPECT_EQ(screenSaver.unInhibitCalls(), ReleaseList({ { mainPath, 1 }, { mainPath, 2 } }));
}

// The walk timer goes off for every page load: a short pause must not reach the desktop.
TEST_F(ScreenSaverInhibitorTest, AReleaseDelayBridgesShortPausesButNotARealStop)
{
    FakeScreenSaver &screenSaver = startService();
    ScreenSaverInhibitor inhibitor(inhibitorBus);
    inhibitor.setReleaseDelay(300);
    inhibitor.setInhibited(true);
    settle();
    // Each pause lasts as long as one settle(), which has to stay below the 300 ms delay. Three
    // pauses in a row also show that switching on again cancels the release that was waiting.
    for (int page = 0; page < 3; ++page) {
        inhibitor.setInhibited(false);
        settle();
        inhibitor.setInhibited(true);
        settle();
    }
    EXPECT_EQ(screenSaver.inhibitCalls().size(), 1);
    EXPECT_TRUE(screenSaver.unInhibitCalls().isEmpty());

    inhibitor.setInhibited(false);
    // settle() does not wait for the delay, so this runs the event loop until the release arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screenSaver.unInhibitCalls().isEmpty(); }, 5000));
    EXPECT_EQ(screenSaver.unInhibitCalls(), ReleaseList({ { mainPath, 1 } }));

    // At close the release goes out at once.
    inhibitor.setInhibited(true);
    settle();
    inhibitor.setInhibited(false);
    // The 300 ms delay is still set; settle() alone is enough to see the release only because
    // releaseNow() does not wait for it.
    inhibitor.releaseNow();
    settle();
    EXPECT_EQ(screenSaver.unInhibitCalls(), ReleaseList({ { mainPath, 1 }, { mainPath, 2 } }));
}

// The screen follows the walk as the program wires them: a page that takes longer than the release
// delay to load keeps it awake; the stop command lets it go.
TEST_F(ScreenSaverInhibitorTest, ASlowPageKeepsTheScreenAwakeUntilTheWalkIsStopped)
{
    FakeScreenSaver &screenSaver = startService();
    ScreenSaverInhibitor inhibitor(inhibitorBus);
    inhibitor.setReleaseDelay(100);
    FakeBrowser browser;
    FakeSettingsFields settings;
    settings.setDelayText(QStringLiteral("1"));
    RandomGenerator random;
    // The controller is given plain pointers to the browser and the random generator, which are
    // declared before it and so outlive it.
    WalkController walk(&browser, &random);
    walk.setSettings(&settings);
    QObject::connect(&walk, &WalkController::walkingChanged, &inhibitor,
                     &ScreenSaverInhibitor::setInhibited);

    walk.openWelcomePage(QStringLiteral("/welcome.htm"));
    browser.completeDocument();
    walk.refresh();
    settle();
    ASSERT_EQ(screenSaver.inhibitCalls().size(), 1);
    // The next page is slow to come.
    browser.startNavigation();
    // Four times the release delay of 100 ms: had the load switched the inhibitor off, its release
    // would have arrived by now.
    QTest::qWait(400);
    settle();
    EXPECT_TRUE(screenSaver.unInhibitCalls().isEmpty());
    browser.completeDocument();

    walk.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screenSaver.unInhibitCalls().isEmpty(); }, 5000));
    // Still the first request: the slow page did not lead to a release and a new request.
    EXPECT_EQ(screenSaver.inhibitCalls().size(), 1);
}

// Each case switches on, replays its switches before the service has answered, lets the answer
// come, then switches off. Whatever the switches, the service must see one request and one
// release.
TEST_F(ScreenSaverInhibitorTest, SwitchesWhileTheAnswerIsLateAreSettledByTheLastOne)
{
    const struct
    {
        const char *why;
        QList<bool> switches;
        // Whether the cookie is still held once the answer has come; if not, it must have been
        // released by then.
        bool heldAtTheAnswer;
    } cases[] = {
        { "no switch: the cookie is kept", {}, true },
        { "off: the cookie is released as soon as it comes", { false }, false },
        { "off then on: a second request would hold two", { false, true }, true },
        { "off, on, off: the last word is off", { false, true, false }, false },
    };
    FakeScreenSaver &screenSaver = startService();
    screenSaver.setAnswer(FakeScreenSaver::Answer::Late);
    // The fake serves all the cases and grants one cookie in each, so this follows its numbering:
    // the third case must release cookie 3.
    uint cookie = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto inhibitor = std::make_unique<ScreenSaverInhibitor>(inhibitorBus);
        // The fake's lists grow from case to case, so each case compares with the counts at its
        // start.
        const auto requestsBefore = screenSaver.inhibitCalls().size();
        const auto releasesBefore = screenSaver.unInhibitCalls().size();
        inhibitor->setInhibited(true);
        for (bool on : c.switches) {
            inhibitor->setInhibited(on);
        }
        settle();
        EXPECT_EQ(screenSaver.inhibitCalls().size(), requestsBefore + 1);
        // Without a cookie there is nothing to name in a release, so a switch off has to wait for
        // the answer.
        EXPECT_EQ(screenSaver.unInhibitCalls().size(), releasesBefore);

        screenSaver.answerLateCalls();
        ++cookie;
        settle();
        // For "off then on" the count is unchanged here and grows by one at the switch off below.
        // For "off" it has grown already, and the switch off below adds nothing.
        EXPECT_EQ(screenSaver.unInhibitCalls().size(),
                  releasesBefore + (c.heldAtTheAnswer ? 0 : 1));

        inhibitor->setInhibited(false);
        settle();
        ASSERT_EQ(screenSaver.unInhibitCalls().size(), releasesBefore + 1);
        EXPECT_EQ(screenSaver.unInhibitCalls().last(), Release({ mainPath, cookie }));
        // The cookie is back already, so destruction must not release it a second time.
        inhibitor.reset();
        settle();
        EXPECT_EQ(screenSaver.unInhibitCalls().size(), releasesBefore + 1);
    }
}

TEST_F(ScreenSaverInhibitorTest, DestructionReleasesWhatIsHeld)
{
    FakeScreenSaver &screenSaver = startService();

    auto inhibitor = std::make_unique<ScreenSaverInhibitor>(inhibitorBus);
    inhibitor->setInhibited(true);
    settle();
    // The connection belongs to the fixture and outlives the inhibitor, so the release can still
    // go out.
    inhibitor.reset();
    settle();
    EXPECT_EQ(screenSaver.unInhibitCalls(), ReleaseList({ { mainPath, 1 } }));

    // Switched off first, there is nothing left to release.
    inhibitor = std::make_unique<ScreenSaverInhibitor>(inhibitorBus);
    // No event loop runs between the two switches, so cookie 2 arrives when it is no longer wanted
    // and is released then. The destruction that follows adds no third release.
    inhibitor->setInhibited(true);
    inhibitor->setInhibited(false);
    settle();
    inhibitor.reset();
    settle();
    EXPECT_EQ(screenSaver.unInhibitCalls(), ReleaseList({ { mainPath, 1 }, { mainPath, 2 } }));
}

TEST_F(ScreenSaverInhibitorTest, DestructionBeforeTheAnswerReleasesTheCookieWhenItComes)
{
    FakeScreenSaver &screenSaver = startService();
    screenSaver.setAnswer(FakeScreenSaver::Answer::Late);
    auto inhibitor = std::make_unique<ScreenSaverInhibitor>(inhibitorBus);
    inhibitor->setInhibited(true);
    settle();
    // The request is still unanswered, so the cookie will come when no inhibitor is left, and must
    // be released all the same. Otherwise the service would go on holding it.
    inhibitor.reset();
    settle();
    EXPECT_TRUE(screenSaver.unInhibitCalls().isEmpty());

    screenSaver.answerLateCalls();
    settle();
    EXPECT_EQ(screenSaver.unInhibitCalls(), ReleaseList({ { mainPath, 1 } }));
}

TEST_F(ScreenSaverInhibitorTest, ARefusedRequestHoldsNothingAndIsAskedAgainAtTheNextSwitchOn)
{
    FakeScreenSaver &screenSaver = startService();
    screenSaver.setAnswer(FakeScreenSaver::Answer::Refusal);
    ScreenSaverInhibitor inhibitor(inhibitorBus);
    inhibitor.setInhibited(true);
    settle();
    EXPECT_EQ(screenSaver.inhibitCalls().size(), 1);
    // The operator reads why the screen may blank.
    ASSERT_EQ(printed.size(), 1);
    // Taking the line out leaves the list empty for the check in TearDown. The assertion on the
    // size comes first because takeFirst() needs a list that is not empty.
    EXPECT_TRUE(printed.takeFirst().startsWith("L'écran peut se mettre en veille : "));

    inhibitor.setInhibited(false);
    settle();
    EXPECT_TRUE(screenSaver.unInhibitCalls().isEmpty());

    screenSaver.setAnswer(FakeScreenSaver::Answer::AtOnce);
    inhibitor.setInhibited(true);
    settle();
    inhibitor.setInhibited(false);
    settle();
    EXPECT_EQ(screenSaver.inhibitCalls().size(), 2);
    // Two requests but cookie 1: the refused one was granted none.
    EXPECT_EQ(screenSaver.unInhibitCalls(), ReleaseList({ { mainPath, 1 } }));
}

TEST_F(ScreenSaverInhibitorTest, FindsTheServiceAtEitherObjectPath)
{
    const struct
    {
        const char *why;
        QStringList exported;
        QString used;
    } cases[] = {
        { "the usual path", { mainPath }, mainPath },
        { "older desktops export the short path only", { shortPath }, shortPath },
        { "both: the usual one first", { shortPath, mainPath }, mainPath },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        FakeScreenSaver &screenSaver = startService(c.exported);
        ScreenSaverInhibitor inhibitor(inhibitorBus);
        inhibitor.setInhibited(true);
        settle();
        inhibitor.setInhibited(false);
        settle();
        // With the short path only, the request tried first at the usual path is answered by an
        // error and is not recorded, so one call is counted here too.
        ASSERT_EQ(screenSaver.inhibitCalls().size(), 1);
        EXPECT_EQ(screenSaver.inhibitCalls()[0].path, c.used);
        // The release must go to the path that granted the cookie. Each case has a new fake, so
        // its cookie is 1 every time.
        EXPECT_EQ(screenSaver.unInhibitCalls(), ReleaseList({ { c.used, 1 } }));
        // The old fake must be gone before the next turn builds another on the same connection.
        service.reset();
    }
}

TEST_F(ScreenSaverInhibitorTest, WithoutTheServiceNothingIsHeld)
{
    ScreenSaverInhibitor inhibitor(inhibitorBus);
    inhibitor.setInhibited(true);
    // The bus answers at once that nobody owns the name; its answers keep their order too.
    ASSERT_TRUE(ping(inhibitorBus, busDriverName));

    FakeScreenSaver &screenSaver = startService();
    // The failed request left nothing to release, and switching off and on again asks anew. The
    // service sees one request, since the first was made before it existed.
    inhibitor.setInhibited(false);
    inhibitor.setInhibited(true);
    settle();
    EXPECT_TRUE(screenSaver.unInhibitCalls().isEmpty());
    EXPECT_EQ(screenSaver.inhibitCalls().size(), 1);
}

class ScreenSaverInhibitorWithoutBus : public NothingPrinted
{
};

TEST_F(ScreenSaverInhibitorWithoutBus, NothingHappens)
{
    QTemporaryDir folder;
    // Three ways to fail: a socket path where nothing listens, a port that takes no connection,
    // and text that cannot be parsed.
    const QString addresses[] = {
        QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("nobody-listens")),
        QStringLiteral("tcp:host=127.0.0.1,port=1"),
        QStringLiteral("not an address"),
    };
    int id = 0;
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.toStdString());
        const QString name = QStringLiteral("unreachable") + QString::number(++id);
        const QDBusConnection bus = QDBusConnection::connectToBus(address, name);
        EXPECT_FALSE(bus.isConnected());
        {
            // The inner scope destroys the inhibitor between the two runs of the event loop, so
            // events left behind by its calls are handled both during its life and after it.
            ScreenSaverInhibitor inhibitor(bus);
            inhibitor.setInhibited(true);
            inhibitor.setInhibited(false);
            inhibitor.setInhibited(true);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        QDBusConnection::disconnectFromBus(name);
    }
}

class ScreenSaverInhibitorByDefault : public NothingPrinted
{
};

// Pointed at a private bus, the session bus brings the calls to the service there. It is opened
// once per process, so no other test may use it.
TEST_F(ScreenSaverInhibitorByDefault, UsesTheSessionBus)
{
    static bool opened = false;
    // exchange() returns the former value: false on the first run, true when the test is repeated
    // in the same process, which then skips.
    if (std::exchange(opened, true)) {
        GTEST_SKIP() << "the session bus is already open in this process";
    }
    PrivateBus session;
    ASSERT_FALSE(session.address().isEmpty()) << session.error().toStdString();
    // Must be set before the inhibitor is built, since the session bus is looked up in the
    // environment when it is first opened.
    qputenv("DBUS_SESSION_BUS_ADDRESS", session.address().toUtf8());
    const QString serviceBusName = QStringLiteral("session service");
    FakeScreenSaver screenSaver(QDBusConnection::connectToBus(session.address(), serviceBusName),
                                { mainPath });
    ASSERT_TRUE(screenSaver.isRegistered());
    {
        ScreenSaverInhibitor inhibitor;
        inhibitor.setInhibited(true);
        // Only the request's arrival is awaited. The inhibitor may be destroyed before or after
        // its cookie comes, and the release is expected either way.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screenSaver.inhibitCalls().isEmpty(); }));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screenSaver.unInhibitCalls().isEmpty(); }));
    EXPECT_EQ(screenSaver.unInhibitCalls(), ReleaseList({ { mainPath, 1 } }));
    QDBusConnection::disconnectFromBus(serviceBusName);
}

} // namespace
