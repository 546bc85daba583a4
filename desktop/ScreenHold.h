#pragma once

#include <QObject>
#include <QTimer>

// Keeps the screen from blanking for as long as it is switched on; each subclass asks the desktop
// by one of its means, and this class decides when it asks and when it lets go.
// - Switching it on while it is on, or off while it is off, changes nothing.
// - With a release delay, switching off takes effect only once it has lasted that long, and
//   switching on within that time cancels it.
// - releaseNow() switches off at once, whatever the delay.
class ScreenHold : public QObject
{
    Q_OBJECT

public:
    ~ScreenHold() override;

    void setInhibited(bool inhibited);
    // A full-screen switch stops and restarts the walk within one command: the hold outlasts it.
    void setReleaseDelay(int milliseconds);
    void releaseNow();

protected:
    explicit ScreenHold(QObject *parent);

    // Whether the screen is to be held now, release delay taken into account.
    bool isHeld() const { return m_held; }
    // Called each time isHeld() changes.
    virtual void hold(bool held) = 0;

private:
    void switchTo(bool held);

    QTimer m_releaseDelay;
    bool m_held = false;
};
