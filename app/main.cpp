#include "browser/WebEngineBrowser.h"
#include "config/ConfigUnit.h"
#include "core/FlanoirVersion.h"
#include "core/WalkTimer.h"
#include "desktop/ScreenSaverInhibitor.h"
#include "desktop/ServiceManagerNotifier.h"
#include "main/MainUnit.h"
#include "widgets/ErrorBox.h"

#include <QApplication>

namespace {

// The walk timer is off while each page loads; the screen is let go once the walk has stayed off
// this long.
constexpr int screenReleaseDelayMs = 5000;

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

    TMainForm mainForm(new WebEngineBrowser);
    TConfigForm configForm(&mainForm, mainForm.Timer, mainForm.WebBrowser);
    mainForm.setConfigForm(&configForm);

    // The screen stays awake while the walk runs, and is let go before the bus goes away.
    ScreenSaverInhibitor screenSaverInhibitor;
    screenSaverInhibitor.setReleaseDelay(screenReleaseDelayMs);
    QObject::connect(mainForm.Timer, &WalkTimer::enabledChanged, &screenSaverInhibitor,
                     &ScreenSaverInhibitor::setInhibited);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &screenSaverInhibitor,
                     [&screenSaverInhibitor] { screenSaverInhibitor.releaseNow(); });

    // Started by the systemd unit: ready once the window shows, then pings from the event loop.
    ServiceManagerNotifier serviceManager;
    serviceManager.notifyReadyOnFirstShow(&mainForm);

    mainForm.show();
    return application.exec();
}
