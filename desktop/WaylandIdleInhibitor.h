#pragma once

#include "ScreenHold.h"

#include <QPointer>
#include <QWindow>
#include <functional>

struct wl_display;
struct wl_event_queue;
struct zwp_idle_inhibit_manager_v1;
struct zwp_idle_inhibitor_v1;

// Keeps a Wayland compositor from blanking the screen or locking the session while switched on
// (ScreenHold), through the idle-inhibit protocol (zwp_idle_inhibit_manager_v1): an inhibitor on
// the window's surface. Compositors without the desktop's screen-saver service on the session bus
// (sway, labwc, wayfire, cage) offer it.
// - The compositor honours the inhibitor only while its surface is on screen.
// - The surface goes each time the window is hidden (the full-screen switch hides and shows it),
//   and a change of the window's flags replaces the whole QWindow: the inhibitor goes with the
//   surface and is made anew on the next one, whichever QWindow mainWindow names when it shows.
// - A compositor without the protocol, or a shown window without a surface, holds nothing; each
//   is logged once.
// Only ever made on Qt's Wayland platform.
class WaylandIdleInhibitor : public ScreenHold
{
    Q_OBJECT

public:
    // mainWindow names the window to hold at each moment; null while it has none.
    explicit WaylandIdleInhibitor(std::function<QWindow *()> mainWindow, QObject *parent = nullptr);
    ~WaylandIdleInhibitor() override;

protected:
    void hold(bool held) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindManager();
    void followSurface();
    void createInhibitor(QWindow *window);
    void destroyInhibitor();

    std::function<QWindow *()> m_mainWindow;
    // The window whose surface bears the inhibitor.
    QPointer<QWindow> m_inhibitedWindow;
    wl_display *m_display = nullptr;
    wl_event_queue *m_queue = nullptr;
    zwp_idle_inhibit_manager_v1 *m_manager = nullptr;
    zwp_idle_inhibitor_v1 *m_inhibitor = nullptr;
    bool m_missingSurfaceLogged = false;
};
