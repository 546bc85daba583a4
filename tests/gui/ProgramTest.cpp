/*
 * Runs the whole program against a fake screen saver on a private D-Bus and checks that starting a
 * walk leads to one inhibit call and stopping it to one release. The fixture gives Program its own
 * browser, settings folder, error sink and bus connection, shows the window and completes the
 * first document before the test begins.
 */
#include "app/Program.h"

#include "desktop/FakeScreenSaver.h"
#include "desktop/PrivateBus.h"
#include "main/MainUnit.h"
#include "support/FakeBrowser.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The program as main() builds it, on a private bus where a stand-in for the desktop's screen
// saver records what it is asked.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
        ASSERT_TRUE(screenSaver.isRegistered());
        Program::Parts parts;
        parts.browser = browser;
        parts.settingsLocation = SettingsLocation(folder.path());
        parts.errorSink
            = [this](const QString &, const QString &message) { errors.append(message); };
        parts.bus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("program"));
        program = std::make_unique<Program>(ProgramOptions {}, std::move(parts));
        program->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&program->mainForm()));
        browser->completeDocument();
    }

    // Declaration order matters: the bus must exist before the screen saver connects to its
    // address, and the program is destroyed first, while the error list its sink writes to still
    // exists.
    PrivateBus bus;
    FakeScreenSaver screenSaver { QDBusConnection::connectToBus(bus.address(),
                                                                QStringLiteral("service")),
                                  { QStringLiteral("/org/freedesktop/ScreenSaver") } };
    QTemporaryDir folder;
    FakeBrowser *browser = new FakeBrowser;
    QStringList errors;
    std::unique_ptr<Program> program;
};

TEST_F(ProgramTest, HoldsTheScreenAwakeFromTheWalksStartUntilItIsStopped)
{
    EXPECT_TRUE(screenSaver.inhibitCalls().isEmpty());
    program->mainForm().UpdExecute();
    // The call crosses the bus, so the event loop has to run before it is recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screenSaver.inhibitCalls().size() == 1; }, 5000));
    program->mainForm().StopExecute();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenSaver.unInhibitCalls().size() == 1; }, 5000));
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
