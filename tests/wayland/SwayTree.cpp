/*
 * Asks sway for its window tree by running swaymsg and turns the JSON into a flat list of windows.
 * windows() fetches and flattens the tree, find() picks one window from it, and the two waits
 * repeat find() while Qt's event loop runs. Nothing is cached, so each look starts a new process.
 */
#include "SwayTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace SwayTree {

namespace {

void collect(const QJsonObject &node, QList<Window> &found)
{
    // A node with a pid is taken as a window; outputs, workspaces and plain containers are merely
    // walked through.
    if (node.contains(QLatin1String("pid"))) {
        found.append({ node.value(QLatin1String("pid")).toInteger(),
                       node.value(QLatin1String("name")).toString(),
                       node.value(QLatin1String("visible")).toBool(),
                       node.value(QLatin1String("fullscreen_mode")).toInt() != 0,
                       node.value(QLatin1String("inhibit_idle")).toBool() });
    }
    // Floating windows hang in a list of their own; without it they would be missed.
    for (const char *children : { "nodes", "floating_nodes" }) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            collect(child.toObject(), found);
        }
    }
}

} // namespace

QList<Window> windows()
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), { QStringLiteral("-t"), QStringLiteral("get_tree") });
    if (!swaymsg.waitForFinished(10000) || swaymsg.exitCode() != 0) {
        return {};
    }
    QList<Window> found;
    // Output that is not valid JSON yields an empty object, and so an empty list.
    collect(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object(), found);
    return found;
}

std::optional<Window> find(qint64 pid, const QString &title)
{
    for (const Window &window : windows()) {
        // With an empty title the first window of the process in tree order wins.
        if (window.pid == pid && (title.isEmpty() || window.title == title)) {
            return window;
        }
    }
    return std::nullopt;
}

bool waitForInhibitIdle(qint64 pid, const QString &title, bool expected, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            const std::optional<Window> window = find(pid, title);
            // A window that is not mapped fails the test for either value, so waiting for false
            // does not succeed merely because the window is gone.
            return window && window->inhibitIdle == expected;
        },
        timeoutMs);
}

bool waitUntilMapped(qint64 pid, const QString &title, bool mapped, int timeoutMs)
{
    return QTest::qWaitFor([&] { return find(pid, title).has_value() == mapped; }, timeoutMs);
}

} // namespace SwayTree
