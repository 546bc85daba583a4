#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

// Runs commands that an administrator wrote in the settings through /bin/sh -c, so that pipes and
// quoting work as in a shell, without the window's thread ever waiting on them.
// - One runs at a time, in the order asked; a command asked for while another runs waits for
//   it, and replaces any that was waiting already: only the latest wish counts.
// - Each run is written to the journal with its exit status.
// - One that has not ended within the time limit is killed, with whatever it started, and
//   the next one runs.
// - Its standard input and output are empty; what it writes on its error output goes to the
//   program's, and so to the journal.
class ShellCommandRunner : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::seconds(10);

    explicit ShellCommandRunner(std::chrono::milliseconds timeLimit = defaultTimeLimit,
                                QObject *parent = nullptr);
    ~ShellCommandRunner() override;

    // `name` says in the journal which command it is.
    void run(const QString &name, const QString &command);

signals:
    // After each run, however it ended.
    void finished(const QString &name);

private:
    struct Command
    {
        QString name;
        QString command;
    };

    void start(const Command &command);
    void handleFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void handleErrorOccurred(QProcess::ProcessError error);
    void handleTimeLimit();
    void killGroup();
    void runNext();

    std::chrono::milliseconds m_timeLimit;
    QProcess *m_process = nullptr;
    std::optional<Command> m_running;
    std::optional<Command> m_waiting;
    bool m_killed = false;
    QTimer m_limit;
};
