/*
 * Turns on and off requests into hold() calls. They all pass through switchTo(), which drops those
 * that change nothing, while a single-shot timer postpones the release.
 */
#include "ScreenHold.h"

ScreenHold::ScreenHold(QObject *parent)
    : QObject(parent)
{
    m_releaseDelay.setSingleShot(true);
    connect(&m_releaseDelay, &QTimer::timeout, this, [this] { switchTo(false); });
}

ScreenHold::~ScreenHold() = default;

void ScreenHold::setReleaseDelay(int milliseconds)
{
    m_releaseDelay.setInterval(milliseconds);
}

void ScreenHold::setInhibited(bool inhibited)
{
    if (inhibited) {
        m_releaseDelay.stop();
    } else if (m_held && m_releaseDelay.interval() > 0) {
        // A running delay isn't restarted, so repeated off requests can't postpone the release.
        if (!m_releaseDelay.isActive()) {
            m_releaseDelay.start();
        }
        return;
    }
    switchTo(inhibited);
}

void ScreenHold::releaseNow()
{
    m_releaseDelay.stop();
    switchTo(false);
}

void ScreenHold::switchTo(bool held)
{
    if (held != m_held) {
        // Stored first, so isHeld() is already current inside hold().
        m_held = held;
        hold(held);
    }
}

#include "moc_ScreenHold.cpp"
