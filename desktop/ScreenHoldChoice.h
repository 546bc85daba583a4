#pragma once

#include "ScreenHold.h"

#include <QDBusConnection>
#include <functional>
#include <memory>

class QWindow;

namespace ScreenHoldChoice {

// The hold that fits the session. The desktop's screen-saver service on bus comes first: GNOME and
// KDE run it in their Wayland sessions too, and it knows more than the compositor (a presentation
// mode, the session's own rules). Without it, on Qt's Wayland platform, the compositor is asked
// through the idle-inhibit protocol on the surface of the window that mainWindow names (null while
// there is none); whether the service runs is asked of the bus without waiting, and the hold made
// from the answer. Elsewhere (X11, offscreen, Windows) the service is asked whether it runs or not.
std::unique_ptr<ScreenHold> make(const QDBusConnection &bus, std::function<QWindow *()> mainWindow);

} // namespace ScreenHoldChoice
