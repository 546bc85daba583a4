/*
 * Sweeps a folder for temporary files of interrupted saves. A wildcard listing narrows the
 * entries, isTemporaryNameOf() then checks the exact name, and an age limit spares recent files. A
 * deletion that fails is only logged, and the sweep goes on.
 */
#include "SaveLeftovers.h"

#include "ReplacingFile.h"
#include "SettingsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

void SaveLeftovers::removeFrom(const QString &folder, const QStringList &fileNames,
                               const QDateTime &now)
{
    QStringList patterns;
    for (const QString &fileName : fileNames) {
        patterns.append(u'.' + fileName + QStringLiteral(".*.tmp"));
    }
    // Names that start with a dot are hidden on Unix and would not be listed without QDir::Hidden.
    const QFileInfoList candidates = QDir(folder).entryInfoList(
        patterns, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo &candidate : candidates) {
        const QString name = candidate.fileName();
        // The wildcard is looser than the real shape: ".a.cfg.old.tmp" matches the pattern for
        // "a.cfg", but "old" is not six characters long, so the file stays.
        const bool isLeftover
            = std::any_of(fileNames.cbegin(), fileNames.cend(), [&](const QString &fileName) {
                  return ReplacingFile::isTemporaryNameOf(name, fileName);
              });
        // With now at 12:01:00, a file last changed at 12:00:00 is removed and one changed at
        // 12:00:01 is kept, as is one dated in the future.
        if (!isLeftover || candidate.lastModified().toUTC() > now.addSecs(-minimumAge.count())) {
            continue;
        }
        const QString path = QDir::toNativeSeparators(candidate.filePath());
        if (QFile::remove(candidate.filePath())) {
            qCInfo(lcSettings, "Fichier temporaire d'un enregistrement interrompu supprimé : %s",
                   qUtf8Printable(path));
        } else {
            qCWarning(lcSettings,
                      "Fichier temporaire d'un enregistrement interrompu impossible à supprimer : "
                      "%s",
                      qUtf8Printable(path));
        }
    }
}
