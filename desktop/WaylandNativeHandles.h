#pragma once

class QWindow;
struct wl_display;
struct wl_surface;

// The Wayland objects behind the application and its windows, as Qt's Wayland platform plugin made
// them; null on any other platform.
namespace WaylandNativeHandles {

wl_display *display();
// Null while the window is hidden: the plugin makes a new surface each time it is shown.
wl_surface *surface(QWindow *window);

} // namespace WaylandNativeHandles
