/*
 * Runs one shell command at a time in a child process and follows it to its end through Qt
 * signals. run() starts a command or parks it in the single waiting slot; start() arms the timer
 * and launches the shell. Whichever of handleFinished() and handleErrorOccurred() learns of the
 * end calls runNext(), which clears the state, starts the parked command and emits finished().
 * m_running and m_process are set and cleared together, and the handlers use both without a check.
 */
#include "ShellCommandRunner.h"

#include "DesktopLog.h"

#include <QLocale>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

// Three significant digits with a French decimal comma: 10000 ms gives "10", 1500 ms gives "1,5".
QString seconds(std::chrono::milliseconds duration)
{
    return QLocale(QLocale::French).toString(double(duration.count()) / 1000.0, 'g', 3);
}

} // namespace

ShellCommandRunner::ShellCommandRunner(std::chrono::milliseconds timeLimit, QObject *parent)
    : QObject(parent)
    , m_timeLimit(timeLimit)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &ShellCommandRunner::handleTimeLimit);
}

ShellCommandRunner::~ShellCommandRunner()
{
    // The signals are cut first: the QProcess is a child, deleted by ~QObject when this class's
    // members are already gone, and its finish must not reach a handler then.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        disconnect(m_process, nullptr, this, nullptr);
        killGroup();
    }
}

void ShellCommandRunner::run(const QString &name, const QString &command)
{
    if (m_running) {
        m_waiting = Command { name, command };
        return;
    }
    start(Command { name, command });
}

void ShellCommandRunner::start(const Command &command)
{
    m_running = command;
    m_killed = false;
    m_process = new QProcess(this);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_UNIX
    // A group of its own, so that the time limit ends what the shell started too.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    connect(m_process, &QProcess::finished, this, &ShellCommandRunner::handleFinished);
    connect(m_process, &QProcess::errorOccurred, this, &ShellCommandRunner::handleErrorOccurred);
    qCDebug(lcDesktop).noquote()
        << QStringLiteral("Commande %1 lancée : %2").arg(command.name, command.command);
    // Armed before the launch, because a failed launch may be reported from within start() and its
    // handler must find the timer to stop.
    m_limit.start(m_timeLimit);
    m_process->start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), command.command });
}

void ShellCommandRunner::handleFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    m_limit.stop();
    const Command &command = *m_running;
    // Tested first, since a killed shell also reports CrashExit and would be logged twice.
    if (m_killed) {
        // Said when it was killed.
    } else if (exitStatus == QProcess::CrashExit) {
        qCWarning(lcDesktop).noquote() << QStringLiteral("Commande %1 « %2 » arrêtée par un signal")
                                              .arg(command.name, command.command);
    } else if (exitCode == 0) {
        qCInfo(lcDesktop).noquote() << QStringLiteral("Commande %1 « %2 » terminée avec le code 0")
                                           .arg(command.name, command.command);
    } else {
        qCWarning(lcDesktop).noquote()
            << QStringLiteral("Commande %1 « %2 » terminée avec le code %3")
                   .arg(command.name, command.command)
                   .arg(exitCode);
    }
    runNext();
}

void ShellCommandRunner::handleErrorOccurred(QProcess::ProcessError error)
{
    // The other errors come with or before a finish.
    if (error != QProcess::FailedToStart) {
        // A shell that failed to start emits no finished signal, so only this error has to move
        // the queue on.
        return;
    }
    m_limit.stop();
    qCWarning(lcDesktop).noquote()
        << QStringLiteral("Commande %1 « %2 » impossible à lancer : %3")
               .arg(m_running->name, m_running->command, m_process->errorString());
    runNext();
}

void ShellCommandRunner::handleTimeLimit()
{
    qCWarning(lcDesktop).noquote()
        << QStringLiteral("Commande %1 « %2 » toujours en cours après %3 s : arrêtée")
               .arg(m_running->name, m_running->command, seconds(m_timeLimit));
    // The queue does not advance here: the kill brings the finished signal, and handleFinished()
    // goes on from there.
    m_killed = true;
    killGroup();
}

void ShellCommandRunner::killGroup()
{
#ifdef Q_OS_UNIX
    // A negative pid addresses the whole group the shell leads. The pid is 0 without a process,
    // and kill(0) would hit the program's own group.
    if (const qint64 pid = m_process->processId(); pid > 0) {
        ::kill(-pid_t(pid), SIGKILL);
    }
#endif
    m_process->kill();
}

void ShellCommandRunner::runNext()
{
    const QString name = m_running->name;
    m_running.reset();
    // Deleted later: this may be within one of its signals.
    m_process->deleteLater();
    m_process = nullptr;
    if (m_waiting) {
        // Copied out because start() takes a reference and the slot is emptied first. Starting
        // before the emit means that a slot calling run() finds this command running and waits
        // behind it.
        const Command next = *m_waiting;
        m_waiting.reset();
        start(next);
    }
    emit finished(name);
}

#include "moc_ShellCommandRunner.cpp"
