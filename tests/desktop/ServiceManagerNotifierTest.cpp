/*
 * Checks what ServiceManagerNotifier sends over systemd's notification protocol, with a socket of
 * the test's own in place of the service manager's. The fixture sets the environment before a test
 * builds its notifier; the test then acts on it and takes the messages that have arrived. Covered
 * are the ready message, the watchdog's interval and pings, and the status line, including a
 * manager that never reads.
 */
#include "desktop/ServiceManagerNotifier.h"

#include "NotifySocket.h"
#include "support/ScopedEnvironment.h"

#include <QByteArrayList>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

using namespace std::chrono_literals;

namespace {

// What systemd hands a unit's main process, pointed at a socket of the test's own.
class ServiceManagerNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(socket.path().isEmpty()) << socket.error().toStdString(); }

    NotifySocket socket;
    // Declared between the socket and the environment because members are built in that order: the
    // path comes from the socket, and the environment is given a pointer into this array.
    const QByteArray socketPath = QFile::encodeName(socket.path());
    // Each test's changes are undone with these.
    const ScopedEnvironment environment { { "NOTIFY_SOCKET", socketPath.constData() },
                                          { "WATCHDOG_USEC", nullptr },
                                          { "WATCHDOG_PID", nullptr } };
};

TEST_F(ServiceManagerNotifierTest, SaysReadyWhenTheWindowFirstShowsAndOnlyThen)
{
    ServiceManagerNotifier notifier;
    QWidget window;
    notifier.notifyReadyOnFirstShow(&window);
    QCoreApplication::processEvents();
    EXPECT_EQ(socket.takeMessages(), QByteArrayList());

    window.show();
    // Read with no event loop in between: the message must be out by the time show() returns.
    EXPECT_EQ(socket.takeMessages(), QByteArrayList { "READY=1" });

    window.hide();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(socket.takeMessages(), QByteArrayList());
}

TEST_F(ServiceManagerNotifierTest, PingsAtHalfTheWatchdogTimeMeantForThisProcess)
{
    const QByteArray self = QByteArray::number(getpid());
    const QByteArray other = QByteArray::number(getpid() + 1);
    struct Case
    {
        const char *why;
        bool notifySocket;
        QByteArray usec;
        QByteArray pid;
        std::chrono::milliseconds interval;
    };
    // The time is in microseconds and the interval is half of it: 30000000 gives 15000 ms. An
    // interval of 0 ms means no pings, and half of 1 microsecond is raised to 1 ms so that it does
    // not read as none.
    const Case cases[] = {
        { "the unit's 30 s", true, "30000000", {}, 15000ms },
        { "the unit's 30 s, for this process", true, "30000000", self, 15000ms },
        { "for another process", true, "30000000", other, 0ms },
        { "no watchdog", true, {}, {}, 0ms },
        { "a watchdog of zero", true, "0", {}, 0ms },
        { "an unreadable time", true, "thirty", {}, 0ms },
        { "a time too short to halve into milliseconds", true, "1", {}, 1ms },
        { "a plain start, with a watchdog time left over", false, "30000000", {}, 0ms },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const auto orUnset
            = [](const QByteArray &value) { return value.isNull() ? nullptr : value.constData(); };
        // Lies over the fixture's environment for one turn of the loop and is undone at its end.
        const ScopedEnvironment caseEnvironment {
            { "NOTIFY_SOCKET", c.notifySocket ? socketPath.constData() : nullptr },
            { "WATCHDOG_USEC", orUnset(c.usec) },
            { "WATCHDOG_PID", orUnset(c.pid) }
        };
        const ServiceManagerNotifier notifier;
        EXPECT_EQ(notifier.watchdogInterval(), c.interval);
    }
}

TEST_F(ServiceManagerNotifierTest, PingsFromTheEventLoopAndNotWhileItIsBlocked)
{
    qputenv("WATCHDOG_USEC", "40000");
    qputenv("WATCHDOG_PID", QByteArray::number(getpid()));
    ServiceManagerNotifier notifier;
    ASSERT_EQ(notifier.watchdogInterval(), 20ms);
    ASSERT_TRUE(socket.waitFor("WATCHDOG=1", 10000));
    // A second ping shows that they repeat.
    ASSERT_TRUE(socket.waitFor("WATCHDOG=1", 10000));

    // A handler that holds the main thread for twenty ping intervals, as a frozen program would.
    bool blocked = false;
    QByteArrayList whileBlocked;
    QTimer::singleShot(0, &notifier, [&] {
        // Drops the pings queued before the block, so that the next reading holds only what was
        // sent during it.
        socket.takeMessages();
        QThread::msleep(400);
        whileBlocked = socket.takeMessages();
        blocked = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocked; }, 10000));
    EXPECT_EQ(whileBlocked, QByteArrayList());
    // Once the loop turns again, so do the pings.
    EXPECT_TRUE(socket.waitFor("WATCHDOG=1", 10000));
}

} // namespace

namespace {

// A service manager that reads nothing: the socket's queue fills, and the window's thread, which
// sends, goes on all the same; what found no room is lost.
TEST_F(ServiceManagerNotifierTest, NeverWaitsForAManagerThatDoesNotRead)
{
    ServiceManagerNotifier notifier;
    // Each line has its own number because a status equal to the last one is not sent again.
    // Nothing is read until the loop ends, so it ends only if sending never waits.
    for (int line = 0; line < 500; ++line) {
        notifier.setStatus(QStringLiteral("ligne %1").arg(line));
    }
    const QByteArrayList heard = socket.takeMessages();
    ASSERT_FALSE(heard.isEmpty());
    // What was queued first is kept, and the lines lost are later ones.
    EXPECT_EQ(heard.constFirst(), "STATUS=ligne 0");
    EXPECT_LT(heard.size(), 500);
}

TEST_F(ServiceManagerNotifierTest, SendsAStatusLineOnceAndOnOneLine)
{
    ServiceManagerNotifier notifier;
    // In this protocol a line break separates assignments, so one inside the text must become a
    // space.
    notifier.setStatus(QStringLiteral("walking · 3 pages\nsecond line"));
    notifier.setStatus(QStringLiteral("walking · 3 pages\nsecond line"));
    EXPECT_EQ(socket.takeMessages(),
              QByteArrayList { QStringLiteral("STATUS=walking · 3 pages second line").toUtf8() });
}

} // namespace
