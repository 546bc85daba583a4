#include "SettingsFiles.h"

#include "IniFile.h"
#include "SettingsFields.h"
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

QString pathIn(const QString &directory, const QString &fileName)
{
    return directory + u'/' + fileName;
}

[[noreturn]] void raiseOverCapacity()
{
    throw OperationError(MemoCapacity::overCapacityMessage);
}

void loadList(const QString &path, const std::function<void(const QString &)> &setText)
{
    // A directory of that name is no list file: the field keeps its text.
    if (!QFileInfo(path).isFile()) {
        ListEncodings::forget(path);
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
    ListEncodings::remember(path, content->encoding);
    setText(text);
}

void saveList(const QString &path, const QString &text)
{
    const TextFile::Encoding written = TextFile::write(path, text, ListEncodings::of(path));
    ListEncodings::remember(path, written);
}

} // namespace

void SettingsFiles::load(const QString &directory, SettingsFields &fields)
{
    loadList(pathIn(directory, typesFileName),
             [&fields](const QString &text) { fields.setTypesText(text); });
    loadList(pathIn(directory, excludedFileName),
             [&fields](const QString &text) { fields.setExcludedText(text); });

    const QString configPath = pathIn(directory, configFileName);
    fields.setBaseUrlText(
        IniFile::readString(configPath, configSection, baseUrlKey, Defaults::baseUrl));
    fields.setDelayText(IniFile::readString(configPath, configSection, delayKey, Defaults::delay));
}

void SettingsFiles::save(const QString &directory, const SettingsFields &fields)
{
    saveList(pathIn(directory, typesFileName), fields.typesText());
    saveList(pathIn(directory, excludedFileName), fields.excludedText());

    const QString configPath = pathIn(directory, configFileName);
    IniFile::writeString(configPath, configSection, baseUrlKey, fields.baseUrlText());
    IniFile::writeString(configPath, configSection, delayKey, fields.delayText());
}
