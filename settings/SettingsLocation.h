#pragma once

#include <QString>

// Where the settings files and the welcome page live. Beside the executable whenever the program
// may write there (a build folder, a folder the user unpacked). When it may not (an installed
// copy), the writes go to the user's own folder, created when needed, and each file is read from
// there when the user has a copy of it, else from the program's folder, whose copies thus serve
// as every user's defaults.
class SettingsLocation
{
public:
    enum class ProgramFolder {
        // Whether the program may write in its folder is asked of the system at each use.
        Probed,
        // Taken as read-only whatever the system says; for tests, which run as root.
        ReadOnly,
    };

    // With no user folder, everything stays in the program's folder.
    explicit SettingsLocation(QString programDirectory, QString userDirectory = {},
                              ProgramFolder programFolder = ProgramFolder::Probed);

    // The user's folder of this program: Ternisk/Flanoir in the user's configuration folder
    // (~/.config, or $XDG_CONFIG_HOME, on Linux).
    static QString userConfigDirectory();

    QString programDirectory() const { return m_programDirectory; }
    QString userDirectory() const { return m_userDirectory; }
    bool writesToUserFolder() const;

    // Where fileName is read from: the user's copy when writes go to the user's folder and that
    // copy is a regular file, else the program folder's.
    QString readPath(const QString &fileName) const;
    // Where fileName is written.
    QString writePath(const QString &fileName) const;
    // Readies the write of a file that is updated in place rather than replaced whole: when
    // writes go to the user's folder and the user has no copy yet, the program folder's copy is
    // copied there first, so that its other lines survive the update. Call it after
    // prepareWrite(). Failures are left to the write itself, which reports them.
    void prepareUpdate(const QString &fileName) const;
    // Creates the user's folder when writes go there; a failure is left to the write itself.
    void prepareWrite() const;

private:
    QString m_programDirectory;
    QString m_userDirectory;
    ProgramFolder m_programFolder;
};
