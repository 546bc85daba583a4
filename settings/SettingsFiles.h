#pragma once

#include "core/MemoCapacity.h"

#include <QString>
#include <functional>

class OperationError;
class SettingsFields;
class SettingsLocation;

// The walk settings on disk: the allowed document types and the excluded URL prefixes as list
// files, the base URL and the delay in an INI file, each where the location says.
class SettingsFiles
{
public:
    // A list file larger than this cannot decode to a text the memo holds: no encoding read
    // gives fewer characters than a quarter of the bytes.
    static constexpr qint64 maxListFileBytes = 4 * qint64(MemoCapacity::characters);

    static inline const QString typesFileName = QStringLiteral("Flanoir.typ");
    static inline const QString excludedFileName = QStringLiteral("Flanoir.blk");
    static inline const QString configFileName = QStringLiteral("Flanoir.cfg");
    static inline const QString configSection = QStringLiteral("General");
    static inline const QString baseUrlKey = QStringLiteral("BaseUrl");
    static inline const QString delayKey = QStringLiteral("Delay");

    // Types, then excluded prefixes, then base URL and delay, stopping at the first failure
    // with an OperationError; the fields keep what they were given until then. A list file
    // that does not exist leaves its field as it is; a missing configuration value gives its
    // default. Line breaks of the lists become CR LF.
    // The location decides here where each file will be saved, and keeps the encoding each
    // list file was read in.
    static void load(SettingsLocation &location, SettingsFields &fields);
    // The same reads, each file on its own: one that cannot be read is handed to `failed` and
    // leaves its field as it is, and the reads after it still take place. Each folder that this
    // location reads from or saves in is rid, on its first load, of what saves cut short left
    // there (SaveLeftovers).
    static void loadEach(SettingsLocation &location, SettingsFields &fields,
                         const std::function<void(const OperationError &)> &failed);
    // The same order, stopping at the first failure with an OperationError. Each file goes where
    // the location decided when it was read, each list file in the encoding it was read in.
    static void save(SettingsLocation &location, const SettingsFields &fields);
};
