#include "SwayTree.h"
#include "desktop/FakeScreenSaver.h"
#include "desktop/PrivateBus.h"
#include "desktop/ProgramUnderUnit.h"
#include "schedule/ScheduleSettings.h"
#include "support/ClosingForAMinute.h"
#include "support/LocalHttpServer.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The built program in kiosk mode, natively under the test's compositor (QT_QPA_PLATFORM=wayland),
// walking a site on 127.0.0.1 with a delay of one second, with the screen's log lines on standard
// error. Its session bus is the test's own: with the desktop's screen-saver service on it or not,
// or none at all. The site has no link: each step goes back to its base page, so each further
// request of that page in the server's log is a step of the walk.
TEST(BuiltProgramOnWayland, HoldsTheScreenThroughTheServiceOrElseTheCompositorWhileItWalks)
{
    const struct
    {
        const char *why;
        bool busReachable;
        bool service;
    } cases[] = {
        { "no session bus: the compositor holds the screen", false, false },
        { "a session bus without the service: the compositor holds it", true, false },
        { "the service on the bus comes first", true, true },
    };
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        PrivateBus bus;
        ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
        std::unique_ptr<FakeScreenSaver> screenSaver;
        if (c.service) {
            screenSaver = std::make_unique<FakeScreenSaver>(
                QDBusConnection::connectToBus(bus.address(), QStringLiteral("service")),
                QStringList { QStringLiteral("/org/freedesktop/ScreenSaver") });
            ASSERT_TRUE(screenSaver->isRegistered());
        }
        QTemporaryDir nowhere;
        ProgramUnderUnit program;
        program.writeConfig(server.url("reading.htm"), QStringLiteral("1"));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("flanoir.desktop.debug=true"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           c.busReachable ? bus.address()
                                          : QStringLiteral("unix:path=")
                                   + nowhere.filePath(QStringLiteral("nobody-listens")));
        server.requests.clear();
        ASSERT_TRUE(program.start({ QStringLiteral("--kiosk") }, environment));
        const qint64 pid = program.process.processId();

        EXPECT_TRUE(
            QTest::qWaitFor([&] { return server.requests.count("reading.htm") >= 3; }, 60000))
            << server.requests.join(' ').toStdString();
        if (c.service) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return screenSaver->inhibitCalls().size() == 1; }, 10000));
            ASSERT_TRUE(SwayTree::waitUntilMapped(pid, QString()));
            EXPECT_FALSE(SwayTree::find(pid)->inhibitIdle);
        } else {
            EXPECT_TRUE(SwayTree::waitForInhibitIdle(pid, QString(), true));
        }

        // The system's stop lets the screen go before the program ends.
        EXPECT_TRUE(program.endBy(SIGTERM));
        const QString journal = program.errorOutput();
        const QString compositorChosen = QStringLiteral(
            "flanoir.desktop: Aucun service org.freedesktop.ScreenSaver sur le bus de session : "
            "l'écran est tenu éveillé par le compositeur Wayland (idle-inhibit)");
        EXPECT_EQ(journal.contains(compositorChosen), !c.service) << journal.toStdString();
        if (!c.service) {
            const qsizetype held = journal.indexOf(
                QStringLiteral("flanoir.desktop: Écran tenu éveillé par le compositeur Wayland"));
            const qsizetype stop
                = journal.indexOf(QStringLiteral("flanoir.app: Arrêt demandé par le système"));
            const qsizetype released = journal.indexOf(
                QStringLiteral("flanoir.desktop: Écran laissé à la veille du compositeur Wayland"));
            EXPECT_TRUE(held >= 0 && held < stop && stop < released) << journal.toStdString();
        }
        EXPECT_FALSE(journal.contains(QStringLiteral("flanoir.desktop: La fenêtre")));
        EXPECT_FALSE(journal.contains(QStringLiteral("zwp_idle_inhibit_manager_v1")));
    }
}

