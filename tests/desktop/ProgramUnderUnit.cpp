/*
 * Runs the built program as a child process, from a copy in a temporary folder that also serves as
 * its home. Settings are written there first, then start() prepares the environment and launches
 * the copy, and endBy() signals it and waits. Standard error gathers in one buffer, which both the
 * ready-read handler and errorOutput() append to, so the text stays in order whichever reads
 * first.
 */
#include "ProgramUnderUnit.h"

#include "support/SettingsFolder.h"

#include <QFile>
#include <QProcessEnvironment>
#include <csignal>
#include <gtest/gtest.h>

ProgramUnderUnit::ProgramUnderUnit()
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&process, &QProcess::readyReadStandardError,
                     [this] { m_errorOutput += process.readAllStandardError(); });
}

ProgramUnderUnit::~ProgramUnderUnit()
{
    // Ends the child before the members go, so it no longer runs when its folder is removed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

bool ProgramUnderUnit::writeFile(const QString &name, const QByteArray &content) const
{
    return SettingsFolder::writeFile(filePath(name), content);
}

bool ProgramUnderUnit::writeConfig(const QString &baseUrl, const QString &delay) const
{
    return SettingsFolder::writeConfig(m_folder.path(), baseUrl, delay);
}

bool ProgramUnderUnit::writeConfigSection(const QString &section,
                                          const IniFile::Values &values) const
{
    return SettingsFolder::writeConfigSection(m_folder.path(), section, values);
}

QByteArray ProgramUnderUnit::readFile(const QString &name) const
{
    QFile file(filePath(name));
    // A file that cannot be opened gives the same empty result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ProgramUnderUnit::start(const QStringList &arguments, const QProcessEnvironment &more)
{
    if (socket.path().isEmpty() || !m_folder.isValid()) {
        ADD_FAILURE() << socket.error().toStdString();
        return false;
    }
    const QString program = filePath(QStringLiteral("Flanoir"));
    // QFile::copy never overwrites, so a second start reuses the copy.
    if (!QFile::exists(program) && !QFile::copy(QStringLiteral(FLANOIR_PROGRAM), program)) {
        ADD_FAILURE() << "cannot copy the program";
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NOTIFY_SOCKET"), socket.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char *name : { "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME" }) {
        environment.insert(QString::fromLatin1(name), m_folder.path());
    }
    // Inserted last so that the caller's values win: QT_QPA_PLATFORM=xcb replaces offscreen.
    environment.insert(more);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << process.errorString().toStdString();
        return false;
    }
    return true;
}

bool ProgramUnderUnit::endBy(int signal, int timeoutMs)
{
    ::kill(pid_t(process.processId()), signal);
    return process.waitForFinished(timeoutMs);
}

QString ProgramUnderUnit::errorOutput()
{
    m_errorOutput += process.readAllStandardError();
    // Decoding the whole buffer each time keeps a character split between two reads intact.
    return QString::fromUtf8(m_errorOutput);
}
