/*
 * Binds the compositor's idle-inhibit manager once, at construction, then creates and destroys an
 * inhibitor as two conditions change: the hold being on and the main window being exposed. Either
 * may come first, so hold() and the event filter both go through followSurface(), which creates
 * one only when both are met and none exists, and destroyInhibitor(), which does nothing when
 * there is none. Without a manager the filter is not installed and hold() has no effect.
 */
#include "WaylandIdleInhibitor.h"

#include "DesktopLog.h"
#include "WaylandNativeHandles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <cstring>
#include <idle-inhibit-unstable-v1-client-protocol.h>
#include <wayland-client.h>

namespace {

// Called for each global the compositor announces, while bindManager() waits in its roundtrip.
// data is the address of m_manager, which stays null when no interface name matches; the first
// match is kept.
void handleGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
                  uint32_t /*version*/)
{
    auto *manager = static_cast<zwp_idle_inhibit_manager_v1 **>(data);
    if (!*manager && std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
        *manager = static_cast<zwp_idle_inhibit_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
    }
}

void handleGlobalRemove(void * /*data*/, wl_registry * /*registry*/, uint32_t /*name*/) { }

const wl_registry_listener registryListener { handleGlobal, handleGlobalRemove };

} // namespace

WaylandIdleInhibitor::WaylandIdleInhibitor(std::function<QWindow *()> mainWindow, QObject *parent)
    : ScreenHold(parent)
    , m_mainWindow(std::move(mainWindow))
    , m_display(WaylandNativeHandles::display())
{
    if (m_display) {
        bindManager();
    }
    if (!m_manager) {
        qCWarning(lcDesktop,
                  "Le compositeur Wayland n'offre pas zwp_idle_inhibit_manager_v1 : l'écran peut "
                  "se mettre en veille pendant le défilement");
        return;
    }
    // The application sees the events of every window, those of a QWindow made after this one
    // included.
    QCoreApplication::instance()->installEventFilter(this);
}

WaylandIdleInhibitor::~WaylandIdleInhibitor()
{
    // The queue goes last, since the inhibitor and the manager are proxies attached to it.
    destroyInhibitor();
    if (m_manager) {
        zwp_idle_inhibit_manager_v1_destroy(m_manager);
        wl_display_flush(m_display);
    }
    if (m_queue) {
        wl_event_queue_destroy(m_queue);
    }
}

// Qt reads and dispatches the display's default queue on its own schedule: the registry's answers
// come on a queue of ours, read here and now. The manager and the inhibitors send no events, so
// that queue is never read again.
void WaylandIdleInhibitor::bindManager()
{
    m_queue = wl_display_create_queue(m_display);
    // The wrapper puts the registry on our queue from its creation, and the manager bound from it
    // inherits that queue. Setting the queue on the display itself would take Qt's events away
    // from it.
    auto *display = static_cast<wl_display *>(wl_proxy_create_wrapper(m_display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(display), m_queue);
    wl_registry *registry = wl_display_get_registry(display);
    wl_proxy_wrapper_destroy(display);
    wl_registry_add_listener(registry, &registryListener, &m_manager);
    // Blocks until the compositor has handled the registry request, so the globals have been
    // announced and m_manager is settled on return. The manager outlives the registry.
    wl_display_roundtrip_queue(m_display, m_queue);
    wl_registry_destroy(registry);
}

void WaylandIdleInhibitor::hold(bool held)
{
    if (held) {
        // With the window hidden this creates nothing; the next Expose event does.
        followSurface();
    } else {
        destroyInhibitor();
    }
}

bool WaylandIdleInhibitor::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // This filter sees every event of the application, so the cheap type test comes first and
    // mainWindow is called only for the few that matter.
    if ((type != QEvent::Expose && type != QEvent::Hide && type != QEvent::PlatformSurface)
        || !watched->isWindowType() || watched != m_mainWindow()) {
        return false;
    }
    auto *window = static_cast<QWindow *>(watched);
    // Qt unexposes the window just before it destroys the surface, and exposes it once the new
    // one is mapped.
    if (type == QEvent::Expose && window->isExposed()) {
        // An inhibitor left from a replaced QWindow would make followSurface() return early and
        // leave the new surface without one. The QPointer turns null when the old window is
        // deleted, so a new one at the same address still differs.
        if (window != m_inhibitedWindow) {
            destroyInhibitor();
        }
        followSurface();
    } else if (type != QEvent::PlatformSurface
               || static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                   == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        // Reached on Hide, on an Expose that leaves the window unexposed, and on a surface about
        // to be destroyed. A surface just created is ignored: the Expose that follows handles it.
        destroyInhibitor();
    }
    return false;
}

void WaylandIdleInhibitor::followSurface()
{
    // Expose events repeat while the window is shown; the last test keeps them from stacking
    // inhibitors.
    if (!isHeld() || !m_manager || m_inhibitor) {
        return;
    }
    QWindow *window = m_mainWindow();
    if (window && window->isExposed()) {
        createInhibitor(window);
    }
}

void WaylandIdleInhibitor::createInhibitor(QWindow *window)
{
    wl_surface *surface = WaylandNativeHandles::surface(window);
    if (!surface) {
        if (!m_missingSurfaceLogged) {
            m_missingSurfaceLogged = true;
            qCWarning(lcDesktop,
                      "La fenêtre n'a pas de surface Wayland : l'écran peut se mettre en veille "
                      "pendant le défilement");
        }
        return;
    }
    m_inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(m_manager, surface);
    m_inhibitedWindow = window;
    // Requests only sit in the client's buffer until flushed, so the compositor hears of this one
    // now rather than at some later flush.
    wl_display_flush(m_display);
    qCDebug(lcDesktop, "Écran tenu éveillé par le compositeur Wayland");
}

void WaylandIdleInhibitor::destroyInhibitor()
{
    // m_inhibitedWindow may stay set: it is only compared, and createInhibitor() sets it again.
    if (m_inhibitor) {
        zwp_idle_inhibitor_v1_destroy(m_inhibitor);
        m_inhibitor = nullptr;
        wl_display_flush(m_display);
        qCDebug(lcDesktop, "Écran laissé à la veille du compositeur Wayland");
    }
}

#include "moc_WaylandIdleInhibitor.cpp"
