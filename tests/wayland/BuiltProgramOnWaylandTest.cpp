#include "SwayTree.h"
#include "desktop/FakeScreenSaver.h"
#include "desktop/PrivateBus.h"
#include "desktop/ProgramUnderUnit.h"
#include "support/LocalHttpServer.h"

#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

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

} // namespace
