#pragma once

#include <QObject>
#include <functional>

class LinkReader;
class QWebEnginePage;

// A renderer that no longer answers (a link read got no answer in its time and nothing has
// answered since: its page runs a script that does not yield), ended before a navigation leaves
// its page. The engine can still leave that page for another site, which gets a renderer of its
// own, but a page of the same site is committed by the lost renderer, so the engine waits for
// ever (it reports the start, or not even that while the given-up load of the page is still
// open). Since the page is being left anyway, the renderer is ended at once, whatever the target,
// rather than after a wait for a commit that may never come; the navigation is held until the
// engine has let go of the renderer.
class SilentRenderer : public QObject
{
    Q_OBJECT

public:
    SilentRenderer(const LinkReader &links, QObject *parent = nullptr);

    // Ends the page's renderer when it is the silent one; false when it is not, or is gone.
    bool endIfSilent(const QWebEnginePage &page);

    // A navigation waits for the renderer's loss.
    bool holdsNavigation() const { return bool(m_held); }
    // Holds this navigation, in place of any that waits already.
    void hold(std::function<void()> navigation);
    // Runs the navigation held, if any, from the event loop, outside the engine's signal; a drop()
    // meanwhile cancels it, a newer hold() replaces it.
    void runHeld();
    void drop() { m_held = {}; }

private:
    const LinkReader &m_links;
    std::function<void()> m_held;
};
