#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

// Speaks to the service manager that started the program as a systemd unit of Type=notify: says
// the program is ready once its main window shows, and pings the unit's watchdog from the event
// loop, so that a main thread that stops answering is ended and started again.
// - It does nothing unless the service manager asked for it (NOTIFY_SOCKET), and nothing at all
//   where libsystemd is missing, as on Windows.
// - The watchdog is pinged at half the time the service manager allows (WATCHDOG_USEC), and only
//   when that time is meant for this process (WATCHDOG_PID, when set); a condition given stops the
//   pings while it is false, so that the service manager also restarts a program whose loop turns
//   but whose work has stopped.
// - A status line (STATUS=) tells `systemctl status` what the program does.
// - No message waits for the service manager: one it has no room for is lost.
class ServiceManagerNotifier : public QObject
{
    Q_OBJECT

public:
    explicit ServiceManagerNotifier(QObject *parent = nullptr);

    // Says READY=1 the first time `window` is shown, once.
    void notifyReadyOnFirstShow(QObject *window);
    // Zero when the watchdog is not pinged.
    std::chrono::milliseconds watchdogInterval() const;
    // Checked before each ping: false holds it back.
    void setPingCondition(std::function<bool()> condition);
    // One line, sent when it differs from the last one.
    void setStatus(const QString &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void notify(const QByteArray &state);

    bool m_requested = false;
    QTimer m_watchdog;
    std::function<bool()> m_pingCondition;
    QString m_status;
};
