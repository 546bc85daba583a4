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

// Starts program as the user unit starts it, offscreen, telling socket how it stands, with its home
// and XDG folders in home and the variables given on top.
void startUnderUnit(QProcess &process, const QString &program, const NotifySocket &socket,
                    const QString &home, const QProcessEnvironment &more = {})
{
    ASSERT_FALSE(socket.path().isEmpty()) << socket.error().toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NOTIFY_SOCKET"), socket.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char *name : { "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME" }) {
        environment.insert(QString::fromLatin1(name), home);
    }
    environment.insert(more);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
}

// The built program started as the user unit starts it, with a watchdog of 200 ms, and frozen
// as by `kill -STOP`: the pings that systemd waits for stop, so it would end and restart it.
TEST(ProgramUnderUnit, SaysReadyThenPingsUntilItIsFrozen)
{
    NotifySocket socket;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment watchdog;
    watchdog.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("200000"));
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(
        startUnderUnit(program, QStringLiteral(FLANOIR_PROGRAM), socket, home.path(), watchdog));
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

// Stopped by the service manager (SIGTERM), the session (SIGHUP) or Ctrl+C (SIGINT), the program
// ends as when its window is closed: exit code 0, settings saved. It runs from a copy in a folder
// of its own, where it reads and writes its settings.
TEST(ProgramUnderUnit, EndsAsWhenClosedWhenTheSystemAsksItTo)
{
    for (const int signal : { SIGTERM, SIGHUP, SIGINT }) {
        SCOPED_TRACE(signal);
        NotifySocket socket;
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString program = folder.filePath(QStringLiteral("Flanoir"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(FLANOIR_PROGRAM), program));
        QFile config(folder.filePath(QStringLiteral("Flanoir.cfg")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[General]\r\nBaseUrl=http://127.0.0.1:1/\r\nDelay=7\r\n");
        config.close();

        QProcess process;
        ASSERT_NO_FATAL_FAILURE(startUnderUnit(process, program, socket, folder.path()));
        ASSERT_TRUE(socket.waitFor("READY=1", 120000));

        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        // The lists did not exist: the save wrote them.
        for (const char *name : { "Flanoir.typ", "Flanoir.blk" }) {
            EXPECT_TRUE(QFile::exists(folder.filePath(QString::fromLatin1(name)))) << name;
        }
        ASSERT_TRUE(config.open(QIODevice::ReadOnly));
        const QByteArray saved = config.readAll();
        EXPECT_TRUE(saved.contains("BaseUrl=http://127.0.0.1:1/")) << saved.toStdString();
        EXPECT_TRUE(saved.contains("Delay=7")) << saved.toStdString();
    }
}

} // namespace
