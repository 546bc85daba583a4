#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// Reads and writes single values of an INI file the way Windows' private-profile functions do,
// touching nothing but the line of the value written: other sections, keys, comments and
// blank lines stay as they were (line ends become CR LF). QSettings rewrites the whole file
// in its own layout, which is why it is not used.
class IniFile
{
public:
    // The value of key in section, or defaultValue when the file, the section or the key is
    // missing or the file cannot be read. Names match regardless of ASCII letter case; blanks
    // around names and values and one pair of matching quotes around a value are dropped. A value
    // is read whole, however long: Windows would cut it at its caller's buffer, and the next save
    // would write it back cut.
    static QString readString(const QString &path, const QString &section, const QString &key,
                              const QString &defaultValue);
    // Several keys of section, each with its default, from one reading of the file, by the same
    // rules; but a file that exists and cannot be read raises OperationError "Impossible d'ouvrir
    // le fichier "<path>". <reason>" instead of giving the defaults.
    using Values = QList<std::pair<QString, QString>>;
    static QStringList readStrings(const QString &path, const QString &section,
                                   const Values &keysAndDefaults);
    // Sets key in section to value, creating the file, the section or the key as needed.
    // Raises OperationError "Impossible d'écrire dans <path>" on failure, leaving the file as
    // it was.
    static void writeString(const QString &path, const QString &section, const QString &key,
                            const QString &value);
    // Sets several keys of section at once, in one replacement of the file: a crash never leaves
    // some of them written and the others not.
    static void writeStrings(const QString &path, const QString &section, const Values &values);
};
