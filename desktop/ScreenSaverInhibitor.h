#pragma once

#include "ScreenHold.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QString>
#include <optional>

class QDBusPendingCallWatcher;

// Asks the desktop not to blank the screen nor start its screen saver, for as long as it is
// switched on (ScreenHold). On the message bus it speaks to the org.freedesktop.ScreenSaver
// service; on Windows it also sets the thread's execution state so the display stays on.
// - It holds at most one inhibition at a time and releases it when switched off or destroyed.
// - No call waits for an answer: switched off while its request is still unanswered, it releases
//   the inhibition as soon as the answer brings its cookie.
// - A refused request leaves nothing held; it is asked again at the next switch from off to on.
// - Without a bus or without the service nothing happens, and nothing is shown or printed; a
//   service that refuses is logged.
class ScreenSaverInhibitor : public ScreenHold
{
    Q_OBJECT

public:
    explicit ScreenSaverInhibitor(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                  QObject *parent = nullptr);
    ~ScreenSaverInhibitor() override;

    // Asks bus whether somebody owns the service's name now; the answer is a boolean, an error
    // when the bus cannot tell. Desktops that offer the service start it with the session.
    static QDBusPendingCall askWhetherServiceRuns(const QDBusConnection &bus);

protected:
    void hold(bool held) override;

private:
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
    QDBusPendingCallWatcher *m_request = nullptr;
    qsizetype m_requestPathIndex = 0;
    std::optional<Inhibition> m_held;
};
