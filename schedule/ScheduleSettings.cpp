#include "ScheduleSettings.h"

#include "settings/IniFile.h"
#include "settings/SettingsFiles.h"
#include "settings/SettingsLocation.h"

#include <QStringList>

namespace {

// What no file can hold as a value, since values end at the end of their line.
const QString absent = QStringLiteral("\n");

// The files that may hold the section, first the one read first. The location names the first
// one it reads; the others are those that it would read after it, had that one been missing.
QStringList filesInReadingOrder(const SettingsLocation &location)
{
    const QString &fileName = SettingsFiles::configFileName;
    QStringList folders = location.administratorDirectories();
    if (!location.userDirectory().isEmpty()) {
        folders.prepend(location.userDirectory());
    }
    folders.append(location.programDirectory());
    QStringList files;
    for (const QString &folder : std::as_const(folders)) {
        files.append(folder + u'/' + fileName);
    }
    const qsizetype first = files.indexOf(location.readPath(fileName));
    return first < 0 ? QStringList { location.readPath(fileName) } : files.sliced(first);
}

QString firstValue(const QStringList &files, const QString &key)
{
    for (const QString &file : files) {
        const QString value = IniFile::readString(file, ScheduleSettings::section, key, absent);
        if (value != absent) {
            return value;
        }
    }
    return QString();
}

} // namespace

ScheduleSettings ScheduleSettings::read(const SettingsLocation &location)
{
    const QStringList files = filesInReadingOrder(location);
    ScheduleSettings settings;
    settings.hours = firstValue(files, hoursKey);
    settings.screenOff = firstValue(files, screenOffKey);
    settings.screenOn = firstValue(files, screenOnKey);
    return settings;
}
