#include "SectionKeys.h"

#include "IniFile.h"
#include "SettingsFiles.h"
#include "SettingsLocation.h"

namespace {

// What no file can hold as a value, since values end at the end of their line.
const QString absent = QStringLiteral("\n");

// The files that may hold the section, first the one read first. The location names the first
// one it reads; the others are those that it would read after it, had that one been missing.
QStringList filesInReadingOrder(const SettingsLocation &location)
{
    const QString &fileName = SettingsFiles::configFileName;
    QStringList folders = location.administratorDirectories();
    if (!location.userDirectory().isEmpty()) {
        folders.prepend(location.userDirectory());
    }
    folders.append(location.programDirectory());
    QStringList files;
    for (const QString &folder : std::as_const(folders)) {
        files.append(folder + u'/' + fileName);
    }
    const qsizetype first = files.indexOf(location.readPath(fileName));
    return first < 0 ? QStringList { location.readPath(fileName) } : files.sliced(first);
}

} // namespace

SectionKeys::SectionKeys(const SettingsLocation &location, QString section)
    : m_files(filesInReadingOrder(location))
    , m_section(std::move(section))
{ }

std::optional<SectionKeys::Value> SectionKeys::value(const QString &key) const
{
    for (const QString &file : m_files) {
        const QString text = IniFile::readString(file, m_section, key, absent);
        if (text != absent) {
            return Value { text, file };
        }
    }
    return std::nullopt;
}

QString SectionKeys::text(const QString &key) const
{
    const std::optional<Value> found = value(key);
    return found ? found->text : QString();
}
