#pragma once

#include "OpeningHours.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

// Follows the opening hours on a clock and says when the shop closes and opens.
// - isOpen() holds from construction on: a program started while closed starts dark.
// - The clock is read at least every checkInterval (30 s by default), never through one long
//   timer, so that a daylight-saving change, a clock set by the network after boot or a machine
//   that slept are followed within that time; and once more at the very moment of each change
//   that falls within the next interval, so that changes are on time.
// - closed() and opened() are emitted on each change, with the time of the next one (invalid
//   when there is none). A span that began and ended between two readings (a machine asleep
//   through the night) is not skipped: the state it left is emitted again, so that a day that
//   opened while asleep still starts afresh.
// - Each change is written to the journal.
class Schedule : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::milliseconds defaultCheckInterval = std::chrono::seconds(30);

    explicit Schedule(
        OpeningHours hours, Clock clock = [] { return QDateTime::currentDateTime(); },
        std::chrono::milliseconds checkInterval = defaultCheckInterval, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    // The next opening while closed, the next closing while open; invalid when there is none.
    QDateTime nextChange() const { return m_nextChange; }

    // Reads the clock now, as the timers do.
    void check();

signals:
    void closed(const QDateTime &nextOpening);
    void opened(const QDateTime &nextClosing);

private:
    void emitState();
    void aimAtNextChange(const QDateTime &now);

    OpeningHours m_hours;
    Clock m_clock;
    bool m_open = true;
    QDateTime m_nextChange;
    QTimer m_periodicCheck;
    QTimer m_changeCheck;
};
