#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>

// What saves cut short leave behind: the temporary files of ReplacingFile, which a save killed
// before its rename never removes.
namespace SaveLeftovers {

// Younger than this, a temporary file may belong to a save that another copy of the program is
// making right now.
inline constexpr std::chrono::seconds minimumAge { 60 };

// Removes from folder the temporary files of saves of fileNames that are at least minimumAge old
// at now, with one line in the journal for each. Nothing else is touched: no file of any other
// name, no folder, no symbolic link.
void removeFrom(const QString &folder, const QStringList &fileNames,
                const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace SaveLeftovers
