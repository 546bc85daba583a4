/*
 * Loads the settings with defaults standing in for files that cannot be read, and picks the files
 * a save may write. load records the values it left for each such file in m_unreadFiles;
 * savableFiles compares the current fields with that record, and save hands the resulting list to
 * SettingsFiles::save. The mode and the record come from the last load, so a save before any load
 * treats every file as savable.
 */
#include "SettingsGuard.h"

#include "SettingsFields.h"
#include "SettingsLog.h"
#include "core/Defaults.h"
#include "core/OperationError.h"

#include <utility>
#include <vector>

namespace {

// The order of the texts is fixed, because load and savableFiles compare two of these lists for
// equality.
QStringList valuesOf(SettingsFiles::File file, const SettingsFields &fields)
{
    switch (file) {
    case SettingsFiles::File::Types:
        return { fields.typesText() };
    case SettingsFiles::File::Excluded:
        return { fields.excludedText() };
    case SettingsFiles::File::Config:
        return { fields.baseUrlText(), fields.delayText() };
    }
    return {};
}

void setDefaults(SettingsFiles::File file, SettingsFields &fields)
{
    switch (file) {
    case SettingsFiles::File::Types:
        fields.setTypesText(Defaults::allowedTypes);
        break;
    case SettingsFiles::File::Excluded:
        fields.setExcludedText(Defaults::excludedPrefixes);
        break;
    case SettingsFiles::File::Config:
        fields.setBaseUrlText(Defaults::baseUrl);
        fields.setDelayText(Defaults::delay);
        break;
    }
}

} // namespace

void SettingsGuard::load(Mode mode, SettingsLocation &location, SettingsFields &fields,
                         const DelayCheck &checkDelay, const Failed &failed)
{
    m_mode = mode;
    // A file that failed in an earlier load but reads now must become savable again.
    m_unreadFiles.clear();
    std::vector<std::pair<SettingsFiles::File, OperationError>> failures;
    SettingsFiles::load(location, fields,
                        [&](SettingsFiles::File file, const OperationError &error) {
                            failures.emplace_back(file, error);
                        });
    // Reported once every file is read: an error box runs the event loop until its OK, and
    // nothing should find the fields half loaded meanwhile.
    for (const auto &[file, error] : failures) {
        setDefaults(file, fields);
        // Taken from the fields after the defaults are in and before failed runs, so that an edit
        // made during its event loop counts as a change.
        m_unreadFiles.insert(file, valuesOf(file, fields));
        qCWarning(lcSettings, "%s n'a pas pu être lu : ses réglages par défaut servent%s",
                  qUtf8Printable(SettingsFiles::fileName(file)),
                  m_mode == Mode::Ordinary ? ", et il ne sera réécrit que si on les change" : "");
        failed(error);
    }
    if (m_mode != Mode::Kiosk) {
        return;
    }
    // Runs after the defaults are in, so an unread configuration file has its default delay
    // checked here.
    try {
        checkDelay(fields.delayText());
    } catch (const OperationError &error) {
        qCWarning(lcSettings, "La promenade continue avec le délai par défaut de %s s",
                  qUtf8Printable(Defaults::delay));
        fields.setDelayText(Defaults::delay);
        failed(error);
    }
}

QList<SettingsFiles::File> SettingsGuard::savableFiles(const SettingsFields &fields) const
{
    if (m_mode == Mode::Kiosk) {
        return {};
    }
    QList<SettingsFiles::File> files;
    for (const SettingsFiles::File file : SettingsFiles::allFiles) {
        const auto unread = m_unreadFiles.constFind(file);
        // The values of a file are compared together: after an unread configuration file, changing
        // only the delay makes the whole file savable, default base URL included.
        if (unread == m_unreadFiles.cend() || *unread != valuesOf(file, fields)) {
            files.append(file);
        }
    }
    return files;
}

void SettingsGuard::save(SettingsLocation &location, const SettingsFields &fields) const
{
    // In kiosk mode the list is empty, which differs from omitting the argument: that would mean
    // all files.
    SettingsFiles::save(location, fields, savableFiles(fields));
}
