#include "WaylandNativeHandles.h"

#include <QGuiApplication>
#include <QWindow>

// Qt 6.4 has no public call that hands out a window's Wayland surface (later versions add native
// interfaces for it): the platform plugin's native interface is the only way, and it is declared
// in a private header (qt6-base-private-dev). Its calls are virtual, so the program links no
// private symbol of Qt and runs with any Qt 6 of the same ABI; the private header stays in this
// file alone.
#include <qpa/qplatformnativeinterface.h>

namespace WaylandNativeHandles {

namespace {

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

wl_display *display()
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!onWayland() || !native) {
        return nullptr;
    }
    return static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
}

wl_surface *surface(QWindow *window)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!onWayland() || !native || !window || !window->handle()) {
        return nullptr;
    }
    return static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window));
}

} // namespace WaylandNativeHandles
