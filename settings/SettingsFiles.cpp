#include "SettingsFiles.h"

#include "IniFile.h"
#include "SettingsFields.h"
#include "SettingsLocation.h"
#include "TextFile.h"
#include "core/Defaults.h"
#include "core/ListEntries.h"
#include "core/OperationError.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <functional>

namespace {

// The encoding each list file was read in, by absolute path, so that saving a file written
// on Windows in Windows-1252 gives it back in Windows-1252 rather than turning it into UTF-8.
class ListEncodings
{
public:
    static TextFile::Encoding of(const QString &path)
    {
        const QMutexLocker locker(&mutex());
        return map().value(key(path), TextFile::Encoding::System);
    }

    static void remember(const QString &path, TextFile::Encoding encoding)
    {
        const QMutexLocker locker(&mutex());
        map().insert(key(path), encoding);
    }

    static void forget(const QString &path)
    {
        const QMutexLocker locker(&mutex());
        map().remove(key(path));
    }

private:
    static QString key(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

    static QHash<QString, TextFile::Encoding> &map()
    {
        static QHash<QString, TextFile::Encoding> encodings;
        return encodings;
    }

    static QMutex &mutex()
    {
        static QMutex lock;
        return lock;
    }
};

[[noreturn]] void raiseOverCapacity()
{
    throw OperationError(MemoCapacity::overCapacityMessage);
}

// The encoding is remembered under the path the file will be written to, which differs from the
// one it is read from when an administrator's copy gives the user's defaults.
void loadList(const SettingsLocation &location, const QString &fileName,
              const std::function<void(const QString &)> &setText)
{
    const QString path = location.readPath(fileName);
    const QString savedTo = location.writePath(fileName);
    // A directory of that name is no list file: the field keeps its text.
    if (!QFileInfo(path).isFile()) {
        ListEncodings::forget(savedTo);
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
    ListEncodings::remember(savedTo, content->encoding);
    setText(text);
}

void saveList(const QString &path, const QString &text)
{
    const TextFile::Encoding written = TextFile::write(path, text, ListEncodings::of(path));
    ListEncodings::remember(path, written);
}

} // namespace

void SettingsFiles::load(const SettingsLocation &location, SettingsFields &fields)
{
    loadList(location, typesFileName,
             [&fields](const QString &text) { fields.setTypesText(text); });
    loadList(location, excludedFileName,
             [&fields](const QString &text) { fields.setExcludedText(text); });

    const QString configPath = location.readPath(configFileName);
    fields.setBaseUrlText(
        IniFile::readString(configPath, configSection, baseUrlKey, Defaults::baseUrl));
    fields.setDelayText(IniFile::readString(configPath, configSection, delayKey, Defaults::delay));
}

void SettingsFiles::save(const SettingsLocation &location, const SettingsFields &fields)
{
    location.prepareWrite();
    saveList(location.writePath(typesFileName), fields.typesText());
    saveList(location.writePath(excludedFileName), fields.excludedText());

    location.prepareUpdate(configFileName);
    const QString configPath = location.writePath(configFileName);
    IniFile::writeString(configPath, configSection, baseUrlKey, fields.baseUrlText());
    IniFile::writeString(configPath, configSection, delayKey, fields.delayText());
}
