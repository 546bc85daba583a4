#include "SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

SettingsLocation::SettingsLocation(QString programDirectory, QString userDirectory,
                                   ProgramFolder programFolder)
    : m_programDirectory(std::move(programDirectory))
    , m_userDirectory(std::move(userDirectory))
    , m_programFolder(programFolder)
{ }

QString SettingsLocation::userConfigDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Ternisk/Flanoir");
}

bool SettingsLocation::writesToUserFolder() const
{
    if (m_userDirectory.isEmpty()) {
        return false;
    }
    if (m_programFolder == ProgramFolder::ReadOnly) {
        return true;
    }
    // The system's own answer for this user: permissions, and a file system mounted read-only.
    return !QFileInfo(m_programDirectory).isWritable();
}

QString SettingsLocation::readPath(const QString &fileName) const
{
    if (writesToUserFolder()) {
        const QString userCopy = m_userDirectory + u'/' + fileName;
        if (QFileInfo(userCopy).isFile()) {
            return userCopy;
        }
    }
    return m_programDirectory + u'/' + fileName;
}

QString SettingsLocation::writePath(const QString &fileName) const
{
    return (writesToUserFolder() ? m_userDirectory : m_programDirectory) + u'/' + fileName;
}

void SettingsLocation::prepareWrite() const
{
    if (writesToUserFolder()) {
        QDir().mkpath(m_userDirectory);
    }
}

void SettingsLocation::prepareUpdate(const QString &fileName) const
{
    const QString target = writePath(fileName);
    const QString source = readPath(fileName);
    if (target == source || QFileInfo::exists(target) || !QFileInfo(source).isFile()) {
        return;
    }
    // Copied as bytes, not with QFile::copy, which would also copy a read-only mode.
    QFile from(source);
    QFile to(target);
    if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly)) {
        const QByteArray content = from.readAll();
        if (to.write(content) != content.size()) {
            to.remove();
        }
    }
}