// The built program as a shop window runs it under a compositor without the desktop's
// screen-saver service, on the real clock: the shop closes at a coming minute and opens the
// minute after. The compositor's idle inhibitor goes with the closing and comes back with the
// opening, and the administrator's commands run at each, with their status in the journal. What
// the commands do to the outputs proves nothing here: a headless sway takes "output * dpms off"
// and cannot apply it.
TEST(BuiltProgramOnWayland, RunsTheScreenCommandsAndLetsTheScreenBlankWhileTheShopIsClosed)
{
    LocalHttpServer server { QStringLiteral(FLANOIR_FIXTURES_DIR "/site") };
    QTemporaryDir nowhere;
    ProgramUnderUnit program;
    const QString marker = program.filePath(QStringLiteral("screen"));
    const QString screenOff = "echo off >> '" + marker + "'; exit 3";
    const QString screenOn = "echo on >> '" + marker + "'; exit 3";
    ASSERT_TRUE(program.writeConfig(server.url("shop-window.htm"), QStringLiteral("1")));
    ASSERT_TRUE(program.writeConfigSection(ScheduleSettings::section,
                                           { { ScheduleSettings::screenOffKey, screenOff },
                                             { ScheduleSettings::screenOnKey, screenOn } }));
    const ClosingForAMinute hours = ClosingForAMinute::comingIn(25s);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // No daylight-saving change within the test.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=")
                           + nowhere.filePath(QStringLiteral("nobody-listens")));
    ASSERT_TRUE(program.start({ QStringLiteral("--kiosk"), QStringLiteral("--hours"), hours.hours },
                              environment));
    const qint64 pid = program.process.processId();
    const auto msecsUntil = [](const QDateTime &moment) {
        return int(std::max<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(moment)));
    };
    const auto waitForLine = [&](const QString &line, int timeoutMs) {
        return QTest::qWaitFor([&] { return program.errorOutput().contains(line); }, timeoutMs);
    };
    const auto journal = [&] { return program.errorOutput().toStdString(); };

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.count("shop-window.htm") >= 2; },
                                msecsUntil(hours.closing)))
        << "no walk before the closing at " << hours.closing.toString().toStdString() << ": "
        << server.requests.join(' ').toStdString() << "\n"
        << journal();
    EXPECT_TRUE(SwayTree::waitForInhibitIdle(pid, QString(), true));

    ASSERT_TRUE(waitForLine(QStringLiteral("flanoir.schedule: Fermeture selon les horaires"),
                            msecsUntil(hours.closing) + 20000))
        << journal();
    EXPECT_TRUE(SwayTree::waitForInhibitIdle(pid, QString(), false))
        << "the compositor still keeps the screen awake";
    EXPECT_TRUE(waitForLine(
        "flanoir.desktop: Commande ScreenOff « " + screenOff + " » terminée avec le code 3", 10000))
        << journal();
    EXPECT_EQ(QString::fromUtf8(program.readFile(QStringLiteral("screen"))),
              QStringLiteral("off\n"));

    ASSERT_TRUE(waitForLine(QStringLiteral("flanoir.schedule: Ouverture selon les horaires"),
                            msecsUntil(hours.opening) + 20000))
        << journal();
    const qsizetype beforeOpening = server.requests.size();
    EXPECT_TRUE(SwayTree::waitForInhibitIdle(pid, QString(), true))
        << "the screen is not held again";
    EXPECT_TRUE(waitForLine(
        "flanoir.desktop: Commande ScreenOn « " + screenOn + " » terminée avec le code 3", 10000))
        << journal();
    EXPECT_EQ(QString::fromUtf8(program.readFile(QStringLiteral("screen"))),
              QStringLiteral("off\non\n"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return server.requests.mid(beforeOpening).contains("shop-window.htm"); }, 30000))
        << "the walk does not walk again: " << server.requests.join(' ').toStdString();
    EXPECT_FALSE(program.errorOutput().contains(QStringLiteral("serveur X")))
        << "no X server reaches a Wayland compositor's screen: " << journal();

    EXPECT_TRUE(program.endBy(SIGTERM));
}

} // namespace
