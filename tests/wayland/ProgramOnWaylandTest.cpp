/*
 * Runs the whole program inside the test process, with a fake browser, and asks the compositor
 * whether the window holds the screen awake. start() prepares the session bus, builds and shows
 * the program and waits until the compositor maps its window; the tests then start and stop the
 * walk through the main form. They judge by the compositor's window tree, the fake service's
 * recorded calls and the errors caught by the sink.
 */
#include "SwayTree.h"
#include "app/Program.h"
#include "desktop/FakeScreenSaver.h"
#include "desktop/PrivateBus.h"
#include "main/MainUnit.h"
#include "support/FakeBrowser.h"
#include "support/FormControls.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The program as main() builds it, natively under the test's compositor, on a session bus of the
// test's own: with the desktop's screen-saver service on it or not, or none at all.
class ProgramOnWayland : public ::testing::Test
{
protected:
    enum class Bus { WithTheService, WithoutTheService, None };

    void SetUp() override
    {
        ASSERT_TRUE(QGuiApplication::platformName().startsWith("wayland"))
            << "run under tests/wayland/under-sway.sh";
    }

    void start(Bus kind)
    {
        // Qt keeps D-Bus connections by name; a name used twice would hand back the earlier
        // connection, so each start counts up.
        static int id = 0;
        const QString name = QStringLiteral("program") + QString::number(++id);
        browser = new FakeBrowser;
        Program::Parts parts;
        parts.browser = browser;
        parts.settingsLocation = SettingsLocation(folder.path());
        parts.errorSink
            = [this](const QString &, const QString &message) { errors.append(message); };
        if (kind == Bus::WithTheService) {
            // The service registers on a connection of its own before the program is built, so
            // that the program can find it there.
            screenSaver = std::make_unique<FakeScreenSaver>(
                QDBusConnection::connectToBus(bus.address(), name + QStringLiteral("service")),
                QStringList { screenSaverPath });
            ASSERT_TRUE(screenSaver->isRegistered());
        }
        // Nothing listens at that path in the test's folder, so the connection fails and stands
        // for a missing session bus.
        parts.bus = QDBusConnection::connectToBus(kind == Bus::None ? QStringLiteral("unix:path=")
                                                          + folder.filePath("nobody-listens")
                                                                    : bus.address(),
                                                  name);
        program = std::make_unique<Program>(ProgramOptions {}, std::move(parts));
        program->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&program->mainForm()));
        // Exposure is Qt's view of the window; find() needs the compositor's own mapping.
        ASSERT_TRUE(SwayTree::waitUntilMapped(pid, QString()));
        browser->completeDocument();
    }

    bool compositorHolds(bool expected)
    {
        return SwayTree::waitForInhibitIdle(pid, QString(), expected);
    }

    const qint64 pid = QCoreApplication::applicationPid();
    PrivateBus bus;
    QTemporaryDir folder;
    // Taken over by the program.
    FakeBrowser *browser = nullptr;
    std::unique_ptr<FakeScreenSaver> screenSaver;
    QStringList errors;
    // Declared last, so it is destroyed first, while the bus, the folder and the error list its
    // sink writes to still exist.
    std::unique_ptr<Program> program;
};

// Without the service, the compositor holds the screen from the walk's start until the stop
// command, across the full-screen switch, which hides the window and shows it again.
TEST_F(ProgramOnWayland, WithoutTheServiceTheCompositorHoldsTheScreenWhileTheWalkRuns)
{
    const struct
    {
        const char *why;
        Bus bus;
    } cases[] = {
        { "a session bus without the service", Bus::WithoutTheService },
        { "no session bus", Bus::None },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        start(c.bus);
        // A failed ASSERT in start() leaves only start(); this ends the test too.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(SwayTree::find(pid));
        EXPECT_FALSE(SwayTree::find(pid)->inhibitIdle);

        program->mainForm().UpdExecute();
        EXPECT_TRUE(compositorHolds(true));

        for (const bool fullScreen : { true, false }) {
            SCOPED_TRACE(fullScreen ? "to full screen" : "back from full screen");
            command(program->mainForm(), "FullScreen")->trigger();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&program->mainForm()));
            // The switch hides the window for a moment, so the tree is polled until one reading
            // shows both the new state and the hold.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    const auto window = SwayTree::find(pid);
                    return window && window->fullScreen == fullScreen && window->inhibitIdle;
                },
                10000));
        }

        program->mainForm().StopExecute();
        EXPECT_TRUE(compositorHolds(false));
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        // The next case looks its window up by process alone, so the old one must be gone from the
        // tree first.
        program.reset();
        ASSERT_TRUE(SwayTree::waitUntilMapped(pid, QString(), false));
    }
}

// GNOME and KDE run the service in their Wayland sessions too: it comes first.
TEST_F(ProgramOnWayland, TheDesktopsServiceComesFirstWhereItRuns)
{
    start(Bus::WithTheService);
    ASSERT_FALSE(HasFatalFailure());
    program->mainForm().UpdExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screenSaver->inhibitCalls().size() == 1; }, 5000));
    // An inhibitor set by mistake would need a moment to show in the tree; checking at once could
    // miss it.
    QTest::qWait(300);
    ASSERT_TRUE(SwayTree::find(pid));
    EXPECT_FALSE(SwayTree::find(pid)->inhibitIdle);

    program->mainForm().StopExecute();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenSaver->unInhibitCalls().size() == 1; }, 5000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
