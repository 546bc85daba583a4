#pragma once

#include "settings/IniFile.h"
#include "settings/SettingsFiles.h"

#include <QByteArray>
#include <QString>

class SettingsFields;
class SettingsLocation;

// How the tests make a settings folder: through the settings' own writer, as the program saves
// it, never with bytes of their own. Each function fails the current test, naming the file and
// saying why, when it cannot write; its result says whether it could, for a test that cannot go
// on without the file. (Tests of the reader itself write raw bytes, as other programs do.)
namespace SettingsFolder {

// Flanoir.cfg in folder with these two values; the other lines of a file already there stay.
bool writeConfig(const QString &folder, const QString &baseUrl, const QString &delay);
// Flanoir.cfg in folder with these keys of another section (the opening hours' [Schedule]).
bool writeConfigSection(const QString &folder, const QString &section,
                        const IniFile::Values &values);
// A list file of folder (Flanoir.typ, Flanoir.blk) holding text.
bool writeList(const QString &folder, const QString &fileName, const QString &text);
// Any other file of the folder (the welcome page, a file the program must refuse), as these bytes.
bool writeFile(const QString &path, const QByteArray &bytes);

// Reads every settings file of location into fields, each failure a failure of the current test.
void load(SettingsLocation &location, SettingsFields &fields);

} // namespace SettingsFolder
