#include "NotifySocket.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// The state letter of /proc/PID/stat: 'T' once a stop signal has taken hold of every thread.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return '?';
    }
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : '?';
}

// The built program started as the user unit starts it, with a watchdog of 200 ms, and frozen
// as by `kill -STOP`: the pings that systemd waits for stop, so it would end and restart it.
TEST(ProgramUnderUnit, SaysReadyThenPingsUntilItIsFrozen)
{
    NotifySocket socket;
    ASSERT_FALSE(socket.path().isEmpty()) << socket.error().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NOTIFY_SOCKET"), socket.path());
    environment.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("200000"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char *name : { "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME" }) {
        environment.insert(QString::fromLatin1(name), home.path());
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(FLANOIR_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted()) << program.errorString().toStdString();
    const qint64 pid = program.processId();

    EXPECT_TRUE(socket.waitFor("READY=1", 120000));
    EXPECT_TRUE(socket.waitFor("WATCHDOG=1", 10000));

    ::kill(pid_t(pid), SIGSTOP);
    EXPECT_TRUE(QTest::qWaitFor([&] { return processState(pid) == 'T'; }, 10000));
    socket.takeMessages();
    QThread::msleep(1000);
    EXPECT_EQ(socket.takeMessages(), QByteArrayList());

    ::kill(pid_t(pid), SIGCONT);
    EXPECT_TRUE(socket.waitFor("WATCHDOG=1", 10000));

    program.kill();
    program.waitForFinished();
}

} // namespace
