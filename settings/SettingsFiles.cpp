/*
 * Moves the walk settings between the fields and their three files. load() has the location settle
 * each file's place, clears old temporary files, then reads file by file and reports each failure
 * without stopping. save() writes the requested files and lets the first failure through. The
 * location also carries each list's encoding from its reading to its next save.
 */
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
        // A bare throw passes on the same exception, so callers still get the original message.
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
        // Set even without a file, so that a save creating the list does not reuse an encoding
        // remembered from an earlier reading.
        location.setEncoding(fileName, TextFile::Encoding::System);
        return;
    }
    naming(path, "de la lecture de", [&] {
        // The byte limit keeps a huge file from being read whole just to be refused; no content is
        // treated as too large.
        const std::optional<TextFile::Content> content
            = TextFile::read(path, SettingsFiles::maxListFileBytes);
        if (!content) {
            raiseOverCapacity();
        }
        // Line breaks can make the text grow: "a", LF, "b" is 3 characters in the file but 4 with
        // CR LF.
        QString text = ListEntries::withCrLf(content->text);
        // Measured as the memo will hold it, with its CR LF line breaks.
        if (text.size() > MemoCapacity::characters) {
            raiseOverCapacity();
        }
        // Recorded only after both size checks, so a list refused by them changes neither the
        // encoding nor the field.
        location.setEncoding(fileName, content->encoding);
        setText(text);
    });
}

void loadConfig(SettingsLocation &location, SettingsFields &fields)
{
    const QString configPath = location.placeForReading(SettingsFiles::configFileName);
    naming(configPath, "de la lecture de", [&] {
        // The values come back in the order of the keys, hence the indexes below. Both are read
        // before either field is set, so an unreadable file leaves the two fields as they were.
        const QStringList values
            = IniFile::readStrings(configPath, SettingsFiles::configSection,
                                   { { SettingsFiles::baseUrlKey, Defaults::baseUrl },
                                     { SettingsFiles::delayKey, Defaults::delay } });
        fields.setBaseUrlText(values.at(0));
        fields.setDelayText(values.at(1));
    });
}

void saveList(SettingsLocation &location, const QString &fileName, const QString &text)
{
    const QString path = location.placeForSaving(fileName, SettingsLocation::Saving::Replaced);
    naming(path, "de l'enregistrement de", [&] {
        // The encoding that write() returns is recorded in place of the one asked for, so the next
        // save starts from it.
        location.setEncoding(fileName, TextFile::write(path, text, location.encoding(fileName)));
    });
}

void saveConfig(SettingsLocation &location, const SettingsFields &fields)
{
    // Unlike a list, which is rewritten whole from its field, this file holds other sections and
    // keys that must survive, so it is updated in place.
    const QString configPath = location.placeForSaving(SettingsFiles::configFileName,
                                                       SettingsLocation::Saving::UpdatedInPlace);
    naming(configPath, "de l'enregistrement de", [&] {
        // Both keys go in one call, hence one replacement of the file: the address and the delay
        // cannot end up from different saves.
        IniFile::writeStrings(configPath, SettingsFiles::configSection,
                              { { SettingsFiles::baseUrlKey, fields.baseUrlText() },
                                { SettingsFiles::delayKey, fields.delayText() } });
    });
}

void readFile(SettingsFiles::File file, SettingsLocation &location, SettingsFields &fields)
{
    switch (file) {
    case SettingsFiles::File::Types:
        loadList(location, SettingsFiles::typesFileName,
                 [&fields](const QString &text) { fields.setTypesText(text); });
        break;
    case SettingsFiles::File::Excluded:
        loadList(location, SettingsFiles::excludedFileName,
                 [&fields](const QString &text) { fields.setExcludedText(text); });
        break;
    case SettingsFiles::File::Config:
        loadConfig(location, fields);
        break;
    }
}

void writeFile(SettingsFiles::File file, SettingsLocation &location, const SettingsFields &fields)
{
    switch (file) {
    case SettingsFiles::File::Types:
        saveList(location, SettingsFiles::typesFileName, fields.typesText());
        break;
    case SettingsFiles::File::Excluded:
        saveList(location, SettingsFiles::excludedFileName, fields.excludedText());
        break;
    case SettingsFiles::File::Config:
        saveConfig(location, fields);
        break;
    }
}

} // namespace

QString SettingsFiles::fileName(File file)
{
    switch (file) {
    case File::Types:
        return typesFileName;
    case File::Excluded:
        return excludedFileName;
    case File::Config:
        return configFileName;
    }
    // Reached only by a value that is none of the three cases.
    return {};
}

void SettingsFiles::load(SettingsLocation &location, SettingsFields &fields, const Failed &failed)
{
    // Every file's place first, so that the folders in use are all known.
    for (const QString &name : allFileNames) {
        // Called for what the location notes down; the path itself is asked for again when the
        // file is read.
        location.placeForReading(name);
    }
    for (const QString &folder : location.newFoldersInUse()) {
        SaveLeftovers::removeFrom(folder, allFileNames);
    }
    for (const File file : allFiles) {
        try {
            readFile(file, location, fields);
        } catch (const OperationError &error) {
            // The failure is handed over with its file and the loop goes on, so one unreadable
            // file does not keep the others from loading.
            failed(file, error);
        }
    }
}

void SettingsFiles::save(SettingsLocation &location, const SettingsFields &fields,
                         const QList<File> &files)
{
    // Goes through allFiles rather than files, so the order is fixed and a file listed twice is
    // written once. An exception ends the loop: files before it are already saved, those after it
    // are not.
    for (const File file : allFiles) {
        if (files.contains(file)) {
            writeFile(file, location, fields);
        }
    }
}
