/*
 * Works out, for each file name, the folder it is saved in and the path it is read from. decide
 * settles the saving side once and keeps it in m_places, which the reading, saving, encoding and
 * folder methods share. The reading path is searched afresh on each call, so a copy newly made in
 * the user's folder is found by the next read. newFoldersInUse covers only names already decided,
 * so it has to follow the calls that decide them.
 */
#include "SettingsLocation.h"

#include "core/OperationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Starts with a slash because it is appended directly to a folder path.
const QString programSubfolder = QStringLiteral("/Ternisk/Flanoir");

// The XDG rules: a relative path in these variables is invalid and is ignored.
QString absoluteFolder(const QString &path)
{
    // An unset variable arrives as an empty string, which is not absolute, so it also gives the
    // empty result that callers test for. Cleaning drops a trailing slash: "/srv/conf/" becomes
    // "/srv/conf".
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

QString userConfigHome()
{
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#else
    if (const QString configHome = absoluteFolder(qEnvironmentVariable("XDG_CONFIG_HOME"));
        !configHome.isEmpty()) {
        return configHome;
    }
    // Qt would take an empty $HOME as "/" and a relative one as relative to the current folder.
    const QString home = absoluteFolder(qEnvironmentVariable("HOME"));
    return home.isEmpty() ? QString() : home + QStringLiteral("/.config");
#endif
}

QStringList administratorConfigFolders()
{
#ifdef Q_OS_WIN
    return {};
#else
    QStringList folders;
    const QString variable = qEnvironmentVariable("XDG_CONFIG_DIRS");
    // The order of the variable is kept, as it is the order of reading. "/etc/a:b:/etc/c/" gives
    // /etc/a/Ternisk/Flanoir and /etc/c/Ternisk/Flanoir. A variable holding only relative entries
    // gives no folder at all, since /etc/xdg replaces only an empty one.
    for (const QString &entry :
         variable.isEmpty() ? QStringList { QStringLiteral("/etc/xdg") } : variable.split(u':')) {
        if (const QString folder = absoluteFolder(entry); !folder.isEmpty()) {
            folders.append(folder + programSubfolder);
        }
    }
    return folders;
#endif
}

} // namespace

SettingsLocation::SettingsLocation(QString programDirectory, QString userDirectory,
                                   ProgramFolder programFolder,
                                   QStringList administratorDirectories)
    : m_programDirectory(std::move(programDirectory))
    , m_userDirectory(std::move(userDirectory))
    , m_programFolder(programFolder)
    , m_administratorDirectories(std::move(administratorDirectories))
{ }

SettingsLocation SettingsLocation::forCurrentUser(QString programDirectory)
{
    const QString configHome = userConfigHome();
    // Must come before programDirectory is moved from below.
    const ProgramFolder programFolder
        = QFileInfo::exists(programDirectory + u'/' + packagedMarkName) ? ProgramFolder::ReadOnly
                                                                        : ProgramFolder::Probed;
    SettingsLocation location(std::move(programDirectory),
                              configHome.isEmpty() ? QString() : configHome + programSubfolder,
                              programFolder, administratorConfigFolders());
    // Tells a missing user folder apart from one deliberately left out: here a save has to fail
    // with a reason, there it stays in the program's folder.
    location.m_userDirectoryUnknown = configHome.isEmpty();
    return location;
}

bool SettingsLocation::programFolderTakes(const QString &fileName) const
{
    if (m_programFolder == ProgramFolder::ReadOnly) {
        return false;
    }
    // The system's own answer for this user: permissions, and a file system mounted read-only.
    const QFileInfo file(m_programDirectory + u'/' + fileName);
    // Both must be writable: a read-only file in a writable folder gives false, while a file that
    // does not exist yet needs only the folder.
    return QFileInfo(m_programDirectory).isWritable() && (!file.exists() || file.isWritable());
}

bool SettingsLocation::belongsInUserFolder(const QString &fileName) const
{
    // An unknown user folder still counts as the destination, which lets placeForSaving raise its
    // error instead of trying the program's folder.
    return (!m_userDirectory.isEmpty() || m_userDirectoryUnknown) && !programFolderTakes(fileName);
}

