#include "SettingsFiles.h"

#include "IniFile.h"
#include "SettingsFields.h"
#include "SettingsLocation.h"
#include "TextFile.h"
#include "core/Defaults.h"
#include "core/ListEntries.h"
#include "core/OperationError.h"

#include <QFileInfo>
#include <functional>

namespace {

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
}

void saveList(SettingsLocation &location, const QString &fileName, const QString &text)
{
    const QString path = location.placeForSaving(fileName, SettingsLocation::Saving::Replaced);
    location.setEncoding(fileName, TextFile::write(path, text, location.encoding(fileName)));
}

} // namespace

void SettingsFiles::load(SettingsLocation &location, SettingsFields &fields)
{
    loadList(location, typesFileName,
             [&fields](const QString &text) { fields.setTypesText(text); });
    loadList(location, excludedFileName,
             [&fields](const QString &text) { fields.setExcludedText(text); });

    const QString configPath = location.placeForReading(configFileName);
    fields.setBaseUrlText(
        IniFile::readString(configPath, configSection, baseUrlKey, Defaults::baseUrl));
    fields.setDelayText(IniFile::readString(configPath, configSection, delayKey, Defaults::delay));
}

void SettingsFiles::save(SettingsLocation &location, const SettingsFields &fields)
{
    saveList(location, typesFileName, fields.typesText());
    saveList(location, excludedFileName, fields.excludedText());

    const QString configPath
        = location.placeForSaving(configFileName, SettingsLocation::Saving::UpdatedInPlace);
    IniFile::writeString(configPath, configSection, baseUrlKey, fields.baseUrlText());
    IniFile::writeString(configPath, configSection, delayKey, fields.delayText());
}
