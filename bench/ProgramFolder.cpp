/*
 * Fills a folder with what a measured run needs: the executable's copy, its settings and a first
 * page. prepare() goes step by step and stops at the first failure, which is logged where it
 * happens and returned as an empty path. Files already written then stay in the folder.
 */
#include "ProgramFolder.h"

#include "core/OperationError.h"
#include "settings/IniFile.h"
#include "settings/SettingsFiles.h"

#include <QDir>
#include <QFile>

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Writes are buffered, so a full disk may show only at the flush; without it the file could be
    // reported as written when it is not.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()
        || !file.flush()) {
        qCritical("Cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

// As the program saves it.
bool writeConfig(const QString &path, const QString &baseUrl, int delaySeconds)
{
    // Turns the exception into a logged false, so that prepare() has one way to fail.
    try {
        IniFile::writeStrings(path, SettingsFiles::configSection,
                              { { SettingsFiles::baseUrlKey, baseUrl },
                                { SettingsFiles::delayKey, QString::number(delaySeconds) } });
        return true;
    } catch (const OperationError &error) {
        qCritical("Cannot write %s: %s", qUtf8Printable(path), qUtf8Printable(error.message()));
        return false;
    }
}

} // namespace

QString ProgramFolder::prepare(const QString &folder, const QString &executable,
                               const QString &baseUrl, const QString &firstPage, int delaySeconds)
{
    const QDir directory(folder);
    // Named as shipped, whatever the build it copies was renamed to.
    const QString copy = directory.filePath(QStringLiteral("Flanoir"));
    const QByteArray welcome = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                               "<meta http-equiv=\"refresh\" content=\"0;url="
        + firstPage.toUtf8() + "\"></head><body></body></html>\n";
    // QFile::copy does not overwrite, so the folder must exist and hold no earlier copy. It
    // carries the permissions over, which keeps the copy executable.
    if (!QFile::copy(executable, copy)) {
        qCritical("Cannot copy %s to %s", qUtf8Printable(executable), qUtf8Printable(copy));
        return {};
    }
    if (!writeConfig(directory.filePath(SettingsFiles::configFileName), baseUrl, delaySeconds)
        || !writeFile(directory.filePath(QStringLiteral("welcome.htm")), welcome)) {
        return {};
    }
    return copy;
}
