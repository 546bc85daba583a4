#include "ScreenHoldChoice.h"

#include "DesktopLog.h"
#include "ScreenSaverInhibitor.h"

#ifdef FLANOIR_HAVE_WAYLAND
#include "WaylandIdleInhibitor.h"
#include "WaylandNativeHandles.h"
#endif

namespace ScreenHoldChoice {

std::unique_ptr<ScreenHold> make(const QDBusConnection &bus,
                                 [[maybe_unused]] std::function<QWindow *()> mainWindow)
{
#ifdef FLANOIR_HAVE_WAYLAND
    if (WaylandNativeHandles::display() && !ScreenSaverInhibitor::serviceRuns(bus)) {
        qCInfo(lcDesktop,
               "Aucun service org.freedesktop.ScreenSaver sur le bus de session : l'écran est tenu "
               "éveillé par le compositeur Wayland (idle-inhibit)");
        return std::make_unique<WaylandIdleInhibitor>(std::move(mainWindow));
    }
#endif
    qCDebug(lcDesktop, "L'écran est tenu éveillé par le service org.freedesktop.ScreenSaver");
    return std::make_unique<ScreenSaverInhibitor>(bus);
}

} // namespace ScreenHoldChoice
