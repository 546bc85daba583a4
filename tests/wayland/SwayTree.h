#pragma once

#include <QList>
#include <QString>
#include <optional>

// What the compositor of tests/wayland/under-sway.sh says of its windows (`swaymsg -t get_tree`).
namespace SwayTree {

struct Window
{
    qint64 pid = 0;
    QString title;
    bool visible = false;
    bool fullScreen = false;
    // An idle inhibitor of the window's own stands on its surface and is in force.
    bool inhibitIdle = false;
};

// Every window the compositor maps now, in no order; empty when swaymsg fails.
QList<Window> windows();
// The window of that process with that title (any title when empty), if it is mapped.
std::optional<Window> find(qint64 pid, const QString &title = QString());
// Waits until that window is mapped and its inhibit_idle is expected; false after the timeout.
bool waitForInhibitIdle(qint64 pid, const QString &title, bool expected, int timeoutMs = 10000);
// Waits until the compositor maps that window (the first frame after it was shown), or no longer
// maps it; false after the timeout.
bool waitUntilMapped(qint64 pid, const QString &title, bool mapped = true, int timeoutMs = 10000);

} // namespace SwayTree
