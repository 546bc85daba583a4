#include "config/ConfigUnit.h"
#include "core/FlanoirVersion.h"
#include "core/RandomGenerator.h"
#include "desktop/ScreenSaverInhibitor.h"
#include "desktop/ServiceManagerNotifier.h"
#include "desktop/TerminationRequests.h"
#include "main/MainUnit.h"
#include "walk/WalkController.h"
#include "webengine/WebEngineBrowser.h"
#include "widgets/ErrorBox.h"

#include <QApplication>

namespace {

// The walk stops and starts again within one command (full screen): the screen is let go only
// once it has stayed stopped this long.
constexpr int screenReleaseDelayMs = 1000;

} // namespace

// The start-up order, and the one place where the parts are wired together.
int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Flanoir"));
    QApplication::setOrganizationName(QStringLiteral("Ternisk"));
    QApplication::setApplicationVersion(QStringLiteral(FLANOIR_VERSION));
    ErrorBox::install();

    RandomGenerator random;
    auto *browser = new WebEngineBrowser;
    WalkController walk(browser, &random);
    TMainForm mainForm(browser, &walk);
    TConfigForm configForm(&mainForm, &walk);
    walk.setSettings(&configForm);
    mainForm.setConfigForm(&configForm);

    // The screen stays awake while the walk runs, and is let go before the bus goes away.
    ScreenSaverInhibitor screenSaverInhibitor;
    screenSaverInhibitor.setReleaseDelay(screenReleaseDelayMs);
    QObject::connect(&walk, &WalkController::walkingChanged, &screenSaverInhibitor,
                     &ScreenSaverInhibitor::setInhibited);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &screenSaverInhibitor,
                     [&screenSaverInhibitor] { screenSaverInhibitor.releaseNow(); });

    // Started by the systemd unit: ready once the window shows, then pings from the event loop.
    ServiceManagerNotifier serviceManager;
    serviceManager.notifyReadyOnFirstShow(&mainForm);

    // Stopped by the service manager or the session: ended as when the window is closed, settings
    // saved. A dialog or error box still open goes first, as a person would close it.
    TerminationRequests terminationRequests;
    QObject::connect(&terminationRequests, &TerminationRequests::requested, &mainForm, [&mainForm] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != &mainForm) {
            modal->close();
        }
        mainForm.close();
    });

    mainForm.show();
    return application.exec();
}
