#pragma once

#include <QProcess>
#include <QString>

// A shell command run beside a walker for the length of one run (a scraper loop, a load), in its
// own process group, so that ending it also ends whatever it started (its sleep, its curl).
class BesideCommand
{
public:
    // Starts sh -c command in folder; its output is appended to outputLog, or dropped.
    BesideCommand(const QString &command, const QString &folder, const QString &outputLog);
    ~BesideCommand();

    BesideCommand(const BesideCommand &) = delete;
    BesideCommand &operator=(const BesideCommand &) = delete;

    // Ends the group. Empty when the command ran for the whole run, else what went wrong: a
    // command that stopped before the run ended did not load the run as asked.
    QString end();

private:
    void signalGroup(int signal);

    QString m_command;
    QProcess m_process;
    // The shell leads a group of its own (setpgid in the child): its pid names the group.
    qint64 m_group = 0;
    bool m_ended = false;
};
