#pragma once

#include "NotifySocket.h"
#include "settings/IniFile.h"

#include <QProcess>
#include <QTemporaryDir>

// The built program run as its systemd user unit runs it: offscreen, telling a NOTIFY_SOCKET of
// the test's own how it stands, from a copy in a folder of its own, where it reads and writes its
// settings and finds its home and XDG folders. What it prints on standard error, which the unit
// sends to the journal, is kept.
class ProgramUnderUnit
{
public:
    ProgramUnderUnit();
    ~ProgramUnderUnit();

    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    // As SettingsFolder says: a failure fails the test. Any file, as these bytes.
    bool writeFile(const QString &name, const QByteArray &content) const;
    // Flanoir.cfg with these two settings, as the program saves it.
    bool writeConfig(const QString &baseUrl, const QString &delay) const;
    // Flanoir.cfg with these keys of another section.
    bool writeConfigSection(const QString &section, const IniFile::Values &values) const;
    QByteArray readFile(const QString &name) const;

    // False, with the reason in the test's failures, when it did not start.
    bool start(const QStringList &arguments = {}, const QProcessEnvironment &more = {});
    bool waitUntilReady(int timeoutMs = 120000) { return socket.waitFor("READY=1", timeoutMs); }
    // Sends the signal and waits for the end; false after the timeout.
    bool endBy(int signal, int timeoutMs = 30000);
    // Standard error so far.
    QString errorOutput();

    NotifySocket socket;
    QProcess process;

private:
    QTemporaryDir m_folder;
    QByteArray m_errorOutput;
};
