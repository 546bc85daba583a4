/*
 * Runs a shell command in its own process group and reports whether it lasted until end(). The
 * constructor starts it, end() signals the group once, and the destructor calls end() for a caller
 * that did not, dropping the message.
 */
#include "BesideCommand.h"

#include <csignal>
#include <unistd.h>

BesideCommand::BesideCommand(const QString &command, const QString &folder,
                             const QString &outputLog)
    : m_command(command)
{
    const QString log = outputLog.isEmpty() ? QProcess::nullDevice() : outputLog;
    m_process.setStandardOutputFile(log, QIODevice::Append);
    m_process.setStandardErrorFile(log, QIODevice::Append);
    m_process.setWorkingDirectory(folder);
    // Runs in the child before the shell starts, so whatever the shell launches is born in the new
    // group.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    m_process.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), command });
    if (m_process.waitForStarted(5000)) {
        m_group = m_process.processId();
    }
}

BesideCommand::~BesideCommand()
{
    end();
}

QString BesideCommand::end()
{
    if (m_ended) {
        return {};
    }
    m_ended = true;
    // Read before the signal, which would make every command look ended.
    const bool ranThrough = m_process.state() != QProcess::NotRunning;
    // Even when the shell has gone, what it left in the background has not.
    signalGroup(SIGTERM);
    if (ranThrough && !m_process.waitForFinished(5000)) {
        signalGroup(SIGKILL);
        m_process.waitForFinished(5000);
    }
    if (ranThrough) {
        return {};
    }
    return m_group == 0 ? QStringLiteral("the command beside could not start: %1").arg(m_command)
                        : QStringLiteral("the command beside ended before the run, status %1: %2")
                              .arg(m_process.exitCode())
                              .arg(m_command);
}

void BesideCommand::signalGroup(int signal)
{
    // With no group, kill(-0) would signal the driver's own process group.
    if (m_group > 0) {
        ::kill(-pid_t(m_group), signal);
    }
}
