#include "ProgramUnderUnit.h"

#include "support/LocalHttpServer.h"

#include <QDir>
#include <QFile>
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

const QByteArray closedSiteConfig = "[General]\r\nBaseUrl=http://127.0.0.1:1/\r\nDelay=7\r\n";
const int systemSignals[] = { SIGTERM, SIGHUP, SIGINT };

// Started with a watchdog of 200 ms, and frozen as by `kill -STOP`: the pings that systemd waits
// for stop, so it would end and restart it.
TEST(ProgramUnderUnit, SaysReadyThenPingsUntilItIsFrozen)
{
    ProgramUnderUnit program;
    QProcessEnvironment watchdog;
    watchdog.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("200000"));
    ASSERT_TRUE(program.start({}, watchdog));
    const qint64 pid = program.process.processId();

    EXPECT_TRUE(program.waitUntilReady());
    EXPECT_TRUE(program.socket.waitFor("WATCHDOG=1", 10000));

    ::kill(pid_t(pid), SIGSTOP);
    EXPECT_TRUE(QTest::qWaitFor([&] { return processState(pid) == 'T'; }, 10000));
    program.socket.takeMessages();
    QThread::msleep(1000);
    EXPECT_EQ(program.socket.takeMessages(), QByteArrayList());

    ::kill(pid_t(pid), SIGCONT);
    EXPECT_TRUE(program.socket.waitFor("WATCHDOG=1", 10000));
}

// Stopped by the service manager (SIGTERM), the session (SIGHUP) or Ctrl+C (SIGINT), the program
// ends as when its window is closed: exit code 0, settings saved.
TEST(ProgramUnderUnit, EndsAsWhenClosedWhenTheSystemAsksItTo)
{
    for (const int signal : systemSignals) {
        SCOPED_TRACE(signal);
        ProgramUnderUnit program;
        program.writeFile(QStringLiteral("Flanoir.cfg"), closedSiteConfig);
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.waitUntilReady());

        ASSERT_TRUE(program.endBy(signal));
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process.exitCode(), 0);
        // The lists did not exist: the save wrote them.
        for (const char *name : { "Flanoir.typ", "Flanoir.blk" }) {
            EXPECT_TRUE(QFile::exists(program.filePath(QString::fromLatin1(name)))) << name;
        }
        const QByteArray saved = program.readFile(QStringLiteral("Flanoir.cfg"));
        EXPECT_TRUE(saved.contains("BaseUrl=http://127.0.0.1:1/")) << saved.toStdString();
        EXPECT_TRUE(saved.contains("Delay=7")) << saved.toStdString();
    }
}

// A save that fails does not hold the system's stop up: the program ends, says why on standard
// error (the journal), and its status tells systemd that something went wrong.
TEST(ProgramUnderUnit, AStopWhoseSaveFailsStillEndsTheProgram)
{
    ProgramUnderUnit program;
    program.writeFile(QStringLiteral("Flanoir.cfg"), closedSiteConfig);
    // No file can replace a folder, not even for root.
    ASSERT_TRUE(QDir().mkdir(program.filePath(QStringLiteral("Flanoir.typ"))));
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitUntilReady());

    ASSERT_TRUE(program.endBy(SIGTERM));
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 1);
    const QString journal = program.errorOutput();
    EXPECT_TRUE(journal.contains(QStringLiteral("flanoir.settings: Échec de l'enregistrement de ")
                                 + program.filePath(QStringLiteral("Flanoir.typ"))))
        << journal.toStdString();
}

// A second request while the first waits its turn (here the program is frozen meanwhile) ends the
// program at once, before any save.
TEST(ProgramUnderUnit, ASecondRequestEndsTheProgramAtOnce)
{
    ProgramUnderUnit program;
    program.writeFile(QStringLiteral("Flanoir.cfg"), closedSiteConfig);
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitUntilReady());
    const auto pid = pid_t(program.process.processId());

    ::kill(pid, SIGSTOP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return processState(pid) == 'T'; }, 10000));
    // Two different signals: a stopped process holds one of each.
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGHUP);
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(program.process.waitForFinished(30000));
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process.exitCode(), 1);
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("Flanoir.typ"))));
}