// The only place that adds to m_places. The reference points into the hash and may not outlive the
// next insertion, so callers use it at once.
SettingsLocation::Place &SettingsLocation::decide(const QString &fileName)
{
    auto place = m_places.find(fileName);
    if (place == m_places.end()) {
        place = m_places.insert(fileName, Place { belongsInUserFolder(fileName) });
    }
    return *place;
}

// The program's folder is the last resort and is not checked, so the path returned may name no
// file.
QString SettingsLocation::readPath(const QString &fileName, bool inUserFolder) const
{
    if (inUserFolder) {
        QStringList folders = m_administratorDirectories;
        if (!m_userDirectory.isEmpty()) {
            folders.prepend(m_userDirectory);
        }
        for (const QString &folder : std::as_const(folders)) {
            const QString copy = folder + u'/' + fileName;
            if (QFileInfo(copy).isFile()) {
                return copy;
            }
        }
    }
    return m_programDirectory + u'/' + fileName;
}

QString SettingsLocation::readPath(const QString &fileName) const
{
    const auto place = m_places.constFind(fileName);
    return readPath(fileName,
                    place != m_places.cend() ? place->inUserFolder : belongsInUserFolder(fileName));
}

QString SettingsLocation::placeForReading(const QString &fileName)
{
    return readPath(fileName, decide(fileName).inUserFolder);
}

QString SettingsLocation::placeForSaving(const QString &fileName, Saving saving)
{
    // No copy is needed here, whatever the saving mode: a file kept in the program's folder is
    // also read from there.
    if (!decide(fileName).inUserFolder) {
        return m_programDirectory + u'/' + fileName;
    }
    if (m_userDirectory.isEmpty()) {
        throw OperationError(
            QStringLiteral("Impossible de créer le fichier \"%1\". Le dossier personnel est "
                           "introuvable : ni XDG_CONFIG_HOME ni HOME ne donnent un chemin absolu")
                .arg(fileName));
    }
    QDir().mkpath(m_userDirectory);
    const QString target = m_userDirectory + u'/' + fileName;
    const QString source = readPath(fileName, true);
    // Only a file found in another folder is copied, as when the configuration exists just in an
    // administrators' folder. The exists test also catches a target that is not a regular file,
    // which readPath passes over.
    if (saving == Saving::Replaced || source == target || QFileInfo::exists(target)
        || !QFileInfo(source).isFile()) {
        return target;
    }
    // Copied as bytes, not with QFile::copy, which would also copy a read-only mode.
    QFile from(source);
    QFile to(target);
    // The source is opened first, so that one that cannot be read leaves no empty target behind.
    if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly)) {
        const QByteArray content = from.readAll();
        if (to.write(content) != content.size()) {
            // A truncated copy left here would be read in preference to the complete file it came
            // from.
            to.remove();
        }
    }
    return target;
}

QStringList SettingsLocation::newFoldersInUse()
{
    QStringList folders;
    const auto add = [&](const QString &path) {
        const QString folder = QDir::cleanPath(path);
        // The user's folder may be empty when it is unknown. Paths are compared cleaned, so
        // "/a/b/" and "/a/b" count as one folder.
        if (!path.isEmpty() && !m_foldersInUse.contains(folder)) {
            m_foldersInUse.insert(folder);
            folders.append(folder);
        }
    };
    for (auto place = m_places.cbegin(); place != m_places.cend(); ++place) {
        // The two folders can differ: a file read from an administrators' folder is saved in the
        // user's, and both are then listed.
        add(QFileInfo(readPath(place.key(), place->inUserFolder)).path());
        add(place->inUserFolder ? m_userDirectory : m_programDirectory);
    }
    return folders;
}

TextFile::Encoding SettingsLocation::encoding(const QString &fileName) const
{
    // An unknown name gives a default Place without being inserted, so asking for the encoding
    // decides nothing.
    return m_places.value(fileName).encoding;
}

void SettingsLocation::setEncoding(const QString &fileName, TextFile::Encoding encoding)
{
    // Unlike the getter, this settles where the file is saved if that is still open.
    decide(fileName).encoding = encoding;
}
