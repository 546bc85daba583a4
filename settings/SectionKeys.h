#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class SettingsLocation;

// A section of Flanoir.cfg read key by key: each key is taken from the first file that has it, in
// the order the settings are read (SettingsLocation): the user's file, then the administrators',
// then the program folder's (or the program folder's alone, when the program keeps its settings
// there). A key the user's file lacks thus comes from the administrators' even though the user has
// a file; a key present but empty is the user's own choice and is taken as it is.
class SectionKeys
{
public:
    struct Value
    {
        QString text;
        // The file that held it, for paths written relative to its folder.
        QString file;
    };

    SectionKeys(const SettingsLocation &location, QString section);

    std::optional<Value> value(const QString &key) const;
    // The value, or an empty text when no file has the key.
    QString text(const QString &key) const;

private:
    QStringList m_files;
    QString m_section;
};
