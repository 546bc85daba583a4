#pragma once

#include <QObject>

class QSocketNotifier;

// The system's requests that the program end (a service manager stopping its unit, the end of
// the session, Ctrl+C in a terminal), heard in the event loop, so that the program can end as when
// its window is closed, its settings saved, rather than at once.
// - On Unix these are SIGTERM, SIGINT and SIGHUP, taken over while the object lives; on Windows the
//   session's end reaches the windows themselves, and nothing is taken over.
// - A second request, while the first is still being answered or after, ends the process at once
//   from the signal handler, with the status set here (1 by default).
// - One instance at a time.
class TerminationRequests : public QObject
{
    Q_OBJECT

public:
    explicit TerminationRequests(QObject *parent = nullptr);
    ~TerminationRequests() override;

    void setStatusOnRepeat(int status);

signals:
    void requested();

private:
    QSocketNotifier *m_notifier = nullptr;
};
