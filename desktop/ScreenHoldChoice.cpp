/*
 * Picks the means that keeps the screen awake. On a Wayland display, make() returns a wrapper that
 * asks the bus about the service and creates one of two holds from the answer; otherwise it
 * returns the service's hold directly. The wrapper's base class keeps the wanted state, hold()
 * passes changes on, and choose() hands the current state to the new hold.
 */
#include "ScreenHoldChoice.h"

#include "DesktopLog.h"
#include "ScreenSaverInhibitor.h"

#ifdef FLANOIR_HAVE_WAYLAND
#include "WaylandIdleInhibitor.h"
#include "WaylandNativeHandles.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {

std::unique_ptr<ScreenHold> screenSaverHold(const QDBusConnection &bus)
{
    qCDebug(lcDesktop, "L'écran est tenu éveillé par le service org.freedesktop.ScreenSaver");
    return std::make_unique<ScreenSaverInhibitor>(bus);
}

#ifdef FLANOIR_HAVE_WAYLAND
// Holds through the service or the compositor, whichever the bus's answer picks; the window's
// thread never waits for it. Switched on before the answer, it holds from the answer on; the
// release delay is its own, and the hold it picks follows at once.
class ServiceOrCompositorHold : public ScreenHold
{
public:
    ServiceOrCompositorHold(const QDBusConnection &bus, std::function<QWindow *()> mainWindow)
        : ScreenHold(nullptr)
        , m_bus(bus)
        , m_mainWindow(std::move(mainWindow))
    {
        // Without a connection there is no answer to wait for, so the compositor is picked within
        // the constructor.
        if (!m_bus.isConnected()) {
            choose(false);
            return;
        }
        // The watcher is a child of this object, so it goes too if the hold is destroyed before
        // the answer.
        auto *answer
            = new QDBusPendingCallWatcher(ScreenSaverInhibitor::askWhetherServiceRuns(m_bus), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher *answered) {
                    answered->deleteLater();
                    const QDBusPendingReply<bool> reply = *answered;
                    // An error, a timeout included, counts as no service.
                    choose(!reply.isError() && reply.value());
                });
    }

protected:
    void hold(bool held) override
    {
        // Before the answer there is nothing to switch; the base class has stored the state for
        // choose().
        if (m_chosen) {
            m_chosen->setInhibited(held);
        }
    }

private:
    void choose(bool serviceRuns)
    {
        if (serviceRuns) {
            m_chosen = screenSaverHold(m_bus);
        } else {
            qCInfo(lcDesktop,
                   "Aucun service org.freedesktop.ScreenSaver sur le bus de session : l'écran est "
                   "tenu éveillé par le compositeur Wayland (idle-inhibit)");
            // choose() runs once, from the constructor or from the answer, so the callback can be
            // moved away.
            m_chosen = std::make_unique<WaylandIdleInhibitor>(std::move(m_mainWindow));
        }
        m_chosen->setInhibited(isHeld());
    }

    QDBusConnection m_bus;
    std::function<QWindow *()> m_mainWindow;
    std::unique_ptr<ScreenHold> m_chosen;
};
#endif

} // namespace

namespace ScreenHoldChoice {

std::unique_ptr<ScreenHold> make(const QDBusConnection &bus,
                                 [[maybe_unused]] std::function<QWindow *()> mainWindow)
{
#ifdef FLANOIR_HAVE_WAYLAND
    if (WaylandNativeHandles::display()) {
        return std::make_unique<ServiceOrCompositorHold>(bus, std::move(mainWindow));
    }
#endif
    return screenSaverHold(bus);
}

} // namespace ScreenHoldChoice
