#pragma once

#include "TextFile.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Where the settings files and the welcome page live. Beside the executable whenever the program
// may write the file there (a build folder, a folder the user unpacked). When it may not (an
// installed copy, a file an administrator made read-only), the file is saved in the user's own
// folder, created when needed, and read from the first of these folders that holds it: the
// user's, the administrators' (never written), the program's. Administrators' copies, and below
// them the program folder's, thus serve as every user's defaults.
//
// Where a file is saved is decided once for each file, the first time it is read (or saved, when
// it never was read), and kept for as long as this object lives, with the encoding it was read
// in: a folder whose permissions change meanwhile moves nothing, and each file goes back where its
// values came from, unchanged in encoding.
class SettingsLocation
{
public:
    enum class ProgramFolder {
        // Whether the program may write a file in its folder is asked of the system.
        Probed,
        // Taken as read-only whatever the system says; for tests that cannot leave root's rights.
        ReadOnly,
    };

    // How a save writes its file.
    enum class Saving {
        // Written whole from what the program holds.
        Replaced,
        // Updated line by line: the first save in the user's folder starts from a copy of the file
        // read, so that the lines the program does not hold survive.
        UpdatedInPlace,
    };

    // With no user folder, everything stays in the program's folder. The administrators' folders
    // are read in the order given.
    explicit SettingsLocation(QString programDirectory, QString userDirectory = {},
                              ProgramFolder programFolder = ProgramFolder::Probed,
                              QStringList administratorDirectories = {});

    // Laid by the package beside the executable: that copy is installed, and never keeps settings
    // beside itself, even for a user who may write there (root).
    static inline const QString packagedMarkName = QStringLiteral("packaged");

    // The location of the user running the program, by the XDG rules: the user's folder is
    // Ternisk/Flanoir in $XDG_CONFIG_HOME, or in $HOME/.config when that is not an absolute path;
    // the administrators' are Ternisk/Flanoir in each absolute folder of $XDG_CONFIG_DIRS
    // (/etc/xdg when it is unset or empty). When neither gives an absolute path the user has no
    // folder: the files are read all the same, and a save that needs the user's folder fails with
    // a message that says why.
    static SettingsLocation forCurrentUser(QString programDirectory);

    QString programDirectory() const { return m_programDirectory; }
    // Empty when the user has none.
    QString userDirectory() const { return m_userDirectory; }
    QStringList administratorDirectories() const { return m_administratorDirectories; }

    // Where fileName is read from now, deciding nothing: for a file that is only ever read, such
    // as the welcome page.
    QString readPath(const QString &fileName) const;
    // Decides where fileName is saved, unless that is decided already, and gives where it is read
    // from.
    QString placeForReading(const QString &fileName);
    // Where fileName is saved, as decided (deciding it now when it never was read). When that is
    // the user's folder, creates the folder, and for UpdatedInPlace copies the file read there
    // first when the user has no copy yet; failures of both are left to the write, which reports
    // them. Raises OperationError when the file goes to the user's folder and the user has none.
    QString placeForSaving(const QString &fileName, Saving saving);

    // The folders that the files decided so far are read from or saved in, leaving out those that
    // an earlier call gave: for what a load does once in each folder.
    QStringList newFoldersInUse();

    // The encoding fileName was last read or written in through this location; System before.
    TextFile::Encoding encoding(const QString &fileName) const;
    void setEncoding(const QString &fileName, TextFile::Encoding encoding);

private:
    struct Place
    {
        bool inUserFolder = false;
        TextFile::Encoding encoding = TextFile::Encoding::System;
    };

    bool programFolderTakes(const QString &fileName) const;
    bool belongsInUserFolder(const QString &fileName) const;
    Place &decide(const QString &fileName);
    QString readPath(const QString &fileName, bool inUserFolder) const;

    QString m_programDirectory;
    QString m_userDirectory;
    // Set when the user ought to have a folder but the environment names none.
    bool m_userDirectoryUnknown = false;
    ProgramFolder m_programFolder;
    QStringList m_administratorDirectories;
    QHash<QString, Place> m_places;
    QSet<QString> m_foldersInUse;
};
