#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

class QDBusPendingCallWatcher;

// Asks the desktop not to blank the screen nor start its screen saver, for as long as it is
// switched on. On the message bus it speaks to the org.freedesktop.ScreenSaver service; on Windows
// it also sets the thread's execution state so the display stays on.
// - Switching it on while it is on, or off while it is off, changes nothing.
// - It holds at most one inhibition at a time and releases it when switched off or destroyed.
// - No call waits for an answer: switched off while its request is still unanswered, it releases
//   the inhibition as soon as the answer brings its cookie.
// - A refused request leaves nothing held; it is asked again at the next switch from off to on.
// - Without a bus or without the service nothing happens, and nothing is shown or printed; a
//   service that refuses is logged.
class ScreenSaverInhibitor : public QObject
{
    Q_OBJECT

public:
    explicit ScreenSaverInhibitor(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                  QObject *parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void setInhibited(bool inhibited);
    // From now on, switching off takes effect only once it has lasted this long, and switching on
    // within that time cancels it: the walk timer is off while each page loads, and the desktop
    // need not hear of every page.
    void setReleaseDelay(int milliseconds);
    // Switches off at once, whatever the release delay.
    void releaseNow();

private:
    void applyInhibited(bool inhibited);

    struct Inhibition
    {
        QString path;
        uint cookie = 0;
    };

    void requestInhibition(qsizetype pathIndex);
    void handleInhibitReply(QDBusPendingCallWatcher *watcher);
    void release();
    void releaseOnceAnswered();

    QDBusConnection m_bus;
    QTimer m_releaseDelay;
    bool m_inhibited = false;
    QDBusPendingCallWatcher *m_request = nullptr;
    qsizetype m_requestPathIndex = 0;
    std::optional<Inhibition> m_held;
};
