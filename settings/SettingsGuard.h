#pragma once

#include "SettingsFiles.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class OperationError;
class SettingsFields;
class SettingsLocation;

// What a settings file that cannot be read may cost: its own values, for this run, and nothing
// more. The other files are read and used all the same, and the file is not written over at
// close with the defaults that stood in for it, unless the user changed one of its values since.
//
// | mode     | a file that exists and cannot be read      | a delay that is not a whole number   |
// |----------|--------------------------------------------|--------------------------------------|
// | Ordinary | its values take their defaults; reported;  | stays as read, for the show handler  |
// |          | saved at close only when one was changed   | to refuse; saved at close as it is   |
// | Kiosk    | its values take their defaults; reported   | takes its default; reported          |
// In kiosk mode a close saves nothing: nobody there may change a setting.
class SettingsGuard
{
public:
    enum class Mode {
        Ordinary,
        Kiosk,
    };
    // Raises OperationError for a delay text the walk cannot take.
    using DelayCheck = std::function<void(const QString &delayText)>;
    using Failed = std::function<void(const OperationError &error)>;

    // Reads the settings files into fields, each file on its own, handing each failure to failed
    // after the journal has it, by the table above.
    void load(Mode mode, SettingsLocation &location, SettingsFields &fields,
              const DelayCheck &checkDelay, const Failed &failed);
    // The files a close may write now, by the table above. "Changed" is measured against what the
    // last load left: a value changed and changed back is no change.
    QList<SettingsFiles::File> savableFiles(const SettingsFields &fields) const;
    // Writes the savable files, stopping at the first failure with an OperationError.
    void save(SettingsLocation &location, const SettingsFields &fields) const;

private:
    Mode m_mode = Mode::Ordinary;
    // For each file that could not be read at the last load, its values as that load left them.
    QMap<SettingsFiles::File, QStringList> m_unreadFiles;
};