TEST(ProgramUnderUnit, TheHelpNamesTheKioskMode)
{
    ProgramUnderUnit program;
    ASSERT_TRUE(program.start({ QStringLiteral("--help") }));
    ASSERT_TRUE(program.process.waitForFinished(30000));
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_TRUE(program.process.readAllStandardOutput().contains("--kiosk"));
}

// Over SSH there is no display to open: what only prints its text still does, and ends well.
TEST(ProgramUnderUnit, PrintsItsVersionHelpAndOptionErrorsWithoutADisplay)
{
    QProcessEnvironment noDisplay;
    noDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    noDisplay.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9876"));
    const struct
    {
        const char *argument;
        int status;
        const char *output;
    } cases[] = { { "--version", 0, "Flanoir" },
                  { "--help", 0, "--kiosk" },
                  { "--pages=x", 1, "--pages" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument);
        ProgramUnderUnit program;
        ASSERT_TRUE(program.start({ QString::fromLatin1(c.argument) }, noDisplay));
        ASSERT_TRUE(program.process.waitForFinished(30000));
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process.exitCode(), c.status);
        const QByteArray printed
            = program.process.readAllStandardOutput() + program.errorOutput().toUtf8();
        EXPECT_TRUE(printed.contains(c.output)) << printed.toStdString();
    }
}

// A kiosk ends at once, with status 0, and writes nothing: an administrator's edit made while it
// ran is still there.
TEST(KioskUnderUnit, EndsAtOnceWhenTheSystemAsksAndLeavesTheSettingsAsTheyAre)
{
    for (const int signal : systemSignals) {
        SCOPED_TRACE(signal);
        ProgramUnderUnit program;
        program.writeFile(QStringLiteral("Flanoir.cfg"), closedSiteConfig);
        ASSERT_TRUE(program.start({ QStringLiteral("--kiosk") }));
        ASSERT_TRUE(program.waitUntilReady());
        const QByteArray edited = "[General]\r\nBaseUrl=http://127.0.0.1:2/\r\nDelay=9\r\n";
        program.writeFile(QStringLiteral("Flanoir.cfg"), edited);

        ASSERT_TRUE(program.endBy(signal));
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process.exitCode(), 0);
        EXPECT_EQ(program.readFile(QStringLiteral("Flanoir.cfg")), edited);
        EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("Flanoir.typ"))));
    }
}

// Nobody is there to fix a delay that is no number: the kiosk says so in the journal, shows its
// welcome page and walks with the default delay.
TEST(KioskUnderUnit, ADelayThatIsNoNumberStillShowsTheWelcomePageAndWalks)
{
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    ProgramUnderUnit program;
    program.writeConfig(server.url("reading.htm"), QStringLiteral("abc"));
    program.writeFile(QStringLiteral("welcome.htm"),
                      "<!DOCTYPE html><html><body><img src='"
                          + server.url("report/welcome").toUtf8() + "'></body></html>");
    ASSERT_TRUE(program.start({ QStringLiteral("--kiosk") }));

    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests.contains("report/welcome"); }, 60000));
    // The default delay is ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests.contains("report/loaded"); }, 60000));
    EXPECT_TRUE(server.requests.contains("reading.htm"));
    const QString journal = program.errorOutput();
    EXPECT_TRUE(
        journal.contains(QStringLiteral("flanoir.core: Erreur : 'abc' n'est pas une valeur entière "
                                        "correcte.")))
        << journal.toStdString();
}

// What the walk refuses reaches the journal, with the address concerned and never its password.
TEST(KioskUnderUnit, TellsTheJournalOfADownloadItRefused)
{
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    ProgramUnderUnit program;
    const QString download = server.url("attachment/archive.zip");
    program.writeConfig(QString(download).replace("//", "//visiteur:secret@"), QStringLiteral("1"));
    ASSERT_TRUE(program.start({ QStringLiteral("--kiosk") }));

    const QString line = QStringLiteral("flanoir.webengine: Téléchargement refusé : ") + download;
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.errorOutput().contains(line); }, 60000))
        << program.errorOutput().toStdString();
    EXPECT_FALSE(program.errorOutput().contains("secret"));
}

} // namespace
