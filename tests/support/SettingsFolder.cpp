/*
 * Writes and reads settings files for tests, turning each failure into a failure of the current
 * test. The settings' own writers throw OperationError, which writing() catches for them;
 * writeFile() checks the results of QFile itself, and load() passes a callback that receives the
 * error of a file.
 */
#include "SettingsFolder.h"

#include "core/OperationError.h"
#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "settings/TextFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Runs write and gives true, or records an OperationError as a test failure and gives false. Other
// exceptions pass through. ADD_FAILURE does not end the test, so a caller that needs the file must
// look at the result.
bool writing(const QString &path, const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const OperationError &error) {
        ADD_FAILURE() << "cannot write the settings file " << path.toStdString() << ": "
                      << error.message().toStdString();
        return false;
    }
}

} // namespace

bool SettingsFolder::writeConfig(const QString &folder, const QString &baseUrl,
                                 const QString &delay)
{
    return writeConfigSection(
        folder, SettingsFiles::configSection,
        { { SettingsFiles::baseUrlKey, baseUrl }, { SettingsFiles::delayKey, delay } });
}

bool SettingsFolder::writeConfigSection(const QString &folder, const QString &section,
                                        const IniFile::Values &values)
{
    const QString path = QDir(folder).filePath(SettingsFiles::configFileName);
    return writing(path, [&] { IniFile::writeStrings(path, section, values); });
}

bool SettingsFolder::writeList(const QString &folder, const QString &fileName, const QString &text)
{
    const QString path = QDir(folder).filePath(fileName);
    return writing(path, [&] { TextFile::write(path, text, TextFile::Encoding::System); });
}

bool SettingsFolder::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The checks stop at the first that fails, so errorString() tells of that step. write() may
    // only fill a buffer; flush() brings out an error of the disk while it can still be reported.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": "
                      << file.errorString().toStdString();
        return false;
    }
    return true;
}

void SettingsFolder::load(SettingsLocation &location, SettingsFields &fields)
{
    SettingsFiles::load(
        location, fields, [](SettingsFiles::File file, const OperationError &error) {
            ADD_FAILURE() << "cannot read " << SettingsFiles::fileName(file).toStdString() << ": "
                          << error.message().toStdString();
        });
}
