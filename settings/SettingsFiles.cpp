#include "SettingsFiles.h"

#include "IniFile.h"
#include "SaveLeftovers.h"
#include "SettingsFields.h"
#include "SettingsLocation.h"
#include "SettingsLog.h"
#include "TextFile.h"
#include "core/Defaults.h"
#include "core/ListEntries.h"
#include "core/OperationError.h"

#include <QFileInfo>
#include <functional>

namespace {

// Runs access to the file at path; a failure is logged with the file's name, then raised on.
void naming(const QString &path, const char *access, const std::function<void()> &run)
{
    try {
        run();
    } catch (const OperationError &error) {
        qCWarning(lcSettings, "Échec %s %s : %s", access, qUtf8Printable(path),
                  qUtf8Printable(error.message()));
        throw;
    }
}

[[noreturn]] void raiseOverCapacity()
{
    throw OperationError(MemoCapacity::overCapacityMessage);
}

// A file written on Windows in Windows-1252 is saved back in Windows-1252 rather than turned into
// UTF-8, wherever the location saves it.
void loadList(SettingsLocation &location, const QString &fileName,
              const std::function<void(const QString &)> &setText)
{
    const QString path = location.placeForReading(fileName);
    // A directory of that name is no list file: the field keeps its text.
    if (!QFileInfo(path).isFile()) {
        location.setEncoding(fileName, TextFile::Encoding::System);
        return;
    }
    naming(path, "de la lecture de", [&] {
        const std::optional<TextFile::Content> content
            = TextFile::read(path, SettingsFiles::maxListFileBytes);
        if (!content) {
            raiseOverCapacity();
        }
        QString text = ListEntries::withCrLf(content->text);
        // Measured as the memo will hold it, with its CR LF line breaks.
        if (text.size() > MemoCapacity::characters) {
            raiseOverCapacity();
        }
        location.setEncoding(fileName, content->encoding);
        setText(text);
    });
}

void loadConfig(SettingsLocation &location, SettingsFields &fields)
{
    const QString configPath = location.placeForReading(SettingsFiles::configFileName);
    fields.setBaseUrlText(IniFile::readString(configPath, SettingsFiles::configSection,
                                              SettingsFiles::baseUrlKey, Defaults::baseUrl));
    fields.setDelayText(IniFile::readString(configPath, SettingsFiles::configSection,
                                            SettingsFiles::delayKey, Defaults::delay));
}

// The reads of a load, in their order: the types, the excluded prefixes, the base URL and delay.
using Reading = void (*)(SettingsLocation &, SettingsFields &);
constexpr Reading readings[] = {
    [](SettingsLocation &location, SettingsFields &fields) {
        loadList(location, SettingsFiles::typesFileName,
                 [&fields](const QString &text) { fields.setTypesText(text); });
    },
    [](SettingsLocation &location, SettingsFields &fields) {
        loadList(location, SettingsFiles::excludedFileName,
                 [&fields](const QString &text) { fields.setExcludedText(text); });
    },
    loadConfig,
};

void saveList(SettingsLocation &location, const QString &fileName, const QString &text)
{
    const QString path = location.placeForSaving(fileName, SettingsLocation::Saving::Replaced);
    naming(path, "de l'enregistrement de", [&] {
        location.setEncoding(fileName, TextFile::write(path, text, location.encoding(fileName)));
    });
}

} // namespace

void SettingsFiles::load(SettingsLocation &location, SettingsFields &fields)
{
    loadEach(location, fields, [](const OperationError &error) { throw error; });
}

void SettingsFiles::loadEach(SettingsLocation &location, SettingsFields &fields,
                             const std::function<void(const OperationError &)> &failed)
{
    // Every file's place first, so that the folders in use are all known.
    for (const QString &name : { typesFileName, excludedFileName, configFileName }) {
        location.placeForReading(name);
    }
    for (const QString &folder : location.newFoldersInUse()) {
        SaveLeftovers::removeFrom(folder, { typesFileName, excludedFileName, configFileName });
    }
    for (const auto &read : readings) {
        try {
            read(location, fields);
        } catch (const OperationError &error) {
            failed(error);
        }
    }
}

void SettingsFiles::save(SettingsLocation &location, const SettingsFields &fields)
{
    saveList(location, typesFileName, fields.typesText());
    saveList(location, excludedFileName, fields.excludedText());

    const QString configPath
        = location.placeForSaving(configFileName, SettingsLocation::Saving::UpdatedInPlace);
    naming(configPath, "de l'enregistrement de", [&] {
        IniFile::writeStrings(
            configPath, configSection,
            { { baseUrlKey, fields.baseUrlText() }, { delayKey, fields.delayText() } });
    });
}
