#pragma once

#include "core/MemoCapacity.h"

#include <QList>
#include <QString>
#include <QStringList>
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

    // The files, in the order in which they are read and written.
    enum class File {
        // The allowed types.
        Types,
        // The excluded prefixes.
        Excluded,
        // The base URL and the delay.
        Config,
    };
    static inline const QList<File> allFiles = { File::Types, File::Excluded, File::Config };
    static QString fileName(File file);
    static inline const QStringList allFileNames
        = { typesFileName, excludedFileName, configFileName };

    using Failed = std::function<void(File file, const OperationError &error)>;

    // Types, then excluded prefixes, then base URL and delay, each file on its own: a file that
    // exists and cannot be read is handed to failed and leaves its fields as they are, and the
    // reads after it still take place (unless failed raises). A list file that does not exist
    // leaves its field as it is; a missing configuration file or value gives its default. Line
    // breaks of the lists become CR LF.
    // The location decides here where each file will be saved, and keeps the encoding each
    // list file was read in. Each folder that this location reads from or saves in is rid, on its
    // first load, of what saves cut short left there (SaveLeftovers).
    static void load(SettingsLocation &location, SettingsFields &fields, const Failed &failed);
    // The files given, in the order above, stopping at the first failure with an OperationError.
    // Each file goes where the location decided when it was read, each list file in the encoding
    // it was read in.
    static void save(SettingsLocation &location, const SettingsFields &fields,
                     const QList<File> &files = allFiles);
};
